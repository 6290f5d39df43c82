#include "render/ChordNotes.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "render/Articulations.h"
#include "render/LedgerLines.h"
#include "render/NoteHeads.h"

#include <algorithm>

namespace tavrino::render {

using namespace model;

void DrawChord(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    RenderTarget &t = walk.Target;
    const int code = note.Code;
    const bool down = !layout::StemDrawnUp(walk.Score, walk.ElementIndex);
    const float x = walk.NoteX();
    const float step = walk.View.StepHeight;
    const int staff = element.Staff;

    walk.FinishElement();
    int16_t top = RoundTo<int16_t>(note.Y);
    int16_t bottom = top;

    // A head a second from one on the stem's normal side stands a head's
    // width beyond the stem, printed without a stem of its own.
    const bool headsUp = HeadsStemUp(code, !down);
    const ChordHeads heads = PlaceChordHeads(note, headsUp);
    const float aside = x + (headsUp ? 1.0f : -1.0f) * HeadWidth(code, step);
    auto printAside = [&](float headY) {
        DrawLedgerLines(t, walk.Score, walk.View, walk.Page, walk.WalkLine, staff, aside, headY + 40.0f,
                        HeadWiderThanFilled(code, step), walk.LedgerNeighboursOf(staff));
        PrintRowChar(t, HeadRow(code), aside, headY + RowOffsetY(code));
    };

    // The main note: quarter glyphs stand for shorter values, whose one flag
    // is printed at the stem end below.
    if (heads.Displaced[0])
        printAside(walk.ElementY);
    else if (code <= SymNoteQuarter)
        PrintRowChar(t, down && code != SymNoteWhole ? code + StemDownGlyphOffset : code);
    else
        PrintRowChar(t, down ? SymNoteQuarter + StemDownGlyphOffset : SymNoteQuarter);

    // The stem of the glyphs printed with one reaches 7 steps beyond the head
    // nearest the tip among them.
    int16_t stemmedTop = heads.Displaced[0] ? kChordSlotEmpty : top;
    int16_t stemmedBottom = heads.Displaced[0] ? int16_t(-kChordSlotEmpty) : bottom;
    for (int k = 0; k + 1 < heads.Count; ++k) {
        const int16_t pos = note.ChordY[std::size_t(k)];
        walk.ElementY = walk.StaffPosY(staff, pos);
        if (pos < top)
            top = pos;
        if (pos > bottom)
            bottom = pos;
        if (heads.Displaced[std::size_t(k + 1)]) {
            printAside(walk.ElementY);
            continue;
        }
        DrawLedgerLines(t, walk.Score, walk.View, walk.Page, walk.WalkLine, staff, x, walk.ElementY + 40.0f,
                        HeadWiderThanFilled(code, step), walk.LedgerNeighboursOf(staff));
        stemmedTop = std::min(stemmedTop, pos);
        stemmedBottom = std::max(stemmedBottom, pos);
        t.CurrentX = x;
        t.CurrentY = walk.ElementY + RowOffsetY(code);
        if (code <= SymNoteHalf)
            PrintRowChar(t, !down || code == SymNoteWhole ? code : code + StemDownGlyphOffset);
        else
            PrintRowChar(t, down ? SymNoteQuarter + StemDownGlyphOffset : SymNoteQuarter);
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

    if (code != SymNoteWhole) {
        // The stem reaches 7 steps beyond the outermost head, displaced or
        // not (further down where a flag's hooks would touch the lowest head),
        // and at least to the middle line.
        const bool flagged = FlagHooks(code) > 0;
        const double middle = MiddleLinePosition(walk.View);
        const double tip = !down ? std::min(double(top) - 7.0, middle)
                                 : std::max(double(bottom) + 7.0 + ChordDownFlagClearance(code), middle);
        LengthenStem(walk, staff, x, !down, !down ? stemmedTop - 7.0 : stemmedBottom + 7.0, tip);
        if (flagged)
            PrintFlag(walk, staff, x, code, !down, tip);
    }

    // Stem pieces bridge the gap a wide chord leaves between the glyphs'
    // stems; a whole-note chord has no stem to bridge.
    if (code != SymNoteWhole)
        BridgeChordStem(walk, staff, x, !down, top, bottom);
}

} // namespace tavrino::render
