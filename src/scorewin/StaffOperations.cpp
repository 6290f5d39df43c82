// The staff commands of a score window: add, change and delete staves, the
// key-change dialog that arms the key-change tool, and the automatic
// accompaniment. Each score change runs in the document's edit scope, so the
// undo snapshot is the score before the dialog and the score counts as
// modified; a cancelled dialog changes nothing.
#include "dialogs/KeyChangeForm.h"
#include "dialogs/StaffDialogs.h"
#include "edit/Tuplets.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "model/SymbolCodes.h"
#include "platform/MessageBox.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreDocument.h"
#include "scorewin/ScoreForm.h"
#include "staves/AutoAccomp.h"
#include "staves/StaffEdit.h"

#include <QApplication>
#include <QLabel>

namespace tavrino::shell {

namespace {

constexpr const char *kAddStaffCaption = "코드 자동 생성을 위한 보표(Staff) 추가 화면";
constexpr const char *kKeyChangeHint = "조 옮김 시작마디 설정";

// The main window's MIDI output (none without a main window).
void SendMidi(DocumentWindow &w, uint32_t message)
{
    if (MainWindowLink *main = w.MainWindow())
        main->SendShortMessage(message);
}

int16_t CursorStaff(const ScoreDocument &d)
{
    return int16_t(model::ParseCursorTag(d.View().CursorTag).Staff);
}

void CopyStavesTo(const model::Score &score, std::vector<model::ScoreStaff> &table, int16_t &count)
{
    count = score.StaffDataCount;
    for (int s = 1; s <= count && s < int(table.size()) && s < int(score.StaffData.size()); ++s)
        table[std::size_t(s)] = score.StaffData[std::size_t(s)];
}

// The add-staff dialog and the staff it adds, inside the caller's edit
// scope; a cancelled dialog leaves the staff count as it was.
edit::EditResult AddStaffEdit(ScoreDocument &d, DocumentWindow &w)
{
    model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    CopyStavesTo(d.Score(), setup.StaffTable, setup.StaffCount);
    const model::Score &score = d.Score();
    AddStaffForm dialog(
        staves::LowestFreeChannel(score), [&score](int c) { return staves::ChannelInUse(score, c); },
        w.DialogParent());
    dialog.setWindowTitle(QString::fromUtf8(kAddStaffCaption));
    dialog.SetInitValue(0);
    dialogs.DialogResult = 0;
    w.ShowModal(dialog);
    edit::EditResult r;
    if (dialogs.DialogResult == 0)
        return r;
    const staves::AddStaffOutcome out = staves::AddStaff(
        d.Score(), setup.StaffTable[1], [&w](uint32_t m) { SendMidi(w, m); }, d.View().HeaderClefPos,
        dialogs);
    r.Message = out.Message;
    r.Changed = out.FirstStaff != 0;
    return r;
}

void AddStaffCommand(ScoreDocument &d, DocumentWindow &w)
{
    RunEdit(d, w, [&] { return AddStaffEdit(d, w); });
}

void ChangeStaffCommand(ScoreDocument &d, DocumentWindow &w)
{
    RunEdit(d, w, [&] {
        model::DialogHandOver &dialogs = model::TheDialogHandOver();
        std::vector<model::ScoreStaff> table(model::ScoreInfoHandOver::kStaffTableLast + 1);
        int16_t count = 0;
        CopyStavesTo(d.Score(), table, count);
        InstrumentForm dialog(table, count, CursorStaff(d), w.DialogParent());
        dialog.ResetStaffVelocity = [&d, &w](int staff, int velocity) {
            CallOperation(d, w, QStringLiteral("재설정_스태프_벨로서티"), {1, staff, velocity});
        };
        dialogs.DialogResult = 0;
        w.ShowModal(dialog);
        edit::EditResult r;
        if (dialogs.DialogResult == 0 || dialog.ConfirmedStaff < 1)
            return r;
        r.Changed = staves::ApplyStaffTable(d.Score(), table);
        r.Redraw = true;
        return r;
    });
}

void DeleteStaffCommand(ScoreDocument &d, DocumentWindow &w)
{
    if (d.Score().StaffDataCount < 1) {
        w.Say({QString::fromUtf8(staves::kNoStaffMessage), QStringLiteral("보표삭제불가"),
               platform::MsgButtons::Ok, platform::MsgIcon::Warning});
        return;
    }
    RunEdit(d, w, [&] {
        std::vector<model::ScoreStaff> table(model::ScoreInfoHandOver::kStaffTableLast + 1);
        int16_t count = 0;
        CopyStavesTo(d.Score(), table, count);
        InstrumentForm dialog(table, count, CursorStaff(d), w.DialogParent());
        dialog.SetAction(true);
        w.ShowModal(dialog);
        edit::EditResult r;
        if (dialog.DeletedStaff < 1)
            return r;
        r.Changed = staves::DeleteStaff(d.Score(), int16_t(dialog.DeletedStaff)) > 0;
        return r;
    });
}

void KeyChangeCommand(DocumentWindow &w)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    KeyChangeForm dialog(w.MainWindow(), w.DialogParent());
    w.ShowModal(dialog);
    if (dialogs.KeyChangeKey == -1)
        return;
    w.ShowKeyChangeHint();
}

void AutoAccompanimentCommand(ScoreDocument &d, DocumentWindow &w)
{
    const model::CursorTagFields cursor = model::ParseCursorTag(d.View().CursorTag);
    if (!cursor.WellFormed)
        return;
    const auto measure = int16_t(cursor.Measure);
    model::UnselectAll(d.Score(), d.View());
    // One scope from the staff to the last note: a staff added for the
    // accompaniment goes with its notes at Undo.
    RunEdit(d, w, [&] {
        edit::EditResult r; // a staff added here is a change already
        const int16_t staff = staves::TakeAccompStaff(d.Score(), [&] { r = AddStaffEdit(d, w); });
        if (staff == 0)
            return r;
        model::DialogHandOver &dialogs = model::TheDialogHandOver();
        dialogs.DialogParam1 = 0;
        {
            AutoGenForm dialog(w.DialogParent());
            w.ShowModal(dialog);
        }
        if (dialogs.DialogParam1 == 0)
            return r;
        const staves::AccompOptions options{dialogs.DialogParam1, dialogs.DialogParam2};
        staves::AccompHooks hooks;
        // Called straight, not by name: the accompaniment runs in this edit
        // scope already. Group ids do not come from the clock, so no pause.
        hooks.GroupSelected = [&d](bool triplet) {
            edit::GroupTuplets(d.Score(), d.View(),
                               triplet ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet);
        };
        const auto busy = w.HoldBusy();
        if (staves::GenerateAccompaniment(d.Score(), d.View(), measure, staff, options, hooks).NotesPlaced >
            0)
            r.Changed = true;
        r.Redraw = true;
        return r;
    });
}

} // namespace

int ScoreForm::ShowModal(QDialog &dialog)
{
    return main_ ? main_->RunDialog(dialog) : dialog.exec();
}

void ScoreForm::ShowKeyChangeHint()
{
    auto *label = findChild<QLabel *>(QStringLiteral("조옮김Label"));
    if (!label) {
        label = new QLabel(QString::fromUtf8(kKeyChangeHint), this);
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

void ScoreForm::SendMidi(uint32_t message)
{
    if (main_)
        main_->SendShortMessage(message);
}

void RegisterStaffOperations(OperationRegistry &r)
{
    r.AddCall(QStringLiteral("보표추가처리"), &AddStaffCommand);
    r.AddCall(QStringLiteral("악기변경"), &ChangeStaffCommand);
    r.AddCall(QStringLiteral("보표삭제처리"), &DeleteStaffCommand);
    r.Add(QStringLiteral("조옮김처리"),
          [](ScoreDocument &, DocumentWindow &w, const OperationArgs &) { KeyChangeCommand(w); });
    r.AddCall(QStringLiteral("코드자동생성"), &AutoAccompanimentCommand);
}

} // namespace tavrino::shell
