#pragma once

// Which glyph a head without its stem prints, the stem pieces that carry a
// stem past the glyphs' own and where a flag hangs at a stem's tip; where
// the heads of a note or chord stand beside the stem (layout/ChordHeads.h).
// Shared by single notes, chords, tuplet members and their augmentation dots.

#include "layout/ChordHeads.h"
#include "model/Records.h"
#include "model/SymbolCodes.h"
#include "render/PageWalk.h"

#include <optional>

namespace tavrino::render {

// Where the heads stand beside the stem is decided in the layout, which
// gives a measure's first chord its room by it.
using layout::ChordHeads;
using layout::HeadOrder;
using layout::HeadsStemUp;
using layout::HeadWidth;
using layout::kHeadWidthSteps;
using layout::kWholeHeadWidthSteps;
using layout::PlaceChordHeads;

// How much wider than a filled head the head of a note of this code is (a
// whole note's), in canvas units: its ledger lines reach that much further.
float HeadWiderThanFilled(int code, float stepHeight);

// The head printed on its own for a note of this code: the whole-note head,
// the open head of a half note, the filled head of shorter values.
int HeadRow(int code);

// Staff position (in the notes' Y steps) of the middle line of a staff.
double MiddleLinePosition(const model::ScoreView &view);

// A whole rest hangs from a staff line and a half rest sits on one, the
// small forms too, wherever they are written: the rest's bar fills the
// space its staff position lies in, or, written on a line, the space above
// that line (as on the middle line). The staff position of that line, for
// a whole or half rest written at p; nothing for any other code.
std::optional<double> RestLine(int code, double p, const model::ScoreView &view);

// Steps the glyph of a rest written at p stands lower than its row prints
// it, to stand on its line (RestLine); 0 for a rest of any other value.
double RestDrop(int code, double p, const model::ScoreView &view);

// Whether a line at staff position p lies above or below the staff's lines
// (a rest on it has a ledger line there).
bool LineOutsideStaff(double p, const model::ScoreView &view);

// Prints a rest of this code written at staff position p of `staff`, its
// row's print position being (x, y): a whole or half rest on its line
// (RestLine), with a ledger line there when the line lies outside the
// staff; any other rest where its row prints it.
void PrintRest(PageWalk &walk, int staff, int code, double p, float x, float y);

// Where the stems of a beamed group end 7 steps short of the beam: at the
// group's highest head with stems up, its lowest with stems down, moved on
// to 7 steps beyond the middle line when the group lies beyond the staff, so
// every stem reaches at least the middle line as a single note's does and the
// beam lengthens all the group's stems alike.
double GroupBeamPosition(const model::ScoreNote &member, bool up, const model::ScoreView &view);

// A chord's stem between its outermost heads, top and bottom (staff
// positions): the stems of the heads' glyphs reach 7 steps each and two
// pieces bridge a chord of 8 steps or more; a chord of 16 steps or more gets
// a piece for every 7 steps between, so its stem has no gap.
void BridgeChordStem(PageWalk &walk, int staff, float x, bool up, int top, int bottom);

// Stem pieces at x from `reach`, where the stems already printed end, out to
// `tip` (staff positions; each piece spans 7 steps from its anchor towards
// the tip). Nothing when the stem already reaches the tip.
void LengthenStem(PageWalk &walk, int staff, float x, bool up, double reach, double tip);

// Which note values take a flag, or a beam in a tuplet group, and how many:
// the hooks of an eighth's flag (1) up to a 64th's (4), a beam for each hook
// (the beams stop at three rows); 0 for every other code, longer notes,
// rests and grace notes alike.
constexpr int FlagHooks(int code)
{
    return code >= model::SymNoteEighth && code <= model::SymNote64th ? code - model::SymNoteEighth + 1 : 0;
}

// The symbol-table row of the flag of a note of this code (one that takes a
// flag) on a stem up or down.
int FlagRow(int code, bool up);

// The flag of a note of this code (eighth to 64th) at the end of a stem whose
// tip is at staff position `tip`, on the stem's right.
void PrintFlag(PageWalk &walk, int staff, float x, int code, bool up, double tip);

// Staff position at which the flag row hangs from a stem tip at `tip`: 7
// steps beyond it, as the stems of the note glyphs do.
double FlagRowPosition(bool up, double tip);

// Steps a flagged stem-down chord's stem reaches beyond the plain 7 below its
// lowest head: a down flag of two or more hooks reaches up past the end of a
// plain stem and would touch that head, so the stem grows by a staff space.
double ChordDownFlagClearance(int code);

} // namespace tavrino::render
