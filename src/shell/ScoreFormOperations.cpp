// The public operations of a score window and the table that reaches them by name.
#include "edit/MeasureCommands.h"
#include "edit/PasteCommands.h"
#include "layout/MeasureWidth.h"
#include "layout/PageFlow.h"
#include "model/AppState.h"
#include "model/StaffSetup.h"
#include "shell/CadrelleMain.h"
#include "shell/ScoreForm.h"
#include "shell/UpDown.h"
#include "staves/StaffMeasureGrid.h"

#include <QLineEdit>

namespace tavrino::shell {

namespace {

// Reads argument i narrowed to 16 bits, or fallback when the caller passed fewer arguments.
int16_t Arg(const QList<int> &args, int i, int16_t fallback = 0)
{
    return i < args.size() ? int16_t(args[i]) : fallback;
}

// The process's copy buffers when no main window holds them (a window on its own).
model::InterScoreCopyBuffers &LooseCopyBuffers()
{
    // Function-local static, made on first use and shared by every window without a main window
    // for the life of the process.
    static model::InterScoreCopyBuffers buffers;
    return buffers;
}

// The main window keeps one vector per record kind; the copy operations work
// on the buffer record, so the vectors are moved across for each call.
void TakeBuffers(CadrelleMain &m, model::InterScoreCopyBuffers &b)
{
    // Each vector is moved out, leaving the main window's fields moved-from until GiveBuffers puts
    // them back, so nothing should read them during the loan.
    b.CopyElementBuffer = std::move(m.CopyElements);
    b.CopySymbolBuffer = std::move(m.CopySymbols);
    b.CopyNoteBuffer = std::move(m.CopyNotes);
    b.CopyMeasureBuffer = std::move(m.CopyMeasures);
    b.CopyStaffBuffer = std::move(m.CopyStaves);
    b.CopyPageBuffer = std::move(m.CopyPages);
    b.CopyTextBuffer = std::move(m.CopyTexts);
    b.CopyGraphicBuffer = std::move(m.CopyGraphics);
}

void GiveBuffers(model::InterScoreCopyBuffers &b, CadrelleMain &m)
{
    // keep moves each vector back and gives an empty one a single default element, so after a loan
    // the main window's vectors hold at least one entry.
    auto keep = [](auto &from, auto &to) {
        to = std::move(from);
        if (to.empty())
            to.resize(1);
    };
    keep(b.CopyElementBuffer, m.CopyElements);
    keep(b.CopySymbolBuffer, m.CopySymbols);
    keep(b.CopyNoteBuffer, m.CopyNotes);
    keep(b.CopyMeasureBuffer, m.CopyMeasures);
    keep(b.CopyStaffBuffer, m.CopyStaves);
    keep(b.CopyPageBuffer, m.CopyPages);
    keep(b.CopyTextBuffer, m.CopyTexts);
    keep(b.CopyGraphicBuffer, m.CopyGraphics);
}

// Lends one call the main window's copy buffers, or the loose ones when the
// window has no main window, and hands them back afterwards.
class CopyBufferLoan
{
public:
    // Taking the buffers here and returning them in the destructor ties the loan to a scope;
    // callers close that scope before anything else uses the main window's vectors.
    explicit CopyBufferLoan(CadrelleMain *main) : main_(main)
    {
        if (main_)
            TakeBuffers(*main_, buffers_);
    }
    ~CopyBufferLoan()
    {
        // main_ is a QPointer, so if the main window was destroyed during the call the buffers are
        // not handed back and end with the loan.
        if (main_)
            GiveBuffers(buffers_, *main_);
    }
    CopyBufferLoan(const CopyBufferLoan &) = delete;
    CopyBufferLoan &operator=(const CopyBufferLoan &) = delete;

    // Decided at each call: with a main window the loaned record, otherwise the process-wide loose
    // buffers, used in place.
    model::InterScoreCopyBuffers &Buffers() { return main_ ? buffers_ : LooseCopyBuffers(); }

private:
    QPointer<CadrelleMain> main_;
    model::InterScoreCopyBuffers buffers_;
};

} // namespace

void ScoreForm::BuildOperations()
{
    auto &ops = operations_;
    // none adapts a member taking no arguments to the table's handler type; any arguments passed
    // by name are ignored.
    auto none = [this](void (ScoreForm::*f)()) { return [this, f](const QList<int> &) { (this->*f)(); }; };
    ops[QStringLiteral("IngON")] = none(&ScoreForm::IngON);
    ops[QStringLiteral("IngOff")] = none(&ScoreForm::IngOff);
    // Handlers with parameters take them by position through Arg, so missing trailing arguments
    // become 0.
    ops[QStringLiteral("ControlMeasureWidth")] = [this](const QList<int> &a) {
        ControlMeasureWidth(Arg(a, 0));
    };
    ops[QStringLiteral("마디추가")] = none(&ScoreForm::마디추가);
    ops[QStringLiteral("AddMeasure")] = none(&ScoreForm::AddMeasure);
    ops[QStringLiteral("InsertMeasure")] = [this](const QList<int> &a) {
        InsertMeasure(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3));
    };
    ops[QStringLiteral("DeleteMeasure")] = [this](const QList<int> &a) {
        DeleteMeasure(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3));
    };
    ops[QStringLiteral("ReCalcMeasureWidth")] = [this](const QList<int> &a) {
        // Without an argument the index is -1; it is passed by reference, and whatever the call
        // writes back is dropped with this local.
        int16_t index = Arg(a, 0, -1);
        ReCalcMeasureWidth(index);
    };
    ops[QStringLiteral("ResetMeasureInfo")] = none(&ScoreForm::ResetMeasureInfo);
    ops[QStringLiteral("PrintVoidScore")] = none(&ScoreForm::PrintVoidScore);
    ops[QStringLiteral("CopyReady")] = none(&ScoreForm::CopyReady);
    ops[QStringLiteral("CopyFromNote")] = none(&ScoreForm::CopyFromNote);
    ops[QStringLiteral("CopyData")] = none(&ScoreForm::CopyData);
    ops[QStringLiteral("SetGridline")] = none(&ScoreForm::SetGridline);
    ops[QStringLiteral("BackUPArray")] = none(&ScoreForm::BackUPArray);
    ops[QStringLiteral("Undo")] = none(&ScoreForm::Undo);
    ops[QStringLiteral("PasteDataFromNote")] = none(&ScoreForm::PasteDataFromNote);
    ops[QStringLiteral("PasteData")] = none(&ScoreForm::PasteData);
    ops[QStringLiteral("RedrawScore")] = none(&ScoreForm::RedrawScore);
    ops[QStringLiteral("ArrowPress")] = none(&ScoreForm::ArrowPress);
    ops[QStringLiteral("OpenFile")] = [this](const QList<int> &a) {
        int16_t index = Arg(a, 0);
        OpenFile(index);
    };
    ops[QStringLiteral("SaveFile")] = none(&ScoreForm::SaveFile);
    ops[QStringLiteral("SetStaffInformation")] = none(&ScoreForm::SetStaffInformation);
    ops[QStringLiteral("CalcMeasureWidth")] = [this](const QList<int> &a) {
        int16_t m = Arg(a, 0);
        layout::CalcMeasureWidth(Score, View, m);
    };
    ops[QStringLiteral("ResizeBgPic")] = none(&ScoreForm::ResizeBgPic);
    ops[QStringLiteral("ResizeBgFrame")] = none(&ScoreForm::ResizeBgFrame);
    // Save As forgets the file name (the property 파일명 set to "").
    auto forgetName = [this](const QList<int> &) {
        Score.파일명.clear();
        HasFile = false;
    };
    ops[QStringLiteral("파일명")] = forgetName;
    ops[QStringLiteral("ClearFileName")] = forgetName;
    ops[QStringLiteral("bgPic.SetFocus")] = [this](const QList<int> &) { bgPic->setFocus(); };
    // The output operations are added to the same table last.
    BuildOutputOperations();
}

bool ScoreForm::CallOperation(const QString &name, const QList<int> &args)
{
    // An unknown name returns false without running anything; a known one returns true whatever
    // the operation did.
    const auto it = operations_.find(name);
    if (it == operations_.end())
        return false;
    // The operation may close or pump events; the table entry stays valid
    // because the window outlives the call (closes are put off meanwhile).
    LoopScope scope(this);
    it->second(args);
    return true;
}

bool ScoreForm::HasOperation(const QString &name) const
{
    return operations_.count(name) != 0;
}

QStringList ScoreForm::OperationNames() const
{
    QStringList names;
    for (const auto &entry : operations_)
        names << entry.first;
    return names;
}

// ---------------------------------------------------------------- new score

void ScoreForm::SetStaffInformation()
{
    // The callback holds a QPointer copy, so short messages are dropped instead of sent once the
    // main window is gone.
    QPointer<CadrelleMain> main = main_;
    const model::AppState &app = model::TheAppState();
    model::SetStaffInformation(Score, View, model::TheAppState(), [main](uint32_t msg) {
        if (main)
            main->SendShortMessage(msg);
    });
    // The tempo box and its spinner show the wizard's tempo.
    if (app.InfoTempo != 0) {
        TempoText->setText(QString::fromStdString(View.TempoText));
        UpDown1->setValue(app.InfoTempo);
    }
    RedrawScore();
}

// ---------------------------------------------------------------- tool

void ScoreForm::ArrowPress()
{
    // The input symbol is cleared even when there is no main window whose tool bar arrow could be
    // pressed.
    model::TheAppState().CurrentInputSymbol = -1;
    if (main_)
        main_->ToolBarPress(main_->Toolbar1, QStringLiteral("화살표"), 1);
}

// ---------------------------------------------------------------- undo, copy, paste

void ScoreForm::BackUPArray()
{
    model::BackUPArray(Score, View, Snapshot);
}

void ScoreForm::Undo()
{
    // When model::Undo reports nothing restored, the page buttons and the drawing are left
    // untouched.
    if (!model::Undo(Score, View, Snapshot))
        return;
    RefreshPageButtons();
    RedrawScore();
}

void ScoreForm::CopyReady()
{
    model::CopyReady(Score);
    RedrawScore();
}

void ScoreForm::CopyData()
{
    BusyScope busy(this);
    // The snapshot is taken before CopyReady marks and redraws, both under one busy state.
    BackUPArray();
    CopyReady();
}

void ScoreForm::CopyFromNote()
{
    CopyBufferLoan loan(main_);
    // The loan lasts to the end of this method, so the copied records are in the main window's
    // vectors when it returns.
    model::CopyFromNote(Score, View, loan.Buffers());
}

void ScoreForm::PasteData()
{
    BusyScope busy(this);
    // The paste reads the records held in Snapshot, which BackUPArray fills, not the inter-score
    // buffers.
    ShowPasteResult(edit::PasteData(Score, View, model::RecordsOf(Snapshot)));
}

void ScoreForm::PasteDataFromNote()
{
    BusyScope busy(this);
    edit::PasteResult r;
    {
        // The inner block hands the buffers back to the main window before ShowPasteResult
        // redraws.
        CopyBufferLoan loan(main_);
        r = edit::PasteDataFromNote(Score, View, loan.Buffers(), Staging);
    }
    ShowPasteResult(r);
}

void ScoreForm::ShowPasteResult(const edit::PasteResult &r)
{
    if (!r.Ran)
        return;
    // Only a paste that inserted something marks the score modified; one that ran and inserted
    // nothing still refreshes the page view.
    if (r.Inserted > 0)
        Score.ScoreModified = -1;
    ShowPageAfterRelayout(r.PageMoved);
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

// ---------------------------------------------------------------- measures

void ScoreForm::마디추가()
{
    ShowMeasureResult(edit::마디추가(Score, View));
}

void ScoreForm::AddMeasure()
{
    ShowMeasureResult(edit::AddMeasure(Score, View));
}

void ScoreForm::InsertMeasure(int16_t gubun, int16_t stf, int16_t msr, int16_t crs)
{
    (void)stf;
    (void)crs;
    ShowMeasureResult(edit::InsertMeasure(Score, View, gubun, msr));
}

void ScoreForm::DeleteMeasure(int16_t gubun, int16_t stf, int16_t msr, int16_t crs)
{
    (void)stf;
    (void)crs;
    edit::MeasureCommandResult r;
    {
        // The deletion of the measure's records runs in the busy state.
        BusyScope busy(this);
        // The staff rebuild is handed to the command as a function; the busy block ends before
        // ShowMeasureResult redraws.
        r = edit::DeleteMeasure(Score, View, gubun, msr, staves::RebuildStaffMeasureData);
    }
    ShowMeasureResult(r);
}

void ScoreForm::ShowMeasureResult(const edit::MeasureCommandResult &r)
{
    // A command that did nothing leaves the flag and the view alone; otherwise the score is marked
    // modified, the command's horizontal scroll applied if it gave one, then the page refreshed.
    if (!r.Done)
        return;
    Score.ScoreModified = -1;
    if (r.HScroll)
        ApplyMeasureScroll(*r.HScroll);
    ShowPageAfterRelayout(r.PageMoved);
}

void ScoreForm::ControlMeasureWidth(int16_t index)
{
    // Sets ScoreModified when a width changed; the caller relays out or redraws.
    edit::ControlMeasureWidth(Score, View, index);
}

// index is passed by reference, so the command can change the caller's value.
void ScoreForm::ReCalcMeasureWidth(int16_t &index)
{
    edit::ReCalcMeasureWidth(Score, View, index);
}

void ScoreForm::ResetMeasureInfo()
{
    // The scroll the reset returns is applied directly; nothing is redrawn here.
    ApplyMeasureScroll(edit::ResetMeasureInfo(Score, View));
}

} // namespace tavrino::shell
