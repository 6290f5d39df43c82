#pragma once

// The score window's side of the score-information dialog and of the text
// font dialog: what the dialog's boxes are filled with, how a confirmed
// dialog changes the score (FileInfo, the title-block texts, the staff
// spacing) and how a confirmed font dialog changes the default text font.

#include "edit/EditResult.h"
#include "edit/ElementAtPointer.h"
#include "edit/TextObjects.h"
#include "model/DialogHandOver.h"
#include "model/Records.h"
#include "model/Score.h"
#include "model/ScoreInfoHandOver.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavrino::edit {

// What SetFileInfo puts into the score-information dialog.
struct FileInfoBoxes
{
    std::string TitleText;
    std::string AuthorText;
    std::string CopyrightText1; // composer and lyricist
    std::string CopyrightText2; // subtitle
    std::string CommentText;
    std::string TempoText;
    int UpDown1 = 0;
    std::string UpperText; // staff 1's space above
    std::string LowerText; // staff 1's space below
    bool Check1 = false;   // show the title block

    bool operator==(const FileInfoBoxes &) const = default;
};

// The dialog's boxes filled from the score. A score without staves shows the
// default spacing 10.
FileInfoBoxes SetFileInfo(const model::Score &score);

// The score's tempo becomes `tempo`. A measure's own tempo is what plays,
// so the measures from measure 1 on that share measure 1's tempo, up to the
// first that does not, take the new one; measures without a tempo of their
// own (0) follow the score's anyway, and later tempo changes stay. Steps
// through the tempo of the measure after those (the tempo box's arrows)
// carry the same measures as the step before (view.TempoRun*). False when
// the score already had that tempo.
bool ChangeScoreTempo(model::Score &score, model::ScoreView &view, int16_t tempo);

// Applies a confirmed score-information dialog (dialogs.DialogResult 1): FileInfo
// from the Info* values (time signature kept, the tempo through
// ChangeScoreTempo), the title-block texts of measures 0 and 1 re-texted and
// re-placed by their new widths and every staff's spacing. Of the two texts
// of the title's role, the title is the one placed higher on the page (the
// larger where they stand level), whatever their order in the list, so a
// score saved with the two swapped heals here. Marks the score modified when
// that changed anything. Returns nullopt and changes nothing when the dialog
// was not confirmed; otherwise an edit's result (Changed when anything
// changed), run in the edit scope like any edit, so that the change is one
// undo step of its own.
std::optional<EditResult> SetFileInfoRestore(model::Score &score, model::ScoreView &view,
                                             const model::DialogHandOver &dialogs,
                                             const model::ScoreInfoHandOver &setup,
                                             const TextMeasurer &measure = MeasureTextOnCanvas);

// The font dialog's preset for SetDefaultFont: index 0 the window's default
// text font (text box disabled and empty), otherwise a text object whose
// values the caller handed over in dialogs.FontResult* (`keptName` is the font
// name the caller left in FontResultName before the dialog emptied it).
struct FontPreset
{
    std::string Text;
    bool TextEnabled = true;
    std::string FontName;
    float FontSize = 0.0f;
    int32_t FontColor = 0;
    int32_t FontBold = 0;   // -1 on
    int32_t FontItalic = 0; // -1 on

    bool operator==(const FontPreset &) const = default;
};
FontPreset DefaultFontPreset(const model::ScoreView &view, const model::DialogHandOver &dialogs,
                             int16_t index, const std::string &keptName);

// After the font dialog: a confirmed dialog (FontResultName not empty, not
// the delete button) becomes the window's default text font, for both kinds
// of call. Returns true when the default changed.
bool ApplyFontResult(model::ScoreView &view, const model::DialogHandOver &dialogs);
// The same for the dialog's answer as a value (an empty font name: cancelled).
bool ApplyFontChoice(model::ScoreView &view, const TextFontValues &choice, bool deleted);

// The score information handed to other windows (SetFileInfoData copies the
// whole record here).
model::ScoreFileInfo &FileInfoExport();
void SetFileInfoData(const model::Score &score);

} // namespace tavrino::edit
