#include "common/DensePage.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"
#include "render/PageSymbols.h"
#include "render/PainterTarget.h"
#include "render/RecordingDeviceFixture.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using render::MusicGlyphs;

namespace {

// Restores the cache switch and empties the cache around a test.
struct CacheScope
{
    CacheScope() { MusicGlyphs::Instance().ClearCache(); }
    ~CacheScope()
    {
        MusicGlyphs::SetCacheEnabled(true);
        MusicGlyphs::Instance().ClearCache();
    }
};

using test::DensePage;

QImage Draw(DensePage &page)
{
    QImage img(page.view.CanvasWidth, page.view.CanvasHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    render::PainterTarget t(img);
    render::PageSymbolsWindow window;
    render::DrawPageSymbols(render::RenderMode::Canvas, t, 1, page.score, page.view, window);
    return img;
}

int InkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// How far two images of the same drawing are apart.
struct Difference
{
    int pixels = 0;  // pixels that differ at all
    int largest = 0; // largest difference of one colour channel
};

Difference Compare(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int c = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            d.pixels += c != 0;
            d.largest = std::max(d.largest, c);
        }
    return d;
}

const QColor SheetBackground(250, 245, 235);

int Painted(const QImage &img, const QColor &background)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != background.rgb();
    return n;
}

// Largest change of a colour channel on a glyph's edge between the curves and
// the pre-cut outline.
constexpr int MaxEdgeDifference = 64; // a quarter pixel's coverage

// Every character the layer maps, and a few it sets as text.
QString AllCharacters()
{
    QString s;
    for (char16_t ch : MusicGlyphs::Instance().MappedCodePoints())
        s += QChar(ch);
    return s + QStringLiteral("12.");
}

struct SheetCase
{
    double em;
    QTransform device; // the target's canvas-to-device scale
    QColor colour;
    bool xorMode;
    bool window; // the painter maps through a window and viewport
};

// Every character in rows at odd sub-pixel positions, the first and last rows
// running off the image's edges.
QImage DrawSheet(const SheetCase &c)
{
    QImage img(900, 520, QImage::Format_ARGB32_Premultiplied);
    img.fill(SheetBackground);
    QPainter p(&img);
    if (c.window) {
        p.setWindow(-50, -30, 1800, 1040);
        p.setViewport(-25, -15, 900, 520);
    }
    p.setWorldTransform(c.device);
    if (c.xorMode)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QString all = AllCharacters();
    const MusicGlyphs &g = MusicGlyphs::Instance();
    constexpr int perRow = 24;
    double y = -40.37;
    for (qsizetype i = 0; i < all.size(); i += perRow, y += c.em * 2.9) {
        const double x = (i / perRow) % 2 ? -13.61 : 5.29;
        g.Draw(p, x, y, QStringView(all).mid(i, perRow), c.em, c.colour, c.xorMode);
    }
    return img;
}

} // namespace

// Raster drawing fills outlines pre-cut into lines, a little differently from
// the engine's own cut of the curves: a redraw must give the very same pixels,
// and the cut must stay within what antialiasing shows of a quarter pixel, on
// the glyphs' edges only.
TEST(GlyphCache, DensePageRedrawsIdenticallyAndCloseToTheCurves)
{
    CacheScope scope;
    DensePage page;
    MusicGlyphs::SetCacheEnabled(false);
    const QImage curves = Draw(page);
    EXPECT_EQ(MusicGlyphs::Instance().CachedOutlineCount(), 0u);
    MusicGlyphs::SetCacheEnabled(true);
    const QImage cold = Draw(page);
    EXPECT_GT(MusicGlyphs::Instance().CachedOutlineCount(), 0u) << "the cache was not used";
    const QImage warm = Draw(page);

    const int ink = InkPixels(curves);
    EXPECT_GT(ink, 20000);
    EXPECT_TRUE(warm == cold);
    const Difference d = Compare(cold, curves);
    EXPECT_LE(d.largest, MaxEdgeDifference);
    EXPECT_LE(d.pixels, ink / 4);
    EXPECT_NEAR(InkPixels(cold), ink, ink / 200);
}

TEST(GlyphCache, EveryGlyphRedrawsIdenticallyAndCloseToTheCurves)
{
    CacheScope scope;
    const SheetCase cases[] = {
        {24, QTransform(), Qt::black, false, false},
        {17.3, QTransform(), QColor(200, 30, 40), false, false},
        {31.7, QTransform(), QColor(128, 128, 128), false, false},
        {24, QTransform::fromScale(1.7, 1.3), Qt::black, false, false},           // printer-like scaling
        {13, QTransform::fromScale(0.61, 0.61), QColor(0, 0, 255), false, false}, // zoomed out
        {24, QTransform(), Qt::white, true, false},                               // XOR: no antialiasing
        {19.5, QTransform::fromScale(1.25, 1.25), QColor(0, 160, 0), true, false},
        {22, QTransform::fromScale(0.9, 1.1), Qt::black, false, true}, // through a window and viewport
    };
    for (const SheetCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "em " << c.em << " scale " << c.device.m11() << " xor "
                                        << c.xorMode << " window " << c.window);
        MusicGlyphs::SetCacheEnabled(false);
        const QImage curves = DrawSheet(c);
        MusicGlyphs::SetCacheEnabled(true);
        const QImage cold = DrawSheet(c);
        const QImage warm = DrawSheet(c);
        EXPECT_TRUE(warm == cold);
        const int ink = Painted(curves, SheetBackground);
        EXPECT_GT(ink, 1000);
        const Difference d = Compare(cold, curves);
        // Without antialiasing an edge pixel is either in or out.
        if (!c.xorMode) {
            EXPECT_LE(d.largest, MaxEdgeDifference);
        }
        EXPECT_LE(d.pixels, ink / 4);
        EXPECT_NEAR(Painted(cold, SheetBackground), ink, ink / 100);
    }
    EXPECT_GT(MusicGlyphs::Instance().CachedOutlineCount(), 0u);
}

// Pages drawn on several threads at once come out as the page drawn alone,
// with the cache and without. Each thread keeps a cache of its own, and
// emptying the cache empties every thread's before its next use.
TEST(GlyphCache, ThreadsDrawingAtOnceDrawAsAloneWithCachesOfTheirOwn)
{
    CacheScope scope;
    const DensePage page;
    constexpr int kThreads = 4;
    auto onThreads = [&](const std::function<void(int, DensePage &)> &work) {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&work, &page, i] {
                DensePage own = page;
                work(i, own);
            });
        for (std::thread &t : threads)
            t.join();
    };

    MusicGlyphs::SetCacheEnabled(false);
    DensePage alone = page;
    const QImage curves = Draw(alone);
    std::vector<QImage> images(kThreads);
    onThreads([&](int i, DensePage &own) { images[std::size_t(i)] = Draw(own); });
    for (const QImage &image : images)
        EXPECT_TRUE(image == curves);

    MusicGlyphs::SetCacheEnabled(true);
    const QImage cached = Draw(alone);
    std::vector<std::size_t> held(kThreads), afterClear(kThreads);
    std::latch drawn(kThreads), cleared(1);
    std::thread clearing([&] {
        drawn.wait();
        MusicGlyphs::Instance().ClearCache();
        cleared.count_down();
    });
    onThreads([&](int i, DensePage &own) {
        images[std::size_t(i)] = Draw(own);
        held[std::size_t(i)] = MusicGlyphs::Instance().CachedOutlineCount();
        drawn.count_down();
        cleared.wait();
        afterClear[std::size_t(i)] = MusicGlyphs::Instance().CachedOutlineCount();
    });
    clearing.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_TRUE(images[std::size_t(i)] == cached) << i;
        EXPECT_GT(held[std::size_t(i)], 0u) << i;
        EXPECT_EQ(afterClear[std::size_t(i)], 0u) << i;
    }
    EXPECT_EQ(MusicGlyphs::Instance().CachedOutlineCount(), 0u) << "this thread's was emptied too";
}

TEST(GlyphCache, XorDrawingTwiceStillRestoresTheImage)
{
    CacheScope scope;
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(QColor(240, 230, 200));
    const QImage before = img.copy();
    const QString text = AllCharacters().left(40);
    for (int i = 0; i < 2; ++i) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        MusicGlyphs::Instance().Draw(p, 3.4, 10.7, text, 24, Qt::black, true);
    }
    EXPECT_TRUE(img == before);
}

namespace {

// A vector engine that keeps the paths it is asked to fill.
struct PathEngine : QPaintEngine
{
    PathEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<QPainterPath> paths;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPath(const QPainterPath &path) override { paths.push_back(path); }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};
using PathRecorder = test::RecordingDevice<PathEngine>;

} // namespace

TEST(GlyphCache, VectorDevicesGetTheCurvesNotFlattenedOutlines)
{
    CacheScope scope;
    PathRecorder device;
    {
        QPainter p(&device);
        // Note head, G clef, eighth rest.
        MusicGlyphs::Instance().Draw(p, 100, 100, u"\uAC54\uAC91\uAC44", 24, Qt::black, false);
    }
    ASSERT_EQ(device.engine.paths.size(), 3u);
    for (const QPainterPath &path : device.engine.paths) {
        bool curves = false;
        for (int i = 0; i < path.elementCount(); ++i)
            curves = curves || path.elementAt(i).isCurveTo();
        EXPECT_TRUE(curves);
    }
    EXPECT_EQ(MusicGlyphs::Instance().CachedOutlineCount(), 0u);
}

TEST(GlyphCache, StaysBoundedOverManyZoomLevels)
{
    CacheScope scope;
    QImage img(300, 300, QImage::Format_RGB32);
    QPainter p(&img);
    const QString text = AllCharacters().left(30);
    for (int i = 0; i < 60; ++i) {
        img.fill(Qt::white);
        MusicGlyphs::Instance().Draw(p, 2, 2, text, 6 + i * 0.37, Qt::black, false);
        EXPECT_LE(MusicGlyphs::Instance().CachedOutlineCount(), MusicGlyphs::MaxCachedOutlines);
    }
    EXPECT_GT(MusicGlyphs::Instance().CachedOutlineCount(), 0u);
}
