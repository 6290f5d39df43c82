#include "render/PlayPagePictures.h"

#include "AllElementsFixture.h"
#include "common/DensePage.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace tavrino;
using tavrino::render::PlayPagePictures;

namespace {

// A page drawn as the score window draws the pictures of a playback.
QImage DrawPlayPage(model::Score &score, model::ScoreView &view, render::PageSymbolsWindow &window,
                    int16_t page)
{
    view.CurrentPage = page;
    QImage image(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    render::PainterTarget target(image);
    render::DrawScorePage(score, view, 0, target, page, window);
    return image;
}

std::set<QRgb> Colours(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

bool HasHue(const std::set<QRgb> &colours)
{
    for (QRgb c : colours)
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
            return true;
    return false;
}

// Pixels no run or palette makes smaller: each its own colour.
QImage Noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return image;
}

} // namespace

// Both pages of the stored every-element score, plain and with the note
// colours (velocity greys, red selected notes, a blue slur): each comes back
// pixel for pixel, also when unpacked over the pixels of another page.
TEST(PlayPagePictures, EveryDrawnPageComesBackPixelForPixel)
{
    alltest::AllElementsScore s;
    model::Score &score = s.score();
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        model::ScoreElement &e = score.ScoreData[i];
        if (e.Kind == model::kKindNote && i % 5 == 0)
            e.Mark = 1;
        if (e.Kind == model::kKindGraphic)
            score.GraphicData[std::size_t(e.GraphicIndex)].Param1 = render::Rgb(0, 64, 255);
    }
    std::vector<QImage> drawn;
    for (bool noteColour : {false, true}) {
        s.window.Options.NoteColorChecked = noteColour;
        for (int16_t page = 1; page <= s.view().PageCount; ++page)
            drawn.push_back(DrawPlayPage(score, s.view(), s.window, page));
    }
    ASSERT_EQ(drawn.size(), 4u);
    const std::set<QRgb> colours = Colours(drawn[2]);
    EXPECT_GT(colours.size(), 20u);
    EXPECT_TRUE(HasHue(colours));
    EXPECT_NE(drawn[0], drawn[2]);

    PlayPagePictures store;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        store.Put(int16_t(i + 1), drawn[i]);
    EXPECT_EQ(store.Count(), drawn.size());
    QImage shown;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // A copy of the page shown before keeps its pixels.
        const QImage before = shown;
        const QImage beforePixels = before.copy();
        ASSERT_TRUE(store.Show(int16_t(i + 1), shown));
        EXPECT_EQ(shown, drawn[i]) << "page " << i + 1;
        EXPECT_EQ(before, beforePixels);
    }
    // No picture of a page: nothing shown, the image as it was.
    const QImage last = shown.copy();
    EXPECT_FALSE(store.Show(9, shown));
    EXPECT_EQ(shown, last);
}

// Pictures the packed form cannot or need not serve come back as they were:
// more colours than its palette, pixels that do not pack, transparency,
// other pixel formats, a high-density picture, empty ones.
TEST(PlayPagePictures, PicturesOfEveryKindComeBackAsTheyWere)
{
    test::DensePage dense;
    render::PageSymbolsWindow window;
    const QImage page = DrawPlayPage(dense.score, dense.view, window, 1);

    QImage manyColours = page.copy();
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            manyColours.setPixel(100 + x, 100 + y, qRgb(x * 2, y * 2, (x + y) % 256));

    QImage transparent(300, 200, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    {
        QPainter p(&transparent);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(20, 40, 200, 120));
        p.drawEllipse(30, 20, 200, 150);
    }
    QImage highDensity = page.copy(0, 0, 400, 300);
    highDensity.setDevicePixelRatio(2.0);
    highDensity.setDotsPerMeterX(7559);
    highDensity.setDotsPerMeterY(7559);

    struct Case
    {
        const char *name;
        QImage picture;
    };
    const std::vector<Case> cases = {
        {"more colours than the palette", manyColours},
        {"noise", Noise(200, 150)},
        {"transparent", transparent},
        {"24-bit pixels", page.convertToFormat(QImage::Format_RGB888)},
        {"high density", highDensity},
        {"one pixel", page.copy(0, 0, 1, 1)},
        {"one column", page.copy(200, 0, 1, page.height())},
        {"null", QImage()},
    };
    PlayPagePictures store;
    for (std::size_t i = 0; i < cases.size(); ++i)
        store.Put(int16_t(i), cases[i].picture);
    QImage shown = page.copy();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(store.Show(int16_t(i), shown));
        EXPECT_EQ(shown, cases[i].picture);
        EXPECT_EQ(shown.format(), cases[i].picture.format());
        EXPECT_EQ(shown.devicePixelRatio(), cases[i].picture.devicePixelRatio());
        EXPECT_EQ(shown.dotsPerMeterX(), cases[i].picture.dotsPerMeterX());
    }
}

// What the store holds: a few per cent of a drawn page's pixels, the whole
// pixels of a picture that does not pack, nothing once cleared.
TEST(PlayPagePictures, ADrawnPageIsHeldInAFewPerCentOfItsPixels)
{
    test::DensePage dense;
    render::PageSymbolsWindow window;
    const QImage page = DrawPlayPage(dense.score, dense.view, window, 1);
    const auto pixels = std::size_t(page.sizeInBytes());
    ASSERT_GT(Colours(page).size(), 2u);

    PlayPagePictures store;
    store.Put(1, page);
    const std::size_t one = store.Bytes();
    EXPECT_LT(one, pixels / 20) << one << " bytes of " << pixels;
    // Putting the page again replaces it.
    store.Put(1, page);
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.Bytes(), one);
    // Twenty pages: each adds its packed runs, not its pixels.
    for (int16_t p = 2; p <= 20; ++p)
        store.Put(p, page);
    EXPECT_LT(store.Bytes(), 20 * pixels / 20);

    const QImage noise = Noise(400, 300);
    const std::size_t beforeNoise = store.Bytes();
    store.Put(21, noise);
    EXPECT_GE(store.Bytes() - beforeNoise, std::size_t(noise.sizeInBytes()));

    store.Clear();
    EXPECT_TRUE(store.Empty());
    EXPECT_EQ(store.Bytes(), 0u);
    QImage shown;
    EXPECT_FALSE(store.Show(1, shown));
}
