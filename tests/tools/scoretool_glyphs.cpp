// scoretool glyphs OUTDIR: every music glyph on a labelled sheet with staff
// lines (glyph-sheet-N.png), and the pieces composed on staves as the renderers
// print them (glyph-composition.png), for a musician to judge placement. The
// glyphs' ink and placement are checked by tests/render/GlyphPixelsTest.

#include "ScoreTool.h"
#include "ScoreToolGui.h"
#include "render/MusicGlyphs.h"
#include "render/PainterTarget.h"
#include "render/RenderTarget.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iostream>

using namespace tavrino::render;

namespace {

using scoretool::GuiSession;

bool Save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    std::cerr << "scoretool: cannot write " << path.toStdString() << '\n';
    return false;
}

// Where the staff's top line lies below the print position, in em-32 units,
// for the context a glyph is used in; NaN = no staff.
double StaffTopFor(char16_t ch)
{
    switch (ch) {
    case 0xAC91: // treble clef: baseline on the G line
        return 66;
    case 0xAC92: // bass clef: baseline on the F line
        return 82;
    case 0xAC93: // alto clef: middle line
        return 74;
    case 0xAC00:
    case 0xACAA:
    case 0xACA9:
    case 0xACDC:
    case 0xACDD:
    case 0xACC8:
        return 58; // bar row: StaffTopY - 58
    case 0xAC1D:
    case 0xAC1E:
    case 0xAC1F:
        return std::nan("");
    case 0xAC01: // sharp on the top line (key signature F#)
        return 90;
    case 0xAC02: // flat on the middle line (key signature Bb)
        return 74;
    case 0xACC0:
    case 0xACC1:
    case 0xACE5:
    case 0xACE6:
    case 0xACEE:
    case 0xACEF:
    case 0xACE0:
        return 94; // marks on the ending-number row
    case 0xACE1:
        return 110; // ending line row
    case 0xACE8:
        return 42; // "Fine" on the lower mark row
    default:
        break;
    }
    if (ch >= 0xAC10 && ch <= 0xAC19)
        return 66; // denominator on the 2nd line
    if (ch == 0xAD36 || ch == 0xAD37)
        return 82; // numerator on the 4th line
    if (ch >= 0xAC29 && ch <= 0xAC2C)
        return 74;
    if (ch >= 0xAC39 && ch <= 0xAC3C)
        return 74;
    if (ch >= 0xACAE && ch <= 0xACBD)
        return 50; // placed below a staff
    if (ch >= 0xAD03 && ch <= 0xAD34)
        return std::nan(""); // chord symbols stand above a staff
    if (ch >= 0xACFA && ch <= 0xACFC)
        return 97 - 16; // grace rests printed 7 units higher
    if (ch == 0xACF7)
        return 84 - 16;
    if (ch == 0xAC6E || ch == 0xAC6F)
        return 40;
    return 74; // notes, rests, accidentals: staff position = middle line
}

void DrawStaff(QPainter &p, double x0, double x1, double top, double em)
{
    const double k = em / 32.0;
    p.save();
    p.setPen(QPen(QColor(150, 170, 220), 1));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(x0, top + 8 * i * k), QPointF(x1, top + 8 * i * k));
    p.restore();
}

// One sheet of labelled cells at a scale a musician can read (em 48).
bool WriteSheet(const std::vector<char16_t> &chars, const QString &file)
{
    const MusicGlyphs &g = MusicGlyphs::Instance();
    const double em = 48, k = em / 32.0;
    const int cols = 8, cellW = 150, cellH = 215;
    const int rows = (static_cast<int>(chars.size()) + cols - 1) / cols;
    QImage img(cols * cellW, rows * cellH, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (size_t i = 0; i < chars.size(); ++i) {
        const char16_t ch = chars[i];
        const int cx = static_cast<int>(i % cols) * cellW, cy = static_cast<int>(i / cols) * cellH;
        p.setPen(QColor(220, 220, 220));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cx, cy, cellW - 1, cellH - 1);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(cx + 3, cy + 2, cellW - 6, 26), Qt::TextWordWrap,
                   QStringLiteral("U+%1 %2").arg(ch, 4, 16).toUpper().arg(g.Describe(ch)));
        // Print position well inside the cell; the glyph's cell top-left.
        const double px = cx + 45, py = cy + 20;
        const double top = StaffTopFor(ch);
        if (!std::isnan(top))
            DrawStaff(p, cx + 5, cx + cellW - 5, py + top * k, em);
        g.Draw(p, px, py, QString(QChar(ch)), em, Qt::black, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QPointF(px, py), 2, 2); // print position
        p.setBrush(QColor(0, 160, 0));
        p.drawEllipse(QPointF(px, py + 90 * k), 1.5, 1.5); // cell baseline
        // Pen advance.
        p.setPen(QColor(0, 160, 0));
        const double adv = g.Advance(ch, em);
        p.drawLine(QPointF(px + adv, py + 90 * k - 4), QPointF(px + adv, py + 90 * k + 4));
    }
    p.end();
    return Save(img, file);
}

// Every mapped glyph on labelled staves, 24 to a sheet.
bool WriteSheets(const QDir &out)
{
    const auto chars = MusicGlyphs::Instance().MappedCodePoints();
    const size_t perSheet = 24;
    for (size_t s = 0; s * perSheet < chars.size(); ++s) {
        std::vector<char16_t> part(chars.begin() + static_cast<long>(s * perSheet),
                                   chars.begin() +
                                       static_cast<long>(std::min(chars.size(), (s + 1) * perSheet)));
        if (!WriteSheet(part, out.filePath(QStringLiteral("glyph-sheet-%1.png").arg(s + 1))))
            return false;
    }
    return true;
}

// Prints one glyph the way the renderers do: pen to (x, y), then Print.
void Put(RenderTarget &t, double x, double y, std::int32_t glyph, int repeat = 1)
{
    t.CurrentX = static_cast<float>(x);
    t.CurrentY = static_cast<float>(y);
    t.Print(GlyphString(glyph, repeat));
}

// The pieces together as the renderers print them at size 24 (staff lines runs,
// header, notes with ledger lines, chord stems and flags, beams, bar lines,
// repeats, brace, ending bracket), scaled up 2x for viewing.
bool WriteComposition(const QDir &out)
{
    QImage img(720, 330, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        PainterTarget t(img);
        t.FontName = "Tavrino";
        t.FontSize = 24;
        const double top1 = 90, top2 = top1 + 112, x11 = 40;
        for (double top : {top1, top2}) {
            Put(t, x11, top - 58, 0xAC1D, 20); // staff lines
            Put(t, x11, top - 58, 0xAC00);     // start line
            Put(t, x11 + 4, top - 66, 0xAC91); // treble clef on G
        }
        // Connector pieces join the start lines of the pair.
        for (double c = top1 + 32; c <= top1 + 112; c += 32)
            Put(t, x11, c - 58, 0xAC00);
        Put(t, x11 - 16, top1 - 50, 0xAC1E); // brace halves, 16 steps apart
        Put(t, x11 - 16, top1 - 50 + 64, 0xAC1F);
        // Key signature F# C#, time signature 4/4.
        Put(t, x11 + 32, top1 - 40 - 50, 0xAC01);
        Put(t, x11 + 40, top1 - 28 - 50, 0xAC01);
        Put(t, x11 + 48 + 8, top1 - 16 - 66, 0xAC14);
        Put(t, x11 + 48 + 8, top1 - 66, 0xAC14);
        // Measure number over the first staff and the ending bracket.
        t.CurrentX = 40 - 26;
        t.CurrentY = static_cast<float>(top1 - 58 - 36);
        t.Print(" 12");
        Put(t, 120, top1 - 94, 0xACE0);
        Put(t, 120, top1 - 110, 0xACE1, 4);
        t.CurrentX = 128;
        t.CurrentY = static_cast<float>(top1 - 94);
        t.Print("1.");
        auto note = [&](double x, double head, int glyph) { Put(t, x, head - 90, glyph); };
        // Quarter up on the middle line, quarter down on the top line, eighth in the
        // bottom space, middle C with its ledger line, a sharp before a note.
        note(120, top1 + 16, 0xAC23);
        note(140, top1, 0xAC33);
        note(160, top1 + 28, 0xAC24);
        Put(t, 180 - 2, top1 + 40 - 89, 0xAC4E);
        note(180, top1 + 40, 0xAC23);
        note(200, top1 + 12, 0xAC01);
        note(210, top1 + 12, 0xAC23);
        note(230, top1 + 20, 0xAC25);
        note(250, top1 + 4, 0xAC35);
        // Inner bar line, then a chord with stem pieces and flag (up) and one down.
        Put(t, 272, top1 - 58, 0xAC00);
        for (double h : {top1 + 24, top1 + 16, top1 + 8})
            note(285, h, 0xAC54);
        note(285, top1 + 24, 0xAC4A);
        note(285, top1 + 8, 0xAC4A);
        note(285, top1 + 8, 0xAC29);
        for (double h : {top1 + 4, top1 + 12})
            note(310, h, 0xAC54);
        note(310, top1 + 4, 0xAC4B);
        note(310, top1 + 12, 0xAC4B);
        note(310, top1 + 12, 0xAC3A);
        // Two beamed eighths: stems and a row of beam pieces at the stem tops.
        note(335, top1 + 20, 0xAC54);
        note(335, top1 + 20, 0xAC4A);
        note(360, top1 + 20, 0xAC54);
        note(360, top1 + 20, 0xAC4A);
        for (double x = 335 + 8.5; x < 360 + 9.4 - 8; x += 8)
            Put(t, x, top1 + 20 - 90 - 28 - 0.3 + 8, 0xAC41);
        // Articulations: staccato below (stem up), accent and tenuto above (stem down).
        note(385, top1 + 16, 0xAC23);
        Put(t, 387, top1 + 16 - 40 - 50 + 10, 0xAC7F);
        note(405, top1 + 16, 0xAC33);
        Put(t, 405, top1 + 16 - 40 - 40 - 20, 0xAC8C);
        note(425, top1 + 16, 0xAC33);
        Put(t, 425, top1 + 16 - 40 - 50 - 10, 0xAC8B);
        // End repeat (inner bar line and sign 8 units left of it), start repeat.
        Put(t, 460, top1 - 58, 0xAC00);
        Put(t, 452, top1 - 58, 0xACDC);
        Put(t, 460 + 3.2, top1 - 58, 0xACDD);
        note(490, top1 + 16, 0xAC42);
        note(510, top1 + 16, 0xAC41);
        note(530, top1 + 16, 0xAC44);
        Put(t, 545, top1 - 94, 0xACC1);
        note(550, top1 + 16, 0xAC32);
        note(570, top1 + 28, 0xAC22);
        // Line end: plain bar and the closing bar a quarter column left of it.
        const double end = 40 + 20 * 32;
        Put(t, end, top1 - 58, 0xAC00);
        Put(t, end - 8, top1 - 58, 0xACAA);
        Put(t, end, top2 - 58, 0xAC00);
        Put(t, end - 8, top2 - 58, 0xACAA);
        // Second staff: bass-range notes, rests, dynamics below, a chord name above.
        note(120, top2 + 32, 0xAC21);
        note(150, top2 + 16, 0xAC43);
        note(175, top2 + 16, 0xAC45);
        Put(t, 120, top2 + 40 - 50 + 8, 0xACB7);
        Put(t, 200, top2 - 30 - 50 + 8, 0xAD03 + 4);
        Put(t, 250, top2 + 44 - 50 + 8, 0xAC6E);
        Put(t, 330, top2 + 44 - 50 + 8, 0xAC6F);
        note(360, top2 + 16, 0xACF2);
        note(372, top2 + 16, 0xAC23);
    }
    const QImage big =
        img.scaled(img.width() * 2, img.height() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Save(big, out.filePath(QStringLiteral("glyph-composition.png")));
}

int RunGlyphs(const scoretool::Args &args)
{
    if (args.size() != 1)
        return scoretool::UsageError("glyphs");
    GuiSession gui;
    if (!MusicGlyphs::Instance().Loaded()) {
        std::cerr << "scoretool: the music font could not be loaded\n";
        return scoretool::kExitFailed;
    }
    const QDir out(QString::fromStdString(args[0]));
    if (!QDir().mkpath(out.path())) {
        std::cerr << "scoretool: cannot make " << args[0] << '\n';
        return scoretool::kExitFailed;
    }
    return WriteSheets(out) && WriteComposition(out) ? scoretool::kExitOk : scoretool::kExitFailed;
}

} // namespace

SCORETOOL_COMMAND({"glyphs", "OUTDIR",
                   "draws every music glyph on labelled staves and the pieces composed as the "
                   "renderers print them, into PNG sheets for a musician to judge",
                   &RunGlyphs});
