// The score window's score information, text font, printing and page
// picture operations.
#include "dialogs/FileInfoForm.h"
#include "dialogs/FontForm.h"
#include "dialogs/MsgForm.h"
#include "edit/ScoreInfo.h"
#include "layout/ScaleUnits.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "output/ImageExport.h"
#include "output/PrintMusic.h"
#include "platform/MessageBox.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/OutputMessages.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ScoreOperations.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <optional>

namespace tavrino::shell {

namespace {

// The wait message of one output, and the window's busy state from the
// moment the work begins: the dialogs and questions before it stay usable.
class BusyProgress : public output::OutputProgress
{
public:
    explicit BusyProgress(ScoreForm *w) : w_(w), msg_(w) {}
    void Open() override
    {
        busy_.emplace(w_);
        msg_.Open();
    }
    void Show(const std::string &utf8) override { msg_.Show(utf8); }
    void Close() override
    {
        msg_.Close();
        busy_.reset();
    }

private:
    ScoreForm *w_;
    MsgFormProgress msg_;
    std::optional<BusyScope> busy_;
};

// Where a print without a system printer is saved by default: the user's
// documents folder, made when a new user has none yet.
QString PdfFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    return folder;
}

// "<name>-<n>.pdf" with the first number no file in `folder` has yet, so the
// suggested name never replaces an earlier print.
QString NumberedPdfName(const QString &folder, const QString &base)
{
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(base + QStringLiteral("-%1.pdf").arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

} // namespace

void RegisterOutputOperations(OperationRegistry &r)
{
    // Fills the score-information dialog the main window has loaded.
    r.Add(QStringLiteral("SetFileInfo"), [](ScoreDocument &d, DocumentWindow &, const OperationArgs &) {
        if (FileInfoForm *form = FileInfoForm::Current())
            form->Fill(edit::SetFileInfo(d.Score()));
    });
    r.AddCall(QStringLiteral("SetFileInfoRestore"), &ops::SetFileInfoRestore);
    r.AddCall(QStringLiteral("PrintMusic"), &DocumentWindow::PrintMusic);
    // A blank-score print has no effect.
    r.Add(QStringLiteral("PrintVoidScore"), [](ScoreDocument &, DocumentWindow &, const OperationArgs &) {});
    r.AddCall(QStringLiteral("SaveAsImageFile"), &DocumentWindow::SaveAsImageFile);
    r.Add(QStringLiteral("SetDefaultFont"), [](ScoreDocument &d, DocumentWindow &w, const OperationArgs &a) {
        RunSetDefaultFont(d.View(), Arg(a, 0), DialogRunner(w), w.DialogParent());
    });
}

void ops::SetFileInfoRestore(ScoreDocument &doc, DocumentWindow &window)
{
    const std::optional<edit::EditOutcome> restored =
        doc.SetFileInfoRestore(model::TheDialogHandOver(), model::TheScoreInfoHandOver());
    if (!restored)
        return;
    // The tempo box would otherwise go on showing, and on its next step
    // writing back, the tempo from before the dialog.
    window.ShowScoreTempo();
    window.ShowEdit(*restored);
}

void ScoreForm::SetFileInfoRestore()
{
    ops::SetFileInfoRestore(doc_, *this);
}

QString ScoreForm::AskPdfPath()
{
    QString base = QFileInfo(windowTitle()).completeBaseName();
    if (base.isEmpty())
        base = QString::fromUtf8(model::kNewScoreFileName);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.folder = NumberedPdfName(PdfFolder(), base);
    request.filter = QStringLiteral("PDF 파일 (*.pdf)");
    request.title = QStringLiteral("인쇄할 PDF 파일명을 입력 해 주세요~~");
    QString path = AskFileDialog(request, this);
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return MayReplacePdf(path) ? path : QString();
}

bool ScoreForm::MayReplacePdf(const QString &path)
{
    return !QFileInfo::exists(path) ||
           platform::MsgBox(QStringLiteral("같은 이름의 파일이 존재합니다\r\n덮어 씌울까요?"),
                            platform::MsgButtons::YesNo, QStringLiteral("화일저장 중복 확인"),
                            platform::MsgIcon::Question, this) == platform::MsgAnswer::Yes;
}

void ScoreForm::PrintMusic()
{
    // One output at a time; the busy state does not nest.
    if (Busy())
        return;
    layout::TakeLeftProbe(View());
    QPrinter &printer = output::CurrentPrinter();
    // A print into a PDF file (without a system printer, or chosen in print
    // set-up) writes the file the set-up named, else one the user names
    // now, before the window turns busy; the user is told afterwards where
    // it went.
    const bool toPdf = layout::PrinterAvailable() != 0 && printer.outputFormat() == QPrinter::PdfFormat;
    if (toPdf && output::PrintFileChosen()) {
        if (!MayReplacePdf(printer.outputFileName()))
            return;
    } else if (toPdf) {
        const QString path = AskPdfPath();
        if (path.isEmpty())
            return;
        printer.setOutputFileName(path);
    }
    output::OutputReport report;
    {
        LoopScope loop(this);
        BusyProgress progress(this);
        output::QPrinterJob job(printer);
        TakeRenderOptions();
        report = output::PrintMusic(Score(), View(), symbolsWindow_, job, progress,
                                    output::FooterText().toStdString());
    }
    ShowOutputReport(report, symbolsWindow_, this);
    if (toPdf && report.Result == output::OutputResult::Done)
        platform::MsgBox(QStringLiteral("악보를 PDF 파일로 저장했습니다\r\n") + printer.outputFileName(),
                         platform::MsgButtons::Ok, QStringLiteral("인쇄"), platform::MsgIcon::Information,
                         this);
}

void ScoreForm::SaveAsImageFile()
{
    if (Busy())
        return;
    LoopScope loop(this);
    BusyProgress progress(this);
    output::ImageExportHooks hooks;
    hooks.ConfirmReplace = [this] {
        return platform::MsgBox(QString::fromUtf8(output::kOverwriteQuestion), platform::MsgButtons::YesNo,
                                QString::fromUtf8(output::kOverwriteTitle), platform::MsgIcon::Warning,
                                this) == platform::MsgAnswer::Yes;
    };
    hooks.ChooseFile = [this](const std::string &suggested) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.folder = QString::fromStdString(suggested);
        request.filter = QStringLiteral("*.jpg");
        request.title = QString::fromUtf8(output::kImageSaveTitle);
        return AskFileDialog(request, this).toStdString();
    };
    hooks.RedrawScreen = [this] { RedrawScore(); };
    TakeRenderOptions();
    // The pages it draws pass through the canvas, unless that shows a
    // playback: then through one of the export's own.
    QImage ownCanvas;
    QImage &canvas = ScorePlays() ? ownCanvas : bgPic_->Image();
    const output::OutputReport report = output::SaveAsImageFile(
        Score(), View(), symbolsWindow_, canvas, progress, ProgramFolder().toStdString(), hooks);
    ShowOutputReport(report, symbolsWindow_, this);
}

} // namespace tavrino::shell
