// The score window's own operations (tool, drawing, undo, copy and paste),
// the call of a registered operation by name and the edit scope's redraw.
#include "edit/InputCursor.h"
#include "edit/PasteCommands.h"
#include "edit/SelectionCommands.h"
#include "edit/TypedText.h"
#include "layout/PageStrip.h"
#include "model/ScoreInfoHandOver.h"
#include "model/StaffSetup.h"
#include "platform/MessageBox.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ScoreOperations.h"
#include "uibase/PaletteState.h"
#include "uibase/UpDown.h"

#include <QLineEdit>

namespace tavrino::shell {

namespace {

// The process's copy buffers when no main window holds them (a window on its own).
model::InterScoreCopyBuffers &LooseCopyBuffers()
{
    static model::InterScoreCopyBuffers buffers;
    return buffers;
}

// Lends one call the main window's copy buffers, or the loose ones when the
// window has no main window, and hands them back afterwards.
class CopyBufferLoan
{
public:
    explicit CopyBufferLoan(MainWindowLink *main) : main_(main)
    {
        if (main_)
            main_->LendCopyBuffers(buffers_);
    }
    ~CopyBufferLoan()
    {
        if (main_)
            main_->ReturnCopyBuffers(buffers_);
    }
    CopyBufferLoan(const CopyBufferLoan &) = delete;
    CopyBufferLoan &operator=(const CopyBufferLoan &) = delete;

    model::InterScoreCopyBuffers &Buffers() { return main_ ? buffers_ : LooseCopyBuffers(); }

private:
    MainWindowRef main_;
    model::InterScoreCopyBuffers buffers_;
};

} // namespace

void ResetLooseCopyBuffers()
{
    LooseCopyBuffers() = {};
}

void RegisterScoreOperations(OperationRegistry &r)
{
    r.AddCall(QStringLiteral("IngON"), &DocumentWindow::IngON);
    r.AddCall(QStringLiteral("IngOff"), &DocumentWindow::IngOff);
    r.Add(QStringLiteral("ArrowPress"),
          [](ScoreDocument &, DocumentWindow &w, const OperationArgs &) { ops::ChooseArrow(w); });
    r.Add(QStringLiteral("SetMoveCursor"), [](ScoreDocument &d, DocumentWindow &w, const OperationArgs &) {
        d.CanvasPointer().MousePointer = edit::kMovePointer;
        w.ApplyCanvasPointer();
    });
    r.Add(QStringLiteral("ReleaseMoveCursor"),
          [](ScoreDocument &d, DocumentWindow &w, const OperationArgs &) {
              d.CanvasPointer().MousePointer = edit::kDefaultPointer;
              w.ApplyCanvasPointer();
          });
    r.AddCall(QStringLiteral("RedrawScore"), &DocumentWindow::RedrawScore);
    r.AddCall(QStringLiteral("SetGridline"), &DocumentWindow::SetGridline);
    r.AddCall(QStringLiteral("bgPic.SetFocus"), &DocumentWindow::FocusCanvas);
    r.AddCall(QStringLiteral("Undo"), &ops::Undo);
    r.AddCall(QStringLiteral("CopyReady"), &ops::CopyReady);
    r.AddCall(QStringLiteral("CopyData"), &ops::CopyData);
    r.AddCall(QStringLiteral("CopyFromNote"), &ops::CopyFromNote);
    r.AddCall(QStringLiteral("PasteData"), &ops::PasteData);
    r.AddCall(QStringLiteral("PasteDataFromNote"), &ops::PasteDataFromNote);
}

bool ScoreForm::CallOperation(const QString &name, const QList<int> &args)
{
    if (!Operations().Has(name))
        return false;
    // The operation may close the window or pump events: closes are put off
    // until it has returned.
    LoopScope scope(this);
    // A command of the main window takes over from the page: the ghost of
    // what a click there would enter goes.
    if (preview_)
        ErasePreview();
    return shell::CallOperation(doc_, *this, name, args);
}

bool ScoreForm::RefusedWhilePlaying(const QStringList &operations)
{
    return shell::RefusedWhilePlaying(*this, operations);
}

MainWindowLink *ScoreForm::MainWindow() const
{
    return main_.get();
}

bool ScoreForm::HasOperation(const QString &name) const
{
    return Operations().Has(name);
}

void ScoreForm::RunEdit(const std::function<edit::EditResult()> &op)
{
    QPointer<ScoreForm> self(this);
    const edit::EditOutcome outcome = doc_.RunEdit(op);
    if (self)
        ShowEdit(outcome);
}

void ScoreForm::ShowEdit(const edit::EditOutcome &outcome)
{
    // While the canvas shows the playback, the page, its strip and the
    // cursor are shown afresh once it has ended (EndPlayback); the words now.
    if (!ScorePlays()) {
        if (outcome.HScroll)
            ApplyMeasureScroll(*outcome.HScroll);
        if (outcome.Redraw)
            ShowPageAfterRelayout(outcome.PageMoved);
        if (outcome.CursorMoved)
            ScrollToInputCursor();
    }
    if (!outcome.Message.empty())
        platform::MsgBox(QString::fromStdString(outcome.Message), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
}

platform::MsgAnswer ScoreForm::Say(const platform::MsgRequest &message)
{
    return platform::MsgBox(message.text, message.buttons, message.title, message.icon, this);
}

QString ScoreForm::AskFile(const FileDialogRequest &request)
{
    return AskFileDialog(request, this);
}

// ---------------------------------------------------------------- new score

void ScoreForm::SetStaffInformation(const model::ScoreInfoHandOver &values)
{
    model::ScoreInfoHandOver setup = values;
    // The title as the new score's title block shows it: the load step
    // trimmed the score's title already.
    setup.InfoTitle = edit::TrimBlanks(setup.InfoTitle);
    model::SetStaffInformation(Score(), View(), setup, [main = main_](uint32_t msg) {
        if (main)
            main->SendShortMessage(msg);
    });
    // The tempo box and its spinner show the wizard's tempo.
    if (setup.InfoTempo != 0) {
        tempoText_->setText(QString::fromStdString(View().TempoText));
        upDown1_->setValue(setup.InfoTempo);
    }
    RedrawScore();
}

// ---------------------------------------------------------------- tool

void ops::ChooseArrow(DocumentWindow &window)
{
    ThePaletteState().CurrentInputSymbol = -1;
    if (MainWindowLink *main = window.MainWindow())
        main->ShowArrowPressed();
}

void ScoreForm::ArrowPress()
{
    ops::ChooseArrow(*this);
    DropPreview();
}

// ---------------------------------------------------------------- undo, copy, paste

void ops::Undo(ScoreDocument &doc, DocumentWindow &window)
{
    const std::optional<edit::EditOutcome> undone = doc.Undo();
    if (!undone)
        return;
    window.ShowScoreTempo();
    window.ShowEdit(*undone);
}

void ScoreForm::Undo()
{
    ops::Undo(doc_, *this);
}

void ops::CopyReady(ScoreDocument &doc, DocumentWindow &window)
{
    model::CopyReady(doc.Score());
    window.RedrawScore();
}

void ops::CopyData(ScoreDocument &doc, DocumentWindow &window)
{
    const auto busy = window.HoldBusy();
    // The copy marks are an undo step but no change of the music: the score
    // is no more unsaved than it was.
    const int16_t modified = doc.Score().ScoreModified;
    RunEdit(doc, window, [&doc] { return edit::MarkSelectionForCopy(doc.Score()); });
    doc.Score().ScoreModified = modified;
}

void ScoreForm::CopyData()
{
    ops::CopyData(doc_, *this);
}

void ops::CopyFromNote(ScoreDocument &doc, DocumentWindow &window)
{
    CopyBufferLoan loan(window.MainWindow());
    model::CopyFromNote(doc.Score(), doc.View(), loan.Buffers());
}

void ScoreForm::CopyFromNote()
{
    ops::CopyFromNote(doc_, *this);
}

namespace {

edit::EditResult PasteEdit(const edit::PasteResult &p)
{
    edit::EditResult r;
    r.Changed = p.Changed;
    r.Redraw = p.Ran;
    return r;
}

} // namespace

void ops::PasteData(ScoreDocument &doc, DocumentWindow &window)
{
    const auto busy = window.HoldBusy();
    // The paste reads the copy marks from a copy of the score as it stands,
    // not from the undo snapshot: a paste that pastes nothing (nothing
    // copied, too soon after the last) leaves the last edit's undo step.
    const model::PasteRecords source = doc.Score();
    RunEdit(doc, window,
            [&doc, &source] { return PasteEdit(edit::PasteData(doc.Score(), doc.View(), source)); });
}

void ops::PasteDataFromNote(ScoreDocument &doc, DocumentWindow &window)
{
    const auto busy = window.HoldBusy();
    // The edit scope keeps the score as it was for Undo, once the paste
    // changed it; an empty paste leaves the last edit's undo step.
    RunEdit(doc, window, [&] {
        CopyBufferLoan loan(window.MainWindow());
        return PasteEdit(edit::PasteDataFromNote(doc.Score(), doc.View(), loan.Buffers(), doc.Staging()));
    });
}

void ScoreForm::ShowPageAfterRelayout(bool pageMoved)
{
    // A relayout that moved the current page also rewrote the strip.
    if (pageMoved)
        MirrorPageStrip();
    else
        RefreshPageButtons();
    RedrawScore();
    ShowInputCursor();
}

} // namespace tavrino::shell
