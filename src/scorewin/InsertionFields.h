#pragma once

// What a score window keeps for its insertion tools between the choice of a
// tool and the clicks that use it (the process-wide values chosen with the
// main window's tool dialogs are in uibase/ChosenToolValues.h).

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

} // namespace tavrino::shell
