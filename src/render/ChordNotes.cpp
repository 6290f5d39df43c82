#include "render/ChordNotes.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "render/Articulations.h"
#include "render/LedgerLines.h"

#include <cstdlib>

namespace tavrino::render {

using namespace model;

namespace {

// How far (in steps) the stem of a stem-down chord with 16th or shorter flags
// reaches beyond a plain stem.
constexpr float kDownFlagClearSteps = 2.0f;

} // namespace

void DrawChord(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    RenderTarget &t = walk.Target;
    const int code = note.Code;
    const bool down = note.StemDown != 0;
    const float x = walk.NoteX();
    const float xUnit = walk.View.XUnit;
    const float step = walk.View.StepHeight;
    const int staff = element.Staff;

    walk.FinishElement();
    int16_t top = RoundTo<int16_t>(note.Y);
    int16_t bottom = top;

    // The main note: quarter glyphs stand for shorter values, whose one flag
    // is printed at the stem end below.
    if (code <= SymNoteQuarter)
        PrintRowChar(t, down && code != SymNoteWhole ? code + StemDownGlyphOffset : code);
    else
        PrintRowChar(t, down ? SymNoteQuarter + StemDownGlyphOffset : SymNoteQuarter);

    int16_t previousKey = note.Key;
    for (int k = 0; k < kChordSlots; ++k) {
        const int16_t pos = note.ChordY[std::size_t(k)];
        if (pos == kChordSlotEmpty)
            break;
        walk.ElementY = walk.StaffPosY(staff, pos);
        DrawLedgerLines(t, walk.Score, walk.View, walk.Page, walk.WalkLine, staff, x, walk.ElementY + 40.0f);
        t.CurrentX = x;
        if (pos < top)
            top = pos;
        if (pos > bottom)
            bottom = pos;
        t.CurrentY = walk.ElementY + RowOffsetY(code);
        int16_t memberKey = note.ChordNote[std::size_t(k)].Key;
        // A member a second or unison from the one drawn before goes beside the stem.
        const bool moved = std::abs(int16_t(memberKey - previousKey)) < 3;
        if (code <= SymNoteHalf) {
            if (!down || code == SymNoteWhole) {
                if (moved)
                    t.CurrentX = x + 0.25f * xUnit;
                PrintRowChar(t, moved ? SymNoteWhole : code);
            } else {
                if (moved)
                    t.CurrentX = x + 0.25f * xUnit;
                PrintRowChar(t, moved ? SymHeadOpen : code + StemDownGlyphOffset);
            }
        } else if (!down) {
            if (moved)
                t.CurrentX = x + 0.25f * xUnit;
            PrintRowChar(t, moved ? SymHeadFilled : SymNoteQuarter);
        } else {
            if (moved)
                t.CurrentX = x - 0.2f * xUnit;
            PrintRowChar(t, moved ? SymHeadFilled : SymNoteQuarter + StemDownGlyphOffset);
        }
        if (moved)
            memberKey = 0;
        previousKey = memberKey;
    }

    // Marks on the head side; the stem end is the other extreme.
    t.CurrentX = x;
    walk.ArticX = x;
    if (!down) {
        walk.ElementY = walk.StaffPosY(staff, bottom);
        PlaceArticulations(walk, note, x, walk.ElementY, ChordStemUpMarks);
        walk.ElementY = walk.StaffPosY(staff, top);
    } else {
        walk.ElementY = walk.StaffPosY(staff, top);
        PlaceArticulations(walk, note, x, walk.ElementY, ChordStemDownMarks);
        walk.ElementY = walk.StaffPosY(staff, bottom);
    }

    if (code >= SymNoteEighth && code <= SymNote64th) {
        // A down flag of two or more hooks reaches up past the end of a plain
        // stem and would touch the lowest head on the flag's side: the stem
        // grows by a staff space and the flag hangs at its new end.
        const bool clearHead = down && code >= SymNote16th;
        if (clearHead)
            PrintGlyphRow(t, SymGlyph62, x, walk.ElementY + kDownFlagClearSteps * step);
        t.CurrentX = x;
        t.CurrentY = walk.ElementY + (clearHead ? kDownFlagClearSteps * step : 0.0f) + RowOffsetY(code);
        const int flag = (down ? SymFlagDown8th : SymFlagUp8th) + (code - SymNoteEighth);
        PrintRowChar(t, flag);
    }

    // Two stem pieces bridge the gap a wide chord leaves between the glyphs' stems.
    if (bottom - top >= 8) {
        if (!down) {
            for (int steps : {8, 4}) {
                walk.ElementY = walk.StaffPosY(staff, top) + float(steps) * step;
                PrintGlyphRow(t, SymGlyph61, x, walk.ElementY);
            }
        } else {
            for (int steps : {8, 4}) {
                walk.ElementY = walk.StaffPosY(staff, bottom) - float(steps) * step;
                PrintGlyphRow(t, SymGlyph62, x, walk.ElementY);
            }
        }
    }
}

} // namespace tavrino::render
