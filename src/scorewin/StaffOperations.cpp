// The staff commands of a score window: add, change and delete staves, the
// key-change dialog that arms the key-change tool, and the automatic
// accompaniment. Each score change runs in the window's edit scope, so the
// undo snapshot is the score before the dialog and the score counts as
// modified; a cancelled dialog changes nothing.
#include "dialogs/KeyChangeForm.h"
#include "dialogs/StaffDialogs.h"
#include "edit/Tuplets.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/SymbolCodes.h"
#include "platform/MessageBox.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ToolInsertions.h"
#include "staves/AutoAccomp.h"
#include "staves/StaffEdit.h"

#include <QApplication>
#include <QLabel>

namespace tavrino::shell {

namespace {

constexpr const char *kAddStaffCaption = "코드 자동 생성을 위한 보표(Staff) 추가 화면";
constexpr const char *kKeyChangeHint = "조 옮김 시작마디 설정";

int16_t CursorStaff(const ScoreForm &w)
{
    return int16_t(model::ParseCursorTag(w.View.CursorTag).Staff);
}

// The add-staff dialog and the staff it adds, inside the caller's edit
// scope; a cancelled dialog leaves the staff count as it was.
edit::EditResult AddStaffEdit(ScoreForm &w)
{
    const std::optional<model::ScoreStaff> entry =
        AddStaffForm::Ask(WindowDialogRunner(w), w.Score, QString::fromUtf8(kAddStaffCaption), &w);
    edit::EditResult r;
    if (!entry)
        return r;
    const staves::AddStaffOutcome out = staves::AddStaff(
        w.Score, *entry, [&w](uint32_t m) { w.SendMidi(m); }, w.View.HeaderClefPos);
    r.Message = out.Message;
    r.Changed = out.FirstStaff != 0;
    return r;
}

void AddStaffCommand(ScoreForm &w)
{
    w.RunEdit([&w] { return AddStaffEdit(w); });
}

void ChangeStaffCommand(ScoreForm &w)
{
    w.RunEdit([&w] {
        const std::optional<InstrumentForm::Settings> settings = InstrumentForm::Ask(
            WindowDialogRunner(w), w.Score, CursorStaff(w),
            [&w](int staff, int velocity) {
                w.CallOperation(QStringLiteral("재설정_스태프_벨로서티"), {1, staff, velocity});
            },
            &w);
        edit::EditResult r;
        if (!settings)
            return r;
        r.Changed = staves::ApplyStaffTable(w.Score, settings->Table);
        r.Redraw = true;
        return r;
    });
}

void DeleteStaffCommand(ScoreForm &w)
{
    if (w.Score.StaffDataCount < 1) {
        platform::MsgBox(QString::fromUtf8(staves::kNoStaffMessage), platform::MsgButtons::Ok,
                         QStringLiteral("보표삭제불가"), platform::MsgIcon::Warning, &w);
        return;
    }
    w.RunEdit([&w] {
        const std::optional<int16_t> staff =
            InstrumentForm::AskDeletion(WindowDialogRunner(w), w.Score, CursorStaff(w), &w);
        edit::EditResult r;
        if (!staff)
            return r;
        r.Changed = staves::DeleteStaff(w.Score, *staff) > 0;
        return r;
    });
}

void KeyChangeCommand(ScoreForm &w)
{
    if (!KeyChangeForm::Ask(WindowDialogRunner(w), w.MainWindow(), &w))
        return;
    auto *label = w.findChild<QLabel *>(QStringLiteral("조옮김Label"));
    if (!label) {
        label = new QLabel(QString::fromUtf8(kKeyChangeHint), &w);
        label->setObjectName(QStringLiteral("조옮김Label"));
        label->setStyleSheet(QStringLiteral("background: #ffffc0; border: 1px solid gray; padding: 2px"));
        label->adjustSize();
        label->move(8, 40);
    }
    if (label->isHidden()) {
        label->show();
        label->raise();
    }
}

void AutoAccompanimentCommand(ScoreForm &w)
{
    const model::CursorTagFields cursor = model::ParseCursorTag(w.View.CursorTag);
    if (!cursor.WellFormed)
        return;
    const auto measure = int16_t(cursor.Measure);
    model::UnselectAll(w.Score, w.View);
    // One scope from the staff to the last note: a staff added for the
    // accompaniment goes with its notes at Undo.
    w.RunEdit([&] {
        edit::EditResult r; // a staff added here is a change already
        const int16_t staff = staves::TakeAccompStaff(w.Score, [&] { r = AddStaffEdit(w); });
        if (staff == 0)
            return r;
        const std::optional<staves::AccompOptions> options = AutoGenForm::Ask(WindowDialogRunner(w), &w);
        if (!options)
            return r;
        staves::AccompHooks hooks;
        // Called straight, not by name: the accompaniment runs in this edit
        // scope already. Group ids do not come from the clock, so no pause.
        hooks.GroupSelected = [&w](bool triplet) {
            edit::GroupTuplets(w.Score, w.View,
                               triplet ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet);
        };
        BusyScope busy(&w);
        if (staves::GenerateAccompaniment(w.Score, w.View, measure, staff, *options, hooks).NotesPlaced > 0)
            r.Changed = true;
        r.Redraw = true;
        return r;
    });
}

} // namespace

int ScoreForm::ShowModal(QDialog &dialog)
{
    if (RunModal || !main_)
        return RunModalDialog(RunModal, dialog);
    return main_->RunDialog(dialog);
}

void ScoreForm::SendMidi(uint32_t message)
{
    if (main_)
        main_->SendShortMessage(message);
}

void RegisterStaffOperations(OperationRegistry &r)
{
    r.Add(QStringLiteral("보표추가처리"), [](ScoreForm &w, const OperationArgs &) { AddStaffCommand(w); });
    r.Add(QStringLiteral("악기변경"), [](ScoreForm &w, const OperationArgs &) { ChangeStaffCommand(w); });
    r.Add(QStringLiteral("보표삭제처리"), [](ScoreForm &w, const OperationArgs &) { DeleteStaffCommand(w); });
    r.Add(QStringLiteral("조옮김처리"), [](ScoreForm &w, const OperationArgs &) { KeyChangeCommand(w); });
    r.Add(QStringLiteral("코드자동생성"),
          [](ScoreForm &w, const OperationArgs &) { AutoAccompanimentCommand(w); });
}

} // namespace tavrino::shell
