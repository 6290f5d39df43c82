#pragma once

// Where a measure's content starts. Before its content a measure may open
// with a key-change header (inside a line: clef, naturals, key, time), a
// start-repeat sign, or the thick stroke of the end repeat that closes the
// measure before it on the line; its first note or chord, with its
// accidentals and the heads beside its stem, stands a quarter column clear
// of their ink. Of the thin bar line before it the first ink keeps only a
// sliver of white: a note at the measure's first position stands clear of
// it already, and a quarter column would move every such measure. Where the
// stored positions leave less room the measure is drawn wider by the whole
// columns missing. A measure that opens a line, whose key change the line
// header shows, draws none of the room its notes keep for a header inside a
// line. Stored positions never change: the flow keeps each measure's shift
// (ScoreView::ContentShift), and DrawnMeasureWidth and CalcMeasurePos
// (layout/PageFlow.h) apply it for every caller.

#include "layout/BarMarks.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace tavrino::layout {

// Where the start-repeat sign of each slot stands from its measure's left
// edge, in columns, where no header comes first.
inline constexpr double kStartRepeatFirstSlot = 0.1;
inline constexpr double kStartRepeatSecondSlot = 0.0;

// Where the end-repeat sign is printed inside a line: this many columns
// before the bar line that closes its measure.
inline constexpr double kEndRepeatBeforeBar = 0.25;

// Canvas units of a column, and of the music font's em, at the scale the
// editor draws (zoom 1): glyph offsets are in these units.
inline constexpr double kDesignColumnUnits = 32.0;

// Where the music font's glyphs at a measure's start end their ink, in
// columns right of where each is printed, rounded up a little (the render
// tests check them against the glyph layer): the start-repeat sign, the
// end-repeat sign, a digit and a two-digit number of a time signature.
inline constexpr double kStartRepeatInkRight = 0.37;
inline constexpr double kEndRepeatInkRight = 0.48;
inline constexpr double kTimeDigitInkRight = 0.47;
inline constexpr double kTimeNumberInkRight = 0.625;
// The thin bar line's ink, right of where it is printed (the measure's left
// edge).
inline constexpr double kBarLineInkRight = 0.04;

// What a measure's first note keeps clear of the ink before it.
inline constexpr double kContentClearance = 0.25;
// What the first ink keeps clear of a thin bar line: an eighth of a staff
// space (a pixel at the editor's zoom), the narrowest white that still reads
// as a gap. Measures are widened by whole columns, so the clearance only
// decides which are: those whose first ink touches or crosses the bar line
// (a note stored at the measure's very start, a head beside a down stem at
// its first position), not those whose ink stands clear of it.
inline constexpr double kBarLineClearance = 1.0 / 32.0;

// The measure closes with the end-repeat sign (an end repeat, or the last
// measure of a first ending).
bool ClosesWithEndRepeat(const model::ScoreMeasure *m);

// Inside a line the measure closes with the thin bar line: not where its
// second slot holds a repeat, an ending or a mark that draws none (codes 10
// to 17), after the last measure of the array, nor where the next measure
// opens with a start-repeat sign (unless its key-change header comes first).
bool ClosesWithThinBarLine(const model::Score &score, int measure);

// The staff's key changes at the measure: inside a line the staff draws a
// key-change header over the measure's start. Inline: the flow asks it of
// every staff of every measure.
inline bool ChangesKey(const model::Score &score, int staff, int measure)
{
    const model::StaffMeasureState *cell = score.GridCell(staff, measure);
    const model::StaffMeasureState *before = score.GridCell(staff, measure - 1);
    return cell && before && cell->KeySignature != before->KeySignature;
}

// Some staff's key changes at the measure: inside a line the measure opens
// with a key-change header.
bool OpensWithKeyChange(const model::Score &score, int measure);

// Where the ink of the header at the measure ends, in columns from the
// header's start (the line's left margin at its start, the measure's left
// edge inside it): its time signatures, in the system's column, on every
// staff at a line's start, on the staves whose key changes inside a line.
double HeaderInkRight(const model::Score &score, int measure, bool lineStart);

// The measure's first place, in columns from its content origin: a quarter
// column past the room before its content, where a note stands clear of
// the ink at the measure's start (a header's, its line's or a key change's
// inside a line, with the room its stored notes keep, StoredHeaderRoom; a
// start-repeat sign; the bar line of a plain measure). A click, a key or a
// tie's end left of it takes it, so that nothing is put before the note
// standing there.
double FirstPlaceColumn(const model::Score &score, int measure);

// Columns from the measure's drawn left edge where its start-repeat sign is
// printed: `plain`, the slot's own place, or inside a line after the ink of
// a key-change header, a quarter column clear of it.
double StartRepeatColumn(const model::Score &score, int measure, bool insideLine, double plain);

// Where the content of a line may begin, in columns right of its left edge
// (where its header ends and its first measure begins): a quarter column
// clear of the start-repeat sign that opens its first measure, else at that
// edge, which the header keeps clear of its own ink. A slur, tie, hairpin or
// line continued from the line before starts there.
double LineContentColumn(const model::Score &score, int firstMeasure);

// Where the content of a measure that opens with a key-change header inside
// a line may begin, in columns right of its drawn left edge: a quarter
// column clear of the header's ink and of a start-repeat sign after it. A
// tie coming into the measure from before it stops at its bar line and goes
// on there. 0 where the measure opens with no key change.
double KeyHeaderContentColumn(const model::Score &score, int measure);

// What the flow asks of each measure's stored start.
struct StoredMeasureStart
{
    // The smallest X of its notes and glyph symbols (a key change element,
    // drawn by the header, aside), in columns from its origin.
    float FirstX = std::numeric_limits<float>::infinity();
    // Where the ink of its notes, rests, accidentals and clefs begins: a
    // chord's heads beside a down stem reach a head further left.
    float FirstInk = std::numeric_limits<float>::infinity();
};

// The stored start of every measure 0..lastMeasure, from one walk over the
// element list.
std::vector<StoredMeasureStart> StoredMeasureStarts(const model::Score &score, const model::ScoreView &view,
                                                    int lastMeasure);

// Columns the measure's stored notes keep before them for a key-change
// header inside a line: the room the key tool once made by moving the notes
// of every staff right and widening the bar as much, seen where all of them,
// and the symbols over them, stand at least that far in and the bar's stored
// width, less that room, still holds the four columns a bar is made with.
// Notes entered in the editor never keep such room: a click at the first
// place after the header stores the bar's first place. The flow gives a
// header inside a line its room, empty or not, for every staff alike, less
// this stored room; a line's start gives it back, and what is generated in
// the measure later starts after it, in line with those notes. 0 where the
// measure opens with no key change or holds nothing.
int StoredHeaderRoom(const model::Score &score, int measure);

// Whole columns the measure's content moves right and the measure is drawn
// wider than stored (negative: left and narrower), where it opens a line or
// stands inside one.
int16_t ContentShiftAt(const model::Score &score, int measure, bool lineStart,
                       const StoredMeasureStart &start);

} // namespace tavrino::layout
