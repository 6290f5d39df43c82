#include "output/PrintMusic.h"

#include "layout/ScaleUnits.h"
#include "model/Rounding.h"
#include "model/StaffMeasureGrid.h"
#include "render/PageFrame.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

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

// A printing step that failed; its text goes into the error message.
struct PrintFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::unique_ptr<QPrinter> &PrinterSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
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
    if (target_)
        Abort();
}

bool QPrinterJob::Begin(float canvasWidth, float canvasHeight)
{
    error_.clear();
    // A pen of one device pixel is as heavy on paper as on the screen at the
    // canvas' 96 dots per inch; the output stays vector at any resolution.
    if (printer_.resolution() != kPrintDotsPerInch)
        printer_.setResolution(kPrintDotsPerInch);
    auto target = std::make_unique<render::PainterTarget>(printer_);
    if (!target->Painter().isActive()) {
        error_ = printer_.outputFormat() == QPrinter::PdfFormat
                     ? "PDF 파일을 만들 수 없습니다: " + printer_.outputFileName().toStdString()
                     : "프린터를 열 수 없습니다: " + printer_.printerName().toStdString();
        return false;
    }
    target->SetScale(canvasWidth, canvasHeight);
    // The canvas is the printable page enlarged 1.2 times, so a point on
    // paper spans 1.2 screen points of the canvas: the printer's music font
    // of 20 points covers the screen's 24 exactly, whatever the printer's
    // margins, and measures keep their widths.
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

bool QPrinterJob::NewPage()
{
    if (target_)
        static_cast<render::PainterTarget &>(*target_).Flush();
    if (!printer_.newPage() || printer_.printerState() == QPrinter::Error) {
        error_ = "새 페이지를 시작할 수 없습니다";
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
    if (!ended || printer_.printerState() == QPrinter::Error) {
        error_ = "인쇄 문서를 끝낼 수 없습니다";
        return false;
    }
    return true;
}

void QPrinterJob::Abort()
{
    if (!target_)
        return;
    printer_.abort();
    auto *painter = static_cast<render::PainterTarget *>(target_.get());
    if (painter->Painter().isActive())
        painter->Painter().end();
    target_.reset();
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
    return QSettings().value(QStringLiteral("FooterText"), QString::fromUtf8(kDefaultFooterText)).toString();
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
        if (!job.Begin(float(view.CanvasWidth), float(view.CanvasHeight)))
            throw PrintFailure(job.Error());
        render::RenderTarget &printer = job.Target();
        // Curves are placed in device pixels: those of the printer printed
        // on, whichever printer the canvas set-up read.
        view.PrintScaleX = float(printer.DeviceScaleX());
        view.PrintScaleY = float(printer.DeviceScaleY());
        PreparePrinter(printer);
        printer.PrintLine("");

        // The score does not change while it prints: its staff-by-measure
        // grid is built once, not again for every page.
        model::RebuildStaffMeasureData(score);
        const int16_t pages = model::Saturate<int16_t>(model::UpperBound(view.PageData));
        if (pages < 1)
            job.Abort();
        for (int16_t page = 1; page <= pages; ++page) {
            progress.Show("준비중 " + std::to_string(page));
            view.LeftMargin = static_cast<float>(double(keptLeftMargin) + kPrintFrameShift);
            view.CurrentPage = page;
            render::DrawPageFrame(score, view, render::kRenderPrinter, printer, page, 0,
                                  render::kRedrawPersistent, true, window.Options, false);
            view.LeftMargin = static_cast<float>(double(keptLeftMargin) + kPrintSymbolShift);
            render::DrawPageSymbols(render::RenderMode::Printer, printer, page, score, view, window);
            PrintPageFooter(printer, view, footer);
            if (page < pages) {
                if (!job.NewPage())
                    throw PrintFailure(job.Error());
            } else if (!job.End()) {
                throw PrintFailure(job.Error());
            }
        }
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
