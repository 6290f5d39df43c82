#include "render/MusicGlyphs.h"

#include "platform/AppFonts.h"
#include "platform/DataFolder.h"
#include "render/GlyphBatch.h"
#include "render/SmuflMetadata.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavrino::render {

namespace {

// SMuFL glyphs the layer uses: name (the key of the font's metadata) and code point.
struct SmuflName
{
    const char *name;
    char16_t cp;
};
constexpr SmuflName kSmufl[] = {
    {"brace", 0xE000},
    {"legerLine", 0xE022},
    {"barlineSingle", 0xE030},
    {"barlineFinal", 0xE032},
    {"barlineReverseFinal", 0xE033},
    {"barlineDashed", 0xE036},
    {"repeatLeft", 0xE040},
    {"repeatRight", 0xE041},
    {"dalSegno", 0xE045},
    {"daCapo", 0xE046},
    {"segno", 0xE047},
    {"coda", 0xE048},
    {"gClef", 0xE050},
    {"cClef", 0xE05C},
    {"fClef", 0xE062},
    {"timeSig0", 0xE080},
    {"timeSig1", 0xE081},
    {"timeSig2", 0xE082},
    {"timeSig3", 0xE083},
    {"timeSig4", 0xE084},
    {"timeSig5", 0xE085},
    {"timeSig6", 0xE086},
    {"timeSig7", 0xE087},
    {"timeSig8", 0xE088},
    {"timeSig9", 0xE089},
    {"noteheadWhole", 0xE0A2},
    {"noteheadHalf", 0xE0A3},
    {"noteheadBlack", 0xE0A4},
    {"flag8thUp", 0xE240},
    {"flag8thDown", 0xE241},
    {"flag16thUp", 0xE242},
    {"flag16thDown", 0xE243},
    {"flag32ndUp", 0xE244},
    {"flag32ndDown", 0xE245},
    {"flag64thUp", 0xE246},
    {"flag64thDown", 0xE247},
    {"accidentalFlat", 0xE260},
    {"accidentalNatural", 0xE261},
    {"accidentalSharp", 0xE262},
    {"accidentalDoubleSharp", 0xE263},
    {"accidentalDoubleFlat", 0xE264},
    {"articAccentAbove", 0xE4A0},
    {"articStaccatoAbove", 0xE4A2},
    {"articTenutoAbove", 0xE4A4},
    {"fermataAbove", 0xE4C0},
    {"fermataBelow", 0xE4C1},
    {"restWhole", 0xE4E3},
    {"restHalf", 0xE4E4},
    {"restQuarter", 0xE4E5},
    {"rest8th", 0xE4E6},
    {"rest16th", 0xE4E7},
    {"rest32nd", 0xE4E8},
    {"rest64th", 0xE4E9},
    {"dynamicPiano", 0xE520},
    {"dynamicForte", 0xE522},
    {"dynamicPPPP", 0xE529},
    {"dynamicPPP", 0xE52A},
    {"dynamicPP", 0xE52B},
    {"dynamicMP", 0xE52C},
    {"dynamicMF", 0xE52D},
    {"dynamicFF", 0xE52F},
    {"dynamicFFF", 0xE530},
    {"dynamicFFFF", 0xE531},
    {"dynamicFortePiano", 0xE534},
    {"dynamicForzando", 0xE535},
    {"dynamicSforzando1", 0xE536},
    {"dynamicSforzato", 0xE539},
    {"keyboardPedalPed", 0xE650},
    {"keyboardPedalUp", 0xE655},
    {"tuplet3", 0xE883},
    {"wiggleArpeggiatoUp", 0xEAA9},
    {"arrowBlackRight", 0xEB62},
    {"arrowBlackLeft", 0xEB66},
};

const char *SmuflGlyphName(char16_t cp)
{
    for (const SmuflName &n : kSmufl)
        if (n.cp == cp)
            return n.name;
    return "";
}

constexpr double Sp = 8.0; // one staff space at em 32
// Engraving thicknesses (Bravura's defaults), in em-32 units.
constexpr double StaffLine = 0.13 * Sp;
constexpr double Stem = 0.12 * Sp;
constexpr double ThinLine = 0.16 * Sp;
constexpr double StemLength = 3.5 * Sp;
constexpr double HeadCentreY = 90.0; // baseline of the cell = staff position of notes

using Part = MusicGlyphs::Part;

Part Glyph(char16_t cp, double x, double y, double scale = 1.0)
{
    Part p;
    p.kind = Part::Kind::Smufl;
    p.smufl = cp;
    p.x = x;
    p.y = y;
    p.scale = scale;
    return p;
}

Part Centred(char16_t cp, double cx, double y, double scale = 1.0)
{
    Part p = Glyph(cp, cx, y, scale);
    p.centreX = true;
    return p;
}

Part Box(double x, double y, double w, double h)
{
    Part p;
    p.kind = Part::Kind::Rect;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    return p;
}

Part Text(const QString &text, double x, double y, double sizeEm, bool italic = false)
{
    Part p;
    p.kind = Part::Kind::Text;
    p.text = text;
    p.x = x;
    p.y = y;
    p.scale = sizeEm;
    p.italic = italic;
    return p;
}

// Reference pixel size at which text faces are measured; sizes scale linearly
// from it so that every target measures the same widths.
constexpr int TextRefPx = 128;

} // namespace

const std::array<const char *, 50> &MusicGlyphs::ChordNames()
{
    static const std::array<const char *, 50> names = {
        "C",   "",    "C7",   "Cm",   "Cm7", "C#7", "C#m", "C#m7", "D",   "D7",   "Dm", "Dm7", "Db",
        "",    "",    "E",    "E7",   "Em",  "Em7", "Eb",  "Ebm",  "Eb7", "F",    "F7", "Fm",  "Fm7",
        "F#7", "F#m", "F#m7", "G",    "G7",  "Gm",  "Gm7", "G#",   "G#m", "G#m7", "A",  "A7",  "Am",
        "Am7", "Ab",  "Ab7",  "Abm7", "B",   "B7",  "Bm",  "Bm7",  "Bb",  "Bbm",  "Bb7"};
    return names;
}

// Each thread that draws keeps a cache of its own. Qt fills in a path's
// converted form on the path's first fill, without a lock, so no path may be
// filled on two threads at once: the outlines a thread fills are its own.
struct MusicGlyphs::Cache
{
    // A glyph and the linear part of the device transform it is cut for.
    struct Key
    {
        char16_t glyph;
        double m11, m12, m21, m22;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const
        {
            std::size_t h = k.glyph;
            for (double d : {k.m11, k.m12, k.m21, k.m22}) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                h = h * 1000003u ^ std::hash<std::uint64_t>()(bits);
            }
            return h;
        }
    };

    unsigned generation = 0;                                 // of ClearCache, when last emptied
    std::unordered_map<Key, QPainterPath, KeyHash> outlines; // cut into lines, device units
    QHash<QString, QPainterPath> texts;                      // text pieces, by face and text
    QHash<QString, QList<QGlyphRun>> textRuns;               // the same shaped, for vector devices
    QHash<char16_t, double> plainAdvances;                   // reference-size advances of text characters
    std::unordered_map<char16_t, QPainterPath> plain;        // the outlines as read, filled whole

    void Clear()
    {
        outlines.clear();
        texts.clear();
        textRuns.clear();
        plainAdvances.clear();
        plain.clear();
    }
};

namespace {

std::atomic<bool> &CacheSwitch()
{
    static std::atomic<bool> on{true};
    return on;
}

// Counts the calls of ClearCache: a thread's cache older than the count is
// emptied before its next use.
std::atomic<unsigned> &CacheGeneration()
{
    static std::atomic<unsigned> generation{0};
    return generation;
}

} // namespace

MusicGlyphs::Cache &MusicGlyphs::ThreadCache() const
{
    thread_local Cache cache;
    const unsigned generation = CacheGeneration().load(std::memory_order_acquire);
    if (cache.generation != generation) {
        cache.Clear();
        cache.generation = generation;
    }
    return cache;
}

MusicGlyphs::~MusicGlyphs() = default;

const MusicGlyphs &MusicGlyphs::Instance()
{
    static const MusicGlyphs layer;
    return layer;
}

MusicGlyphs::MusicGlyphs()
{
    entries_.resize(Last - First + 1);
    const QString dir = platform::DataFolder();
    if (dir.isEmpty())
        return;
    font_ = QRawFont(QDir(dir).filePath(QStringLiteral("bravura.otf")), DesignEm);
    if (!font_.isValid())
        return;
    // Every outline up front: drawing then only reads them.
    for (const SmuflName &n : kSmufl) {
        QPainterPath path;
        if (font_.supportsCharacter(QChar(n.cp))) {
            const QList<quint32> idx = font_.glyphIndexesForString(QString(QChar(n.cp)));
            if (!idx.isEmpty() && idx.first() != 0)
                path = font_.pathForGlyph(idx.first());
        }
        // Bounds are worked out on first asking and kept in the path: asked
        // here, later threads only read them.
        (void)path.boundingRect();
        (void)path.controlPointRect();
        paths_.emplace(n.cp, std::move(path));
    }

    LoadPrintFont(QDir(dir).filePath(QStringLiteral("bravura.otf")));

    QFile meta(QDir(dir).filePath(QStringLiteral("metadata.json")));
    if (meta.open(QIODevice::ReadOnly)) {
        std::vector<std::string> names;
        for (const SmuflName &n : kSmufl)
            names.emplace_back(n.name);
        const QJsonObject root = SmuflMetadataPart(
            meta.readAll(), {"glyphBBoxes", "glyphAdvanceWidths", "glyphsWithAnchors"}, names);
        const QJsonObject boxes = root.value(QStringLiteral("glyphBBoxes")).toObject();
        const QJsonObject advances = root.value(QStringLiteral("glyphAdvanceWidths")).toObject();
        const QJsonObject anchors = root.value(QStringLiteral("glyphsWithAnchors")).toObject();
        for (const SmuflName &n : kSmufl) {
            const QString name = QString::fromLatin1(n.name);
            const QJsonObject b = boxes.value(name).toObject();
            if (!b.isEmpty()) {
                const auto ne = b.value(QStringLiteral("bBoxNE")).toArray();
                const auto sw = b.value(QStringLiteral("bBoxSW")).toArray();
                // SMuFL y grows upward in staff spaces; ours grows downward in em-32 units.
                boxes_[n.cp] = QRectF(QPointF(sw.at(0).toDouble() * Sp, -ne.at(1).toDouble() * Sp),
                                      QPointF(ne.at(0).toDouble() * Sp, -sw.at(1).toDouble() * Sp));
            }
            if (advances.contains(name))
                smuflAdvance_[n.cp] = advances.value(name).toDouble() * Sp;
            const QJsonObject a = anchors.value(name).toObject();
            for (auto it = a.begin(); it != a.end(); ++it) {
                const auto xy = it.value().toArray();
                anchors_[std::string(n.name) + "/" + it.key().toStdString()] =
                    QPointF(xy.at(0).toDouble() * Sp, -xy.at(1).toDouble() * Sp);
            }
        }
    }

    // Text pieces (chord names, numbers, "Fine") use the serif face SMuFL fonts
    // are designed beside; any serif face serves when it is missing.
    textFamily_ = QStringLiteral("C059");
    if (!QFontInfo(QFont(textFamily_)).exactMatch())
        textFamily_ = QFontInfo(QFont(QStringLiteral("serif"))).family();

    Build();
    advances_.resize(entries_.size(), 0);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].parts.empty())
            advances_[i] = EntryAdvance(entries_[i]);
    inks_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        inks_[i] = EntryInk(entries_[i]);
    loaded_ = true;
}

void MusicGlyphs::LoadPrintFont(const QString &file)
{
    // The PDF writer embeds (a subset of) a font only when the font database
    // knows its file; a raw font read from the file alone would be written as
    // outlines. The program registers the file at start-up
    // (platform::InstallAppFonts); registering it again would have the font
    // database read all its characters a second time.
    QString family = platform::MusicFontFamily();
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            return;
        family = families.first();
    }
    QFont face(family);
    face.setPixelSize(int(DesignEm));
    face.setHintingPreference(QFont::PreferNoHinting);
    const QRawFont raw = QRawFont::fromFont(face);
    if (!raw.isValid() || raw.familyName() != font_.familyName())
        return;
    printFont_ = raw;
    for (const SmuflName &n : kSmufl) {
        const QList<quint32> idx = raw.glyphIndexesForString(QString(QChar(n.cp)));
        if (idx.size() != 1 || idx.first() == 0)
            continue;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(idx);
        run.setPositions({QPointF(0, 0)});
        runs_.emplace(n.cp, std::move(run));
    }
}

const QGlyphRun *MusicGlyphs::Run(char16_t smufl) const
{
    const auto it = runs_.find(smufl);
    return it == runs_.end() ? nullptr : &it->second;
}

QPointF MusicGlyphs::Anchor(const char *glyph, const char *anchor) const
{
    const auto it = anchors_.find(std::string(glyph) + "/" + anchor);
    return it == anchors_.end() ? QPointF() : it->second;
}

QRectF MusicGlyphs::SmuflBox(char16_t smufl) const
{
    const auto it = boxes_.find(smufl);
    if (it != boxes_.end())
        return it->second;
    return SmuflPath(smufl).boundingRect();
}

double MusicGlyphs::SmuflAdvance(char16_t smufl) const
{
    const auto it = smuflAdvance_.find(smufl);
    return it != smuflAdvance_.end() ? it->second : SmuflBox(smufl).right();
}

const QPainterPath &MusicGlyphs::SmuflPath(char16_t smufl) const
{
    static const QPainterPath none;
    const auto it = paths_.find(smufl);
    return it == paths_.end() ? none : it->second;
}

void MusicGlyphs::Build()
{
    auto set = [this](char16_t ch, std::vector<Part> parts, QString name, double advance = -1) {
        Entry &e = entries_[ch - First];
        e.parts = std::move(parts);
        e.name = std::move(name);
        e.advance = advance;
    };
    auto single = [&](char16_t ch, char16_t cp, double x, double y, double scale = 1.0) {
        set(ch, {Glyph(cp, x, y, scale)}, QString::fromLatin1(SmuflGlyphName(cp)));
    };

    // Bar line piece: from the bottom line (baseline) up to the top line.
    single(0xAC00, 0xE030, 0, 90);

    // Accidentals, centred on the staff position; small forms for grace notes.
    const char16_t accidentals[5] = {0xE262, 0xE260, 0xE261, 0xE263, 0xE264};
    for (int i = 0; i < 5; ++i) {
        single(char16_t(0xAC01 + i), accidentals[i], 0, 90);
        single(char16_t(0xAC0B + i), accidentals[i], 0, 90, 0.7);
    }

    // Time-signature digits centred on the column centre (print x + 8).
    for (int d = 0; d < 10; ++d)
        set(char16_t(0xAC10 + d), {Centred(char16_t(0xE080 + d), 8, 90)},
            QString::fromLatin1(SmuflGlyphName(char16_t(0xE080 + d))));

    // One column of the five staff lines: exactly 32 units wide so runs join and
    // the measured width of the glyph equals one column.
    {
        std::vector<Part> lines;
        for (int i = 0; i < 5; ++i)
            lines.push_back(Box(0, 58 + 8 * i - StaffLine / 2, 32, StaffLine));
        set(0xAC1D, lines, QStringLiteral("staff lines (primitive)"), 32);
    }

    // Brace halves: one brace over the two staves of a pair at the default
    // spacing (upper top line at cell + 50, lower bottom line 144 units below),
    // each half clipped at the middle.
    {
        const double top = 50, span = 144, scale = span / (4.0 * Sp);
        Part upper = Glyph(0xE000, 0, top + span, scale);
        upper.clipBottom = top + span / 2;
        set(0xAC1E, {upper}, QStringLiteral("brace, upper half"));
        Part lower = Glyph(0xE000, 0, top + span - 64, scale);
        lower.clipTop = top + span / 2 - 64;
        set(0xAC1F, {lower}, QStringLiteral("brace, lower half"));
    }

    // Notes are composed of head, stem and flag so that single notes, chords and
    // tuplet groups (which use the separate stem and flag pieces) line up.
    const QPointF upSE = Anchor("noteheadBlack", "stemUpSE");
    const QPointF downNW = Anchor("noteheadBlack", "stemDownNW");
    const double stemUpX = upSE.x() - Stem;
    const double stemUpTop = HeadCentreY - StemLength;
    const double stemDownX = downNW.x();
    const double stemDownEnd = HeadCentreY + StemLength;
    const char16_t flagsUp[4] = {0xE240, 0xE242, 0xE244, 0xE246};
    const char16_t flagsDown[4] = {0xE241, 0xE243, 0xE245, 0xE247};
    const char *flagUpNames[4] = {"flag8thUp", "flag16thUp", "flag32ndUp", "flag64thUp"};
    const char *flagDownNames[4] = {"flag8thDown", "flag16thDown", "flag32ndDown", "flag64thDown"};

    // A flag at the end of an up stem; 32nd and 64th flags lengthen the stem to
    // their attachment anchor.
    auto flagUp = [&](int i, double ox, double oy, double s, std::vector<Part> &parts) {
        parts.push_back(Glyph(flagsUp[i], ox, oy, s));
        const double ext = -Anchor(flagUpNames[i], "stemUpNW").y() * s; // upward, positive
        if (ext > 0)
            parts.push_back(Box(ox, oy - ext, Stem * s, ext + 0.5));
    };
    auto flagDown = [&](int i, double ox, double oy, double s, std::vector<Part> &parts) {
        parts.push_back(Glyph(flagsDown[i], ox, oy, s));
        const double ext = Anchor(flagDownNames[i], "stemDownSW").y() * s; // downward, positive
        if (ext > 0)
            parts.push_back(Box(ox, oy - 0.5, Stem * s, ext + 0.5));
    };
    // Note value v: 0 half, 1 quarter, 2.. flags. Head centre at (0, cy), scaled by s.
    auto noteUp = [&](int v, double cy, double s) {
        std::vector<Part> parts;
        parts.push_back(Glyph(v == 0 ? 0xE0A3 : 0xE0A4, 0, cy, s));
        const double top = cy - StemLength * s;
        parts.push_back(Box(stemUpX * s, top, Stem * s, (cy + upSE.y() * s) - top));
        if (v >= 2)
            flagUp(v - 2, stemUpX * s, top, s, parts);
        return parts;
    };
    auto noteDown = [&](int v, double cy, double s) {
        std::vector<Part> parts;
        parts.push_back(Glyph(v == 0 ? 0xE0A3 : 0xE0A4, 0, cy, s));
        const double start = cy + downNW.y() * s;
        const double end = cy + StemLength * s;
        parts.push_back(Box(stemDownX * s, start, Stem * s, end - start));
        if (v >= 2)
            flagDown(v - 2, stemDownX * s, end, s, parts);
        return parts;
    };
    const char *valueNames[6] = {"half", "quarter", "eighth", "16th", "32nd", "64th"};

    single(0xAC21, 0xE0A2, 0, 90);
    for (int v = 0; v < 6; ++v) {
        set(char16_t(0xAC22 + v), noteUp(v, HeadCentreY, 1.0),
            QStringLiteral("%1 note, stem up").arg(QLatin1String(valueNames[v])));
        set(char16_t(0xAC32 + v), noteDown(v, HeadCentreY, 1.0),
            QStringLiteral("%1 note, stem down").arg(QLatin1String(valueNames[v])));
    }
    for (int i = 0; i < 4; ++i) {
        std::vector<Part> up, down;
        flagUp(i, stemUpX, stemUpTop, 1.0, up);
        set(char16_t(0xAC29 + i), up, QString::fromLatin1(flagUpNames[i]));
        flagDown(i, stemDownX, stemDownEnd, 1.0, down);
        set(char16_t(0xAC39 + i), down, QString::fromLatin1(flagDownNames[i]));
    }

    // Rests on the staff position; the whole rest hangs from the line above it.
    // U+AC41 also serves as the beam piece of tuplet groups.
    single(0xAC41, 0xE4E3, 0, HeadCentreY - Sp);
    for (int i = 0; i < 6; ++i)
        single(char16_t(0xAC42 + i), char16_t(0xE4E4 + i), 0, 90);

    // Stem pieces of chords and tuplet groups, one stem length each.
    set(0xAC4A, {Box(stemUpX, stemUpTop, Stem, StemLength)}, QStringLiteral("up stem piece (primitive)"));
    set(0xAC4B, {Box(stemDownX, HeadCentreY, Stem, StemLength)},
        QStringLiteral("down stem piece (primitive)"));

    // Ledger line: printed 2 units left of the note and 89 above the line's height.
    single(0xAC4E, 0xE022, 2, 89);
    single(0xAC54, 0xE0A4, 0, 90);
    single(0xAC5C, 0xE0A3, 0, 90);
    single(0xAC6E, 0xE650, 0, 90);
    single(0xAC6F, 0xE655, 0, 90);

    // Articulations centred over the head (the staccato is printed 2 units right).
    const double headCentreX = Anchor("noteheadBlack", "stemUpSE").x() / 2;
    set(0xAC7F, {Centred(0xE4A2, headCentreX - 2, 90)}, QStringLiteral("articStaccatoAbove"));
    set(0xAC8B, {Centred(0xE4A4, headCentreX, 90)}, QStringLiteral("articTenutoAbove"));
    set(0xAC8C, {Centred(0xE4A0, headCentreX, 90)}, QStringLiteral("articAccentAbove"));

    // Clefs sit with their baseline on their line.
    single(0xAC91, 0xE050, 0, 90);
    single(0xAC92, 0xE062, 0, 90);
    single(0xAC93, 0xE05C, 0, 90);

    set(0xACA1, {Centred(0xE883, 0, 90)}, QStringLiteral("tuplet3"));
    single(0xACA9, 0xE036, 0, 90);
    // Final bar: printed one quarter column left of the staff end, the thick line
    // covering the plain bar line at the end.
    single(0xACAA, 0xE032, 1.9, 90);

    // Dynamics marks of the picker.
    const std::pair<char16_t, char16_t> dynamics[] = {
        {0xACAE, 0xE520}, {0xACAF, 0xE52B}, {0xACB0, 0xE529}, {0xACB1, 0xE52A}, {0xACB2, 0xE52C},
        {0xACB3, 0xE522}, {0xACB4, 0xE52F}, {0xACB5, 0xE531}, {0xACB6, 0xE530}, {0xACB7, 0xE52D},
        {0xACB8, 0xE535}, {0xACB9, 0xE536}, {0xACBC, 0xE534}, {0xACBD, 0xE539}};
    for (const auto &[ch, cp] : dynamics)
        single(ch, cp, 0, 90);

    // Measure marks above the staff.
    single(0xACC0, 0xE047, 0, 90, 0.75);
    single(0xACC1, 0xE4C0, 0, 90);
    single(0xACC2, 0xE4C1, 0, 90);
    single(0xACC8, 0xE033, 0, 90);
    single(0xACDC, 0xE041, 3.55, 90);
    single(0xACDD, 0xE040, 0, 90);
    // Ending bracket: hook down from the bracket line, and one column of the line.
    set(0xACE0, {Box(0, 74, ThinLine, 16)}, QStringLiteral("ending hook (primitive)"));
    set(0xACE1, {Box(0, 90 - ThinLine / 2, 32, ThinLine)}, QStringLiteral("ending line (primitive)"), 32);
    // The repeat tool's previews of the first and second ending.
    for (int i = 0; i < 2; ++i)
        set(char16_t(0xACE2 + i),
            {Box(0, 66, ThinLine, 24), Box(0, 66, 28, ThinLine),
             Text(QStringLiteral("%1.").arg(i + 1), 5, 86, 0.45)},
            QStringLiteral("ending %1 preview").arg(i + 1));
    single(0xACE5, 0xE045, 0, 90, 0.75);
    single(0xACE6, 0xE046, 0, 90, 0.75);
    set(0xACE8, {Text(QStringLiteral("Fine"), 0, 90, 0.5, true)}, QStringLiteral("Fine"));
    set(0xACEE, {Glyph(0xE048, 0, 84, 0.6), Glyph(0xEB66, -11, 88, 0.5)}, QStringLiteral("coda, arrow left"));
    set(0xACEF, {Glyph(0xE048, 0, 84, 0.6), Glyph(0xEB62, 25, 88, 0.5)}, QStringLiteral("coda, arrow right"));

    // Grace notes and rests: the full-size shapes at 0.7.
    set(0xACF0, {Glyph(0xE0A2, 0, 91, 0.7)}, QStringLiteral("grace whole"));
    for (int v = 0; v < 5; ++v)
        set(char16_t(0xACF1 + v), noteUp(v, 91, 0.7),
            QStringLiteral("grace %1").arg(QLatin1String(valueNames[v])));
    single(0xACF7, 0xE4E3, 0, 84 - 0.7 * Sp, 0.7);
    single(0xACF8, 0xE4E4, 0, 90, 0.7);
    single(0xACF9, 0xE4E5, 0, 90, 0.7);
    single(0xACFA, 0xE4E6, 0, 97, 0.7);
    single(0xACFB, 0xE4E7, 0, 97, 0.7);
    single(0xACFC, 0xE4E8, 0, 97, 0.7);

    // Wave: a short wavy line running upward from the baseline.
    {
        std::vector<Part> wave;
        const double s = 0.8, step = Anchor("wiggleArpeggiatoUp", "repeatOffset").x() * s;
        for (int i = 0; i < 3; ++i) {
            Part p = Glyph(0xEAA9, 3, 90 - i * (step > 0 ? step : 0.96 * Sp * s), s);
            p.rotate = -90;
            wave.push_back(p);
        }
        set(0xAD00, wave, QStringLiteral("wiggleArpeggiatoUp x3"), 8);
    }

    // Controller event: a small framed "C" on the event's staff position.
    set(0xAD02,
        {Box(0.5, 78, 12, 1), Box(0.5, 89, 12, 1), Box(0.5, 78, 1, 12), Box(11.5, 78, 1, 12),
         Text(QStringLiteral("C"), 3.2, 87.5, 0.3)},
        QStringLiteral("controller mark (primitive)"), 13);

    // Chord symbols as text, baseline on the cell's baseline.
    for (int i = 0; i < 50; ++i) {
        const char *name = ChordNames()[i];
        if (*name)
            set(char16_t(0xAD03 + i), {Text(QString::fromLatin1(name), 0, 90, 0.55)},
                QString::fromLatin1(name));
    }

    // Two-digit time-signature numbers, centred on the column centre like the digits.
    for (const auto &[ch, second] : {std::pair<char16_t, char16_t>{0xAD36, 0xE082}, {0xAD37, 0xE086}}) {
        const double w1 = SmuflAdvance(0xE081), w2 = SmuflAdvance(second);
        const double x0 = 8 - (w1 + w2) / 2;
        set(ch, {Glyph(0xE081, x0, 90), Glyph(second, x0 + w1, 90)},
            ch == 0xAD36 ? QStringLiteral("timeSig 12") : QStringLiteral("timeSig 16"));
    }
}

const MusicGlyphs::Entry *MusicGlyphs::Find(char16_t ch) const
{
    if (ch < First || ch > Last)
        return nullptr;
    const Entry &e = entries_[ch - First];
    return e.parts.empty() ? nullptr : &e;
}

bool MusicGlyphs::HasGlyph(char16_t ch) const
{
    return Find(ch) != nullptr;
}

std::vector<char16_t> MusicGlyphs::MappedCodePoints() const
{
    std::vector<char16_t> out;
    for (char16_t ch = First; ch <= Last; ++ch)
        if (Find(ch))
            out.push_back(ch);
    return out;
}

QString MusicGlyphs::Describe(char16_t ch) const
{
    const Entry *e = Find(ch);
    return e ? e->name : QString();
}

namespace {
QFont PlainTextFont(const QString &family, bool italic)
{
    QFont f(family);
    f.setPixelSize(TextRefPx);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
} // namespace

QRectF MusicGlyphs::PartBox(const Part &p) const
{
    switch (p.kind) {
    case Part::Kind::Rect:
        return QRectF(p.x, p.y, p.w, p.h);
    case Part::Kind::Text: {
        const QFont f = PlainTextFont(textFamily_, p.italic);
        const double k = p.scale * DesignEm / TextRefPx;
        const QRectF r = QFontMetricsF(f).tightBoundingRect(p.text);
        return QRectF(p.x + r.left() * k, p.y + r.top() * k, r.width() * k, r.height() * k);
    }
    case Part::Kind::Smufl: {
        QRectF b = SmuflBox(p.smufl);
        b = QRectF(b.left() * p.scale, b.top() * p.scale, b.width() * p.scale, b.height() * p.scale);
        if (p.rotate != 0)
            b = QTransform().rotate(p.rotate).mapRect(b);
        const double dx = p.centreX ? -b.center().x() : 0;
        b.translate(p.x + dx, p.y);
        b.setTop(std::max(b.top(), p.clipTop));
        b.setBottom(std::min(b.bottom(), p.clipBottom));
        return b;
    }
    }
    return {};
}

std::optional<QRectF> MusicGlyphs::EntryInk(const Entry &e) const
{
    if (e.parts.empty())
        return std::nullopt;
    QRectF box;
    for (const Part &p : e.parts)
        box = box.isNull() ? PartBox(p) : box.united(PartBox(p));
    return box;
}

std::optional<QRectF> MusicGlyphs::InkBox(char16_t ch) const
{
    const Entry *e = Find(ch);
    if (!e)
        return std::nullopt;
    const std::size_t i = std::size_t(ch - First);
    return i < inks_.size() ? inks_[i] : EntryInk(*e);
}

double MusicGlyphs::EntryAdvance(const Entry &e) const
{
    if (e.advance >= 0)
        return e.advance;
    double right = 0;
    for (const Part &p : e.parts) {
        switch (p.kind) {
        case Part::Kind::Smufl:
            if (p.rotate == 0 && !p.centreX)
                right = std::max(right, p.x + SmuflAdvance(p.smufl) * p.scale);
            else
                right = std::max(right, PartBox(p).right());
            break;
        case Part::Kind::Rect:
            right = std::max(right, p.x + p.w);
            break;
        case Part::Kind::Text:
            right = std::max(
                right, p.x + QFontMetricsF(PlainTextFont(textFamily_, p.italic)).horizontalAdvance(p.text) *
                                 p.scale * DesignEm / TextRefPx);
            break;
        }
    }
    return right;
}

namespace {
// Characters of the music font outside its music block (the measure number, the
// ending numbers "1." and "2.") are set in the text face at this size, baseline
// on the cell's baseline. Hangul syllables without a glyph draw nothing.
constexpr double PlainTextEm = 0.47;

bool IsHangulSyllable(char16_t ch)
{
    return ch >= 0xAC00 && ch <= 0xD7A3;
}
} // namespace

double MusicGlyphs::Advance(char16_t ch, double em) const
{
    const double k = em / DesignEm;
    if (const Entry *e = Find(ch))
        return (CacheEnabled() ? advances_[std::size_t(ch - First)] : EntryAdvance(*e)) * k;
    if (IsHangulSyllable(ch) || ch < 0x20 || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0;
    return PlainAdvance(ch) * PlainTextEm * em / TextRefPx;
}

std::optional<QRectF> MusicGlyphs::TextInkBox(QStringView text, double em) const
{
    const double k = em / DesignEm;
    QRectF ink;
    double pen = 0;
    for (QChar c : text) {
        const char16_t ch = c.unicode();
        const double adv = Advance(ch, em);
        QRectF box;
        if (const std::optional<QRectF> glyph = InkBox(ch)) {
            box = QRectF(pen + glyph->x() * k, glyph->y() * k, glyph->width() * k, glyph->height() * k);
        } else if (adv > 0) {
            // Set as Draw sets it: the text face, baseline on the cell's.
            const double s = PlainTextEm * em / TextRefPx;
            const QRectF r = QFontMetricsF(PlainTextFont(textFamily_, false)).tightBoundingRect(QString(c));
            if (!r.isEmpty())
                box = QRectF(pen + r.x() * s, CellAscent * em + r.y() * s, r.width() * s, r.height() * s);
        }
        if (!box.isNull())
            ink = ink.isNull() ? box : ink.united(box);
        pen += adv;
    }
    if (ink.isNull())
        return std::nullopt;
    return ink;
}

double MusicGlyphs::TextWidth(QStringView text, double em) const
{
    double w = 0;
    for (QChar c : text)
        w += Advance(c.unicode(), em);
    return w;
}

void MusicGlyphs::DrawPart(QPainter &painter, const Part &p, const QColor &colour) const
{
    switch (p.kind) {
    case Part::Kind::Rect:
        painter.fillRect(QRectF(p.x, p.y, p.w, p.h), colour);
        return;
    case Part::Kind::Text: {
        QPainterPath path;
        path.addText(0, 0, PlainTextFont(textFamily_, p.italic), p.text);
        const double k = p.scale * DesignEm / TextRefPx;
        painter.save();
        painter.translate(p.x, p.y);
        painter.scale(k, k);
        painter.fillPath(path, colour);
        painter.restore();
        return;
    }
    case Part::Kind::Smufl: {
        if (SmuflPath(p.smufl).isEmpty())
            return;
        const QPainterPath &path = PlainOutline(p.smufl);
        painter.save();
        if (p.clipTop > -1e8 || p.clipBottom < 1e8) {
            const double top = std::max(p.clipTop, -1e4), bottom = std::min(p.clipBottom, 1e4);
            painter.setClipRect(QRectF(-1e4, top, 2e4, bottom - top), Qt::IntersectClip);
        }
        double dx = 0;
        if (p.centreX) {
            QRectF b = SmuflBox(p.smufl);
            dx = -b.center().x() * p.scale;
        }
        painter.translate(p.x + dx, p.y);
        painter.rotate(p.rotate);
        painter.scale(p.scale, p.scale);
        painter.fillPath(path, colour);
        painter.restore();
        return;
    }
    }
}

double MusicGlyphs::Draw(QPainter &painter, double x, double y, QStringView text, double em,
                         const QColor &colour, bool xorMode) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, !xorMode);
    painter.setPen(Qt::NoPen);
    if (!CacheEnabled()) {
        const double advance = DrawUncached(painter, x, y, text, em, colour);
        painter.restore();
        return advance;
    }
    // Each piece's transform is set outright instead of through save and
    // restore: the same products of the same matrices, without copying the
    // painter state for every piece.
    const double k = em / DesignEm;
    const QTransform base = painter.worldTransform();
    const QBrush brush(colour);
    // Glyph runs are drawn with the pen's colour.
    if (!runs_.empty())
        painter.setPen(colour);
    double pen = x;
    for (QChar c : text) {
        const char16_t ch = c.unicode();
        const double adv = Advance(ch, em);
        if (const Entry *e = Find(ch)) {
            QTransform cell = base;
            cell.translate(pen, y);
            cell.scale(k, k);
            for (const Part &p : e->parts)
                DrawPartCached(painter, p, cell, brush, colour);
        } else if (adv > 0) {
            const double s = PlainTextEm * em / TextRefPx;
            QTransform t = base;
            t.translate(pen, y + CellAscent * em);
            t.scale(s, s);
            painter.setWorldTransform(t);
            painter.fillPath(TextPath(QString(c), false), brush);
        }
        pen += adv;
    }
    painter.restore();
    return pen - x;
}

double MusicGlyphs::Draw(QPainter &painter, GlyphBatch &batch, double x, double y, QStringView text,
                         double em, const QColor &colour) const
{
    if (!CacheEnabled() || runs_.empty()) {
        batch.Flush(painter);
        return Draw(painter, x, y, text, em, colour, false);
    }
    batch.SetColour(painter, colour);
    const double k = em / DesignEm;
    double pen = x;
    for (QChar c : text) {
        const char16_t ch = c.unicode();
        const double adv = Advance(ch, em);
        if (const Entry *e = Find(ch)) {
            for (const Part &p : e->parts) {
                if (BatchPart(batch, p, pen, y, k))
                    continue;
                batch.Flush(painter);
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(colour);
                QTransform cell = painter.worldTransform();
                cell.translate(pen, y);
                cell.scale(k, k);
                DrawPartCached(painter, p, cell, QBrush(colour), colour);
                painter.restore();
            }
        } else if (adv > 0) {
            const double s = PlainTextEm * em / TextRefPx;
            if (!BatchText(batch, QString(c), false, QPointF(pen, y + CellAscent * em), s)) {
                batch.Flush(painter);
                painter.save();
                painter.translate(pen, y + CellAscent * em);
                painter.scale(s, s);
                painter.fillPath(TextPath(QString(c), false), colour);
                painter.restore();
            }
        }
        pen += adv;
    }
    return pen - x;
}

bool MusicGlyphs::BatchPart(GlyphBatch &batch, const Part &p, double x, double y, double k) const
{
    switch (p.kind) {
    case Part::Kind::Rect:
        batch.AddBox(QRectF(x + p.x * k, y + p.y * k, p.w * k, p.h * k));
        return true;
    case Part::Kind::Text:
        return BatchText(batch, p.text, p.italic, QPointF(x + p.x * k, y + p.y * k),
                         k * p.scale * DesignEm / TextRefPx);
    case Part::Kind::Smufl: {
        if (p.rotate != 0 || p.clipTop > -1e8 || p.clipBottom < 1e8)
            return false;
        const QGlyphRun *run = Run(p.smufl);
        if (!run)
            return SmuflPath(p.smufl).isEmpty(); // nothing to draw, or an outline only
        const double dx = p.centreX ? -SmuflBox(p.smufl).center().x() * p.scale : 0;
        batch.AddGlyph(printFont_, DesignEm * k * p.scale, run->glyphIndexes().constFirst(),
                       QPointF(x + (p.x + dx) * k, y + p.y * k));
        return true;
    }
    }
    return false;
}

bool MusicGlyphs::BatchText(GlyphBatch &batch, const QString &text, bool italic, QPointF origin,
                            double scale) const
{
    const QList<QGlyphRun> runs = TextRuns(text, italic);
    if (runs.isEmpty())
        return text.trimmed().isEmpty(); // blanks have no ink to draw
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        const double size = font.pixelSize() * scale;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            batch.AddGlyph(font, size, glyphs[i], origin + positions[i] * scale);
    }
    return true;
}

QList<QGlyphRun> MusicGlyphs::TextRuns(const QString &text, bool italic) const
{
    const QString key = (italic ? QLatin1Char('i') : QLatin1Char('r')) + text;
    Cache &cache = ThreadCache();
    auto it = cache.textRuns.find(key);
    if (it == cache.textRuns.end()) {
        if (cache.textRuns.size() >= qsizetype(MaxCachedOutlines))
            cache.textRuns.clear();
        // Shaped as QPainterPath::addText shapes it for the raster pages.
        QTextLayout layout(text, PlainTextFont(textFamily_, italic));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs;
        if (line.isValid()) {
            runs = layout.glyphRuns();
            const QPointF baseline(0, line.ascent());
            for (QGlyphRun &run : runs) {
                QList<QPointF> positions = run.positions();
                for (QPointF &pos : positions)
                    pos -= baseline;
                run.setPositions(positions);
            }
        }
        it = cache.textRuns.insert(key, runs);
    }
    return it.value();
}

double MusicGlyphs::DrawUncached(QPainter &painter, double x, double y, QStringView text, double em,
                                 const QColor &colour) const
{
    const double k = em / DesignEm;
    double pen = x;
    for (QChar c : text) {
        const char16_t ch = c.unicode();
        const double adv = Advance(ch, em);
        if (const Entry *e = Find(ch)) {
            painter.save();
            painter.translate(pen, y);
            painter.scale(k, k);
            for (const Part &p : e->parts)
                DrawPart(painter, p, colour);
            painter.restore();
        } else if (adv > 0) {
            QPainterPath path;
            path.addText(0, 0, PlainTextFont(textFamily_, false), QString(c));
            const double s = PlainTextEm * em / TextRefPx;
            painter.save();
            painter.translate(pen, y + CellAscent * em);
            painter.scale(s, s);
            painter.fillPath(path, colour);
            painter.restore();
        }
        pen += adv;
    }
    return pen - x;
}

void MusicGlyphs::DrawPartCached(QPainter &painter, const Part &p, const QTransform &cell,
                                 const QBrush &brush, const QColor &colour) const
{
    switch (p.kind) {
    case Part::Kind::Rect:
        painter.setWorldTransform(cell);
        painter.fillRect(QRectF(p.x, p.y, p.w, p.h), colour);
        return;
    case Part::Kind::Text: {
        const double k = p.scale * DesignEm / TextRefPx;
        QTransform t = cell;
        t.translate(p.x, p.y);
        t.scale(k, k);
        painter.setWorldTransform(t);
        painter.fillPath(TextPath(p.text, p.italic), brush);
        return;
    }
    case Part::Kind::Smufl: {
        if (SmuflPath(p.smufl).isEmpty())
            return;
        const bool clipped = p.clipTop > -1e8 || p.clipBottom < 1e8;
        if (clipped) {
            painter.save();
            painter.setWorldTransform(cell);
            const double top = std::max(p.clipTop, -1e4), bottom = std::min(p.clipBottom, 1e4);
            painter.setClipRect(QRectF(-1e4, top, 2e4, bottom - top), Qt::IntersectClip);
        }
        double dx = 0;
        if (p.centreX) {
            QRectF b = SmuflBox(p.smufl);
            dx = -b.center().x() * p.scale;
        }
        QTransform t = cell;
        t.translate(p.x + dx, p.y);
        t.rotate(p.rotate);
        t.scale(p.scale, p.scale);
        painter.setWorldTransform(t);
        FillGlyph(painter, p.smufl, brush);
        if (clipped)
            painter.restore();
        return;
    }
    }
}

void MusicGlyphs::FillGlyph(QPainter &painter, char16_t smufl, const QBrush &brush) const
{
    const QPaintEngine *engine = painter.paintEngine();
    if (engine && engine->type() != QPaintEngine::Raster) {
        if (const QGlyphRun *run = Run(smufl)) {
            painter.drawGlyphRun(QPointF(0, 0), *run);
            return;
        }
    }
    // Raster engines cut every curve into lines on every fill; the cut depends
    // only on the outline and the linear part of the transform, so it is made
    // once per size and turn and then only moved into place. Vector devices
    // keep their curves; a window, viewport or pixel ratio (device transform
    // not the world transform) keeps the plain path too.
    const QTransform device = painter.deviceTransform();
    if (!engine || engine->type() != QPaintEngine::Raster || device.type() >= QTransform::TxProject ||
        device != painter.worldTransform()) {
        painter.fillPath(PlainOutline(smufl), brush);
        return;
    }
    const QTransform linear(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    const QPainterPath flat = FlatOutline(smufl, linear);
    painter.setWorldTransform(QTransform::fromTranslate(device.dx(), device.dy()));
    painter.fillPath(flat, brush);
}

QPainterPath MusicGlyphs::FlatOutline(char16_t smufl, const QTransform &linear) const
{
    const Cache::Key key{smufl, linear.m11(), linear.m12(), linear.m21(), linear.m22()};
    Cache &cache = ThreadCache();
    const auto it = cache.outlines.find(key);
    if (it != cache.outlines.end())
        return it->second;
    // Qt cuts curves finely for the unit of the mapped coordinates (about half
    // a unit); cutting at twice the size and halving the points keeps the
    // lines within about a quarter of a device pixel of the curves, as close
    // as the raster engine's own cut.
    const QPainterPath &path = SmuflPath(smufl);
    const QList<QPolygonF> polygons = path.toSubpathPolygons(linear * QTransform::fromScale(2, 2));
    QPainterPath flat;
    flat.setFillRule(path.fillRule());
    for (const QPolygonF &polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        flat.moveTo(polygon.first() / 2);
        for (qsizetype i = 1; i < polygon.size(); ++i)
            flat.lineTo(polygon[i] / 2);
    }
    // Zooming leaves outlines of sizes no longer drawn: start afresh when full.
    if (cache.outlines.size() >= MaxCachedOutlines)
        cache.outlines.clear();
    return cache.outlines.emplace(key, std::move(flat)).first->second;
}

const QPainterPath &MusicGlyphs::PlainOutline(char16_t smufl) const
{
    Cache &cache = ThreadCache();
    auto it = cache.plain.find(smufl);
    if (it == cache.plain.end()) {
        // Copied element by element: a path of its own, not shared data.
        const QPainterPath &read = SmuflPath(smufl);
        QPainterPath own;
        own.setFillRule(read.fillRule());
        own.addPath(read);
        it = cache.plain.emplace(smufl, std::move(own)).first;
    }
    return it->second;
}

QPainterPath MusicGlyphs::TextPath(const QString &text, bool italic) const
{
    const QString key = (italic ? QLatin1Char('i') : QLatin1Char('r')) + text;
    Cache &cache = ThreadCache();
    auto it = cache.texts.find(key);
    if (it == cache.texts.end()) {
        if (cache.texts.size() >= qsizetype(MaxCachedOutlines))
            cache.texts.clear();
        QPainterPath path;
        path.addText(0, 0, PlainTextFont(textFamily_, italic), text);
        it = cache.texts.insert(key, path);
    }
    return it.value();
}

double MusicGlyphs::PlainAdvance(char16_t ch) const
{
    if (!CacheEnabled())
        return QFontMetricsF(PlainTextFont(textFamily_, false)).horizontalAdvance(QChar(ch));
    Cache &cache = ThreadCache();
    auto it = cache.plainAdvances.find(ch);
    if (it == cache.plainAdvances.end())
        it = cache.plainAdvances.insert(
            ch, QFontMetricsF(PlainTextFont(textFamily_, false)).horizontalAdvance(QChar(ch)));
    return it.value();
}

void MusicGlyphs::SetCacheEnabled(bool on)
{
    CacheSwitch().store(on);
}

bool MusicGlyphs::CacheEnabled()
{
    return CacheSwitch().load(std::memory_order_relaxed);
}

void MusicGlyphs::ClearCache() const
{
    CacheGeneration().fetch_add(1, std::memory_order_acq_rel);
    ThreadCache(); // this thread's at once
}

std::size_t MusicGlyphs::CachedOutlineCount() const
{
    return ThreadCache().outlines.size();
}

} // namespace tavrino::render
