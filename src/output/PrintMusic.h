#pragma once

// Printing a whole score: every page drawn by the page frame and symbol
// renderers on the printer in render mode 1, with the canvas' coordinate
// scale, and a footer line at the foot of each page.

#include "model/FileReplace.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "output/OutputProgress.h"
#include "render/PageSymbols.h"
#include "render/RenderTarget.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

class QPrinter;

namespace tavrino::output {

// One print document. Begin opens it with the canvas' size as the drawing
// scale; NewPage ends a page; End ends the document and sends it off.
// Each returns false on a failure, with the reason in Error().
class PrintJob
{
public:
    virtual ~PrintJob() = default;
    virtual bool Begin(float canvasWidth, float canvasHeight) = 0;
    virtual render::RenderTarget &Target() = 0;
    // The canvas units the current page spans from here on; larger than
    // the canvas, they draw what follows smaller.
    virtual void SetPageScale(float scaleWidth, float scaleHeight) = 0;
    virtual bool NewPage() = 0;
    virtual bool End() = 0;
    // Gives up an open document without sending it (after a failure).
    virtual void Abort() = 0;
    virtual std::string Error() const = 0;
};

// A job on a QPrinter (a system printer or a PDF file): the canvas is
// scaled evenly to fit the printer's paint rectangle, centred on it, so a
// page keeps its proportions on paper of any size and orientation (on A4
// upright it fills the rectangle), and fonts keep their size against the
// staff. A PDF replaces the chosen file as every writer does
// (model::FileReplacement, the printer writing by name into a folder of the
// replacement's own) only once the document has ended whole: a failed
// print leaves an existing file as it was. The QPrinter given keeps its
// settings and its file name.
class QPrinterJob : public PrintJob
{
public:
    explicit QPrinterJob(QPrinter &printer);
    ~QPrinterJob() override;

    bool Begin(float canvasWidth, float canvasHeight) override;
    render::RenderTarget &Target() override;
    void SetPageScale(float scaleWidth, float scaleHeight) override;
    bool NewPage() override;
    bool End() override;
    void Abort() override;
    std::string Error() const override { return error_; }

private:
    // The printer drawn on: printer_, or for a PDF one of the document's own.
    QPrinter &Printing();
    // Removes the temporary file and the document's own printer.
    void DropTemporaryFile();

    QPrinter &printer_;
    std::unique_ptr<QPrinter> pdf_; // a PDF's own printer, writing file_
    std::unique_ptr<render::RenderTarget> target_;
    std::string error_;
    std::unique_ptr<model::FileReplacement> file_; // a PDF's, until it is whole
};

// The printer the print command prints to: the system's default printer
// until a printer set-up chooses another (or a PDF file). Lives until the
// application ends.
QPrinter &CurrentPrinter();

// Takes what print set-up left on CurrentPrinter() once it was accepted:
// printing to a PDF file chosen there makes that file the print's.
void TakePrinterSetUp();
// True when the print writes CurrentPrinter()'s PDF file, the one print
// set-up named, instead of asking for a file; false until a set-up chose
// printing to a file, and after one that chose a printer.
bool PrintFileChosen();
// Forgets a file chosen in print set-up (a new process's state).
void ForgetPrintFile();

// The printer the editor falls back to without a system printer: A4, high
// resolution, into the PDF file `file`.
std::unique_ptr<QPrinter> MakePdfPrinter(const QString &file);

// The text printed at the foot of every page (setting "FooterText").
QString FooterText();
inline constexpr const char *kDefaultFooterText = "www.tavrino.com";

inline constexpr const char *kNoPrinterMessage = "프린터를 사용 할 수 없슴니다";

enum class OutputResult {
    Done,
    NoPrinter, // printing only: PrinterAvailable was 0
    Cancelled, // export only: cancelled dialog, a No, an empty name
    Failed,    // every value put back; the message says why
};

// A message for the window to show after a print or an export: output
// raises no boxes itself.
struct OutputMessage
{
    std::string Text;  // UTF-8
    std::string Title; // UTF-8; empty for the program's name
    bool Warning = false;

    bool operator==(const OutputMessage &) const = default;
};

// How a print or an export ended. Messages of the symbol renderer are left
// in the window's PendingRenderMessages for the caller to show.
struct OutputReport
{
    OutputResult Result = OutputResult::Done;
    std::optional<OutputMessage> Message;
};

// Prints every page of the score through `job` (see the class comment) and
// shows each page's number in `progress`. A page on a canvas of grown height
// is printed on a sheet of the page height the canvas was set up with, and
// a page whose lines are taller than that is drawn smaller to fit it, its
// footer staying at the foot of the sheet. With no usable printer
// (PrinterAvailable 0) does nothing and reports kNoPrinterMessage. A failing
// printer call ends the print, puts back CurrentPage, LeftMargin,
// TitleAreaSteps, RenderingForOutput and the progress window, and reports
// the error. `footer` is printed at the foot of every page.
OutputReport PrintMusic(model::Score &score, model::ScoreView &view, render::PageSymbolsWindow &window,
                        PrintJob &job, OutputProgress &progress, const std::string &footer);

} // namespace tavrino::output
