#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <array>
#include <gtest/gtest.h>

using namespace tavrino::render;

namespace {

QRect InkRect(const QImage &img, QRgb background = qRgb(255, 255, 255))
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

} // namespace

TEST(RecordingTarget, KeepsEveryCallWithItsArgumentsAndTheStateOfThatMoment)
{
    RecordingTarget t(916, 1311);
    t.FontName = "Tavrino";
    t.FontSize = 24;
    t.ForeColor = Rgb(128, 128, 128);
    t.CurrentX = 64;
    t.CurrentY = 32;
    t.Print(GlyphString(0xAC1D, 3));
    t.DrawMode = DrawModeXorPen;
    t.DrawWidth = 2;
    t.Line(1, 2, 30, 40, Rgb(255, 0, 0));
    t.DrawMode = DrawModeCopyPen;
    t.Circle(50, 60, 4);
    const DevicePoint pts[4] = {{0, 0}, {10, 5}, {20, 5}, {30, 0}};
    t.PolyBezier(pts);
    t.Cls();

    const auto &calls = t.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, DrawCall::Op::Print);
    EXPECT_EQ(calls[0].state.CurrentX, 64); // state before the pen moved
    EXPECT_EQ(calls[0].state.CurrentY, 32);
    EXPECT_EQ(calls[0].state.FontName, "Tavrino");
    EXPECT_EQ(calls[0].state.ForeColor, Rgb(128, 128, 128));
    EXPECT_DOUBLE_EQ(calls[0].advance, 96);
    EXPECT_EQ(calls[1].op, DrawCall::Op::Line);
    EXPECT_EQ(calls[1].colour, Rgb(255, 0, 0));
    EXPECT_TRUE(calls[1].colourGiven);
    EXPECT_EQ(calls[1].state.DrawMode, DrawModeXorPen);
    EXPECT_EQ(calls[1].state.DrawWidth, 2);
    EXPECT_EQ(calls[1].state.CurrentX, 64 + 96); // Print advanced the pen
    EXPECT_EQ(calls[2].op, DrawCall::Op::Circle);
    EXPECT_EQ(calls[2].colour, Rgb(128, 128, 128)); // no colour given: ForeColor
    EXPECT_FALSE(calls[2].colourGiven);
    EXPECT_EQ(calls[2].state.CurrentX, 30); // Line left the pen at its end
    EXPECT_EQ(calls[3].points.size(), 4u);
    EXPECT_EQ(calls[4].op, DrawCall::Op::Cls);
    EXPECT_EQ(t.CurrentX, 0);
    EXPECT_EQ(t.CurrentY, 0);

    const std::string json = t.ToJson();
    EXPECT_NE(json.find("\"op\": \"Print\""), std::string::npos);
    EXPECT_NE(json.find("U+AC1D"), std::string::npos);
    EXPECT_NE(json.find("\"foreColor\": \"#808080\""), std::string::npos);
}

TEST(RecordingTarget, MeasuresTextLikeThePainterTarget)
{
    QImage img(100, 100, QImage::Format_RGB32);
    PainterTarget painter(img);
    RecordingTarget recorder;
    struct Font
    {
        const char *name;
        float size;
        bool bold, italic;
    };
    const Font fonts[] = {{"Tavrino", 24, false, false}, {"Tavrino", 20, false, false},
                          {"바탕", 8, false, false},     {"굴림", 12, true, false},
                          {"바탕체", 10, true, true},    {"", 9, false, false}};
    const char *texts[] = {"\xEA\xB0\x9D", " 12", "1.", "Violin         ", "피아노", "www.example.com"};
    for (const Font &f : fonts) {
        for (RenderTarget *t :
             {static_cast<RenderTarget *>(&painter), static_cast<RenderTarget *>(&recorder)}) {
            t->FontName = f.name;
            t->FontSize = f.size;
            t->FontBold = f.bold;
            t->FontItalic = f.italic;
        }
        for (const char *text : texts) {
            EXPECT_DOUBLE_EQ(painter.TextWidth(text), recorder.TextWidth(text)) << f.name << " " << text;
            EXPECT_DOUBLE_EQ(painter.TextHeight(text), recorder.TextHeight(text)) << f.name;
        }
    }
}

TEST(PainterTarget, PrintPutsTheCellTopAtThePenAndAdvancesByTheTextWidth)
{
    QImage img(300, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterTarget t(img);
    t.FontName = "굴림";
    t.FontSize = 24;
    t.CurrentX = 20;
    t.CurrentY = 30;
    const double width = t.TextWidth("HH");
    t.Print("HH");
    EXPECT_NEAR(t.CurrentX, 20 + width, 1e-4);
    EXPECT_EQ(t.CurrentY, 30);
    const QRect ink = InkRect(img);
    ASSERT_FALSE(ink.isNull());
    // Capital H: ink starts just right of the pen and below the cell's top, and
    // ends on the baseline, which lies inside the cell.
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.left(), 26);
    EXPECT_GT(ink.top(), 30);
    EXPECT_LT(ink.bottom(), 30 + t.TextHeight("HH"));
    EXPECT_LE(ink.right(), 20 + width + 1);

    // A second print continues where the first ended.
    const float before = t.CurrentX;
    t.Print("H");
    EXPECT_NEAR(t.CurrentX, before + t.TextWidth("H"), 1e-4);
    t.PrintLine("");
    EXPECT_EQ(t.CurrentX, 0);
    EXPECT_NEAR(t.CurrentY, 30 + t.TextHeight(""), 1e-4);
}

TEST(PainterTarget, MusicFontNoteHeadCentreLies90BelowThePrintPosition)
{
    QImage img(120, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterTarget t(img);
    t.FontName = "Tavrino";
    t.FontSize = 24;
    t.CurrentX = 40;
    t.CurrentY = 50;
    t.Print(GlyphString(-21420)); // U+AC54, the filled head, held signed
    const QRect ink = InkRect(img);
    EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, 50 + 90, 1.0);
    EXPECT_NEAR(ink.left(), 40, 1.0);
    EXPECT_NEAR(ink.width(), 9.44, 1.5); // one head, 1.18 staff spaces
}

TEST(PainterTarget, XorTwiceRestoresTheImage)
{
    QImage img(200, 200, QImage::Format_RGB32);
    // Not plain white: XOR must undo itself over any background.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF));
    const QImage original = img.copy();
    {
        PainterTarget t(img);
        t.DrawMode = DrawModeXorPen;
        t.ForeColor = Rgb(190, 190, 190);
        for (int pass = 0; pass < 2; ++pass) {
            t.FontName = "Tavrino";
            t.FontSize = 24;
            t.CurrentX = 30;
            t.CurrentY = 10;
            t.Print(GlyphString(0xACA9) + GlyphString(0xAC91) + GlyphString(0xAC1D, 2));
            t.FontName = "바탕";
            t.FontSize = 10;
            t.CurrentX = 10;
            t.CurrentY = 150;
            t.Print("피아노 Piano");
            t.DrawWidth = 3;
            t.Line(5, 5, 190, 120);
            t.Line(20, 20, 80, 60, Rgb(255, 255, 255), LineShape::FilledBox);
            t.Line(100, 100, 150, 180, std::nullopt, LineShape::Box);
            t.Circle(100, 100, 40, std::nullopt, 0.5f);
            const DevicePoint pts[4] = {{10, 190}, {60, 150}, {120, 150}, {190, 190}};
            t.PolyBezier(pts);
            t.DrawWidth = 1;
        }
    }
    EXPECT_TRUE(img == original);
}

TEST(PainterTarget, XorPenOnWhiteGivesTheComplementOfThePenColour)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterTarget t(img);
    t.DrawMode = DrawModeXorPen;
    t.Line(0, 10, 39, 10, Rgb(190, 190, 190));
    EXPECT_EQ(img.pixel(20, 10), qRgb(0x41, 0x41, 0x41));
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 255, 255));
    t.DrawMode = DrawModeCopyPen;
    t.Line(0, 20, 39, 20, Rgb(255, 0, 0));
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0)); // colour is 0x00BBGGRR
}

TEST(PainterTarget, ScaledDeviceKeepsCanvasCoordinatesAndTheMusicEm)
{
    // A device twice the canvas size (as the printer is scaled to the canvas):
    // canvas positions and glyph sizes scale together.
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterTarget t(img);
    t.SetScale(200, 200);
    EXPECT_DOUBLE_EQ(t.DeviceScaleX(), 2.0);
    EXPECT_EQ(t.ScaleWidth(), 200);
    t.FontName = "Tavrino";
    t.FontSize = 24;
    t.CurrentX = 20;
    t.CurrentY = 10;
    t.Print(GlyphString(0xAC54));
    const QRect ink = InkRect(img);
    EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, 2 * (10 + 90), 1.5);
    EXPECT_NEAR(ink.left(), 40, 1.5);
    // Cls clears the whole device and puts the pen home.
    t.Cls();
    EXPECT_TRUE(InkRect(img).isNull());
    EXPECT_EQ(t.CurrentX, 0);
}

// A canvas on a device of another shape (a page on landscape paper) keeps
// its proportions: one scale across and down, as large as the device holds,
// centred; curves given in device pixels stand where the page stands.
TEST(PainterTarget, ACanvasOnADeviceOfAnotherShapeIsScaledEvenlyAndCentred)
{
    struct Case
    {
        QSize device;
        QRect page; // where the canvas of 100 x 200 lands
    };
    for (const Case &c : {Case{{400, 200}, {150, 0, 100, 200}}, Case{{100, 400}, {0, 100, 100, 200}},
                          Case{{300, 600}, {0, 0, 300, 600}}}) {
        SCOPED_TRACE(testing::Message() << c.device.width() << " x " << c.device.height());
        QImage img(c.device, QImage::Format_RGB32);
        img.fill(Qt::white);
        PainterTarget t(img);
        t.SetScale(100, 200);
        const double scale = double(c.page.width()) / 100.0;
        EXPECT_DOUBLE_EQ(t.DeviceScaleX(), scale);
        EXPECT_DOUBLE_EQ(t.DeviceScaleY(), scale);
        EXPECT_EQ(t.ScaleWidth(), 100);
        t.Line(0, 0, 100, 200, Rgb(0, 0, 0), LineShape::FilledBox);
        EXPECT_EQ(InkRect(img), c.page);

        img.fill(Qt::white);
        const std::array<DevicePoint, 4> curve = {DevicePoint{0, 0}, DevicePoint{0, 0},
                                                  DevicePoint{int(10 * scale), int(20 * scale)},
                                                  DevicePoint{int(10 * scale), int(20 * scale)}};
        t.PolyBezier(curve);
        const QRect ink = InkRect(img);
        EXPECT_NEAR(ink.left(), c.page.left(), 1.5);
        EXPECT_NEAR(ink.top(), c.page.top(), 1.5);
    }
}

TEST(PainterTarget, CircleFollowsTheAspectRule)
{
    QImage img(200, 200, QImage::Format_RGB32);
    for (float aspect : {0.5f, 2.0f}) {
        img.fill(Qt::white);
        PainterTarget t(img);
        t.Circle(100, 100, 40, Rgb(0, 0, 0), aspect);
        const QRect ink = InkRect(img);
        // Below 1 the radius is horizontal; from 1 up it is vertical.
        const double rx = aspect < 1 ? 40 : 40 / aspect, ry = aspect < 1 ? 40 * aspect : 40;
        EXPECT_NEAR(ink.width() / 2.0, rx, 1.5) << aspect;
        EXPECT_NEAR(ink.height() / 2.0, ry, 1.5) << aspect;
    }
}

// A bold text in a face whose bold font file is not flagged bold (the Nanum
// faces that the scores' Korean font names map to) is printed bold by the
// PDF writer, which prints it a second time half its line thickness to the
// right: twice the regular face's ink. The screen and the page pictures
// show that weight too, where the face alone would give a third more.
TEST(PainterTarget, BoldTextWeighsOnTheScreenAsOnPaper)
{
    if (QFontInfo(QFont(QStringLiteral("NanumMyeongjo"))).family() != QStringLiteral("NanumMyeongjo"))
        GTEST_SKIP() << "NanumMyeongjo is not installed";
    auto ink = [](bool bold) {
        QImage img(320, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        PainterTarget t(img);
        t.FontName = "NanumMyeongjo";
        t.FontSize = 10;
        t.FontBold = bold;
        t.CurrentX = 10;
        t.CurrentY = 10;
        t.Print("주 님 을 cel- sis");
        double sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                sum += 255 - qGray(img.pixel(x, y));
        return sum;
    };
    EXPECT_GT(ink(true), 1.8 * ink(false));
}
