// Music on a vector device (printer, PDF) is gathered and drawn in a few
// calls: one glyph run per font size and colour, staff lines as one box per
// line, and always in the order the colours and other drawing came.

#include "render/MusicGlyphs.h"
#include "render/PainterTarget.h"
#include "render/RecordingDeviceFixture.h"

#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tavrino;

namespace {

struct Call
{
    std::string what; // "glyphs", "box", "line", "path"
    QColor colour;    // the pen's (glyphs, line) or the brush's (box, path)
    QRectF box;
};

// A vector engine that logs what reaches it, in order.
struct CallEngine : QPaintEngine
{
    CallEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<Call> calls;
    QPen pen;
    QBrush brush;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            pen = state.pen();
        if (state.state() & DirtyBrush)
            brush = state.brush();
    }
    void drawTextItem(const QPointF &, const QTextItem &) override
    {
        calls.push_back({"glyphs", pen.color(), {}});
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            calls.push_back({"box", brush.color(), rects[i]});
    }
    void drawLines(const QLineF *, int) override { calls.push_back({"line", pen.color(), {}}); }
    void drawPath(const QPainterPath &path) override
    {
        calls.push_back({"path", brush.color(), path.boundingRect()});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    int Count(const std::string &what) const
    {
        int n = 0;
        for (const Call &c : calls)
            n += c.what == what;
        return n;
    }
};
using CallRecorder = test::RecordingDevice<CallEngine>;

constexpr char kStaffColumn[] = "\xea\xb0\x9d"; // U+AC1D, five staff-line boxes
constexpr char kEighthUp[] = "\xea\xb0\xa4";    // U+AC24, head, stem box, flag
constexpr char kChordCm[] = "\xea\xb4\x86";     // U+AD06, the chord name "Cm"

void Music(render::RenderTarget &t, float x, float y, const std::string &text)
{
    t.FontName = std::string(render::MusicFontName);
    t.FontSize = 24;
    t.CurrentX = x;
    t.CurrentY = y;
    t.Print(text);
}

} // namespace

TEST(GlyphBatch, ALineOfMusicReachesAVectorDeviceInAFewCalls)
{
    ASSERT_TRUE(render::MusicGlyphs::Instance().Loaded());
    CallRecorder device;
    {
        render::PainterTarget t(device);
        std::string columns;
        for (int i = 0; i < 16; ++i)
            columns += kStaffColumn;
        Music(t, 10, 100, columns);
        for (int i = 0; i < 8; ++i)
            Music(t, 40 + 30 * float(i), 100, kEighthUp);
        Music(t, 40, 40, kChordCm);
        ASSERT_TRUE(device.engine.calls.empty()) << "drawn before the batch was full";
        t.Line(10, 300, 400, 300);
    }
    // Five lines however many columns, a stem per note, heads and flags in
    // one run, the chord name (another font) in a second; then the line.
    EXPECT_EQ(device.engine.Count("box"), 5 + 8);
    EXPECT_EQ(device.engine.Count("glyphs"), 2);
    EXPECT_EQ(device.engine.Count("path"), 0);
    ASSERT_EQ(device.engine.calls.back().what, "line");
    for (const Call &c : device.engine.calls)
        if (c.what == "box" && c.box.width() > 100) {
            EXPECT_NEAR(c.box.left(), 10, 1e-6);
            EXPECT_NEAR(c.box.width(), 16 * 32, 1e-6);
        }
}

TEST(GlyphBatch, AColourChangeDrawsWhatCameBeforeItFirst)
{
    CallRecorder device;
    {
        render::PainterTarget t(device);
        t.ForeColor = render::Rgb(0, 0, 0);
        Music(t, 10, 100, kEighthUp);
        t.ForeColor = render::Rgb(255, 0, 0);
        Music(t, 40, 100, kEighthUp);
        t.ForeColor = render::Rgb(0, 0, 0);
        Music(t, 70, 100, kEighthUp);
    }
    // Black, red, black again: a black run drawn after the red one would
    // cover red ink that was drawn over black.
    std::vector<std::string> colours;
    for (const Call &c : device.engine.calls)
        if (colours.empty() || colours.back() != c.colour.name().toStdString())
            colours.push_back(c.colour.name().toStdString());
    EXPECT_EQ(colours, (std::vector<std::string>{"#000000", "#ff0000", "#000000"}));
    EXPECT_EQ(device.engine.Count("glyphs"), 3);
    EXPECT_EQ(device.engine.Count("box"), 3);
}

TEST(GlyphBatch, AClippedGlyphIsDrawnInItsPlaceBetweenTheGathered)
{
    constexpr char kBraceUpperHalf[] = "\xea\xb0\x9e"; // U+AC1E, clipped at the middle
    CallRecorder device;
    {
        render::PainterTarget t(device);
        Music(t, 10, 100, kEighthUp);
        Music(t, 0, 100, kBraceUpperHalf);
        Music(t, 40, 100, kEighthUp);
    }
    std::vector<std::string> order;
    for (const Call &c : device.engine.calls)
        order.push_back(c.what);
    EXPECT_EQ(order, (std::vector<std::string>{"box", "glyphs", "glyphs", "box", "glyphs"}));
}
