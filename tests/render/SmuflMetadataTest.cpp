#include "render/SmuflMetadata.h"

#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tavrino;

namespace {

const std::vector<std::string> kSections = {"glyphBBoxes", "glyphAdvanceWidths", "glyphsWithAnchors"};

// The members `names` of the sections `sections`, from the whole text parsed.
QJsonObject ExpectedEntry(const QByteArray &json, const std::vector<std::string> &names)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonObject out;
    for (const std::string &section : kSections) {
        const QString key = QString::fromStdString(section);
        if (!root.contains(key))
            continue;
        const QJsonObject whole = root.value(key).toObject();
        QJsonObject part;
        for (const std::string &name : names)
            if (whole.contains(QString::fromStdString(name)))
                part.insert(QString::fromStdString(name), whole.value(QString::fromStdString(name)));
        out.insert(key, part);
    }
    return out;
}

} // namespace

// The music font's own metadata: every glyph of the three sections comes out
// as the whole file parsed gives it.
TEST(SmuflMetadata, EveryGlyphOfTheFontsMetadataAsTheWholeFileGivesIt)
{
    QFile file(QDir(platform::DataFolder()).filePath(QStringLiteral("metadata.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no metadata.json in the data folder";
    const QByteArray json = file.readAll();
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    std::vector<std::string> names;
    for (const std::string &section : kSections)
        for (const QString &name : root.value(QString::fromStdString(section)).toObject().keys())
            names.push_back(name.toStdString());
    ASSERT_GT(names.size(), 3000u);

    const QJsonObject part = render::SmuflMetadataPart(json, kSections, names);
    EXPECT_TRUE(part == ExpectedEntry(json, names));
    for (const std::string &section : kSections)
        EXPECT_EQ(part.value(QString::fromStdString(section)).toObject(),
                  root.value(QString::fromStdString(section)).toObject())
            << section;
}

// Strings holding braces, brackets, quotes and backslashes, nested arrays,
// numbers and literals, sections in any order among others: only the named
// members come out, as parsed. Text the scan cannot follow is parsed whole.
TEST(SmuflMetadata, OnlyTheNamedMembersComeOutAsParsed)
{
    const QByteArray json = R"({
  "fontName" : "T{e}s[t\"\\",
  "glyphsWithAnchors": {"a\"}b": {"x": [1, 2]}, "noteheadBlack":{"stemUpSE":[1.18,0.168],
     "stemDownNW":[0.0,-0.168]}, "other": {"y": [[1], [2, {"z": "]}"}]]}},
  "sets": [{"glyphBBoxes": {"noteheadBlack": 1}}, "}", true, null],
  "glyphBBoxes" : { "noteheadBlack" : { "bBoxNE" : [ 1.18 , 0.5 ] , "bBoxSW" : [ 0 , -0.5 ] } ,
                    "rest8th": {"bBoxNE": [1e0, 2.5E-1], "bBoxSW": [-0.0, -7]} },
  "glyphAdvanceWidths": {"noteheadBlack": 1.18, "clef": false, "rest8th": 1.0e0, "x": null}
})";
    const std::vector<std::string> names = {"noteheadBlack", "rest8th", "missing"};
    const QJsonObject part = render::SmuflMetadataPart(json, kSections, names);
    EXPECT_EQ(part, ExpectedEntry(json, names));
    EXPECT_EQ(part.value("glyphBBoxes").toObject().keys(), QStringList({"noteheadBlack", "rest8th"}));
    EXPECT_EQ(part.value("glyphsWithAnchors").toObject().keys(), QStringList({"noteheadBlack"}));
    EXPECT_FALSE(part.contains("sets"));

    for (const QByteArray &broken :
         {json.left(json.size() / 2), QByteArray("[1, 2]"), QByteArray("{\"a\" 1}")})
        EXPECT_EQ(render::SmuflMetadataPart(broken, kSections, names),
                  QJsonDocument::fromJson(broken).object())
            << broken.toStdString();
}
