// The staff commands of a score window: add, change and delete staves, the
// key-change dialog that arms the key-change tool, and the automatic
// accompaniment. Each score change runs in the document's edit scope, so the
// undo snapshot is the score before the dialog and the score counts as
// modified; a cancelled dialog changes nothing.
#include "dialogs/KeyChangeForm.h"
#include "dialogs/StaffDialogs.h"
#include "edit/PointerGhost.h"
#include "edit/Tuplets.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/SymbolCodes.h"
#include "platform/MessageBox.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreDocument.h"
#include "scorewin/ScoreForm.h"
#include "staves/AutoAccomp.h"
#include "staves/StaffEdit.h"

#include <QApplication>
#include <QCursor>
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

// The add-staff dialog and the staff it adds, inside the caller's edit
// scope; a cancelled dialog leaves the staff count as it was.
edit::EditResult AddStaffEdit(ScoreDocument &d, DocumentWindow &w)
{
    const std::optional<model::ScoreStaff> entry =
        AddStaffForm::Ask(DialogRunner(w), d.Score(), QString::fromUtf8(kAddStaffCaption), w.DialogParent());
    edit::EditResult r;
    if (!entry)
        return r;
    const staves::AddStaffOutcome out = staves::AddStaff(
        d.Score(), *entry, [&w](uint32_t m) { SendMidi(w, m); }, d.View().HeaderClefPos);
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
        const std::optional<InstrumentForm::Settings> settings = InstrumentForm::Ask(
            DialogRunner(w), d.Score(), CursorStaff(d),
            [&d, &w](int staff, int velocity) {
                CallOperation(d, w, QStringLiteral("재설정_스태프_벨로서티"), {1, staff, velocity});
            },
            w.DialogParent());
        edit::EditResult r;
        if (!settings)
            return r;
        r.Changed = staves::ApplyStaffTable(d.Score(), settings->Table);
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
        const std::optional<int16_t> staff =
            InstrumentForm::AskDeletion(DialogRunner(w), d.Score(), CursorStaff(d), w.DialogParent());
        edit::EditResult r;
        if (!staff)
            return r;
        r.Changed = staves::DeleteStaff(d.Score(), *staff) > 0;
        return r;
    });
}

void KeyChangeCommand(DocumentWindow &w)
{
    if (!KeyChangeForm::Ask(DialogRunner(w), w.MainWindow(), w.DialogParent()))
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
        const std::optional<staves::AccompOptions> options =
            AutoGenForm::Ask(DialogRunner(w), w.DialogParent());
        if (!options)
            return r;
        staves::AccompHooks hooks;
        // Called straight, not by name: the accompaniment runs in this edit
        // scope already. Group ids do not come from the clock, so no pause.
        hooks.GroupSelected = [&d](bool triplet, model::ElementRun selected, int32_t &nextId) {
            edit::GroupTupletsWithin(d.Score(), d.View(),
                                     triplet ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet, selected,
                                     nextId);
        };
        const auto busy = w.HoldBusy();
        const staves::AccompResult made =
            staves::GenerateAccompaniment(d.Score(), d.View(), measure, staff, *options, hooks);
        if (made.NotesPlaced > 0 || made.NotesRemoved > 0)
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
    // Beside the pointer where it stands on the page, else where it was last seen there.
    QPointF at = bgPic_->mapFromGlobal(QCursor::pos());
    if (!bgPic_->rect().contains(at.toPoint()))
        at = QPointF(doc_.Drag().LastMouseX, doc_.Drag().LastMouseY);
    const edit::HintCorner corner = edit::KeyChangeHintCorner(float(at.x()), float(at.y()));
    PlaceKeyChangeHint(corner.X, corner.Y);
}

void ScoreForm::PlaceKeyChangeHint(float x, float y)
{
    auto *label = findChild<QLabel *>(QStringLiteral("조옮김Label"));
    if (!label) {
        // On the canvas, in its units, as the tools' ghosts are; the clicks
        // under it are the page's.
        label = new QLabel(QString::fromUtf8(kKeyChangeHint), bgPic_);
        label->setObjectName(QStringLiteral("조옮김Label"));
        label->setStyleSheet(QStringLiteral("background: #ffffc0; border: 1px solid gray; padding: 2px"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->adjustSize();
    }
    label->move(qRound(x), qRound(y));
    if (label->isHidden()) {
        label->show();
        label->raise();
    }
}

void ScoreForm::HideKeyChangeHint()
{
    if (auto *label = findChild<QLabel *>(QStringLiteral("조옮김Label")); label && !label->isHidden())
        label->hide();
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
