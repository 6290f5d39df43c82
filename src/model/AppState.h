#pragma once

// Process-wide values that the main window's dialogs and palettes hand to the
// score windows. Only the score model's readers live here so far; the shell
// adds its own as it needs them.

#include "model/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::model {

struct AppState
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

    // Tool state of the main palette, read by every score window at each click.
    // CurrentInputSymbol: symbol code of the input tool, -1 the arrow.
    int16_t CurrentInputSymbol = -1;
    uint8_t StemDirection = 0; // 0 up, 1 down
    uint8_t DotMode = 0;       // 0 none, 1 dotted, 2 double-dotted
    // Mirrors of the main window's grace-note box (Check1) and "덧음" box (Check2).
    bool GraceNoteChecked = false;
    bool AddedNoteChecked = false;

    // Score information handed from the wizard's first page and the
    // score-information dialog to the score window. Texts are UTF-8.
    std::string InfoTitle;
    std::string InfoAuthor;
    std::string InfoComposer;
    std::string InfoSubtitle;
    std::string InfoComment;
    int16_t InfoShowTitle = 0;
    int16_t InfoTempo = 0;
    uint8_t InfoTimeNumerator = 0;
    uint8_t InfoTimeDenominator = 0;
    uint8_t InfoSpaceAbove = 0;
    uint8_t InfoSpaceBelow = 0;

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

    // Staves of a new or extended score: entries 1..StaffCount (0 is spare).
    // A writer sets only the fields it names; the rest carry over.
    static constexpr int kStaffTableLast = 256;
    std::vector<ScoreStaff> StaffTable = std::vector<ScoreStaff>(kStaffTableLast + 1);
    int16_t StaffCount = 0;

    // Server and member values set at start-up; a login replaces
    // WebServerAddress and MemberName.
    int16_t ServerHelloOk = 0;
    int16_t DbServerOk = 0;
    std::string DbServerAddress;
    std::string WebServerAddress;
    std::string MemberConfigPath;
    std::string MemberName;

    // Opening score files: OpeningFileFlag is 1 while a new score window is
    // being created to open OpenPath; RecentFiles is newest first.
    int16_t OpeningFileFlag = 0;
    std::string OpenPath;
    std::array<std::string, 5> RecentFiles{};

    // 1 asks the play loop to stop at its next event.
    int16_t StopRequest = 0;
    // 1 while any score window plays; a new playback is refused meanwhile.
    int16_t PlayingFlag = 0;
    // The recorder's start signal: 0 while a playback is prepared, 1 from
    // just before its play loop starts.
    int16_t ScorePlayStarted = 0;

    // Checked states of the main window's background-grid item (mnu_Grid) and
    // note-colour item (mnu_Note_Color), read by the page frame renderer: the
    // grid bands on the screen, and a mid-grey frame instead of black.
    bool GridChecked = false;
    bool NoteColorChecked = false;
};

// The one instance of the process.
inline AppState &TheAppState()
{
    static AppState state;
    return state;
}

} // namespace tavrino::model
