#pragma once

// The process-wide values chosen with the main window's tool dialogs and
// kept by the tool until its clicks use them: a later dialog that writes the
// shared dialog results does not change them, and a cancelled dialog leaves
// them as they were.

#include <cstdint>

namespace tavrino::shell {

struct ChosenToolValues
{
    // The controller tool (150): number and value, -1 none chosen yet.
    int16_t ControllerNumber = -1;
    int16_t ControllerValue = -1;
    // The key-change tool (133): key signature 0..14, -1 none chosen yet.
    int16_t KeyChangeKey = -1;
};

// The one instance of the process.
inline ChosenToolValues &TheChosenToolValues()
{
    static ChosenToolValues values;
    return values;
}

} // namespace tavrino::shell
