#pragma once

// The right click on the page canvas: what lies under the pointer in the
// located measure (view.CurrentPage, CurrentLine, CurrentMeasure), in the
// order of the element list, the first hit winning. A text opens the font
// dialog, a note, rest or accidental the note panel, a controller event the
// controller panel, anything else the measure panel. Plus where the panels
// stand, the note panel's picture and the text-font step's writing.

#include "edit/EditResult.h"
#include "edit/PointerLocation.h"
#include "edit/TextObjects.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <string>

namespace tavrino::edit {

// A click box in canvas units, all four bounds inclusive.
struct HitBox
{
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;

    bool Contains(float x, float y) const { return Left <= x && x <= Right && Top <= y && y <= Bottom; }
};

// The box of a text of the located line: from its position to the end of
// its measured width as drawn (a quarter column in), reaching two steps and
// one unit below its own height.
HitBox TextHitBox(const model::Score &score, const model::ScoreView &view, const model::ScoreElement &e,
                  const model::ScoreText &text);
// The box of one position (staff steps: the note's Y or a chord note's) of a
// note element, from the click box of the note's code (not zoomed).
HitBox NoteHitBox(const model::Score &score, const model::ScoreView &view, const model::ScoreElement &e,
                  const model::ScoreNote &note, float position);

// Which note of an element was inspected.
inline constexpr int kSlotSingle = -2;    // an element without chord notes, every controller event
inline constexpr int kSlotChordMain = -1; // the main note of a chord; 0..6 a chord note

enum class Inspected { Measure, Text, Note, Controller };

struct Inspection
{
    Inspected What = Inspected::Measure;
    int32_t Element = 0;
    int Slot = kSlotSingle;
    HitBox Box; // the hit box; its bottom-right corner anchors the panel
};

// Scans the located measure's elements of every staff. Elements whose
// records are missing are passed over; a text stored without its size
// (never measured) is measured for its box.
Inspection InspectAt(const model::Score &score, const model::ScoreView &view, float x, float y,
                     const TextMeasurer &measure = MeasureTextOnCanvas);

// The note panel's top-left corner: the box's bottom-right corner, pushed
// left or up just enough to keep a panel of this size inside the canvas.
struct PanelPlace
{
    float Left = 0.0f;
    float Top = 0.0f;
};
PanelPlace NotePanelPlace(const HitBox &box, float width, float height, const CanvasArea &canvas);
// A panel's corner moved just enough that the panel lies within `view` (the
// part of the canvas on the screen) where it fits; left and top win.
PanelPlace KeepInView(PanelPlace at, float width, float height, const HitBox &view);

// The note panel's picture of a code: its position 2..18 in the window's
// picture list and its key, 0 and "" for a code without a picture (the
// panel then keeps the previous picture).
int NotePictureIndex(int code);
const char *NotePictureKey(int index);
// The symbol code a picture shows.
int NotePictureCode(int index);

// A text's wording and font, as handed to the font dialog and back.
struct TextFontValues
{
    std::string Text;
    std::string FontName; // empty from the dialog: cancelled
    float FontSize = 0.0f;
    int32_t Color = 0;
    int32_t Bold = 0; // -1 on
    int32_t Italic = 0;
};
TextFontValues TextFontHandOver(const model::ScoreText &text);

// The inspected text element, kept so a text that moved in the list while
// the dialog was open is not confused with another.
struct TextTarget
{
    int32_t Index = 0;
    model::ScoreElement Element;
};

// The font dialog's answer for the text: `remove` (its delete button)
// deletes only that element and its text; a confirmed dialog takes the font,
// colour and wording (an emptied box keeps the old wording) and measures
// the text again so its click box fits it; a cancelled one changes nothing.
EditResult ApplyTextFontChoice(model::Score &score, model::ScoreView &view, const TextTarget &target,
                               bool remove, const TextFontValues &choice,
                               const TextMeasurer &measure = MeasureTextOnCanvas);

} // namespace tavrino::edit
