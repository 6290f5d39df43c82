/*
 * Tests full-page drawing of the picture page and the every-element score. One test records a
 * drawn page's text prints and checks each music-font character against the loaded glyph set.
 * Another paints a page into an image, saves it and some enlarged crops to the test output folder,
 * and looks for ink under a note head. The last draws each page the usual way, then again from a
 * prepared score with shared draw flags and pages in reverse order, and expects the same images
 * and an unchanged score.
 */
#include "AllElementsFixture.h"
#include "PicturePageFixture.h"
#include "model/ScoreRecords.h"
#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using namespace picturetest;

namespace {

QString OutputPath(const char *name)
{
    // Runs on every call; mkpath also succeeds when the folder already exists.
    QDir().mkpath(QStringLiteral(TAVRINO_TEST_OUTPUT));
    return QDir(QStringLiteral(TAVRINO_TEST_OUTPUT)).filePath(QString::fromLatin1(name));
}

} // namespace

TEST(PagePicture, EveryPrintedMusicCharacterHasAGlyphAndNoneIsAHangulFallback)
{
    PicturePage p;
    p.Render();
    const render::MusicGlyphs &glyphs = render::MusicGlyphs::Instance();
    ASSERT_TRUE(glyphs.Loaded());
    int music = 0;
    for (const auto &c : p.Prints()) {
        if (!render::IsMusicFontName(c.state.FontName))
            continue;
        const QString s = QString::fromStdString(c.text);
        // A music character must be a single UTF-16 unit, so s[0] below is the whole character.
        ASSERT_EQ(s.size(), 1) << c.text;
        EXPECT_TRUE(glyphs.HasGlyph(s[0].unicode())) << std::hex << int(s[0].unicode());
        ++music;
    }
    // Only prints in the music font are counted.
    EXPECT_GT(music, 60);
    EXPECT_TRUE(p.window.PendingRenderMessages.empty());
}

TEST(PagePicture, RendersAFullPageWithFrameAndSymbols)
{
    PicturePage p;
    QImage img(p.view().CanvasWidth, p.view().CanvasHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        render::PainterTarget t(img);
        // The braces end the target's life before the image is saved or read.
        render::DrawScorePage(p.score(), p.view(), 0, t, 1, p.window);
    }
    ASSERT_TRUE(img.save(OutputPath("page-symbols.png")));
    // These crops are saved for viewing only; their save results are not checked.
    img.copy(0, 0, img.width(), 420).scaled(img.width() * 2, 840).save(OutputPath("page-symbols-top.png"));
    img.copy(100, 30, 460, 190).scaled(1380, 570).save(OutputPath("page-symbols-zoom1.png"));
    img.copy(460, 30, 456, 190).scaled(1368, 570).save(OutputPath("page-symbols-zoom2.png"));
    img.copy(100, 200, 460, 220).scaled(1380, 660).save(OutputPath("page-symbols-zoom3.png"));

    // The quarter note of measure 1 has ink at its head, 40 units under its y.
    p.view().CurrentPage = 1;
    // Measure 1's start plus 2.2 columns of 32 units, where Fill puts the A4 quarter: a measure at
    // 100 gives x = 170.4.
    const float x = layout::CalcMeasurePos(p.score(), p.view(), 1) + 2.2f * 32;
    const float y = p.NoteY(A4) + 40;
    int ink = 0;
    for (int dx = 0; dx < 10; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            ink += qGray(img.pixel(int(x) + dx, int(y) + dy)) < 128;
    EXPECT_GT(ink, 20);
}

// Pages drawn with draw flags of their own, as the page export's threads
// draw them, only read the score made ready for them: drawn in any order,
// each from the view as it was, they come out as the pages drawn one after
// another the usual way.
TEST(PagePicture, PagesDrawnWithDrawFlagsOfTheirOwnOnlyReadTheScore)
{
    alltest::AllElementsScore p;
    const int pages = p.view().PageCount;
    ASSERT_EQ(pages, 2);
    // Key-change marks as a file may hold them: drawing clears them.
    for (ScoreMeasure &m : p.score().MeasureData)
        m.KeyChange = 1;
    p.window.RenderingForOutput = 1;
    // Copied before any drawing, so every draw starts from the same view and window.
    const ScoreView view = p.view();
    const render::PageSymbolsWindow window = p.window;
    auto draw = [&](Score &score, ScoreView &v, int16_t page, render::DrawnFlags *flags) {
        QImage image(v.CanvasWidth, v.CanvasHeight, QImage::Format_RGB32);
        v.CurrentPage = page;
        render::PageSymbolsWindow w = window;
        render::PainterTarget target(image);
        render::DrawScorePage(score, v, 0, target, page, w, flags);
        return image;
    };

    Score usual = p.score();
    ScoreView usualView = view;
    // Slot 0 stays empty so that pages index from 1.
    std::vector<QImage> expected(std::size_t(pages) + 1);
    for (int16_t page = 1; page <= pages; ++page)
        expected[std::size_t(page)] = draw(usual, usualView, page, nullptr);

    Score &score = p.score();
    render::PrepareScoreForPages(score);
    // Snapshot taken after preparing, so only what the flagged draws change is compared.
    const Score prepared = score;
    render::DrawnFlags flags;
    // Drawn last page first, to show that order does not matter.
    for (int16_t page = int16_t(pages); page >= 1; --page) {
        ScoreView own = view;
        EXPECT_TRUE(draw(score, own, page, &flags) == expected[std::size_t(page)]) << page;
    }
    EXPECT_TRUE(score.StaffMeasureData == prepared.StaffMeasureData);
    ScoreArrays::ForEachMember(
        [&](const char *name, auto member) { EXPECT_TRUE(score.*member == prepared.*member) << name; });
}
