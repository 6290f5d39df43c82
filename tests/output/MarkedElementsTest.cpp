// Elements left selected or marked for copying keep their mark in the file.
// The screen shows the mark's colour; the printed pages and the page
// pictures draw every element as they draw it unmarked: black notes, texts
// and graphics in their own colours.

#include "output/ImageExport.h"
#include "output/OutputFixtures.h"
#include "platform/MessageBox.h"
#include "render/AllElementsFixture.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tavrino;

namespace {

// Every element of the score carries `mark`.
void MarkAll(model::Score &score, uint8_t mark)
{
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        score.ScoreData[i].Mark = mark;
}

// What the print command draws on the printer, every call with its state.
std::string PrintedCalls(alltest::AllElementsScore &p)
{
    outputtest::PrinterScope printer(true, p.view());
    outputtest::RecordingJob job;
    outputtest::RecordingProgress progress;
    EXPECT_EQ(output::PrintMusic(p.score(), p.view(), p.window, job, progress, "www.example.org").Result,
              output::OutputResult::Done);
    return job.target.ToJson();
}

// The page pictures the export would write.
std::vector<QImage> PagePictures(alltest::AllElementsScore &p)
{
    std::vector<QImage> pages;
    output::ImageExportHooks hooks;
    hooks.ChooseFile = [](const std::string &) { return std::string(TAVRINO_TEST_OUTPUT "/marked/p.jpg"); };
    hooks.ConfirmReplace = [] { return true; };
    hooks.RedrawScreen = [] {};
    hooks.WritePage = [&pages](const QImage &page, const std::string &, std::string *) {
        pages.push_back(page.copy());
        return true;
    };
    QImage canvas;
    outputtest::RecordingProgress progress;
    EXPECT_EQ(
        output::SaveAsImageFile(p.score(), p.view(), p.window, canvas, progress, "/program", hooks).Result,
        output::OutputResult::Done);
    return pages;
}

} // namespace

TEST(MarkedElements, PrintAndPagePicturesDrawThemAsUnmarked)
{
    platform::MsgRecorder boxes;
    alltest::AllElementsScore plain;
    const std::string printed = PrintedCalls(plain);
    const std::vector<QImage> pictures = PagePictures(plain);
    ASSERT_EQ(pictures.size(), 2u);

    struct Case
    {
        uint8_t mark;
        render::Colour screen;
    };
    for (const Case &c : {Case{1, render::SelectedColor}, Case{2, render::CopyMarkColor}}) {
        SCOPED_TRACE(int(c.mark));
        alltest::AllElementsScore marked;
        MarkAll(marked.score(), c.mark);
        EXPECT_EQ(PrintedCalls(marked), printed);
        const std::vector<QImage> markedPictures = PagePictures(marked);
        ASSERT_EQ(markedPictures.size(), pictures.size());
        for (std::size_t page = 0; page < pictures.size(); ++page)
            EXPECT_TRUE(markedPictures[page] == pictures[page]) << "page " << page + 1;

        // The screen keeps the mark's colour, on notes and texts alike.
        render::RecordingTarget screen;
        marked.window.RenderingForOutput = 0;
        marked.view().CurrentPage = 1;
        render::DrawScorePage(marked.score(), marked.view(), render::kRenderScreen, screen, 1, marked.window);
        bool markedNote = false, markedText = false;
        for (const render::DrawCall &call : screen.Calls()) {
            if (call.op != render::DrawCall::Op::Print || call.state.ForeColor != c.screen)
                continue;
            markedNote = markedNote || call.state.FontName == render::MusicFontName;
            markedText = markedText || call.text == "시험 악보";
        }
        EXPECT_TRUE(markedNote);
        EXPECT_TRUE(markedText);
    }
}
