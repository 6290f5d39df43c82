#include "render/TupletGroups.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "render/Articulations.h"
#include "render/Beams.h"
#include "render/LedgerLines.h"
#include "render/NoteHeads.h"
#include "render/TupletMarks.h"

#include <algorithm>
#include <cmath>

namespace tavrino::render {

using namespace model;

namespace {

// Grey of a grouped member: velocity 0 is mid grey here (a single note of
// velocity 0 is black).
int16_t MemberShade(int velocity)
{
    if (velocity == 0)
        return 128;
    const int16_t span = int16_t((127 - velocity) * 2);
    return RoundTo<int16_t>(double(span) * 0.74 + 32.0);
}

void ColourMember(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    RenderTarget &t = walk.Target;
    walk.Shade = MemberShade(note.Velocity);
    walk.ElementColor =
        walk.Window.Options.NoteColorChecked ? Rgb(walk.Shade, walk.Shade, walk.Shade) : Rgb(0, 0, 0);
    switch (walk.ShownMark(element)) {
    case 0:
        if (walk.ElementColor != 0)
            t.ForeColor = walk.ElementColor;
        break;
    case 1:
        SetWhenDifferent(t.ForeColor, SelectedColor);
        break;
    case 2:
        SetWhenDifferent(t.ForeColor, CopyMarkColor);
        break;
    default:
        break;
    }
}

// The member's chord positions, read up to the first empty slot.
template <typename F> void ForChordPositions(const ScoreNote &note, F f)
{
    for (int16_t pos : note.ChordY) {
        if (pos == kChordSlotEmpty)
            break;
        f(pos);
    }
}

// Stem, articulations and bracket start of one member; leaves the head's
// print position set.
void DrawGroupedStem(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    RenderTarget &t = walk.Target;
    const int staff = element.Staff;
    const float x = walk.NoteX();
    const float step = walk.View.StepHeight;
    auto y = [&](double p) { return walk.StaffPosY(staff, p); };

    if (note.Code != SymController)
        DrawLedgerLines(t, walk.Score, walk.View, walk.Page, walk.WalkLine, staff, x, walk.ElementY + 40.0f,
                        HeadWiderThanFilled(note.Code, step), walk.LedgerNeighboursOf(staff));
    t.CurrentX = x;
    ColourMember(walk, element, note);

    if (walk.GroupStemDir == 0) {
        walk.GroupStemDir = layout::StemDrawnUp(walk.Score, walk.ElementIndex) ? 1 : 2;
        walk.BracketSide = walk.GroupStemDir;
    }
    const bool up = walk.GroupStemDir == 1;
    const int32_t stemRow = up ? SymGlyph61 : SymGlyph62;
    // A whole note has no stem; its group's bracket stays where it is.
    const bool stem = note.Code != SymNoteWhole;
    const double beamAt = GroupBeamPosition(note, up, walk.View);

    // The stem's two ends: at the note and at the beam line.
    if (stem) {
        PrintGlyphRow(t, stemRow, x, walk.ElementY);
        walk.ElementY = y(beamAt);
        PrintGlyphRow(t, stemRow, x, walk.ElementY);
    }

    // Marks on the head side: below the lowest head with stems up, above the
    // highest with stems down.
    float headSide = note.Y;
    float beamSide = note.Y;
    ForChordPositions(note, [&](int16_t pos) {
        if (up ? pos > headSide : pos < headSide)
            headSide = pos;
        if (up ? pos < beamSide : pos > beamSide)
            beamSide = pos;
    });
    walk.ElementY = y(headSide);
    PlaceArticulations(walk, note, x, walk.ElementY, up ? GroupedStemUpMarks : GroupedStemDownMarks);

    if (stem) {
        // Stem pieces 7 steps apart from the chord's beam-side end to the beam line.
        const int32_t pieces =
            up ? RoundTo<int32_t>(RoundHalfEven(std::fabs(double(beamSide) - beamAt)) / 7.0)
               : RoundTo<int32_t>(std::fabs(beamAt - beamSide) / 7.0);
        const int16_t yi = RoundTo<int16_t>(note.Y);
        int16_t lo = yi, hi = yi;
        ForChordPositions(note, [&](int16_t pos) {
            lo = std::min(lo, pos);
            hi = std::max(hi, pos);
        });
        const int16_t above = int16_t(yi - lo);
        const int16_t below = int16_t(hi - yi);
        // Only the pieces that reach the page are printed.
        const double from = up ? double(note.Y) - above + 3 : double(note.Y) + below - 3;
        const IndexRange on = ClipIndices(1, pieces, from, up ? -7.0 : 7.0, walk.PositionsOnPage(staff));
        for (long long j = on.First; j <= on.Last; ++j) {
            walk.ElementY =
                up ? y(double(note.Y) - above + 3 - 7.0 * j) : y(double(note.Y) + below - 3 + 7.0 * j);
            PrintGlyphRow(t, stemRow, x, walk.ElementY);
        }
        // One piece at every chord note; the offset is that of the up piece for
        // both directions.
        ForChordPositions(note, [&](int16_t pos) {
            walk.ElementY = y(pos);
            PrintRowChar(t, stemRow, x, walk.ElementY + RowOffsetY(SymGlyph61));
        });
        BridgeChordStem(walk, staff, x, up, lo, hi);
    }

    walk.ElementDX = walk.ColumnDX(note.X);
    walk.ElementY = y(note.Y);
    t.CurrentX = walk.NoteX();
    t.CurrentY = walk.ElementY + RowOffsetY(note.Code);

    if (walk.GroupStartX == 0) {
        walk.GroupStartY = TupletBracketY(y, beamAt, up, step);
        walk.GroupStartX = up ? walk.NoteX() + 0.25f * walk.View.XUnit : walk.NoteX();
        walk.GroupClosedX = 0;
    }
}

// The member's own head and its chord heads, each the head of the member's
// value; a head a second from one on the stem's normal side stands a head's
// width beyond the stem.
void DrawChordHeads(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    RenderTarget &t = walk.Target;
    walk.FinishElement();
    const float x0 = walk.NoteX();
    const bool up = HeadsStemUp(note.Code, walk.GroupStemDir == 1);
    const ChordHeads heads = PlaceChordHeads(note, up);
    const float aside = x0 + (up ? 1.0f : -1.0f) * HeadWidth(note.Code, walk.View.StepHeight);
    const int row = HeadRow(note.Code);
    for (int h = 0; h < heads.Count; ++h) {
        const float y = h == 0 ? walk.ElementY : walk.StaffPosY(element.Staff, heads.Pos[std::size_t(h)]);
        const float x = heads.Displaced[std::size_t(h)] ? aside : x0;
        // The member's own head has its ledger lines at the stem already.
        if (h > 0 || x != x0)
            DrawLedgerLines(t, walk.Score, walk.View, walk.Page, walk.WalkLine, element.Staff, x, y + 40.0f,
                            HeadWiderThanFilled(note.Code, walk.View.StepHeight),
                            walk.LedgerNeighboursOf(element.Staff));
        PrintRowChar(t, row, x, y + RowOffsetY(note.Code));
    }
}

// The flag of a member with no other note of its group to beam to, at the
// tip of the group's stem. A stem-down chord's stem grows as a single
// chord's does where the flag's hooks would touch its lowest head, and the
// bracket below it moves down as far, keeping its gap to the tip.
void DrawLoneFlag(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    const bool up = walk.GroupStemDir == 1;
    const float x = walk.NoteX();
    const double beamAt = GroupBeamPosition(note, up, walk.View);
    double tip = up ? beamAt - 7.0 : beamAt + 7.0;
    if (!up && note.ChordY[0] != kChordSlotEmpty) {
        double lowest = note.Y;
        ForChordPositions(note, [&](int16_t pos) { lowest = std::max(lowest, double(pos)); });
        const double clear = lowest + 7.0 + ChordDownFlagClearance(note.Code);
        if (clear > tip) {
            LengthenStem(walk, element.Staff, x, false, tip, clear);
            walk.GroupStartY += float(clear - tip) * walk.View.StepHeight;
            tip = clear;
        }
    }
    PrintFlag(walk, element.Staff, x, note.Code, up, tip);
}

// Whether an element of the open group follows the walked one in its staff
// and measure.
bool GroupGoesOn(const PageWalk &walk, const ScoreElement &element)
{
    for (int32_t k = walk.ElementIndex + 1; k <= walk.LastElement; ++k) {
        const ScoreElement *e = ItemAt(walk.Score.ScoreData, k);
        if (!e || e->Staff != element.Staff || e->Measure != element.Measure)
            return false;
        const ScoreNote *n = ItemAt(walk.Score.NoteData, e->NoteIndex);
        if (e->Kind == kKindNote && n && n->TupletId == walk.OpenTupletId)
            return true;
    }
    return false;
}

// A rest of the group printed with its own glyph; no ledger lines, marks or dots.
void DrawTupletRest(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    walk.ElementDX = walk.ColumnDX(note.X);
    walk.ElementY = walk.StaffPosY(element.Staff, note.Y);
    const float x = walk.NoteX();
    // Only a rest before a triplet's first note moves the bracket's start (a
    // plain tuplet has no bracket).
    if (note.TupletFlag == 2 && walk.TupletStartX == 0 && walk.GroupStartX == 0)
        walk.TupletStartX = RoundTo<int16_t>(x);
    PrintRest(walk, element.Staff, note.Code, note.Y, x, walk.ElementY + RowOffsetY(note.Code));
    walk.FinishElement();

    // The group's last element: nothing else would close the group (no beam
    // pass runs for a rest), so the bracket would be lost and members of other
    // groups passed over meanwhile never drawn.
    if (GroupGoesOn(walk, element))
        return;
    if (walk.GroupStemDir != 0)
        walk.GroupEndX = walk.GroupStemDir == 1 ? x + 0.25f * walk.View.XUnit : x;
    EndGroupWithoutBeam(walk);
    // A plain tuplet leaves no bracket start behind for the next group.
    if (note.TupletFlag == 1)
        walk.GroupStartX = 0;
    DrawTupletBracket(walk);
    walk.TupletStartX = 0;
}

} // namespace

void DrawTupletMember(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    // A member on a staff the page does not have: nothing to place it by.
    if (!walk.View.LineStaffY.Cell(walk.WalkLine, element.Staff) || element.Staff < 1 ||
        !ItemAt(walk.Score.StaffData, element.Staff)) {
        walk.FinishElement();
        return;
    }
    if (walk.OpenTupletId <= 0) {
        walk.OpenTupletId = note.TupletId;
        walk.RestartIndex = walk.ElementIndex;
        walk.RestartPending = 0;
    }
    if (note.TupletId != walk.OpenTupletId) {
        // Drawn after the open group, when the walk goes back to its start.
        ++walk.ElementIndex;
        return;
    }
    if (IsPrintedTupletRest(note)) {
        DrawTupletRest(walk, element, note);
        return;
    }
    walk.ElementDX = walk.ColumnDX(note.X);
    walk.ElementY = walk.StaffPosY(element.Staff, note.Y);
    DrawGroupedStem(walk, element, note);
    const bool chord = note.ChordY[0] != kChordSlotEmpty;
    if (chord) {
        DrawChordHeads(walk, element, note);
    } else {
        walk.FinishElement();
        PrintRowChar(walk.Target, HeadRow(note.Code), walk.NoteX(), walk.ElementY + RowOffsetY(note.Code));
    }
    // A note alone among its group's rests (or beside longer notes) keeps
    // its flag: without it an eighth would read as a quarter.
    if (KeepsFlag(walk, walk.ElementIndex))
        DrawLoneFlag(walk, element, note);
    DrawMemberBeams(walk, chord ? BeamPass::AfterChord : BeamPass::Plain);
    DrawTupletBracket(walk);
}

} // namespace tavrino::render
