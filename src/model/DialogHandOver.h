#pragma once

// Values the modal dialogs and the symbol palette hand to the score window
// that opened them, process-wide because the dialogs outlive no window of
// their own. Each dialog's Ask returns its answer as a value; these stay the
// record of the last dialog, which the record operations (controller and
// chord values) and the by-name operations read.

#include <cstdint>
#include <string>

namespace tavrino::model {

struct DialogHandOver
{
    // Results of the modal dialogs, their meaning per dialog: the
    // repeat dialog leaves its option in DialogResult and the measures under
    // the first ending in DialogParam1; the controller dialog leaves the list
    // entry's number (128 for direct entry) in DialogResult, the controller
    // number in DialogParam1 and its value in DialogParam2; the chord dialog
    // leaves DialogResult 7 when confirmed.
    int16_t DialogResult = 0;
    int16_t DialogParam1 = 0;
    int16_t DialogParam2 = 0;

    // Variant of the pressed symbol-palette button (the chord type).
    int16_t CurrentSymbolVariant = 0;

    // Accompaniment pattern (0..41), start and beats of the next chord symbol.
    int32_t NewChordPattern = 0;
    float NewChordStart = 0.0f;
    float NewChordBeats = 0.0f;

    // Text font dialog results; FontResultName "" means cancelled and
    // FontResultText "DELETE" the delete button. Bold/Italic: -1 true, 0 false.
    std::string FontResultText;
    std::string FontResultName;
    float FontResultSize = 0.0f;
    int32_t FontResultColor = 0;
    int32_t FontResultBold = 0;
    int32_t FontResultItalic = 0;
    // True only after the font dialog's delete button: a text the user typed
    // as "DELETE" and confirmed is kept, so callers test this, not the text.
    bool FontResultDelete = false;

    // Dynamics picker: the chosen mark's music-font character as a signed
    // 16-bit number (U+ACB0 -> -21328); the caller presets 0 = cancelled.
    int32_t DynamicsResult = 0;
    // Key-signature dialog: 0..14, -1 none or cancelled.
    int16_t KeyChangeKey = -1;
};

// The one instance of the process.
inline DialogHandOver &TheDialogHandOver()
{
    static DialogHandOver values;
    return values;
}

} // namespace tavrino::model
