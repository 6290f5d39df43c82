#include "output/ImageExport.h"

#include "common/LinkedFile.h"
#include "model/FileReplace.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "model/WriteErrors.h"
#include "output/OutputFixtures.h"
#include "platform/JpegFile.h"
#include "platform/MessageBox.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <sched.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrino;
using namespace outputtest;
using platform::MsgRecorder;

namespace {

// A fresh folder under the test output.
QString FreshFolder(const char *name)
{
    const QString path = QStringLiteral(TAVRINO_TEST_OUTPUT "/") + QString::fromUtf8(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void Touch(const QString &path, const QByteArray &bytes = "old")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Export
{
    flowtest::FlowScore fs;
    render::PageSymbolsWindow window;
    QImage canvas;
    RecordingProgress progress;
    output::ImageExportHooks hooks;
    std::string suggested;
    int redraws = 0;
    int asks = 0;
    bool replace = false;

    Export(int pages, std::string chosen) : fs(PagesScore(pages))
    {
        hooks.ChooseFile = [this, chosen](const std::string &s) {
            suggested = s;
            return chosen;
        };
        hooks.RedrawScreen = [this] { ++redraws; };
        hooks.ConfirmReplace = [this] {
            ++asks;
            return replace;
        };
    }

    output::OutputReport Run()
    {
        return output::SaveAsImageFile(fs.score, fs.view, window, canvas, progress, "/program", hooks);
    }
};

} // namespace

TEST(ImageExport, TwoPagesAreWrittenAsNumberedJpegsOfThePageSize)
{
    const QString folder = FreshFolder("export-two");
    Export e(2, (folder + QStringLiteral("/song.jpg")).toStdString());
    e.fs.view.CurrentPage = 2;
    MsgRecorder boxes;

    const output::OutputReport r = e.Run();
    EXPECT_EQ(r.Result, output::OutputResult::Done);

    for (const char *name : {"/song001.jpg", "/song002.jpg"}) {
        QImageReader reader(folder + QString::fromUtf8(name));
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << name;
        const QImage page = reader.read();
        EXPECT_EQ(page.size(), QSize(916, 1311)) << name;
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/song.jpg")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/song003.jpg")));
    EXPECT_EQ(e.progress.log, (std::vector<std::string>{"<open>", "준비중1", "준비중2", "<close>"}));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "the window shows the message";
    ASSERT_TRUE(r.Message);
    EXPECT_EQ(QString::fromStdString(r.Message->Text),
              folder + QStringLiteral("/에 성공적으로 저장되었습니다"));
    EXPECT_EQ(r.Message->Title, "이미지파일저장성공");
    EXPECT_EQ(e.fs.view.CurrentPage, 2);
    EXPECT_EQ(e.window.RenderingForOutput, 0);
    EXPECT_EQ(e.redraws, 1);
}

TEST(ImageExport, NamesOfBaseSuggestionAndPages)
{
    struct Case
    {
        std::string chosen, base;
    };
    for (const Case &c :
         {Case{"/a/song.jpg", "/a/song"}, Case{"/a/song", "/a/song"}, Case{"/a/.jpg", "/a/.jpg"},
          Case{"/a.b/song", "/a.b/song"}, Case{"/a.b/my.song.jpg", "/a.b/my.song"}, Case{"song.x", "song"}})
        EXPECT_EQ(output::ImageBaseName(c.chosen), c.base) << c.chosen;

    EXPECT_EQ(output::SuggestedImagePath("/a/song.tavr", "/prog"), "/a/song");
    EXPECT_EQ(output::SuggestedImagePath("/a.b/song.tavr", "/prog"), "/a.b/song");
    EXPECT_EQ(output::SuggestedImagePath("/a/my.song.tavr", "/prog"), "/a/my");
    EXPECT_EQ(output::SuggestedImagePath("NewSong", "/prog"), "/prog/NewSong");
    EXPECT_EQ(output::SuggestedImagePath("NewSong", "/prog/"), "/prog/NewSong");

    EXPECT_EQ(output::PageImagePath("b", 1), "b001.jpg");
    EXPECT_EQ(output::PageImagePath("b", 12), "b012.jpg");
    EXPECT_EQ(output::PageImagePath("b", 123), "b123.jpg");
    EXPECT_EQ(output::PageImagePath("b", 1000), "b000.jpg");
}

TEST(ImageExport, CancelledDialogOrEmptyNameWritesNothing)
{
    for (const char *chosen : {"", "   "}) {
        Export e(1, chosen);
        const output::OutputReport r = e.Run();
        EXPECT_EQ(r.Result, output::OutputResult::Cancelled);
        EXPECT_FALSE(r.Message);
        EXPECT_TRUE(e.progress.log.empty());
        EXPECT_EQ(e.window.RenderingForOutput, 0);
        EXPECT_EQ(e.redraws, 0);
    }
}

TEST(ImageExport, SuggestsTheScoreNameInTheProgramFolder)
{
    Export e(1, "");
    e.fs.score.파일명 = "NewSong";
    e.Run();
    EXPECT_EQ(e.suggested, "/program/NewSong");
}

TEST(ImageExport, AsksOnceBeforeReplacingPageFilesAndNeverDeletesTheChosenFile)
{
    const QString folder = FreshFolder("export-ask");
    Touch(folder + QStringLiteral("/song.jpg"), "chosen");
    Touch(folder + QStringLiteral("/song001.jpg"));
    Touch(folder + QStringLiteral("/song002.jpg"));

    {
        Export e(2, (folder + QStringLiteral("/song.jpg")).toStdString());
        EXPECT_EQ(e.Run().Result, output::OutputResult::Cancelled);
        EXPECT_EQ(e.asks, 1);
        EXPECT_EQ(Contents(folder + QStringLiteral("/song001.jpg")), QByteArray("old"));
        EXPECT_EQ(e.window.RenderingForOutput, 0);
    }
    {
        Export e(2, (folder + QStringLiteral("/song.jpg")).toStdString());
        e.replace = true;
        EXPECT_EQ(e.Run().Result, output::OutputResult::Done);
        EXPECT_EQ(e.asks, 1);
        EXPECT_TRUE(QImage(folder + QStringLiteral("/song001.jpg")).width() > 0);
        EXPECT_EQ(Contents(folder + QStringLiteral("/song.jpg")), QByteArray("chosen"));
    }
}

TEST(ImageExport, ChosenFileAloneIsNoReasonToAsk)
{
    const QString folder = FreshFolder("export-chosen");
    Touch(folder + QStringLiteral("/song.jpg"), "chosen");
    Export e(1, (folder + QStringLiteral("/song.jpg")).toStdString());
    const output::OutputReport r = e.Run();
    EXPECT_EQ(r.Result, output::OutputResult::Done);
    EXPECT_EQ(e.asks, 0);
    ASSERT_TRUE(r.Message);
    EXPECT_EQ(r.Message->Title, "이미지파일저장성공");
    EXPECT_EQ(Contents(folder + QStringLiteral("/song.jpg")), QByteArray("chosen"));
}

TEST(ImageExport, PagesCarryNoGridAndTheGridCheckComesBack)
{
    const QString folder = FreshFolder("export-grid");
    Export e(1, (folder + QStringLiteral("/g")).toStdString());
    render::RenderOptions &options = e.window.Options;
    options.GridChecked = true;
    bool gridWhileWriting = true;
    e.hooks.WritePage = [&](const QImage &, const std::string &, std::string *) {
        gridWhileWriting = options.GridChecked;
        return true;
    };
    EXPECT_EQ(e.Run().Result, output::OutputResult::Done);
    EXPECT_FALSE(gridWhileWriting);
    EXPECT_TRUE(options.GridChecked);
}

TEST(ImageExport, PagesLeaveOutTheScreensLineEndMark)
{
    Export e(1, std::string(TAVRINO_TEST_OUTPUT "/mark/m.jpg"));
    // Three measures on one line: the mark stands inside the page.
    e.fs = flowtest::FlowScore(2, 3, 4.0f, 916, 1311, 30, 30);
    layout::SetScaleUnits(e.fs.view, 1.0);
    e.fs.view.CanvasWidth = 916;
    e.fs.view.CanvasHeight = 1311;
    layout::LayoutPages(e.fs.score, e.fs.view);
    QImage exported;
    e.hooks.WritePage = [&](const QImage &page, const std::string &, std::string *) {
        exported = page.copy();
        return true;
    };
    ASSERT_EQ(e.Run().Result, output::OutputResult::Done);
    ASSERT_FALSE(exported.isNull());

    // The same page as the screen shows it, and where its marks stand.
    render::PageSymbolsWindow window;
    QImage screen(exported.size(), QImage::Format_RGB32);
    {
        render::PainterTarget target(screen);
        render::DrawScorePage(e.fs.score, e.fs.view, render::kRenderScreen, target, 1, window);
    }
    render::RecordingTarget recorded(float(screen.width()), float(screen.height()));
    render::DrawScorePage(e.fs.score, e.fs.view, render::kRenderScreen, recorded, 1, window);
    const std::string mark = render::GlyphString(model::SymbolTable(model::SymGridMark).GlyphChar);
    std::vector<std::pair<int, int>> strips; // x range of each mark
    for (const render::DrawCall &c : recorded.Calls())
        if (c.op == render::DrawCall::Op::Print && c.text == mark)
            strips.emplace_back(int(c.state.CurrentX) - 2, int(c.state.CurrentX + c.advance) + 2);
    ASSERT_FALSE(strips.empty());
    ASSERT_LT(strips[0].second, screen.width());

    // The pictures differ, and only where the marks stand.
    int differing = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) == exported.pixel(x, y))
                continue;
            ++differing;
            bool inStrip = false;
            for (const auto &[left, right] : strips)
                inStrip = inStrip || (x >= left && x <= right);
            ASSERT_TRUE(inStrip) << x << "," << y;
        }
    EXPECT_GT(differing, 0) << "the exported page shows the line-end mark";
}

// A line taller than the sheet: each picture is one sheet in size and shows
// the whole page, notes included, drawn smaller and evenly.
TEST(ImageExport, ALineTallerThanTheSheetIsDrawnSmallerOnASheetSizedPicture)
{
    Export e(1, std::string(TAVRINO_TEST_OUTPUT "/tall/t.jpg"));
    e.fs = TallLineScore();
    std::vector<QImage> pictures;
    e.hooks.WritePage = [&](const QImage &page, const std::string &, std::string *) {
        pictures.push_back(page.copy());
        return true;
    };
    ASSERT_EQ(e.Run().Result, output::OutputResult::Done);
    ASSERT_EQ(int(pictures.size()), e.fs.view.PageCount);

    // Page 1 drawn at its size on a picture tall enough for it, then made
    // smaller to one sheet: where it has ink, the export has ink too.
    const int needed = 16 + 12 * 28 * 4 + 9 * 4;
    QImage full(916, needed, QImage::Format_RGB32);
    {
        render::PageSymbolsWindow window;
        window.RenderingForOutput = 1;
        render::PainterTarget target(full);
        render::DrawScorePage(e.fs.score, e.fs.view, render::kRenderScreen, target, 1, window);
    }
    const QImage expected =
        full.scaled(QSize(916 * 1311 / needed, 1311), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    const QImage exported = pictures[0].convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(exported.size(), QSize(916, 1311));
    // Blocks of 8 x 8 pixels: inked when any pixel is dark.
    auto inked = [](const QImage &g, int bx, int by) {
        for (int y = by * 8; y < std::min(g.height(), by * 8 + 8); ++y)
            for (int x = bx * 8; x < std::min(g.width(), bx * 8 + 8); ++x)
                if (qGray(g.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    int inkedBlocks = 0, matched = 0, lowestRow = 0;
    for (int by = 0; by < 1311 / 8; ++by)
        for (int bx = 0; bx < expected.width() / 8; ++bx) {
            if (!inked(expected, bx, by))
                continue;
            ++inkedBlocks;
            lowestRow = by * 8;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = inked(exported, bx + dx, by + dy);
            matched += near ? 1 : 0;
        }
    EXPECT_GT(lowestRow, 1100) << "the last staff is on the picture";
    EXPECT_GE(matched, inkedBlocks * 95 / 100) << matched << " of " << inkedBlocks;
    // Nothing right of the page drawn smaller.
    for (int y = 0; y < exported.height(); ++y)
        for (int x = expected.width() + 4; x < exported.width(); ++x)
            ASSERT_GE(qGray(exported.pixel(x, y)), 128) << x << "," << y;
}

namespace {

// Each file s001.jpg ... in `folder` holds exactly the JPEG of its page of
// the export's score drawn alone, one after another, on a fresh picture, and
// the progress window named every page in order.
void ExpectEachFileIsItsPageDrawnAlone(Export &e, const QString &folder, int pages)
{
    std::vector<std::string> shown{"<open>"};
    for (int page = 1; page <= pages; ++page)
        shown.push_back("준비중" + std::to_string(page));
    shown.push_back("<close>");
    EXPECT_EQ(e.progress.log, shown);

    render::PageSymbolsWindow window;
    window.RenderingForOutput = 1;
    for (int16_t page = 1; page <= pages; ++page) {
        e.fs.view.CurrentPage = page;
        QImage picture(916, 1311, QImage::Format_RGB32);
        {
            render::PainterTarget target(picture);
            render::DrawScorePage(e.fs.score, e.fs.view, render::kRenderScreen, target, page, window);
        }
        QByteArray alone;
        ASSERT_TRUE(platform::EncodeJpeg(picture, output::kPageJpegQuality, &alone));
        const QString name = QString::fromStdString(output::PageImagePath("/s", page));
        EXPECT_TRUE(Contents(folder + name) == alone) << name.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), pages) << "no temporary file is left";
}

// The first measure of `page`.
int16_t FirstMeasureOf(const flowtest::FlowScore &fs, int page)
{
    return fs.view.PageData[std::size_t(page)].LineFirstMeasure[1];
}

} // namespace

// Pages are drawn and encoded several at a time: each file holds exactly the
// JPEG of its own page drawn alone on a fresh picture.
TEST(ImageExport, EachFileIsItsPageDrawnAndEncodedAlone)
{
    const QString folder = FreshFolder("export-alone");
    Export e(12, (folder + QStringLiteral("/s.jpg")).toStdString());
    ASSERT_EQ(e.Run().Result, output::OutputResult::Done);
    ExpectEachFileIsItsPageDrawnAlone(e, folder, 12);
}

// A machine of one core draws the pages on one thread besides the caller's:
// the same files.
TEST(ImageExport, OnOneCoreTheFilesAreTheSame)
{
    cpu_set_t kept;
    ASSERT_EQ(sched_getaffinity(0, sizeof kept, &kept), 0);
    int first = 0;
    while (!CPU_ISSET(first, &kept))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const QString folder = FreshFolder("export-one-core");
    Export e(5, (folder + QStringLiteral("/s.jpg")).toStdString());
    const output::OutputResult result = e.Run().Result;
    sched_setaffinity(0, sizeof kept, &kept);
    ASSERT_EQ(result, output::OutputResult::Done);
    ExpectEachFileIsItsPageDrawnAlone(e, folder, 5);
}

// The progress window lets the user interface handle its events, and an
// operation may then change the score (here: move its elements to new
// memory). That happens only while no page is being drawn, so the pages
// come out whole.
TEST(ImageExport, TheScoreMayChangeWhileTheProgressWindowHandlesEvents)
{
    struct MovingProgress : RecordingProgress
    {
        model::Score *score = nullptr;
        void Show(const std::string &text) override
        {
            RecordingProgress::Show(text);
            std::vector<model::ScoreElement> moved(score->ScoreData.begin(), score->ScoreData.end());
            moved.reserve(moved.size() + 64);
            score->ScoreData.swap(moved);
        }
    };
    const QString folder = FreshFolder("export-moving");
    Export e(12, (folder + QStringLiteral("/s.jpg")).toStdString());
    MovingProgress progress;
    progress.score = &e.fs.score;
    const output::OutputReport r =
        output::SaveAsImageFile(e.fs.score, e.fs.view, e.window, e.canvas, progress, "/program", e.hooks);
    ASSERT_EQ(r.Result, output::OutputResult::Done);
    e.progress.log = progress.log;
    ExpectEachFileIsItsPageDrawnAlone(e, folder, 12);
}

// What drawing leaves in the window (render messages, the copy mark) comes
// back from the drawing threads as drawing the pages one after another
// leaves it: from the pages written and the one that failed, never from a
// later page.
TEST(ImageExport, WhatDrawingLeavesInTheWindowComesFromThePagesUpToAFailure)
{
    struct Case
    {
        int failedPage; // 0 none
        std::size_t messages;
        int16_t copyReady;
    };
    for (const Case &c : {Case{0, 2, 1}, Case{3, 1, 0}}) {
        SCOPED_TRACE(c.failedPage);
        Export e(6, std::string(TAVRINO_TEST_OUTPUT "/export-window/s.jpg"));
        model::Score &score = e.fs.score;
        // A graphic placed nowhere on pages 2 and 5 (a message each), an
        // element marked for copying on page 4.
        for (int page : {2, 5}) {
            const int32_t g = test::AppendGraphic(score, 1, FirstMeasureOf(e.fs, page));
            score.GraphicData.back().Measure1 = score.GraphicData.back().Measure2 = 999;
            model::PlaceElementInOrder(score, g);
        }
        const int32_t marked =
            test::AppendElement(score, 1, FirstMeasureOf(e.fs, 4), 0.0f, model::kKindMeasureMarker);
        score.ScoreData[std::size_t(marked)].Mark = 2;
        model::PlaceElementInOrder(score, marked);
        layout::LayoutPages(score, e.fs.view);
        ASSERT_EQ(e.fs.view.PageCount, 6);
        e.hooks.WritePage = [&](const QImage &, const std::string &path, std::string *error) {
            if (path != output::PageImagePath(TAVRINO_TEST_OUTPUT "/export-window/s", c.failedPage))
                return true;
            *error = "refused";
            return false;
        };
        const output::OutputReport r = e.Run();
        EXPECT_EQ(r.Result, c.failedPage ? output::OutputResult::Failed : output::OutputResult::Done);
        EXPECT_EQ(e.window.PendingRenderMessages.size(), c.messages);
        EXPECT_EQ(e.window.CopyReadyFlag, c.copyReady);
    }
}

// Page 3 cannot be written (its name is a folder's) while later pages are
// being encoded: the pages before it are written, none after it.
TEST(ImageExport, AFailedPageLeavesNoFileOfALaterPage)
{
    const QString folder = FreshFolder("export-gap");
    QDir().mkpath(folder + QStringLiteral("/s003.jpg"));
    Export e(12, (folder + QStringLiteral("/s.jpg")).toStdString());
    e.replace = true;
    const output::OutputReport r = e.Run();
    EXPECT_EQ(r.Result, output::OutputResult::Failed);
    ASSERT_TRUE(r.Message);
    EXPECT_NE(r.Message->Text.find("s003.jpg"), std::string::npos) << r.Message->Text;
    // Nor of an earlier one: the pages go in place only when all are written.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Progress names pages in order from 1, at least up to the failed one.
    ASSERT_GE(e.progress.log.size(), 5u);
    EXPECT_EQ(e.progress.log.front(), "<open>");
    EXPECT_EQ(e.progress.log.back(), "<close>");
    for (std::size_t i = 1; i + 1 < e.progress.log.size(); ++i)
        EXPECT_EQ(e.progress.log[i], "준비중" + std::to_string(i));
    EXPECT_EQ(e.window.RenderingForOutput, 0);
    EXPECT_EQ(e.redraws, 1);
}

TEST(ImageExport, FailedWriteStopsPutsBackAndReports)
{
    const QString folder = FreshFolder("export-fail");
    Export e(3, (folder + QStringLiteral("/s.jpg")).toStdString());
    e.fs.view.CurrentPage = 3;
    render::RenderOptions &options = e.window.Options;
    options.GridChecked = true;
    int writes = 0;
    e.hooks.WritePage = [&](const QImage &, const std::string &, std::string *error) {
        if (++writes == 2) {
            *error = "disk full";
            return false;
        }
        return true;
    };
    const output::OutputReport r = e.Run();
    EXPECT_EQ(r.Result, output::OutputResult::Failed);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(e.fs.view.CurrentPage, 3);
    EXPECT_TRUE(options.GridChecked);
    EXPECT_EQ(e.window.RenderingForOutput, 0);
    EXPECT_EQ(e.progress.log.back(), "<close>");
    EXPECT_EQ(e.redraws, 1);
    ASSERT_TRUE(r.Message);
    EXPECT_NE(r.Message->Text.find("disk full"), std::string::npos);
    EXPECT_TRUE(r.Message->Warning);
}

// A page picture the disk will not take: the message gives the system's
// reason, never the encoder's "Unknown error", and no file is left.
// A page that fails half-way leaves every page of the last export as it
// was, earlier ones too, and no temporary file: old and new pages never mix.
TEST(ImageExport, AFailedPageLeavesEveryOldPageAsItWas)
{
    const QString folder = FreshFolder("export-mix");
    Touch(folder + QStringLiteral("/s001.jpg"), "old 1");
    QDir().mkpath(folder + QStringLiteral("/s002.jpg")); // cannot be replaced
    Touch(folder + QStringLiteral("/s003.jpg"), "old 3");
    Export e(3, (folder + QStringLiteral("/s.jpg")).toStdString());
    e.replace = true;
    EXPECT_EQ(e.Run().Result, output::OutputResult::Failed);
    EXPECT_EQ(Contents(folder + QStringLiteral("/s001.jpg")), QByteArray("old 1"));
    EXPECT_EQ(Contents(folder + QStringLiteral("/s003.jpg")), QByteArray("old 3"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"s001.jpg", "s002.jpg", "s003.jpg"}));

    // With every page writable, all three are replaced.
    QDir(folder + QStringLiteral("/s002.jpg")).removeRecursively();
    Touch(folder + QStringLiteral("/s002.jpg"), "old 2");
    EXPECT_EQ(e.Run().Result, output::OutputResult::Done);
    for (const char *name : {"/s001.jpg", "/s002.jpg", "/s003.jpg"})
        EXPECT_EQ(QImageReader(folder + QString::fromUtf8(name)).format(), QByteArray("jpeg")) << name;
}

// Three old pages, s001.jpg to s003.jpg in a fresh folder, each holding
// "old <n>"; those of `linked` with a second name, keep<nnn>.jpg.
QString OldPages(const char *name, std::initializer_list<int> linked = {})
{
    const QString folder = FreshFolder(name);
    for (int page = 1; page <= 3; ++page)
        Touch(folder + QStringLiteral("/s00%1.jpg").arg(page), QByteArray("old ") + QByteArray::number(page));
    for (int page : linked)
        std::filesystem::create_hard_link((folder + QStringLiteral("/s00%1.jpg").arg(page)).toStdString(),
                                          (folder + QStringLiteral("/keep00%1.jpg").arg(page)).toStdString());
    return folder;
}

bool IsOldPage(const QString &folder, int page)
{
    return Contents(folder + QStringLiteral("/s00%1.jpg").arg(page)) ==
           QByteArray("old ") + QByteArray::number(page);
}

bool IsNewPage(const QString &folder, int page)
{
    return QImageReader(folder + QStringLiteral("/s00%1.jpg").arg(page)).format() == QByteArray("jpeg");
}

// The hook that makes `step` of page 2 fail with `err`.
std::function<int(const std::string &, model::PlaceStep)> PageTwoFails(model::PlaceStep step, int err)
{
    return [step, err](const std::string &target, model::PlaceStep now) {
        return now == step && target.ends_with("/s002.jpg") ? err : 0;
    };
}

// Pages go in place only when every page can: page 2 cannot (its temporary
// file swapped for a link after it was written; written in place for its
// second name, on a disk with no room for it to grow), and the first page
// had already replaced its old file while the export reported the failure,
// so old and new pages mixed. Now every page is looked at before the first
// goes in place: all keep their old files, and the message names page 2.
TEST(ImageExport, PagesGoInPlaceOnlyWhenEveryPageCan)
{
    const std::filesystem::path outside =
        FreshFolder("export-check-outside").toStdString() + std::string("/elsewhere");
    std::ofstream(outside) << "elsewhere";
    const struct
    {
        const char *Name;
        std::initializer_list<int> Linked;
        std::function<void()> Arrange;
        const char *Reason;
    } cases[] = {
        {"a temporary file swapped for a link",
         {},
         [&] {
             model::TheFileReplaceHooks().AfterCreate = [&](const std::string &temporary) {
                 if (std::filesystem::path(temporary).filename().string().starts_with("s002.jpg")) {
                     std::filesystem::remove(temporary);
                     std::filesystem::create_symlink(outside, temporary);
                 }
             };
         },
         "임시 파일이 다른 파일로 바뀌어"},
        {"a hard-linked page on a disk where it cannot grow",
         {2},
         [] { model::TheFileReplaceHooks().BeforePlace = PageTwoFails(model::PlaceStep::Grow, ENOSPC); },
         model::kDiskFullText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = OldPages("export-check", c.Linked);
        model::TheFileReplaceHooks() = {};
        c.Arrange();
        Export e(3, (folder + QStringLiteral("/s.jpg")).toStdString());
        e.replace = true;
        const output::OutputReport r = e.Run();
        EXPECT_EQ(r.Result, output::OutputResult::Failed);
        ASSERT_TRUE(r.Message);
        EXPECT_NE(r.Message->Text.find("s002.jpg"), std::string::npos) << r.Message->Text;
        EXPECT_NE(r.Message->Text.find(c.Reason), std::string::npos) << r.Message->Text;
        for (int page = 1; page <= 3; ++page)
            EXPECT_TRUE(IsOldPage(folder, page)) << page;
        for (int page : c.Linked)
            EXPECT_EQ(Contents(folder + QStringLiteral("/keep00%1.jpg").arg(page)),
                      QByteArray("old ") + QByteArray::number(page));
    }
    EXPECT_EQ(test::ContentOf(outside), "elsewhere");
}

// A step that still fails once pages are going in place (page 2's rename
// refused; its copy into its hard-linked file failing): the message says
// which pages are new, and which may be partly so; later pages stay old.
TEST(ImageExport, APageThatFailsHalfWaySaysWhichPagesAreNew)
{
    const struct
    {
        const char *Name;
        std::initializer_list<int> Linked;
        model::PlaceStep Step;
        int Error;
        bool PageTwoPartly;
    } cases[] = {
        {"a rename refused", {}, model::PlaceStep::Rename, EACCES, false},
        {"a copy in place failing", {2, 3}, model::PlaceStep::Copy, EIO, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = OldPages("export-half-way", c.Linked);
        model::TheFileReplaceHooks().BeforePlace = PageTwoFails(c.Step, c.Error);
        Export e(3, (folder + QStringLiteral("/s.jpg")).toStdString());
        e.replace = true;
        const output::OutputReport r = e.Run();
        EXPECT_EQ(r.Result, output::OutputResult::Failed);
        ASSERT_TRUE(r.Message);
        const std::string &text = r.Message->Text;
        EXPECT_NE(text.find(std::strerror(c.Error)), std::string::npos) << text;
        EXPECT_NE(text.find("새 그림으로 바뀐 파일: " + (folder + QStringLiteral("/s001.jpg")).toStdString()),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("일부만 바뀌었을 수 있습니다") != std::string::npos, c.PageTwoPartly) << text;
        EXPECT_TRUE(IsNewPage(folder, 1));
        EXPECT_TRUE(c.PageTwoPartly || IsOldPage(folder, 2));
        EXPECT_TRUE(IsOldPage(folder, 3));
        EXPECT_EQ(test::NamesIn(folder.toStdString()).size(), 3 + c.Linked.size());
    }
}

// Pages saved through symbolic links reach the files the links lead to.
TEST(ImageExport, PagesAreWrittenThroughSymbolicLinks)
{
    for (const test::LinkKind kind : test::kLinkKinds) {
        SCOPED_TRACE(test::LinkKindName(kind));
        const std::filesystem::path dir = TAVRINO_TEST_OUTPUT "/export-link";
        const test::LinkedFile f = test::MakeLinkedFile(dir, "s001.jpg", kind);
        Export e(1, (dir / "s.jpg").string());
        e.replace = true;
        EXPECT_EQ(e.Run().Result, output::OutputResult::Done);
        EXPECT_TRUE(test::LinksKeptAndNothingLeft(f, kind));
        EXPECT_EQ(QImageReader(QString::fromStdString(f.Target.string())).format(), QByteArray("jpeg"));
        if (kind != test::LinkKind::Dangling) {
            EXPECT_EQ(std::filesystem::status(f.Target).permissions(), test::kLinkedFilePerms);
        }
    }
}

TEST(ImageExport, AWriteTheDiskRefusesIsReportedWithItsReason)
{
    const QString folder = FreshFolder("export-no-room");
    Export e(1, (folder + QStringLiteral("/s.jpg")).toStdString());
    output::OutputReport r;
    {
        FileSizeLimit full(2048);
        r = e.Run();
    }
    EXPECT_EQ(r.Result, output::OutputResult::Failed);
    ASSERT_TRUE(r.Message);
    EXPECT_EQ(r.Message->Text.find("Unknown error"), std::string::npos) << r.Message->Text;
    EXPECT_NE(r.Message->Text.find(model::WriteErrorText(EFBIG)), std::string::npos) << r.Message->Text;
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST(ImageExport, UnwritableFolderIsReported)
{
    Export e(1, std::string(TAVRINO_TEST_OUTPUT "/no-such-folder/p.jpg"));
    const output::OutputReport r = e.Run();
    EXPECT_EQ(r.Result, output::OutputResult::Failed);
    ASSERT_TRUE(r.Message);
    EXPECT_NE(r.Message->Text.find("no-such-folder/p001.jpg"), std::string::npos);
}

// The export ends by an error on the calling thread (here its progress
// window fails) while pages of an earlier batch are already written: no page
// is put in place, all old pages stay and nothing else is left.
TEST(ImageExport, AnErrorOnTheCallingThreadPutsNoPageInPlace)
{
    struct FailingProgress : RecordingProgress
    {
        std::string failAt;
        void Show(const std::string &text) override
        {
            if (text == failAt)
                throw std::runtime_error("progress window gone");
            RecordingProgress::Show(text);
        }
    };
    // More pages than the first batch takes (two a drawing thread, at most
    // eight threads): the last page is shown in a later one.
    constexpr int kPages = 20;
    const QString folder = FreshFolder("export-calling-thread");
    for (int page = 1; page <= kPages; ++page)
        Touch(QString::fromStdString(output::PageImagePath(folder.toStdString() + "/s", page)));
    Export e(kPages, (folder + QStringLiteral("/s.jpg")).toStdString());
    e.replace = true;
    FailingProgress progress;
    progress.failAt = "준비중" + std::to_string(kPages);
    const output::OutputReport r =
        output::SaveAsImageFile(e.fs.score, e.fs.view, e.window, e.canvas, progress, "/program", e.hooks);
    EXPECT_EQ(r.Result, output::OutputResult::Failed);
    ASSERT_TRUE(r.Message);
    EXPECT_NE(r.Message->Text.find("progress window gone"), std::string::npos) << r.Message->Text;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(names.size(), kPages) << names.join(' ').toStdString();
    for (const QString &name : names)
        EXPECT_EQ(Contents(folder + QLatin1Char('/') + name), QByteArray("old")) << name.toStdString();
}

// An export stopped by SIGTERM while its pages are being put in place (here
// as the second of six goes) left page 1 new and the others old, with no
// word of it. The stop waits for the short loop: the pages are all new.
TEST(ImageExport, AStopWhilePagesArePutInPlaceLeavesNoMixedSet)
{
    const QString folder = FreshFolder("export-stopped-placing");
    const std::string base = folder.toStdString() + "/s";
    constexpr int kSixPages = 6;
    for (int page = 1; page <= kSixPages; ++page)
        Touch(QString::fromStdString(output::PageImagePath(base, page)));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        model::RemoveTemporaryFilesOnStop();
        model::TheFileReplaceHooks().BeforePlace = [](const std::string &target, model::PlaceStep step) {
            if (step == model::PlaceStep::Rename && target.ends_with("s002.jpg"))
                ::kill(::getpid(), SIGTERM);
            return 0;
        };
        Export e(kSixPages, base + ".jpg");
        e.replace = true;
        e.Run();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(names.size(), kSixPages) << names.join(' ').toStdString();
    for (const QString &name : names)
        EXPECT_NE(Contents(folder + QLatin1Char('/') + name), QByteArray("old")) << name.toStdString();
}

// An export stopped by SIGTERM while its drawing threads write pages (here
// on the thread that has just made its third page's file) leaves the old
// pages and no temporary file; a later export removes what a stopped
// export of the same pages left, once its process is gone.
TEST(ImageExport, AStoppedExportLeavesNoTemporaryFile)
{
    const QString folder = FreshFolder("export-stopped");
    const std::string base = folder.toStdString() + "/s";
    for (int page = 1; page <= 12; ++page)
        Touch(QString::fromStdString(output::PageImagePath(base, page)));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        model::RemoveTemporaryFilesOnStop();
        std::atomic<int> made{0};
        model::TheFileReplaceHooks().AfterCreate = [&made](const std::string &) {
            if (++made == 3)
                ::raise(SIGTERM);
        };
        Export e(12, base + ".jpg");
        e.replace = true;
        e.Run();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(names.size(), 12) << names.join(' ').toStdString();
    for (const QString &name : names)
        EXPECT_EQ(Contents(folder + QLatin1Char('/') + name), QByteArray("old")) << name.toStdString();

    // What a stopped export of an earlier program left.
    const std::string gone = std::to_string(child), running = std::to_string(::getppid());
    Touch(QString::fromStdString(output::PageImagePath(base, 1) + ".tmp" + gone + "-4"), "half");
    Touch(QString::fromStdString(output::PageImagePath(base, 2) + ".tmp" + running + "-4"), "half");
    Export e(2, base + ".jpg");
    e.replace = true;
    ASSERT_EQ(e.Run().Result, output::OutputResult::Done);
    names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(names.contains(QStringLiteral("s001.jpg.tmp") + QString::fromStdString(gone) + "-4"));
    EXPECT_TRUE(names.contains(QStringLiteral("s002.jpg.tmp") + QString::fromStdString(running) + "-4"));
}
