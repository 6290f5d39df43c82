#pragma once

// What a score window keeps for its insertion tools between the choice of a
// tool and the clicks that use it, and the process-wide values chosen with
// the main window's tools. A tool keeps the values chosen with it: a later
// dialog that writes the shared dialog results does not change them, and a
// cancelled dialog leaves them as they were.

#include <QLineEdit>
#include <QPointer>
#include <cstdint>

namespace tavrino::shell {

// Per score window.
struct InsertionFields
{
    // The first ending's length chosen with the repeat tool (the option
    // itself is the window's RepeatChoice, which the tool's ghost shows).
    int16_t FirstEndingLength = 1;
    // The in-place text box while a text is typed.
    QPointer<QLineEdit> TextBox;
};

// Process-wide, written where the main window's dialogs choose the tool.
struct ChosenToolValues
{
    // The controller tool (150): number and value, -1 none chosen yet.
    int16_t ControllerNumber = -1;
    int16_t ControllerValue = -1;
    // The key-change tool (133): key signature 0..14, -1 none chosen yet.
    int16_t KeyChangeKey = -1;
};

ChosenToolValues &TheChosenToolValues();

} // namespace tavrino::shell
