#include "output/PrintMusic.h"

#include "layout/LineHeaders.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/AddressRoom.h"
#include "model/FileReplace.h"
#include "model/Rounding.h"
#include "model/StaffMeasureGrid.h"
#include "model/WriteErrors.h"
#include "platform/DataFolder.h"
#include "render/PageFrame.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrino::output {

namespace {

constexpr int kPrintDotsPerInch = 96;
constexpr double kCanvasEnlargement = 1.2;
// Columns the frame and the symbols are moved from the canvas margin on
// paper. The printer draws with the screen's glyph geometry, so both stay
// at the margin: any shift would move the notes against their bar lines.
constexpr double kPrintFrameShift = 0.0;
constexpr double kPrintSymbolShift = 0.0;
constexpr float kPrinterFooterFontSize = 12.0f;
constexpr const char *kFooterFontName = "굴림";
constexpr const char *kPrintErrorTitle = "인쇄";
constexpr const char *kPrintErrorMessage = "인쇄 중 오류가 발생했습니다";
// What a print may ask of the font, drawing and PDF libraries at once.
constexpr std::size_t kPrintRoom = std::size_t(48) << 20;

// A printing step that failed; its text goes into the error message.
struct PrintFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Why the PDF writer stopped: it reports a failed page or end but not the
// system's reason, which writing on at the end of its file gives again (a
// full disk; more than the last block of the file can hold). Empty when
// that write goes through. The file is dropped afterwards.
std::string WriteFailureOf(const model::FileReplacement &file)
{
    struct stat st
    {
    };
    const int fd = file.Descriptor();
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    static const char probe[65536] = {};
    std::size_t written = 0;
    int err = 0;
    while (written < sizeof probe && err == 0) {
        const ssize_t n = ::pwrite(fd, probe + written, sizeof probe - written, st.st_size + off_t(written));
        if (n > 0)
            written += std::size_t(n);
        else if (n < 0 && errno != EINTR)
            err = errno;
        else if (n == 0)
            err = EIO;
    }
    return err == 0 ? std::string() : model::WriteErrorText(err);
}

// True when the file ends as the PDF writer ends a whole file: with the
// end-of-file mark "%%EOF" and a line break, the last byte it writes.
bool EndsAsAPdf(const model::FileReplacement &file)
{
    struct stat st
    {
    };
    const int fd = file.Descriptor();
    char tail[6] = {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size >= 16 &&
           ::pread(fd, tail, sizeof tail, st.st_size - off_t(sizeof tail)) == ssize_t(sizeof tail) &&
           std::memcmp(tail, "%%EOF\n", sizeof tail) == 0;
}

std::unique_ptr<QPrinter> &PrinterSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

bool &PrintFileChosenFlag()
{
    static bool chosen = false;
    return chosen;
}

// The printer settings the print command relies on: the canvas' scale,
// the music font at its printer size, solid opaque-free drawing.
void PreparePrinter(render::RenderTarget &printer)
{
    printer.CurrentX = 0;
    printer.CurrentY = 0;
    printer.PrintLine("");
    printer.FontName = std::string(render::MusicFontName);
    printer.FontSize = render::kPrinterMusicFontSize;
    printer.FontItalic = false;
    printer.FontTransparent = true;
    printer.DrawMode = render::DrawModeCopyPen;
    printer.DrawStyle = render::DrawStyleSolid;
}

// The footer is centred by its width on the canvas, in the canvas' music
// font, then printed in its own font; the printer's font and pen are put
// back afterwards.
void PrintPageFooter(render::RenderTarget &printer, const model::ScoreView &view, const std::string &footer)
{
    const int keptWidth = printer.DrawWidth;
    const float keptSize = printer.FontSize;
    const bool keptBold = printer.FontBold;
    const bool keptItalic = printer.FontItalic;
    const std::string keptName = printer.FontName;

    printer.DrawWidth = 1;
    render::RecordingTarget canvas(float(view.CanvasWidth), float(view.CanvasHeight));
    canvas.FontName = std::string(render::MusicFontName);
    canvas.FontSize = float(view.CanvasFontSize);
    const double w = canvas.TextWidth(footer);
    const double x = (printer.ScaleWidth() - w) / 2.0;
    printer.FontSize = kPrinterFooterFontSize;
    printer.FontBold = true;
    printer.FontName = kFooterFontName;
    printer.FontItalic = false;
    printer.CurrentX = float(x);
    printer.CurrentY = printer.ScaleHeight() - 8.0f * view.StepHeight;
    printer.PrintLine(footer);

    printer.DrawWidth = keptWidth;
    printer.FontSize = keptSize;
    printer.FontBold = keptBold;
    printer.FontItalic = keptItalic;
    printer.FontName = keptName;
}

} // namespace

QPrinterJob::QPrinterJob(QPrinter &printer) : printer_(printer) {}

QPrinterJob::~QPrinterJob()
{
    // A document never ended is given up, not sent half-made.
    Abort();
}

QPrinter &QPrinterJob::Printing()
{
    return pdf_ ? *pdf_ : printer_;
}

bool QPrinterJob::Begin(float canvasWidth, float canvasHeight)
{
    error_.clear();
    if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty()) {
        // A link is printed through: its file gets the new document. The
        // printer writes by name, into a folder of the replacement's own.
        file_ = std::make_unique<model::FileReplacement>();
        if (!file_->Begin(QFile::encodeName(printer_.outputFileName()).toStdString(), {.ByName = true})) {
            error_ = "PDF 파일을 만들 수 없습니다: " + printer_.outputFileName().toStdString() + ": " +
                     model::ReplaceFailureText(*file_);
            file_.reset();
            return false;
        }
    }
    // The font, drawing and PDF libraries cannot live through memory running
    // out (they end the program, or hang it on a lock left held): without
    // room for what a print asks of them, it fails before they run.
    if (!model::AddressRoom(kPrintRoom).Held()) {
        error_ = model::SystemErrorText(ENOMEM);
        DropTemporaryFile();
        return false;
    }
    if (file_) {
        // A PDF printer whose file once failed writes nothing ever after, so
        // each document gets a printer of its own with the same page.
        pdf_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pdf_->setOutputFormat(QPrinter::PdfFormat);
        pdf_->setOutputFileName(QFile::decodeName(QByteArray::fromStdString(file_->LibraryName())));
        pdf_->setPageLayout(printer_.pageLayout());
        pdf_->setFullPage(printer_.fullPage());
        pdf_->setColorMode(printer_.colorMode());
        pdf_->setPdfVersion(printer_.pdfVersion());
        pdf_->setDocName(printer_.docName());
        pdf_->setCreator(printer_.creator());
    }
    QPrinter &printer = Printing();
    // A pen of one device pixel is as heavy on paper as on the screen at the
    // canvas' 96 dots per inch; the output stays vector at any resolution.
    if (printer.resolution() != kPrintDotsPerInch)
        printer.setResolution(kPrintDotsPerInch);
    auto target = std::make_unique<render::PainterTarget>(printer);
    if (!target->Painter().isActive()) {
        error_ = printer_.outputFormat() == QPrinter::PdfFormat
                     ? "PDF 파일을 만들 수 없습니다: " + printer_.outputFileName().toStdString()
                     : "프린터를 열 수 없습니다: " + printer_.printerName().toStdString();
        DropTemporaryFile();
        return false;
    }
    target->SetScale(canvasWidth, canvasHeight);
    // The canvas is A4's printable page enlarged 1.2 times, so a point of
    // the printer's fonts spans 1.2 screen points of the canvas: the music
    // font of 20 points covers the screen's 24 exactly, and on paper of
    // another size it is scaled with the page, so measures keep their widths.
    target->SetUnitsPerPoint(96.0 / 72.0 * kCanvasEnlargement);
    target_ = std::move(target);
    return true;
}

render::RenderTarget &QPrinterJob::Target()
{
    if (!target_)
        throw PrintFailure("print document not open");
    return *target_;
}

void QPrinterJob::SetPageScale(float scaleWidth, float scaleHeight)
{
    if (target_)
        static_cast<render::PainterTarget &>(*target_).SetScale(scaleWidth, scaleHeight);
}

bool QPrinterJob::NewPage()
{
    if (target_)
        static_cast<render::PainterTarget &>(*target_).Flush();
    if (!Printing().newPage() || Printing().printerState() == QPrinter::Error) {
        const std::string why = file_ ? WriteFailureOf(*file_) : std::string();
        error_ = why.empty() ? "새 페이지를 시작할 수 없습니다"
                             : "PDF 파일을 쓸 수 없습니다: " + printer_.outputFileName().toStdString() +
                                   " (" + why + ")";
        return false;
    }
    return true;
}

bool QPrinterJob::End()
{
    if (!target_)
        return false;
    auto *painter = static_cast<render::PainterTarget *>(target_.get());
    const bool ended = painter->Painter().end();
    target_.reset();
    if (!ended || Printing().printerState() == QPrinter::Error) {
        const std::string why = file_ ? WriteFailureOf(*file_) : std::string();
        error_ = why.empty() ? "인쇄 문서를 끝낼 수 없습니다"
                             : "PDF 파일을 쓸 수 없습니다: " + printer_.outputFileName().toStdString() +
                                   " (" + why + ")";
        DropTemporaryFile();
        return false;
    }
    if (file_) {
        const QString chosen = printer_.outputFileName();
        if (!file_->LibraryClosed()) {
            error_ = "PDF 파일을 바꿔 넣을 수 없습니다: " + chosen.toStdString() + ": " +
                     model::ReplaceFailureText(*file_);
            DropTemporaryFile();
            return false;
        }
        // The PDF writer does not report a file it could not finish (a full
        // disk takes its last bytes): a whole PDF ends with its end mark.
        if (!EndsAsAPdf(*file_)) {
            const std::string why = WriteFailureOf(*file_);
            error_ = "PDF 파일을 끝까지 쓰지 못했습니다: " + chosen.toStdString() +
                     (why.empty() ? "" : " (" + why + ")");
            DropTemporaryFile();
            return false;
        }
        if (!file_->Commit()) {
            error_ = "PDF 파일을 바꿔 넣을 수 없습니다: " + chosen.toStdString() + ": " +
                     model::ReplaceFailureText(*file_);
            DropTemporaryFile();
            return false;
        }
    }
    DropTemporaryFile();
    return true;
}

void QPrinterJob::Abort()
{
    if (target_) {
        // Ending the document goes back into the PDF writer, which may fail
        // again as it failed before (memory that ran out): it is given up
        // all the same, the file dropped.
        try {
            Printing().abort();
            auto *painter = static_cast<render::PainterTarget *>(target_.get());
            if (painter->Painter().isActive())
                painter->Painter().end();
        } catch (const std::exception &) {
        }
        target_.reset();
    }
    DropTemporaryFile();
}

void QPrinterJob::DropTemporaryFile()
{
    // The printer first: it may still hold the file open.
    pdf_.reset();
    file_.reset();
}

QPrinter &CurrentPrinter()
{
    std::unique_ptr<QPrinter> &slot = PrinterSlot();
    if (!slot) {
        slot = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No system printer: print into a PDF file in the documents folder.
            slot->setOutputFormat(QPrinter::PdfFormat);
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            slot->setOutputFileName(folder + QStringLiteral("/tavrino-print.pdf"));
        }
        slot->setPageSize(QPageSize(QPageSize::A4));
        // The printer must go before the application does.
        qAddPostRoutine([] { PrinterSlot().reset(); });
    }
    return *slot;
}

void TakePrinterSetUp()
{
    const QPrinter &printer = CurrentPrinter();
    PrintFileChosenFlag() =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

bool PrintFileChosen()
{
    return PrintFileChosenFlag();
}

void ForgetPrintFile()
{
    PrintFileChosenFlag() = false;
}

std::unique_ptr<QPrinter> MakePdfPrinter(const QString &file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

QString FooterText()
{
    return platform::ProgramSetting(QStringLiteral("FooterText"), QString::fromUtf8(kDefaultFooterText))
        .toString();
}

OutputReport PrintMusic(model::Score &score, model::ScoreView &view, render::PageSymbolsWindow &window,
                        PrintJob &job, OutputProgress &progress, const std::string &footer)
{
    if (layout::PrinterAvailable() == 0)
        return {OutputResult::NoPrinter, OutputMessage{kNoPrinterMessage, "", false}};

    const int16_t keptPage = view.CurrentPage;
    const float keptLeftMargin = view.LeftMargin;
    const float keptTitleArea = view.TitleAreaSteps;
    const float keptPrintScaleX = view.PrintScaleX;
    const float keptPrintScaleY = view.PrintScaleY;
    window.RenderingForOutput = 1;
    progress.Open();

    std::string error;
    try {
        const float sheetWidth = float(view.CanvasWidth);
        const float sheetHeight = float(layout::OutputPageHeight(view));
        if (!job.Begin(sheetWidth, sheetHeight))
            throw PrintFailure(job.Error());
        render::RenderTarget &printer = job.Target();
        PreparePrinter(printer);
        printer.PrintLine("");

        // The score does not change while it prints: its staff-by-measure
        // grid is built once, not again for every page.
        model::RebuildStaffMeasureData(score);
        const layout::HeaderClefs clefs(score);
        const int16_t pages = model::Saturate<int16_t>(model::UpperBound(view.PageData));
        if (pages < 1)
            job.Abort();
        for (int16_t page = 1; page <= pages; ++page) {
            progress.Show("준비중 " + std::to_string(page));
            view.LeftMargin = static_cast<float>(double(keptLeftMargin) + kPrintFrameShift);
            view.CurrentPage = page;
            // A line taller than the sheet is drawn smaller, never cut off.
            const double fit = layout::PageFitScale(score, view, page);
            job.SetPageScale(float(sheetWidth / fit), float(sheetHeight / fit));
            // Curves are placed in device pixels: those of the printer
            // printed on, whichever printer the canvas set-up read.
            view.PrintScaleX = float(printer.DeviceScaleX());
            view.PrintScaleY = float(printer.DeviceScaleY());
            render::DrawPageFrame(score, view, render::kRenderPrinter, printer, page, 0,
                                  render::kRedrawPersistent, true, window.Options, false, &clefs);
            view.LeftMargin = static_cast<float>(double(keptLeftMargin) + kPrintSymbolShift);
            render::DrawPageSymbols(render::RenderMode::Printer, printer, page, score, view, window);
            job.SetPageScale(sheetWidth, sheetHeight);
            PrintPageFooter(printer, view, footer);
            if (page < pages) {
                if (!job.NewPage())
                    throw PrintFailure(job.Error());
            } else if (!job.End()) {
                throw PrintFailure(job.Error());
            }
        }
    } catch (const std::bad_alloc &) {
        error = model::SystemErrorText(ENOMEM);
    } catch (const std::exception &e) {
        error = e.what();
        if (error.empty())
            error = "?";
    } catch (...) {
        error = "?";
    }
    if (!error.empty())
        job.Abort();

    progress.Close();
    view.CurrentPage = keptPage;
    view.TitleAreaSteps = keptTitleArea;
    view.LeftMargin = keptLeftMargin;
    view.PrintScaleX = keptPrintScaleX;
    view.PrintScaleY = keptPrintScaleY;
    window.RenderingForOutput = 0;

    if (!error.empty())
        return {OutputResult::Failed,
                OutputMessage{std::string(kPrintErrorMessage) + "\n" + error, kPrintErrorTitle, true}};
    return {};
}

} // namespace tavrino::output
