#pragma once

// What the keys of the page canvas mean. A typed character chooses a tool
// (note and rest values with their length, accidentals, stem direction) or
// one of two commands; a released key with its modifiers names an editing
// command. The window applies the choice to the palettes and the tool state
// and runs the command; the decisions and the cursor geometry are here.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavrino::edit {

// The palettes a key shows pressed or released.
enum class KeyPalette : uint8_t { None, Main, Accidentals, Measures };

// Modifier masks of a key release: added together.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// Key codes of the release commands (the PC virtual-key codes).
namespace keycode {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int C = 67;
inline constexpr int G = 71;
inline constexpr int V = 86;
inline constexpr int Z = 90;
} // namespace keycode

// What a typed character chooses.
struct KeyChoice
{
    enum class Command : uint8_t { None, AddMeasure, CursorToPointer };
    std::optional<int16_t> Tool;       // the new current tool
    std::optional<std::string> Length; // the new text of the length box
    int PlainLength = 0;               // the value's length without dots (with Length)
    std::optional<uint8_t> StemDown;   // 0 up, 1 down
    KeyPalette Press = KeyPalette::None;
    std::string PressKey; // the button shown pressed on Press
    KeyPalette Release1 = KeyPalette::None;
    KeyPalette Release2 = KeyPalette::None;
    Command Run = Command::None;
};

// The length in ticks (quarter 120) with dotMode applied (1 dotted x 1.5,
// 2 double-dotted x 1.75, halves to even): the length every way of entering
// a dotted note gives it.
int DottedLength(int length, uint8_t dotMode);

// DottedLength as the length box shows it.
std::string DottedLengthText(int length, uint8_t dotMode);

// The choice of a typed character (digits, "-" and "=" as themselves,
// letters in either case); nothing while the text tool is current or for a
// character without a meaning. The dot mode stays as it is.
std::optional<KeyChoice> ChooseByKey(char32_t ch, int16_t currentTool, uint8_t dotMode);

// The command of a released key with its modifier mask.
enum class KeyCommand : uint8_t {
    None,
    PageDown,
    PageUp,
    DeleteSelection,
    Copy,           // Ctrl+C
    Paste,          // Ctrl+V
    PasteFromOther, // Ctrl+Z: what another score window copied
    CopyForOther,   // Ctrl+G
    MoveCursor,     // an arrow alone
    MoveSelection,  // an arrow with Shift, Ctrl or Alt
    InsertAtCursor  // Enter or Space: a click at the input cursor
};
KeyCommand ClassifyKeyRelease(int keyCode, int modifiers);

// The vertical bar's value after PageUp (-1) or PageDown (1): a tenth of the
// maximum (halves to even), kept within min..max.
int PageScrollValue(int value, int minimum, int maximum, int direction);

// The input cursor's corner after an arrow alone: a quarter column sideways
// or one step up or down; it stays where it was when the move would leave
// the canvas.
struct CursorCorner
{
    float Left = 0.0f;
    float Top = 0.0f;
};
CursorCorner MoveCursorCorner(const model::ScoreView &view, float canvasWidth, float canvasHeight,
                              int keyCode);

// An arrow alone moves the input cursor as MoveCursorCorner does; it then
// belongs to the line, staff and measure its point lies in, as a click
// there finds them (LocatePointer), its tag naming them. Where its point lies in none (a line header,
// off the staves) it stays the cursor of its measure.
void MoveInputCursor(const model::Score &score, model::ScoreView &view, float canvasWidth, float canvasHeight,
                     int keyCode);

// The point of the input cursor that stands for a pointer at it (the
// synthetic pointer move and the click of Enter and Space): on the staff
// position the cursor marks, one step below its top, so a note entered
// there has the pitch a click on that position gives.
CursorCorner CursorPoint(const model::ScoreView &view);

// Places the input cursor at the pointer position last seen (lastX, lastY,
// canvas units): its left edge on the nearest quarter column, its top one
// step above the nearest step line, on the current staff, measure and line
// as the last pointer location left them. Nothing without a current measure.
void CursorToPointer(const model::Score &score, model::ScoreView &view, float lastX, float lastY);

} // namespace tavrino::edit
