// The page canvas's keys: typed characters choose tools and press their
// palette buttons; released keys scroll, delete, copy, paste, move the input
// cursor or the selection and insert at the cursor. The meaning of each key
// is in src/edit/KeyboardEditing; this file turns Qt key events into it.
#include "edit/KeyboardEditing.h"
#include "edit/MoveSelection.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ScoreOperations.h"
#include "uibase/PaletteState.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace tavrino::shell {

namespace {

// The key code of a Qt key, 0 for keys no command uses.
int KeyCode(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        return edit::keycode::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return edit::keycode::Enter;
    case Qt::Key_Space:
        return edit::keycode::Space;
    case Qt::Key_PageUp:
        return edit::keycode::PageUp;
    case Qt::Key_PageDown:
        return edit::keycode::PageDown;
    case Qt::Key_Left:
        return edit::keycode::Left;
    case Qt::Key_Up:
        return edit::keycode::Up;
    case Qt::Key_Right:
        return edit::keycode::Right;
    case Qt::Key_Down:
        return edit::keycode::Down;
    case Qt::Key_Delete:
        return edit::keycode::Delete;
    default:
        // Letters share their codes with the capital letters.
        return key >= Qt::Key_A && key <= Qt::Key_Z ? key : 0;
    }
}

int ShiftMask(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? edit::kShiftMask : 0) |
           ((m & Qt::ControlModifier) ? edit::kCtrlMask : 0) | ((m & Qt::AltModifier) ? edit::kAltMask : 0);
}

// The copy and paste keys belong to the canvas while it has the focus: the
// menu's shortcuts would run the same command a second time on the release.
bool IsCanvasShortcut(const QKeyEvent &key)
{
    if (ShiftMask(key.modifiers()) != edit::kCtrlMask)
        return false;
    const int code = KeyCode(key.key());
    return code == edit::keycode::C || code == edit::keycode::V || code == edit::keycode::Z ||
           code == edit::keycode::G;
}

std::optional<MainWindowLink::Palette> PaletteOf(edit::KeyPalette p)
{
    switch (p) {
    case edit::KeyPalette::Main:
        return MainWindowLink::Palette::Main;
    case edit::KeyPalette::Accidentals:
        return MainWindowLink::Palette::Accidentals;
    case edit::KeyPalette::Measures:
        return MainWindowLink::Palette::Measures;
    default:
        return std::nullopt;
    }
}

// The arrow keys move the selection by their own codes.
static_assert(int(edit::MoveKey::Left) == edit::keycode::Left &&
              int(edit::MoveKey::Up) == edit::keycode::Up &&
              int(edit::MoveKey::Right) == edit::keycode::Right &&
              int(edit::MoveKey::Down) == edit::keycode::Down);

} // namespace

void RegisterKeyboardOperations(OperationRegistry &r)
{
    // (Direction): an edit::MoveKey.
    r.Add(QStringLiteral("ShiftNote"), [](ScoreDocument &d, DocumentWindow &w, const OperationArgs &a) {
        ops::ShiftNote(d, w, Arg(a, 0));
    });
    r.AddCall(QStringLiteral("KeyInput"), &ops::KeyInput);
}

bool ScoreForm::CanvasKeyEvent(QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::FocusOut) {
        // A key held while the focus leaves is released elsewhere.
        keyDownShift_.clear();
        DropPreview(PreviewLoss::Keyboard);
        return false;
    }
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (t == QEvent::ShortcutOverride) {
        if (!IsCanvasShortcut(*key))
            return false;
        key->accept();
        return true;
    }
    const int code = KeyCode(key->key());
    const int shift = ShiftMask(key->modifiers());
    if (t == QEvent::KeyPress) {
        if (!key->isAutoRepeat() && code != 0)
            keyDownShift_[code] = shift;
        const bool typed = key->text().size() == 1 && key->text().at(0).isPrint();
        if (typed)
            bgPic_KeyPress(key->text().at(0).unicode());
        // The commands act on the release; their presses go no further.
        return code != 0 || typed;
    }
    // One command per release: holding a key down does not repeat it.
    if (key->isAutoRepeat())
        return true;
    if (code == 0)
        return false;
    // A release acts only after its press reached the canvas: the Enter
    // that confirms a dialog, closes a message box or ends a text is pressed
    // there and released here once the focus is back.
    const auto it = keyDownShift_.find(code);
    if (it == keyDownShift_.end())
        return true;
    const int heldShift = shift | it->second;
    keyDownShift_.erase(it);
    bgPic_KeyUp(code, heldShift);
    return true;
}

void ScoreForm::bgPic_KeyPress(int keyAscii)
{
    PaletteState &app = ThePaletteState();
    const std::optional<edit::KeyChoice> choice =
        edit::ChooseByKey(char32_t(keyAscii), app.CurrentInputSymbol, app.DotMode);
    if (!choice)
        return;
    if (choice->Tool)
        app.CurrentInputSymbol = *choice->Tool;
    if (choice->Length && main_)
        main_->ShowNoteLength(choice->PlainLength, QString::fromStdString(*choice->Length));
    if (choice->StemDown)
        app.StemDirection = *choice->StemDown;
    // Shown pressed only: the button's own click handling does not run.
    if (const auto p = PaletteOf(choice->Press); p && main_)
        main_->ShowKeyPressed(*p, QString::fromStdString(choice->PressKey));
    for (edit::KeyPalette r : {choice->Release1, choice->Release2})
        if (const auto p = PaletteOf(r); p && main_)
            main_->ReleasePalette(*p);
    if (choice->Tool && main_)
        main_->ShowChosenTool();
    DropPreview();
    switch (choice->Run) {
    case edit::KeyChoice::Command::AddMeasure:
        CallOperation(QStringLiteral("마디추가"), {});
        break;
    case edit::KeyChoice::Command::CursorToPointer:
        KeyInput();
        break;
    default:
        break;
    }
}

void ScoreForm::bgPic_KeyUp(int keyCode, int shift)
{
    switch (edit::ClassifyKeyRelease(keyCode, shift)) {
    case edit::KeyCommand::PageDown:
    case edit::KeyCommand::PageUp:
        bgVScroll_->setValue(edit::PageScrollValue(bgVScroll_->value(), bgVScroll_->minimum(),
                                                   bgVScroll_->maximum(),
                                                   keyCode == edit::keycode::PageDown ? 1 : -1));
        break;
    case edit::KeyCommand::DeleteSelection:
        DeleteSelectedElements();
        break;
    case edit::KeyCommand::Copy:
        CopyData();
        break;
    // The keys run the registered pastes, as the menu items do.
    case edit::KeyCommand::Paste:
        CallOperation(QStringLiteral("PasteData"), {});
        break;
    case edit::KeyCommand::PasteFromOther:
        CallOperation(QStringLiteral("PasteDataFromNote"), {});
        break;
    case edit::KeyCommand::CopyForOther: {
        BusyScope busy(this);
        CopyData();
        CopyFromNote();
        break;
    }
    case edit::KeyCommand::MoveCursor:
        MoveInputCursorByKey(keyCode);
        break;
    case edit::KeyCommand::MoveSelection:
        ShiftNote(int16_t(keyCode));
        break;
    case edit::KeyCommand::InsertAtCursor: {
        // The current tool acts at the input cursor as for a left click there;
        // an insertion takes its own undo snapshot.
        const edit::CursorCorner p = edit::CursorPoint(View());
        ToolClickAt(p.Left, p.Top, true);
        break;
    }
    default:
        break;
    }
}

void ScoreForm::MoveInputCursorByKey(int keyCode)
{
    const edit::CanvasArea canvas = Canvas();
    edit::MoveInputCursor(Score(), View(), canvas.ScaleWidth, canvas.ScaleHeight, keyCode);
    ShowInputCursor();
    // The tracking follows the cursor as if the pointer stood there; the
    // user's own pointer stays where it is and takes over once it moves.
    pointerHeldAt_ = QCursor::pos();
    const edit::CursorCorner p = edit::CursorPoint(View());
    bgPic_MouseMove(0, 0, p.Left, p.Top);
    // The ghost stands at the input cursor now, not at the pointer.
    if (preview_ && bgPic_->HasOverlay())
        preview_->ByKeys = true;
    else
        ErasePreview();
}

bool ScoreForm::PreviewHolds() const
{
    if (!preview_ || preview_->Tool != ThePaletteState().CurrentInputSymbol)
        return false;
    if (preview_->ByKeys)
        return pointerHeldAt_ && bgPic_->hasFocus();
    return pointerOnCanvas_ && bgPic_->isActiveWindow() &&
           bgPic_->mapToGlobal(QPoint(0, 0)) == preview_->CanvasOrigin;
}

void ScoreForm::DropPreview(PreviewLoss lost)
{
    if (lost == PreviewLoss::Pointer)
        pointerOnCanvas_ = false;
    if (!preview_ || (!(lost == PreviewLoss::Keyboard && preview_->ByKeys) && PreviewHolds()))
        return;
    ErasePreview();
}

void ScoreForm::ErasePreview()
{
    preview_.reset();
    bgPic_->Refresh();
}

void ops::KeyInput(ScoreDocument &doc, DocumentWindow &window)
{
    edit::CursorToPointer(doc.Score(), doc.View(), doc.Drag().LastMouseX, doc.Drag().LastMouseY);
    window.ShowInputCursor();
}

void ScoreForm::KeyInput()
{
    ops::KeyInput(doc_, *this);
}

void ops::ShiftNote(ScoreDocument &doc, DocumentWindow &window, int16_t keyCode)
{
    const auto busy = window.HoldBusy();
    const float xUnit = doc.View().XUnit;
    RunEdit(doc, window, [&doc, xUnit, keyCode] { return edit::MoveSelection(doc.Score(), xUnit, keyCode); });
}

void ScoreForm::ShiftNote(int16_t keyCode)
{
    ops::ShiftNote(doc_, *this, keyCode);
}

void ScoreForm::DeleteSelectedElements()
{
    RunEdit([this] { return edit::DeleteSelection(Score(), View().XUnit); });
}

} // namespace tavrino::shell
