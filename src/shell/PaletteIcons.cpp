/*
 * Draws each palette button's 24-pixel picture on demand from its image key and wraps it as an
 * icon. PaletteIcon calls Build, which tests the note, rest, dot, mark and file keys in turn and
 * then asks OtherPaletteIcon for the play, accidental, clef, line and chord keys; the first match
 * wins, so a key handled in Build never reaches the later helpers. Music symbols are painted as
 * music-font characters through Glyph, the rest as small QPainter drawings or the style's
 * pictures, and a key that nothing draws shows a short piece of its own text.
 */
#include "shell/PaletteIcons.h"

#include "platform/AppFonts.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <initializer_list>

namespace tavrino::shell {

namespace {

// Side of every picture in pixels; all drawing coordinates below assume a 24 by 24 canvas with its
// origin at the top left.
constexpr int kSize = 24;

// Every picture starts from this transparent canvas, so only the painted strokes show on the tool
// bar.
QPixmap Blank()
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

// One music-font character (a SMuFL code point) at the given baseline.
QPixmap Glyph(char32_t cp, int pixelSize, int x, int baseline, char32_t extra = 0, int extraX = 0,
              int extraBaseline = 0)
{
    QPixmap pm = Blank();
    const QString family = platform::MusicFontFamily();
    // Without a music font the picture stays blank; the blank pixmap is still not null, so Build
    // returns it and the key does not fall through to the text fallback.
    if (family.isEmpty())
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(family);
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(Qt::black);
    // x is where the character starts and baseline is the y of its baseline, so a larger baseline
    // moves the symbol down.
    p.drawText(QPointF(x, baseline), QString::fromUcs4(&cp, 1));
    // The optional second character, such as a mark beside a note, uses the same font and size at
    // its own position.
    if (extra)
        p.drawText(QPointF(extraX, extraBaseline), QString::fromUcs4(&extra, 1));
    return pm;
}

QPixmap Text(const QString &text, int pixelSize, bool bold, const QColor &colour = Qt::black)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("NanumGothic"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(colour);
    // The text is centred on the whole canvas and is clipped at its edges, so callers pass a
    // smaller pixel size for longer text.
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

QPixmap Arrow()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Outline of a pointer arrow: tip at (7,3), down the left edge to (7,19), out to the tail near
    // (14..16, 20..21), back to the right corner at (18,14); closing the path joins it to the tip.
    path.moveTo(7, 3);
    path.lineTo(7, 19);
    path.lineTo(11, 15);
    path.lineTo(14, 21);
    path.lineTo(16, 20);
    path.lineTo(13, 14);
    path.lineTo(18, 14);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    return pm;
}

QPixmap Printer()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // Three stacked shapes: a sheet at the top, a grey body drawn over its lower edge, and an
    // output sheet drawn last so it covers the body's bottom, with one line on it.
    p.drawRect(7, 3, 10, 7);
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(3, 9, 18, 8, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(7, 14, 10, 7);
    p.drawLine(9, 17, 15, 17);
    return pm;
}

QPixmap Tuplet(const QString &number)
{
    // Two copies of the same note character, at x 3 and x 12, stand for the grouped notes; the
    // bracket above them leaves a gap from x 8 to 15 for the number.
    QPixmap pm = Glyph(0xE1D5, 16, 3, 21, 0xE1D5, 12, 21);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(3, 7, 3, 4);
    p.drawLine(3, 4, 8, 4);
    p.drawLine(15, 4, 20, 4);
    p.drawLine(20, 4, 20, 7);
    QFont f(QStringLiteral("NanumGothic"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    // The number's box covers exactly that gap (x 8 to 15, y 0 to 9), so a one-character label
    // such as "3" or "n" sits between the bracket halves.
    p.drawText(QRect(8, 0, 7, 9), Qt::AlignCenter, number);
    return pm;
}

// The style's own picture. The common style's pictures are taken from its
// resources as its icon would give them at this size (the 32-pixel picture
// scaled down): asking the style first looks the name up in the desktop's icon
// theme, which loads an icon engine plugin and reads every size of the
// picture, a fifth of the main window's start-up.
QPixmap Standard(QStyle::StandardPixmap sp, const char *builtIn)
{
    const QString path =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-32.png").arg(QLatin1String(builtIn));
    // The resource picture is scaled from 32 to 24 pixels, keeping its shape; only when it cannot
    // be loaded is the style asked, which costs the theme lookup described above.
    if (QPixmap pm(path); !pm.isNull())
        return pm.scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QApplication::style()->standardIcon(sp).pixmap(kSize, kSize);
}

QPixmap Hairpin(bool opening)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    // With opening set, the lines meet at x 3 and open at x 21, otherwise the reverse; both start
    // at (a,12) and spread 6 pixels up and down by x b.
    const int a = opening ? 3 : 21, b = opening ? 21 : 3;
    p.drawLine(a, 12, b, 6);
    p.drawLine(a, 12, b, 18);
    return pm;
}

// A black note head with its stem down, centred at (x, y).
void NoteDown(QPainter &p, double x, double y)
{
    p.save();
    p.translate(x, y);
    // The head is a 5.4 by 3.8 ellipse tilted 20 degrees; save and restore keep that rotation off
    // the stem.
    p.rotate(-20);
    p.drawEllipse(QRectF(-2.7, -1.9, 5.4, 3.8));
    p.restore();
    // The stem, one pixel wide and seven long, hangs from the head's left side because it points
    // down.
    p.drawRect(QRectF(x - 2.6, y, 1.0, 7.0));
}

// An arc from `from` to `to`, thicker in the middle as engraved.
void Arc(QPainter &p, QPointF from, QPointF to, double rise)
{
    const QPointF middle = (from + to) / 2.0;
    QPainterPath path(from);
    // The path goes out along one curve and comes back along a flatter one whose control point
    // lies 2.4 lower, closing a crescent; the caller's black brush fills it, which makes the
    // middle thickest and the ends meet.
    path.quadTo(middle - QPointF(0, rise), to);
    path.quadTo(middle - QPointF(0, rise - 2.4), from);
    p.save();
    p.setPen(QPen(Qt::black, 0.8));
    p.drawPath(path);
    p.restore();
}

// Stem-down notes at `heads` joined by an arc from `from` to `to`: the slur
// over several notes, the tie between two of one pitch, so the user sees
// which of the two arc tools is which.
QPixmap JoinedNotes(std::initializer_list<QPointF> heads, QPointF from, QPointF to, double rise)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // With no pen the heads are filled shapes only, and the black brush set here also fills the
    // arc's crescent inside Arc.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QPointF &head : heads)
        NoteDown(p, head.x(), head.y());
    Arc(p, from, to, rise);
    return pm;
}

QPixmap Shape(const QString &key)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen comes first: the dashed key gets a dashed stroke, "record" none because it is a
    // filled disc, and every other key a solid 1.5-pixel stroke.
    if (key == QStringLiteral("점선"))
        p.setPen(QPen(Qt::black, 1.5, Qt::DashLine));
    else if (key == QStringLiteral("record"))
        p.setPen(Qt::NoPen);
    else
        p.setPen(QPen(Qt::black, 1.5));
    if (key == QStringLiteral("점선") || key == QStringLiteral("실선"))
        p.drawLine(3, 20, 21, 4);
    else if (key == QStringLiteral("원"))
        p.drawEllipse(4, 4, 16, 16);
    else if (key == QStringLiteral("물결")) {
        QPainterPath path;
        path.moveTo(12, 2);
        // The wave runs down from (12,2) in four 5-pixel steps; y takes 2, 7, 12 and 17, so y % 2
        // alternates the control point between x 17 and x 7 and the line swings right, left,
        // right, left, ending at y 22.
        for (int y = 2; y < 22; y += 5)
            path.quadTo(y % 2 ? 7 : 17, y + 2.5, 12, y + 5);
        p.drawPath(path);
    } else if (key == QStringLiteral("record")) {
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(6, 6, 12, 12);
    }
    return pm;
}

// The pictures of the play, accidental, measure, graphic and symbol palettes.
QPixmap OtherPaletteIcon(const QString &key)
{
    static const QHash<QString, char32_t> glyphs = {
        {QStringLiteral("샾"), 0xE262},          {QStringLiteral("플렛"), 0xE260},
        {QStringLiteral("제자리"), 0xE261},      {QStringLiteral("더블샾"), 0xE263},
        {QStringLiteral("더블플렛"), 0xE264},    {QStringLiteral("높은음자리2"), 0xE050},
        {QStringLiteral("낮은음자리2"), 0xE062}, {QStringLiteral("가온음자리"), 0xE05C},
        {QStringLiteral("도돌이표"), 0xE040},    {QStringLiteral("페르마타1"), 0xE4C0},
        {QStringLiteral("페르마타2"), 0xE4C1},   {QStringLiteral("페달밟기"), 0xE650},
        {QStringLiteral("페달떼기"), 0xE655},    {QStringLiteral("셈여림표"), 0xE52F},
    };
    if (const auto it = glyphs.find(key); it != glyphs.end()) {
        // Size and place follow from the key's text: keys containing "자리" use 15 pixels and
        // baseline 18, keys starting with "페" and "셈여림표" use 18 pixels from x 1 with baseline 16,
        // and the rest 20 pixels from x 7 with baseline 15; "페달떼기" thus gives Glyph(code, 18, 1,
        // 16).
        const bool clef = key.contains(QStringLiteral("자리"));
        const bool small = key.startsWith(QStringLiteral("페")) || key == QStringLiteral("셈여림표");
        return Glyph(it.value(), clef ? 15 : small ? 18 : 20, small ? 1 : 7, clef ? 18 : small ? 16 : 15);
    }
    if (key == QStringLiteral("점점세게") || key == QStringLiteral("점점여리게"))
        return Hairpin(key == QStringLiteral("점점세게"));
    if (key == QStringLiteral("이음줄"))
        return JoinedNotes({{4.5, 13.0}, {12.0, 11.0}, {19.5, 14.0}}, {2.5, 8.0}, {21.5, 8.0}, 8.0);
    if (key == QStringLiteral("이음줄2"))
        return JoinedNotes({{5.0, 15.0}, {19.0, 15.0}}, {6.5, 10.5}, {17.5, 10.5}, 5.5);
    if (key == QStringLiteral("play"))
        return Standard(QStyle::SP_MediaPlay, "media-play");
    if (key == QStringLiteral("pageplay"))
        return Standard(QStyle::SP_MediaSeekForward, "media-seek-forward");
    if (key == QStringLiteral("stop"))
        return Standard(QStyle::SP_MediaStop, "media-stop");
    // Both record keys reuse the red disc and write a white mark on it, the note character or "M",
    // to tell them apart.
    if (key == QStringLiteral("recordnote") || key == QStringLiteral("recordnotemic")) {
        QPixmap pm = Shape(QStringLiteral("record"));
        QPainter p(&pm);
        QFont f(QStringLiteral("NanumGothic"));
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pm.rect(), Qt::AlignCenter,
                   key == QStringLiteral("recordnote") ? QStringLiteral("♪") : QStringLiteral("M"));
        return pm;
    }
    if (key.startsWith(QStringLiteral("Chord"))) {
        // mid(5) drops the "Chord" prefix and "sharp" becomes "#": "ChordCsharpm7" gives "C#m7",
        // four characters, so it is drawn at 8 pixels instead of 11.
        QString name = key.mid(5);
        name.replace(QStringLiteral("sharp"), QStringLiteral("#"));
        return Text(name, name.size() > 3 ? 8 : 11, true, QColor(30, 60, 170));
    }
    // The shape keys reach Shape only when listed here, because Shape returns a non-null empty
    // canvas for any other key, which would hide the text fallback.
    for (const char *k : {"점선", "실선", "원", "물결", "record"})
        if (key == QString::fromUtf8(k))
            return Shape(key);
    // A null pixmap tells Build that no picture matched.
    return {};
}

QPixmap Build(const QString &key)
{
    // SMuFL code points of the note values (stem up), rests and marks.
    static const QHash<QString, char32_t> notes = {
        {QStringLiteral("온음표"), 0xE1D2},     {QStringLiteral("이분음표"), 0xE1D3},
        {QStringLiteral("사분음표"), 0xE1D5},   {QStringLiteral("팔분음표"), 0xE1D7},
        {QStringLiteral("십육분음표"), 0xE1D9}, {QStringLiteral("삼십이분음표"), 0xE1DB},
    };
    static const QHash<QString, char32_t> rests = {
        {QStringLiteral("온쉼표"), 0xE4E3},     {QStringLiteral("이분쉼표"), 0xE4E4},
        {QStringLiteral("사분쉼표"), 0xE4E5},   {QStringLiteral("팔분쉼표"), 0xE4E6},
        {QStringLiteral("십육분쉼표"), 0xE4E7}, {QStringLiteral("삼십이분쉼표"), 0xE4E8},
    };
    if (const auto it = notes.find(key); it != notes.end())
        return Glyph(it.value(), 20, 7, key == QStringLiteral("온음표") ? 14 : 20);
    if (const auto it = rests.find(key); it != rests.end()) {
        const bool whole = key == QStringLiteral("온쉼표");
        const bool half = key == QStringLiteral("이분쉼표");
        // The shorter rests share one placement; only the whole and half rests get an extra staff
        // line.
        if (!whole && !half)
            return Glyph(it.value(), 20, 7, 13);
        // The whole rest hangs from a staff line, the half rest sits on one.
        QPixmap pm = Glyph(it.value(), 20, 7, whole ? 11 : 14);
        QPainter p(&pm);
        p.setPen(QPen(Qt::black, 1));
        // The line at y 11 meets the whole rest's baseline; the one at y 13 lies just above the
        // half rest's baseline of 14.
        p.drawLine(4, whole ? 11 : 13, 19, whole ? 11 : 13);
        return pm;
    }
    if (key == QStringLiteral("점"))
        return Glyph(0xE1D5, 20, 4, 20, 0xE1E7, 14, 19);
    if (key == QStringLiteral("두점")) {
        // The note moves 2 pixels left and the added character to x 11, then the same character is
        // painted again at x 17 in a font of the same size, so two copies follow the note.
        QPixmap pm = Glyph(0xE1D5, 20, 2, 20, 0xE1E7, 11, 19);
        QPainter p(&pm);
        QFont f(platform::MusicFontFamily());
        f.setPixelSize(20);
        p.setFont(f);
        const char32_t dot = 0xE1E7;
        p.drawText(QPointF(17, 19), QString::fromUcs4(&dot, 1));
        return pm;
    }
    if (key == QStringLiteral("스템업"))
        return Glyph(0xE1D5, 20, 8, 20);
    if (key == QStringLiteral("스템다운"))
        return Glyph(0xE1D6, 20, 8, 7);
    // The articulation keys draw the note smaller, at 18 pixels with baseline 15, and add their
    // mark below it at baseline 19 or 20.
    if (key == QStringLiteral("스타카토"))
        return Glyph(0xE1D5, 18, 8, 15, 0xE4A3, 9, 19);
    if (key == QStringLiteral("테누토"))
        return Glyph(0xE1D5, 18, 8, 15, 0xE4A5, 8, 20);
    if (key == QStringLiteral("악센트"))
        return Glyph(0xE1D5, 18, 8, 15, 0xE4A1, 7, 19);
    if (key == QStringLiteral("잇단음표"))
        return Tuplet(QStringLiteral("n"));
    if (key == QStringLiteral("세잇단음"))
        return Tuplet(QStringLiteral("3"));
    if (key == QStringLiteral("화살표"))
        return Arrow();
    if (key == QStringLiteral("text"))
        return Text(QStringLiteral("가"), 16, true);
    if (key == QStringLiteral("textshape"))
        return Text(QStringLiteral("A가"), 11, true, QColor(30, 60, 170));
    if (key == QStringLiteral("new"))
        return Standard(QStyle::SP_FileIcon, "file");
    if (key == QStringLiteral("open"))
        return Standard(QStyle::SP_DialogOpenButton, "standardbutton-open");
    if (key == QStringLiteral("save"))
        return Standard(QStyle::SP_DialogSaveButton, "standardbutton-save");
    if (key == QStringLiteral("print"))
        return Printer();
    if (key == QStringLiteral("play"))
        return Standard(QStyle::SP_MediaPlay, "media-play");
    if (key == QStringLiteral("pageplay"))
        return Standard(QStyle::SP_MediaSkipForward, "media-skip-forward");
    if (key == QStringLiteral("stop"))
        return Standard(QStyle::SP_MediaStop, "media-stop");
    if (key == QStringLiteral("undo"))
        return Standard(QStyle::SP_ArrowBack, "left");
    // Keys Build does not know are tried as pictures of the other palettes before falling back to
    // text.
    if (QPixmap pm = OtherPaletteIcon(key); !pm.isNull())
        return pm;
    // Keys without a drawing of their own show their name, shortened.
    return key.isEmpty() ? QPixmap()
                         : Text(key.left(key.startsWith(QStringLiteral("Chord")) ? 9 : 3), 9, true);
}

} // namespace

QIcon PaletteIcon(const QString &imageKey)
{
    const QPixmap pm = Build(imageKey);
    // A null picture becomes an empty QIcon rather than an icon wrapping a null pixmap.
    return pm.isNull() ? QIcon() : QIcon(pm);
}

} // namespace tavrino::shell
