#include "render/MusicGlyphs.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavrino::render;

namespace {

constexpr double PrintX = 60, PrintY = 20;

// Renders one character of the music font at size 24 with its cell at
// (PrintX, PrintY) and returns the image.
QImage RenderOne(char16_t ch)
{
    QImage img(220, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterTarget t(img);
    t.FontName = "Tavrino";
    t.FontSize = 24;
    t.CurrentX = PrintX;
    t.CurrentY = PrintY;
    t.Print(GlyphString(static_cast<std::int16_t>(ch)));
    return img;
}

bool Ink(const QImage &img, double dx, double dy)
{
    const int x = static_cast<int>(std::floor(PrintX + dx)), y = static_cast<int>(std::floor(PrintY + dy));
    return qGray(img.pixel(x, y)) < 200; // thin antialiased strokes count
}

// Bounding box of the dark pixels, relative to the print position.
QRectF InkBounds(const QImage &img)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    return QRectF(x0 - PrintX, y0 - PrintY, x1 - x0 + 1, y1 - y0 + 1);
}

} // namespace

TEST(MusicGlyphs, EveryMappedCodePointInksInsideItsPlacedBox)
{
    const MusicGlyphs &g = MusicGlyphs::Instance();
    ASSERT_TRUE(g.Loaded());
    const auto mapped = g.MappedCodePoints();
    // 170 named code points less 3 unused chord slots and 7 rows nothing describes or prints.
    EXPECT_EQ(mapped.size(), 160u);
    for (char16_t ch : mapped) {
        SCOPED_TRACE(QStringLiteral("U+%1 %2").arg(ch, 4, 16).arg(g.Describe(ch)).toStdString());
        const QRectF ink = InkBounds(RenderOne(ch));
        ASSERT_FALSE(ink.isNull()) << "draws nothing";
        const QRectF box = *g.InkBox(ch);
        EXPECT_NEAR(ink.left(), box.left(), 2.0);
        EXPECT_NEAR(ink.right(), box.right(), 2.0);
        EXPECT_NEAR(ink.top(), box.top(), 2.0);
        EXPECT_NEAR(ink.bottom(), box.bottom(), 2.0);
    }
}

TEST(MusicGlyphs, CodePointsWithoutGlyphDrawNothingAndNeverFallBack)
{
    const MusicGlyphs &g = MusicGlyphs::Instance();
    // Unused rows and gaps of the block, and Hangul syllables beyond it.
    for (char16_t ch :
         {char16_t(0xAC06), char16_t(0xAC84), char16_t(0xACD8), char16_t(0xACDF), char16_t(0xACED),
          char16_t(0xAD04), char16_t(0xAD10), char16_t(0xAD35), char16_t(0xAD3F), char16_t(0xD55C)}) {
        SCOPED_TRACE(static_cast<int>(ch));
        EXPECT_FALSE(g.HasGlyph(ch));
        EXPECT_TRUE(InkBounds(RenderOne(ch)).isNull());
        EXPECT_EQ(g.Advance(ch, 32), 0.0);
    }
    int drawn = 0;
    for (char16_t ch = MusicGlyphs::First; ch <= MusicGlyphs::Last; ++ch)
        if (!g.HasGlyph(ch))
            EXPECT_TRUE(InkBounds(RenderOne(ch)).isNull()) << std::hex << int(ch);
        else
            ++drawn;
    EXPECT_EQ(drawn, 160);
}

// Placement by the character-cell convention (size 24, em 32): staff position
// 90 below the print position, staff line glyph rows at 58..90, bar pieces from
// the bottom line (90) up to the top line (58).
TEST(MusicGlyphs, GlyphsLandWhereTheCellConventionPutsThem)
{
    struct Probe
    {
        char16_t ch;
        double dx, dy;
        bool ink;
    };
    const Probe probes[] = {
        {0xAC54, 4.7, 90, true},  {0xAC54, 4.7, 95.5, false}, {0xAC54, 4.7, 84.5, false}, // filled head
        {0xAC5C, 4.7, 90, false},                                                         // open head: hollow
        {0xAC23, 4.7, 90, true},  {0xAC23, 8.9, 64, true},    {0xAC23, 9.0, 58, false},   // stem up 28
        {0xAC33, 0.5, 116, true}, {0xAC33, 0.5, 121, false},  {0xAC33, 9.0, 80, false},   // stem down
        {0xAC1D, 16, 58, true},   {0xAC1D, 16, 62, false},    {0xAC1D, 16, 74, true},
        {0xAC1D, 31.5, 90, true}, {0xAC1D, 16, 94, false}, // five lines
        {0xAC00, 0.5, 59, true},  {0xAC00, 0.5, 89, true},    {0xAC00, 0.5, 56, false},
        {0xAC00, 0.5, 92, false},                                                       // bar piece
        {0xAC4A, 8.9, 63, true},  {0xAC4A, 8.9, 89, true},    {0xAC4A, 8.9, 60, false}, // stem pieces
        {0xAC4B, 0.5, 91, true},  {0xAC4B, 0.5, 117, true},   {0xAC4B, 0.5, 120, false},
        {0xAC4E, 2.0, 89, true},  {0xAC4E, 2.0, 91, false},                            // ledger at 89
        {0xACE1, 16, 90, true},   {0xACE1, 16, 92, false},    {0xACE0, 0.5, 80, true}, // ending
    };
    for (const Probe &p : probes) {
        const QImage img = RenderOne(p.ch);
        EXPECT_EQ(Ink(img, p.dx, p.dy), p.ink)
            << std::hex << int(p.ch) << std::dec << " at (" << p.dx << ", " << p.dy << ")";
    }
}

TEST(MusicGlyphs, CentredGlyphsAreCentredOnTheStaffPosition)
{
    // Accidentals, note heads and time-signature digits centre on their line.
    struct Centre
    {
        char16_t ch;
        double y;
    };
    for (const Centre c : {Centre{0xAC01, 90}, Centre{0xAC03, 90}, Centre{0xAC04, 90}, Centre{0xAC54, 90},
                           Centre{0xAC21, 90}, Centre{0xAC43, 90}, Centre{0xAC14, 90}, Centre{0xAC0B, 90}}) {
        const QRectF ink = InkBounds(RenderOne(c.ch));
        EXPECT_NEAR(ink.center().y(), c.y, 1.5) << std::hex << int(c.ch);
    }
    // Digits centre on the column centre, 8 right of the print position.
    for (char16_t ch = 0xAC10; ch <= 0xAC19; ++ch)
        EXPECT_NEAR(InkBounds(RenderOne(ch)).center().x(), 8, 1.5) << std::hex << int(ch);
}

TEST(MusicGlyphs, ClefsSitOnTheirLines)
{
    // gClef: the curl's centre (G line) is the baseline: ink reaches 4.4 spaces
    // above and 2.6 below it; fClef dots straddle its line.
    const QRectF g = InkBounds(RenderOne(0xAC91));
    EXPECT_NEAR(g.top(), 90 - 4.392 * 8, 2);
    EXPECT_NEAR(g.bottom(), 90 + 2.632 * 8, 2);
    const QImage f = RenderOne(0xAC92);
    const QRectF fb = InkBounds(f);
    // The two dots of the bass clef lie one above and one below the F line.
    const double dotX = fb.right() - 1.5;
    EXPECT_TRUE(Ink(f, dotX, 90 - 4));
    EXPECT_TRUE(Ink(f, dotX, 90 + 4));
    EXPECT_FALSE(Ink(f, dotX, 90));
    const QRectF c = InkBounds(RenderOne(0xAC93));
    EXPECT_NEAR(c.center().y(), 90, 1.5);
}

TEST(MusicGlyphs, RunsAdvanceExactlyOneColumnPerStaffGlyph)
{
    RecordingTarget t;
    t.FontName = "Tavrino";
    t.FontSize = 24;
    EXPECT_DOUBLE_EQ(t.TextWidth(GlyphString(-21475)), 32.0); // U+AC1D held signed
    EXPECT_DOUBLE_EQ(t.TextWidth(GlyphString(0xAC1D, 7)), 224.0);
    EXPECT_DOUBLE_EQ(t.TextWidth(GlyphString(0xACE1, 3)), 96.0);
    // On the printer size 20 at 1.6 canvas units per point is the same em.
    t.FontSize = 20;
    t.SetUnitsPerPoint(1.6);
    EXPECT_DOUBLE_EQ(t.TextWidth(GlyphString(0xAC1D)), 32.0);
}

TEST(MusicGlyphs, DigitsAndBlanksInTheMusicFontAreSetAsText)
{
    // The line's first measure number " 12" and the ending numbers print in the
    // music font; they must show as digits with the baseline on the cell's baseline.
    QImage img(200, 160, QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterTarget t(img);
    t.FontName = "Tavrino";
    t.FontSize = 24;
    t.CurrentX = PrintX;
    t.CurrentY = PrintY;
    t.Print(" 12");
    const QRectF ink = InkBounds(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.left(), 2.0); // the leading blank advances
    EXPECT_NEAR(ink.bottom(), 90, 1.5);
    EXPECT_GT(ink.height(), 8);
    EXPECT_LT(ink.height(), 14);
    EXPECT_NEAR(t.CurrentX - PrintX, t.TextWidth(" 12"), 1e-6);
}
