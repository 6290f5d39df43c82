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
    explicit CopyBufferLoan(const MainWindowRef &main) : main_(main)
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

void RegisterScoreOperations(OperationRegistry &r)
{
    r.AddCall(QStringLiteral("IngON"), &ScoreForm::IngON);
    r.AddCall(QStringLiteral("IngOff"), &ScoreForm::IngOff);
    r.AddCall(QStringLiteral("ArrowPress"), &ScoreForm::ArrowPress);
    r.AddCall(QStringLiteral("SetMoveCursor"), &ScoreForm::SetMoveCursor);
    r.AddCall(QStringLiteral("ReleaseMoveCursor"), &ScoreForm::ReleaseMoveCursor);
    // By name it takes the last values the wizard handed over.
    r.Add(QStringLiteral("SetStaffInformation"),
          [](ScoreForm &w, const OperationArgs &) { w.SetStaffInformation(model::TheScoreInfoHandOver()); });
    r.AddCall(QStringLiteral("RedrawScore"), &ScoreForm::RedrawScore);
    r.AddCall(QStringLiteral("SetGridline"), &ScoreForm::SetGridline);
    r.AddCall(QStringLiteral("ResizeBgPic"), &ScoreForm::ResizeBgPic);
    r.AddCall(QStringLiteral("ResizeBgFrame"), &ScoreForm::ResizeBgFrame);
    r.Add(QStringLiteral("bgPic.SetFocus"), [](ScoreForm &w, const OperationArgs &) { w.bgPic->setFocus(); });
    r.AddCall(QStringLiteral("BackUPArray"), &ScoreForm::BackUPArray);
    r.AddCall(QStringLiteral("Undo"), &ScoreForm::Undo);
    r.AddCall(QStringLiteral("CopyReady"), &ScoreForm::CopyReady);
    r.AddCall(QStringLiteral("CopyData"), &ScoreForm::CopyData);
    r.AddCall(QStringLiteral("CopyFromNote"), &ScoreForm::CopyFromNote);
    r.AddCall(QStringLiteral("PasteData"), &ScoreForm::PasteData);
    r.AddCall(QStringLiteral("PasteDataFromNote"), &ScoreForm::PasteDataFromNote);
}

bool ScoreForm::CallOperation(const QString &name, const QList<int> &args)
{
    const WindowOperation *op = Operations().Find(name);
    if (!op)
        return false;
    // The operation may close the window or pump events: closes are put off
    // until it has returned.
    LoopScope scope(this);
    (*op)(*this, args);
    return true;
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
    edit::RunEdit(
        Score, View, Snapshot,
        [self](const edit::EditOutcome &o) {
            if (self)
                self->ShowEdit(o);
        },
        op);
}

void ScoreForm::ShowEdit(const edit::EditOutcome &outcome)
{
    if (outcome.HScroll)
        ApplyMeasureScroll(*outcome.HScroll);
    if (outcome.Redraw)
        ShowPageAfterRelayout(outcome.PageMoved);
    if (!outcome.Message.empty())
        platform::MsgBox(QString::fromStdString(outcome.Message), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
}

// ---------------------------------------------------------------- new score

void ScoreForm::SetStaffInformation(const model::ScoreInfoHandOver &values)
{
    model::ScoreInfoHandOver setup = values;
    // The title as the new score's title block shows it: the load step
    // trimmed the score's title already.
    setup.InfoTitle = edit::TrimBlanks(setup.InfoTitle);
    model::SetStaffInformation(Score, View, setup, [main = main_](uint32_t msg) {
        if (main)
            main->SendShortMessage(msg);
    });
    // The tempo box and its spinner show the wizard's tempo.
    if (setup.InfoTempo != 0) {
        TempoText->setText(QString::fromStdString(View.TempoText));
        UpDown1->setValue(setup.InfoTempo);
    }
    RedrawScore();
}

// ---------------------------------------------------------------- tool

void ScoreForm::ArrowPress()
{
    ThePaletteState().CurrentInputSymbol = -1;
    if (main_)
        main_->ShowArrowPressed();
}

// ---------------------------------------------------------------- undo, copy, paste

void ScoreForm::BackUPArray()
{
    model::BackUPArray(Score, View, Snapshot);
}

void ScoreForm::Undo()
{
    const int16_t page = View.CurrentPage;
    if (!model::Undo(Score, View, Snapshot))
        return;
    if (View.CurrentPage != page)
        edit::PlaceInputCursorOnPage(Score, View);
    ShowScoreTempo();
    // The strip checks the page shown again: the undone edit may have moved
    // the check to another page.
    layout::RefreshPageButtons(View);
    layout::CheckCurrentPageButton(View);
    MirrorPageStrip();
    RedrawScore();
    ShowInputCursor();
}

void ScoreForm::CopyReady()
{
    model::CopyReady(Score);
    RedrawScore();
}

void ScoreForm::CopyData()
{
    BusyScope busy(this);
    RunEdit([this] { return edit::MarkSelectionForCopy(Score); });
}

void ScoreForm::CopyFromNote()
{
    CopyBufferLoan loan(main_);
    model::CopyFromNote(Score, View, loan.Buffers());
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

void ScoreForm::PasteData()
{
    BusyScope busy(this);
    RunEdit([this] { return PasteEdit(edit::PasteData(Score, View, model::RecordsOf(Snapshot))); });
}

void ScoreForm::PasteDataFromNote()
{
    BusyScope busy(this);
    RunEdit([this] {
        CopyBufferLoan loan(main_);
        return PasteEdit(edit::PasteDataFromNote(Score, View, loan.Buffers(), Staging));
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
