/*
 * Lays out scores of a chosen page count with the OutputFixtures helpers, makes the printer
 * available or not through PrinterScope, and calls PrintMusic with either a RecordingJob or a
 * QPrinterJob writing a PDF. The recording tests check the returned report, the progress log, the
 * job's begin, new-page, end and abort counts and the recorded draw calls. They also check that
 * the view's page, margin and title area and the window's RenderingForOutput are put back. The PDF
 * tests check the written bytes, that a failed print leaves the old file as it was, and how links,
 * long names and the private temporary folder are handled.
 */
#include "output/PrintMusic.h"

#include "common/LinkedFile.h"
#include "model/FileReplace.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "model/WriteErrors.h"
#include "output/OutputFixtures.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace outputtest;
using platform::MsgRecorder;

namespace {

// Passed as the footer to every PrintMusic call; FooterCalls finds it by exact text, so the
// per-page counts below assume nothing else draws this string.
const std::string kFooter = "www.example.org";

// Print calls of the footer text.
std::vector<render::DrawCall> FooterCalls(const render::RecordingTarget &t)
{
    // Keeps the footer's Print calls in recorded order, so a document with one footer per page
    // yields as many entries as pages.
    std::vector<render::DrawCall> out;
    for (const render::DrawCall &c : t.Calls())
        if (c.op == render::DrawCall::Op::Print && c.text == kFooter)
            out.push_back(c);
    return out;
}

} // namespace

TEST(PrintMusic, ThreePagesShowEachPageAndBreakBetweenThem)
{
    // PagesScore tries growing measure counts until layout gives exactly three pages; CurrentPage
    // is set to 2 so the test can see it restored after printing visits every page.
    flowtest::FlowScore fs = PagesScore(3);
    fs.view.CurrentPage = 2;
    const float leftMargin = fs.view.LeftMargin;
    const float titleArea = fs.view.TitleAreaSteps;
    PrinterScope printer(true, fs.view);
    render::PageSymbolsWindow window;
    RecordingJob job;
    RecordingProgress progress;
    MsgRecorder boxes;

    EXPECT_EQ(output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter).Result,
              output::OutputResult::Done);

    // One "준비중" line per printed page, numbered from 1, between the window's open and close.
    EXPECT_EQ(progress.log,
              (std::vector<std::string>{"<open>", "준비중 1", "준비중 2", "준비중 3", "<close>"}));
    EXPECT_EQ(job.begins, 1);
    // Three pages need two NewPage calls, because Begin already opens the first page.
    EXPECT_EQ(job.newPages, 2);
    EXPECT_EQ(job.ends, 1);
    EXPECT_EQ(job.aborts, 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The printer speaks canvas units.
    EXPECT_EQ(job.scaleWidth, 916.0f);
    EXPECT_EQ(job.scaleHeight, 1311.0f);
    // Everything put back.
    EXPECT_EQ(fs.view.CurrentPage, 2);
    EXPECT_EQ(fs.view.LeftMargin, leftMargin);
    EXPECT_EQ(fs.view.TitleAreaSteps, titleArea);
    // Printing switches the window into output rendering; after a successful print it is back at
    // 0.
    EXPECT_EQ(window.RenderingForOutput, 0);
}

TEST(PrintMusic, OnePageEndsTheDocumentWithoutNewPage)
{
    flowtest::FlowScore fs = PagesScore(1);
    PrinterScope printer(true, fs.view);
    render::PageSymbolsWindow window;
    RecordingJob job;
    RecordingProgress progress;
    EXPECT_EQ(output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter).Result,
              output::OutputResult::Done);
    // A single page is opened by Begin and closed by End, so NewPage is never called.
    EXPECT_EQ(job.newPages, 0);
    EXPECT_EQ(job.ends, 1);
}

TEST(PrintMusic, EveryPageCarriesTheFooterCentredByTheCanvasMusicFont)
{
    flowtest::FlowScore fs = PagesScore(2);
    PrinterScope printer(true, fs.view);
    render::PageSymbolsWindow window;
    RecordingJob job;
    RecordingProgress progress;
    output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter);

    const std::vector<render::DrawCall> footers = FooterCalls(job.target);
    ASSERT_EQ(footers.size(), 2u);
    // The footer's position is measured in the canvas music font at the canvas size, not in the
    // 12-point 굴림 it is drawn in; e.g. a width of 200 would put CurrentX at (916 - 200) / 2 = 358.
    render::RecordingTarget canvas;
    canvas.FontName = "Tavrino";
    canvas.FontSize = float(fs.view.CanvasFontSize);
    const double w = canvas.TextWidth(kFooter);
    for (const render::DrawCall &c : footers) {
        EXPECT_EQ(c.state.FontName, "굴림");
        EXPECT_EQ(c.state.FontSize, 12.0f);
        EXPECT_TRUE(c.state.FontBold);
        EXPECT_FLOAT_EQ(c.state.CurrentX, float((916.0 - w) / 2.0));
        // The footer sits 8 steps above the bottom of the 1311-unit sheet.
        EXPECT_FLOAT_EQ(c.state.CurrentY, 1311.0f - 8.0f * fs.view.StepHeight);
    }
    // The footer's font is put back: the printer stays on the music font.
    EXPECT_EQ(job.target.FontName, "Tavrino");
    EXPECT_EQ(job.target.FontSize, 20.0f);
    EXPECT_FALSE(job.target.FontBold);
}

TEST(PrintMusic, NoPrinterSaysSoAndChangesNothing)
{
    flowtest::FlowScore fs = PagesScore(2);
    fs.view.CurrentPage = 2;
    PrinterScope printer(false, fs.view);
    // The probe installed by PrinterScope returns no page, so ProbePrinter leaves the printer
    // marked unavailable.
    ASSERT_EQ(layout::PrinterAvailable(), 0);
    render::PageSymbolsWindow window;
    RecordingJob job;
    RecordingProgress progress;
    MsgRecorder boxes;

    // Without a printer nothing starts: no Begin, no draw call, no progress window. The message
    // goes back in the report for the window to show, not as a message box.
    const output::OutputReport r = output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter);
    EXPECT_EQ(r.Result, output::OutputResult::NoPrinter);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "the window shows the message";
    ASSERT_TRUE(r.Message);
    EXPECT_EQ(r.Message->Text, "프린터를 사용 할 수 없슴니다");
    EXPECT_EQ(job.begins, 0);
    EXPECT_TRUE(job.target.Calls().empty());
    EXPECT_TRUE(progress.log.empty());
    EXPECT_EQ(fs.view.CurrentPage, 2);
    EXPECT_EQ(window.RenderingForOutput, 0);
}

TEST(PrintMusic, FailureHalfWayPutsEverythingBackAndReportsIt)
{
    struct Case
    {
        const char *name;
        bool failBegin;
        int failAtNewPage;
        bool failEnd;
    };
    // failAtNewPage counts NewPage calls, so 1 fails as the second page starts and 2 as the third
    // starts; each case uses a fresh three-page score left on page 3.
    for (const Case &c : {Case{"begin", true, 0, false}, Case{"second page", false, 1, false},
                          Case{"third page", false, 2, false}, Case{"end", false, 0, true}}) {
        flowtest::FlowScore fs = PagesScore(3);
        fs.view.CurrentPage = 3;
        const model::ScoreView before = fs.view;
        PrinterScope printer(true, fs.view);
        render::PageSymbolsWindow window;
        RecordingJob job;
        job.failBegin = c.failBegin;
        job.failAtNewPage = c.failAtNewPage;
        job.failEnd = c.failEnd;
        RecordingProgress progress;

        const output::OutputReport r = output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter);
        EXPECT_EQ(r.Result, output::OutputResult::Failed) << c.name;
        EXPECT_EQ(fs.view.CurrentPage, 3) << c.name;
        EXPECT_EQ(fs.view.LeftMargin, before.LeftMargin) << c.name;
        EXPECT_EQ(fs.view.TitleAreaSteps, before.TitleAreaSteps) << c.name;
        EXPECT_EQ(window.RenderingForOutput, 0) << c.name;
        // Whatever step fails, the progress window is closed last, the job is aborted exactly
        // once, and the report carries the job's Error() text under the 인쇄 title.
        ASSERT_FALSE(progress.log.empty());
        EXPECT_EQ(progress.log.back(), "<close>") << c.name;
        EXPECT_EQ(job.aborts, 1) << c.name;
        ASSERT_TRUE(r.Message) << c.name;
        EXPECT_NE(r.Message->Text.find("paper jam"), std::string::npos) << c.name;
        EXPECT_EQ(r.Message->Title, "인쇄") << c.name;
    }
}

// A line taller than the sheet stands alone on its page. Printed, the page
// is drawn smaller, evenly, so that the whole line, notes included, is on
// the paper; the footer stays at the foot of the sheet.
TEST(PrintMusic, ALineTallerThanTheSheetIsPrintedSmallerWithItsNotes)
{
    // Twelve staves 10/10 apart make a line taller than the sheet, so layout grows the canvas past
    // 1311 and gives each line its own page.
    flowtest::FlowScore fs = TallLineScore();
    ASSERT_GT(fs.view.CanvasHeight, 1311);
    ASSERT_GE(fs.view.PageCount, 2);
    PrinterScope printer(true, fs.view);
    render::PageSymbolsWindow window;
    RecordingJob job;
    RecordingProgress progress;
    ASSERT_EQ(output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter).Result,
              output::OutputResult::Done);
    EXPECT_EQ(job.scaleWidth, 916.0f);
    EXPECT_EQ(job.scaleHeight, 1311.0f) << "the sheet, not the grown canvas";

    const std::string quarter = render::GlyphString(model::SymbolTable(model::SymNoteQuarter).GlyphChar);
    const std::vector<render::DrawCall> &calls = job.target.Calls();
    // RecordingJob keeps only the first SetPageScale of each page, so there is one scale per page.
    ASSERT_EQ(job.pageScales.size(), std::size_t(fs.view.PageCount));
    for (int page = 1; page <= fs.view.PageCount; ++page) {
        // Top area, twelve staves of 28 steps and the 9-step foot.
        const float needed = (page == 1 ? 16.0f : 40.0f) + 12 * 28 * 4.0f + 9 * 4.0f;
        const auto [w, h] = job.pageScales[std::size_t(page - 1)];
        EXPECT_NEAR(h, needed, 0.5f) << page;
        // The width follows the sheet's proportions, so on page 1 it comes to about 1396 × 916 /
        // 1311 ≈ 975.4.
        EXPECT_NEAR(w / h, 916.0f / 1311.0f, 1e-4f) << "evenly, page " << page;

        // A page's calls run from its own start index to the next page's start, or to the end of
        // the recording for the last page.
        const std::size_t from = job.pageStarts[std::size_t(page - 1)];
        const std::size_t to =
            std::size_t(page) < job.pageStarts.size() ? job.pageStarts[std::size_t(page)] : calls.size();
        int notes = 0;
        float lowest = 0.0f;
        for (std::size_t i = from; i < to; ++i)
            if (calls[i].op == render::DrawCall::Op::Print && calls[i].text == quarter) {
                ++notes;
                lowest = std::max(lowest, calls[i].state.CurrentY);
            }
        // Each measure holds a quarter note on staff 1 and on staff 12; PageData is indexed from 1
        // by page number.
        EXPECT_EQ(notes, 2 * fs.view.PageData[std::size_t(page)].MeasureCount) << page;
        // The lowest note lies below 80 % of the sheet (1048.8 units) yet above the scaled page
        // height, so it lands on the paper.
        EXPECT_GT(lowest, 1311.0f * 0.8f) << page;
        EXPECT_LT(lowest, h) << page;
    }
    const std::vector<render::DrawCall> footers = FooterCalls(job.target);
    ASSERT_EQ(footers.size(), std::size_t(fs.view.PageCount));
    for (const render::DrawCall &f : footers)
        EXPECT_FLOAT_EQ(f.state.CurrentY, 1311.0f - 8 * 4.0f);
}

TEST(PrintMusic, PrintsIntoAPdfFile)
{
    flowtest::FlowScore fs = PagesScore(2);
    PrinterScope printer(true, fs.view);
    const QString path = QStringLiteral(TAVRINO_TEST_OUTPUT "/print-two-pages.pdf");
    // Removing any earlier file ensures the checks read this print's output.
    QFile::remove(path);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    output::QPrinterJob job(pdf);
    render::PageSymbolsWindow window;
    RecordingProgress progress;
    MsgRecorder boxes;

    EXPECT_EQ(output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter).Result,
              output::OutputResult::Done);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The newline excludes the "/Type /Pages" tree node, so only the two page objects are counted.
    EXPECT_EQ(bytes.count("/Type /Page\n"), 2);
}

TEST(PrintMusic, UnwritablePdfIsReportedNotPrinted)
{
    flowtest::FlowScore fs = PagesScore(1);
    PrinterScope printer(true, fs.view);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the job fails; the report names the path and output rendering
    // is switched off again.
    pdf.setOutputFileName(QStringLiteral("/nonexistent-folder/x.pdf"));
    output::QPrinterJob job(pdf);
    render::PageSymbolsWindow window;
    RecordingProgress progress;
    const output::OutputReport r = output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter);
    EXPECT_EQ(r.Result, output::OutputResult::Failed);
    ASSERT_TRUE(r.Message);
    EXPECT_NE(r.Message->Text.find("/nonexistent-folder/x.pdf"), std::string::npos);
    EXPECT_EQ(window.RenderingForOutput, 0);
}

// A print that fails half-way (here: the disk fills up) must not cost the
// user the PDF that was there: it stays byte for byte, no temporary file is
// left, and the printer keeps the chosen name for the next print.
TEST(PrintMusic, AFailedPdfPrintLeavesTheOldFileAsItWas)
{
    flowtest::FlowScore fs = PagesScore(3);
    PrinterScope printer(true, fs.view);
    const QString folder = QStringLiteral(TAVRINO_TEST_OUTPUT "/print-full-disk");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/old.pdf");
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    render::PageSymbolsWindow window;
    RecordingProgress progress;
    {
        output::QPrinterJob job(pdf);
        // The first print makes the old PDF; it must exceed 8192 bytes so that the 4096-byte limit
        // below surely cuts the next write.
        ASSERT_EQ(output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter).Result,
                  output::OutputResult::Done);
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    ASSERT_GT(before.size(), 8192);

    output::OutputReport r;
    {
        // The job is created and destroyed inside the limit's scope, so the whole write and its
        // failure happen under the size limit.
        FileSizeLimit full(4096);
        output::QPrinterJob job(pdf);
        r = output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter);
    }
    EXPECT_EQ(r.Result, output::OutputResult::Failed);
    // The message gives the system's reason, as the other writers do.
    ASSERT_TRUE(r.Message);
    // The message carries the system's file-too-large text, not the generic new-page message.
    EXPECT_NE(r.Message->Text.find(model::WriteErrorText(EFBIG)), std::string::npos) << r.Message->Text;
    EXPECT_EQ(r.Message->Text.find("새 페이지를 시작할 수 없습니다"), std::string::npos) << r.Message->Text;
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
    old.close();
    // No temporary file remains beside the old one, not even a hidden one.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old.pdf")});
    EXPECT_EQ(pdf.outputFileName(), path);

    // With room again the same printer replaces the file.
    fs.score.MeasureData[1].Width += 1.0f;
    layout::LayoutPages(fs.score, fs.view);
    {
        output::QPrinterJob job(pdf);
        EXPECT_EQ(output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter).Result,
                  output::OutputResult::Done);
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray after = old.readAll();
    EXPECT_TRUE(after.startsWith("%PDF"));
    EXPECT_NE(after, before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")});
}

// A PDF printed through a symbolic link reaches the file the link leads to,
// with its permissions; a link to a missing file makes it.
TEST(PrintMusic, APdfIsPrintedThroughASymbolicLink)
{
    flowtest::FlowScore fs = PagesScore(1);
    PrinterScope printer(true, fs.view);
    render::PageSymbolsWindow window;
    RecordingProgress progress;
    // For each kind of link MakeLinkedFile creates the link and, where the kind has one, its
    // target; each print goes through the link's path.
    for (const test::LinkKind kind : test::kLinkKinds) {
        SCOPED_TRACE(test::LinkKindName(kind));
        const test::LinkedFile f = test::MakeLinkedFile(TAVRINO_TEST_OUTPUT "/print-link", "song.pdf", kind);
        std::unique_ptr<QPrinter> pdf = output::MakePdfPrinter(QString::fromStdString(f.Link.string()));
        {
            output::QPrinterJob job(*pdf);
            ASSERT_EQ(output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter).Result,
                      output::OutputResult::Done);
        }
        EXPECT_TRUE(test::LinksKeptAndNothingLeft(f, kind));
        QFile target(QString::fromStdString(f.Target.string()));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_TRUE(target.readAll().startsWith("%PDF"));
        // A dangling link's target is created by the print itself, so only existing targets are
        // checked for kept permissions.
        if (kind != test::LinkKind::Dangling) {
            EXPECT_EQ(std::filesystem::status(f.Target).permissions(), test::kLinkedFilePerms);
        }
    }
}

// A PDF whose name is as long as the file system allows is printed: the
// temporary file's name is shortened to fit beside it.
TEST(PrintMusic, APdfOfTheLongestFileNameIsPrinted)
{
    flowtest::FlowScore fs = PagesScore(1);
    PrinterScope printer(true, fs.view);
    render::PageSymbolsWindow window;
    RecordingProgress progress;
    const QString folder = QStringLiteral(TAVRINO_TEST_OUTPUT "/print-long-name");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    // 251 letters plus ".pdf" make a 255-character name, so the temporary file's name must be
    // shorter to fit.
    const QString name = QString(251, QLatin1Char('p')) + QStringLiteral(".pdf");
    std::unique_ptr<QPrinter> pdf = output::MakePdfPrinter(folder + QLatin1Char('/') + name);
    output::OutputReport r;
    {
        output::QPrinterJob job(*pdf);
        r = output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter);
    }
    EXPECT_EQ(r.Result, output::OutputResult::Done) << (r.Message ? r.Message->Text : std::string());
    // After the print only the PDF is in the folder, hidden entries included.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// The PDF printer writes by name, so its file lies in a folder of its own,
// readable by the user alone, which it reaches through the folder's
// descriptor: a link put in that folder's place (by anyone who may write
// beside the PDF) leads the document nowhere else, and the full-disk probe
// never writes there either.
TEST(PrintMusic, APdfIsWrittenInAFolderOfItsOwnThatNoLinkCanReplace)
{
    namespace files = std::filesystem;
    flowtest::FlowScore fs = PagesScore(1);
    PrinterScope printer(true, fs.view);
    render::PageSymbolsWindow window;
    RecordingProgress progress;
    const files::path dir = TAVRINO_TEST_OUTPUT "/print-own-folder";
    const files::path outside = TAVRINO_TEST_OUTPUT "/print-own-folder-outside";
    for (const files::path &d : {dir, outside}) {
        files::remove_all(d);
        files::create_directories(d);
    }
    std::ofstream(dir / "song.pdf") << "old";
    std::ofstream(outside / "song.pdf") << "elsewhere";
    files::perms folderMode{}, fileMode{};
    // The hook runs once the temporary file exists. It records the modes of the file and of its
    // parent, then moves that parent away and puts a link to the outside folder in its place.
    model::TheFileReplaceHooks().AfterCreate = [&](const std::string &temporary) {
        const files::path own = files::path(temporary).parent_path();
        folderMode = files::status(own).permissions();
        fileMode = files::status(temporary).permissions();
        if (own == dir)
            return; // no folder of its own to swap
        files::rename(own, own.string() + ".moved");
        files::create_directory_symlink(outside, own);
    };
    std::unique_ptr<QPrinter> pdf =
        output::MakePdfPrinter(QString::fromStdString((dir / "song.pdf").string()));
    output::OutputReport r;
    {
        output::QPrinterJob job(*pdf);
        r = output::PrintMusic(fs.score, fs.view, window, job, progress, kFooter);
    }
    EXPECT_EQ(r.Result, output::OutputResult::Done) << (r.Message ? r.Message->Text : std::string());
    // The private folder is open to its owner alone (0700) and the temporary file is read-write
    // for its owner (0600).
    EXPECT_EQ(folderMode, files::perms::owner_all);
    EXPECT_EQ(fileMode, files::perms::owner_read | files::perms::owner_write);
    // The file behind the swapped-in link keeps its content, and nothing is added beside it.
    EXPECT_EQ(test::ContentOf(outside / "song.pdf"), "elsewhere");
    EXPECT_EQ(test::NamesIn(outside), std::vector<std::string>{"song.pdf"});
    // The target itself is replaced by the printed document, so the swap did not redirect the
    // write.
    EXPECT_EQ(test::ContentOf(dir / "song.pdf").substr(0, 4), "%PDF");
}
