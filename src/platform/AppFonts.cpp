#include "platform/AppFonts.h"

#include "platform/DataFolder.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace tavrino::platform {

namespace {
QString g_musicFamily;
}

bool InstallAppFonts()
{
    // Scores name the fonts of the system they were written on; these are the
    // nearest Nanum faces (serif for the Myeongjo family, sans for Gothic/Gulim/Dotum).
    const QString serif = QStringLiteral("NanumMyeongjo");
    const QString sans = QStringLiteral("NanumGothic");
    const QString mono = QStringLiteral("NanumGothicCoding");
    const QString brush = serif; // no brush face ships with the Nanum package
    struct Sub
    {
        const char *name;
        QString face;
    };
    const Sub subs[] = {
        {"바탕", serif},     {"바탕체", serif},       {"Batang", serif},  {"BatangChe", serif},
        {"궁서", brush},     {"궁서체", brush},       {"Gungsuh", brush}, {"GungsuhChe", brush},
        {"굴림", sans},      {"굴림체", mono},        {"Gulim", sans},    {"GulimChe", mono},
        {"돋움", sans},      {"돋움체", mono},        {"Dotum", sans},    {"DotumChe", mono},
        {"맑은 고딕", sans}, {"Malgun Gothic", sans},
    };
    for (const Sub &s : subs)
        QFont::insertSubstitutions(QString::fromUtf8(s.name), {s.face, sans});

    const QString dir = DataFolder();
    if (dir.isEmpty())
        return false;
    const int id = QFontDatabase::addApplicationFont(QDir(dir).filePath(QStringLiteral("bravura.otf")));
    if (id < 0)
        return false;
    const QStringList fams = QFontDatabase::applicationFontFamilies(id);
    g_musicFamily = fams.isEmpty() ? QString() : fams.first();
    return !g_musicFamily.isEmpty();
}

QString MusicFontFamily()
{
    return g_musicFamily;
}

} // namespace tavrino::platform
