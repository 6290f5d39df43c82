/*
 * Maps keyboard input to tool choices and editing commands, and moves the input cursor.
 * ChooseByKey compares the length keys exactly, then compares the accidental and letter keys after
 * folding case. ClassifyKeyRelease first handles the keys whose meaning does not need Ctrl, then
 * accepts the letter commands only with Ctrl alone. MoveInputCursor moves the corner with
 * MoveCursorCorner, finds where the cursor's point lies through LocatePointer (falling back to
 * CursorHit), and rewrites the tag through SetInputCursor. CursorToPointer snaps a pointer
 * position onto the quarter-column and step grids.
 */
#include "edit/KeyboardEditing.h"

#include "edit/InputCursor.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrino::edit {

namespace {

// One note or rest key: its character, its tool code, its undotted length in ticks and the
// main-palette button it shows pressed.
struct LengthKey
{
    char32_t Key;
    int16_t Tool;
    int Length;
    const char *Button;
};

// Notes on 1..6, rests on 7, 8, 9, 0, - and =.
constexpr std::array<LengthKey, 12> kLengthKeys{{
    {U'1', 20, 480, "온음표"},
    {U'2', 21, 240, "이분음표"},
    {U'3', 22, 120, "사분음표"},
    {U'4', 23, 60, "팔분음표"},
    {U'5', 24, 30, "십육분음표"},
    {U'6', 25, 15, "삼십이분음표"},
    {U'7', 41, 480, "온쉼표"},
    {U'8', 42, 240, "이분쉼표"},
    {U'9', 43, 120, "사분쉼표"},
    {U'0', 44, 60, "팔분쉼표"},
    {U'-', 45, 30, "십육분쉼표"},
    {U'=', 46, 15, "삼십이분쉼표"},
}};

struct AccidentalKey
{
    char32_t Key;
    int16_t Tool;
    const char *Button;
};

// Accidentals are matched after Lower, so Q and q both choose a sharp.
constexpr std::array<AccidentalKey, 5> kAccidentalKeys{{
    {U'q', model::SymSharp, "샾"},
    {U'w', model::SymFlat, "플랫"},
    {U'e', model::SymNatural, "제자리표"},
    {U'r', model::SymDoubleSharp, "더블샾"},
    {U't', model::SymDoubleFlat, "더블플랫"},
}};

constexpr double kDotted = 1.5;
constexpr double kDoubleDotted = 1.75;
constexpr float kQuarterColumn = 0.25f;
// The cursor's top stands one step above the staff position it marks; the
// point lies a tenth of a step below that position, so the click it stands
// for finds the position's own step.
constexpr float kCursorPointDown = 1.1f;  // steps below the cursor's top
constexpr float kKeyInputTagShift = 8.0f; // canvas units left of the half column

// Folds only ASCII capitals; every other character comes back unchanged.
char32_t Lower(char32_t c)
{
    return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
}

} // namespace

int DottedLength(int length, uint8_t dotMode)
{
    // Example: an eighth (60) gives 90 dotted and 105 double-dotted; a thirty-second (15)
    // double-dotted gives 26.25, which rounds to 26.
    if (dotMode == 1)
        return static_cast<int>(model::RoundHalfEven(length * kDotted));
    if (dotMode == 2)
        return static_cast<int>(model::RoundHalfEven(length * kDoubleDotted));
    // Any other dotMode, 0 included, leaves the length unchanged.
    return length;
}

std::string DottedLengthText(int length, uint8_t dotMode)
{
    return std::to_string(DottedLength(length, dotMode));
}

std::optional<KeyChoice> ChooseByKey(char32_t ch, int16_t currentTool, uint8_t dotMode)
{
    // While the text tool is current, no typed character chooses anything.
    if (currentTool == model::SymTextTool)
        return std::nullopt;
    KeyChoice c;
    // Length keys are compared before lowering; they are all digits or punctuation, so case never
    // arises.
    for (const LengthKey &k : kLengthKeys) {
        if (ch != k.Key)
            continue;
        c.Tool = k.Tool;
        c.Length = DottedLengthText(k.Length, dotMode);
        c.PlainLength = k.Length;
        c.Press = KeyPalette::Main;
        c.PressKey = k.Button;
        // Choosing a value also releases the accidentals palette.
        c.Release1 = KeyPalette::Accidentals;
        return c;
    }
    const char32_t key = Lower(ch);
    for (const AccidentalKey &k : kAccidentalKeys) {
        if (key != k.Key)
            continue;
        c.Tool = k.Tool;
        c.Press = KeyPalette::Accidentals;
        c.PressKey = k.Button;
        c.Release1 = KeyPalette::Main;
        c.Release2 = KeyPalette::Measures;
        return c;
    }
    switch (key) {
    case U's':
        // Stem keys set only StemDown and leave Tool unset, so the current tool stays; 'd' also
        // releases the measures palette, while 's' releases nothing.
        c.StemDown = 0;
        c.Press = KeyPalette::Main;
        c.PressKey = "스템업";
        return c;
    case U'd':
        c.StemDown = 1;
        c.Press = KeyPalette::Main;
        c.PressKey = "스템다운";
        c.Release1 = KeyPalette::Measures;
        return c;
    case U'a':
        // Command keys press and release no palette; they only name a command for the window to
        // run.
        c.Run = KeyChoice::Command::AddMeasure;
        return c;
    case U'k':
        c.Run = KeyChoice::Command::CursorToPointer;
        return c;
    default:
        return std::nullopt;
    }
}

KeyCommand ClassifyKeyRelease(int keyCode, int modifiers)
{
    switch (keyCode) {
    case keycode::PageDown:
        return KeyCommand::PageDown;
    case keycode::PageUp:
        return KeyCommand::PageUp;
    case keycode::Backspace:
    case keycode::Delete:
        return KeyCommand::DeleteSelection;
    case keycode::Left:
    case keycode::Up:
    case keycode::Right:
    case keycode::Down:
        // Any modifier at all turns an arrow into a selection move.
        return modifiers == 0 ? KeyCommand::MoveCursor : KeyCommand::MoveSelection;
    case keycode::Enter:
    case keycode::Space:
        return KeyCommand::InsertAtCursor;
    default:
        break;
    }
    // Only Ctrl alone reaches the letter commands: Ctrl+Shift+C (mask 3) gives None.
    if (modifiers != kCtrlMask)
        return KeyCommand::None;
    switch (keyCode) {
    case keycode::C:
        return KeyCommand::Copy;
    case keycode::V:
        return KeyCommand::Paste;
    case keycode::Z:
        return KeyCommand::PasteFromOther;
    case keycode::G:
        return KeyCommand::CopyForOther;
    default:
        return KeyCommand::None;
    }
}

int PageScrollValue(int value, int minimum, int maximum, int direction)
{
    // Example: a maximum of 250 gives a step of 25; a maximum of 45 gives 4.5, which rounds to 4.
    // The step depends on the maximum alone, not on maximum minus minimum.
    const int step = model::RoundTo<int>(maximum / 10.0);
    if (direction > 0)
        return std::min(maximum, value + step);
    return std::max(minimum, value - step);
}

CursorCorner MoveCursorCorner(const model::ScoreView &view, float canvasWidth, float canvasHeight,
                              int keyCode)
{
    const CursorCorner saved{view.CursorLeft, view.CursorTop};
    CursorCorner c = saved;
    switch (keyCode) {
    case keycode::Right:
        c.Left += view.XUnit * kQuarterColumn;
        break;
    case keycode::Left:
        c.Left -= view.XUnit * kQuarterColumn;
        break;
    case keycode::Up:
        c.Top -= view.StepHeight;
        break;
    case keycode::Down:
        c.Top += view.StepHeight;
        break;
    default:
        break;
    }
    // The bounds are inclusive, so a corner exactly on the canvas edge is kept; a move past an
    // edge restores the whole saved corner.
    if (c.Top < 0 || c.Top > canvasHeight || c.Left < 0 || c.Left > canvasWidth)
        return saved;
    return c;
}

void MoveInputCursor(const model::Score &score, model::ScoreView &view, float canvasWidth, float canvasHeight,
                     int keyCode)
{
    const CursorCorner c = MoveCursorCorner(view, canvasWidth, canvasHeight, keyCode);
    // The corner is stored even when the cursor is suppressed or XUnit is not positive; only the
    // relocation below is skipped.
    view.CursorLeft = c.Left;
    view.CursorTop = c.Top;
    if (view.SuppressInputCursor == -1 || view.XUnit <= 0)
        return;
    // The offsets are recalculated for the current page before the point is located on it.
    layout::CalcStaffY(score, view);
    layout::CalcLineStaffY(score, view, view.CurrentPage);
    const CursorCorner p = CursorPoint(view);
    // The point is located, not the corner, so the cursor joins the staff position it marks.
    std::optional<PointerHit> at = LocatePointer(score, view, CanvasArea{canvasWidth, canvasHeight},
                                                 view.CurrentPage, view.CurrentStaff, p.Left, p.Top);
    // When the point lies on no staff, the cursor stays with its tagged measure.
    if (!at)
        at = CursorHit(score, view);
    if (!at)
        return;
    // Where the corner and the point stand in the measure's stored content.
    const double measureX = layout::CalcMeasurePos(score, view, at->Measure);
    // Passing c.Top + StepHeight as y makes SetInputCursor's top exactly c.Top again. The column
    // comes from the corner, while the tag x comes from the point, shifted by kGlyphLeftOfPointer.
    SetInputCursor(score, view, at->Staff, at->Measure,
                   float(layout::StoredColumnAt(score, view, at->Measure, c.Left)), c.Top + view.StepHeight,
                   CursorTagX(view,
                              layout::StoredCanvasX(score, view, at->Measure, p.Left, kGlyphLeftOfPointer),
                              measureX),
                   at->Line);
}

CursorCorner CursorPoint(const model::ScoreView &view)
{
    // Example: with XUnit 20 and StepHeight 4, the point lies 5 units right of the corner and 4.4
    // units below it.
    return {view.CursorLeft + view.XUnit * kQuarterColumn,
            view.CursorTop + view.StepHeight * kCursorPointDown};
}

void CursorToPointer(const model::Score &score, model::ScoreView &view, float lastX, float lastY)
{
    // A zero XUnit or StepHeight would divide by zero in the snapping below.
    if (view.CurrentMeasure < 1 || view.CurrentMeasure > score.MeasureCount || view.XUnit <= 0 ||
        view.StepHeight <= 0)
        return;
    // Where the pointer stands in the measure's stored content.
    const double ix = model::RoundHalfEven(layout::StoredCanvasX(score, view, view.CurrentMeasure, lastX));
    const double iy = model::RoundHalfEven(lastY);
    // y snaps to the nearest multiple of StepHeight. Example: StepHeight 4 and a pointer y of 13.4
    // give iy 13, 13/4 = 3.25 rounds to 3, so y is 12, and SetInputCursor then puts the top at 8.
    const double y = model::RoundHalfEven(iy / view.StepHeight) * view.StepHeight;
    const double half = view.XUnit * 0.5;
    const double quarter = view.XUnit * kQuarterColumn;
    // Two grids are used: the half-column grid for the tag x and the quarter-column grid for the
    // cursor's column. Example: XUnit 20, ix 137 and the measure at 100 give xQuarter 135 and col
    // 1.75, and xHalf 140 with tagX (140-8-100)/20 = 1.6.
    const double xHalf = model::RoundHalfEven(ix / half) * half;
    const double p = layout::CalcMeasurePos(score, view, view.CurrentMeasure);
    const double xQuarter = model::RoundHalfEven(ix / quarter) * quarter;
    const double col = (xQuarter - p) / view.XUnit;
    const double tagX = (xHalf - kKeyInputTagShift - p) / view.XUnit;
    SetInputCursor(score, view, view.CurrentStaff, view.CurrentMeasure, float(col), float(y), float(tagX),
                   view.CurrentLine);
}

} // namespace tavrino::edit
