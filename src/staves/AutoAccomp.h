#pragma once

// The automatic accompaniment: for the chord symbols of one measure (symbols
// entered through the chord dialog, Source 7) the notes of each chord's
// rhythm pattern over its guitar voicing go onto the accompaniment staff.

#include "model/ElementOrder.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tavrino::staves {

// Source of a chord symbol entered through the chord dialog; also the
// origin given to the notes the accompaniment makes.
constexpr uint8_t kChordSource = 7;

// The note spacing the options dialog opens with.
constexpr int kDefaultAccompSpacing = 1;

struct AccompOptions
{
    int Spacing = 2;          // note spacing in units (half columns), 1..3
    int PatternOverride = -1; // 0..41 replaces every chord's own pattern
};

struct AccompHooks
{
    // Groups the selected notes (the group just placed, Mark kMarkSelected,
    // all among the elements of `selected`, nothing out of them selected):
    // a triplet when true, else a beamed tuplet, a new group taking the id
    // nextId, which then moves on (the run's ids, from model::NextTupletId).
    // The score window passes its tuplet grouping (edit::GroupTupletsWithin);
    // unset, the notes stay ungrouped.
    std::function<void(bool triplet, model::ElementRun selected, int32_t &nextId)> GroupSelected;
};

struct AccompResult
{
    int NotesPlaced = 0;
    int NotesRemoved = 0; // the measure's notes and rests of an earlier run
    int GroupsClosed = 0;
};

// The first staff whose AccompFlag is 1; 0 when there is none.
int16_t FindAccompStaff(const model::Score &score);

// The staff the accompaniment goes on: the first one marked AccompFlag;
// else addStaff() adds one and the last staff, marked now, takes it. 0 when
// addStaff added none.
int16_t TakeAccompStaff(model::Score &score, const std::function<void()> &addStaff);

// The measures holding chord symbols, in ascending order.
std::vector<int16_t> ChordMeasures(const model::Score &score);

// Beats a measure of the staff holds, in quarter notes (numerator x 4 /
// denominator; 3/4 and 6/8 give 3, 2/2 gives 4), from the staff's grid cell
// or, where that has no time signature, the score's.
float MeasureBeatLimit(const model::Score &score, int16_t staff, int16_t measure);

// Places the accompaniment of the chords of `measure` on `staff`, in place
// of what an earlier run made there: when the measure holds a chord symbol,
// the staff's generated elements of the measure (notes, rests and
// accidentals whose Origin is kChordSource) are removed first; what was
// entered by hand stays, and so does the selection. The bar is filled as
// the other staves write it (model::PlayedMeasureBeats without the
// accompaniment's staff; the time signature where they are empty): a
// generated note never makes a bar longer. Each chord symbol sounds from
// the beat a reader sees it over: that of the note or rest of the other
// staves under it, else the beat its place between the notes around it (or
// the bar's end, where a beat as wide as the bar's notes space it puts it)
// stands for in proportion, to the nearest half beat; in a bar where the
// other staves hold no note, its ChordStart. A symbol right of another
// starts a half beat after it at least; of two at one place the later in
// the list sounds. It sounds to the next chord symbol's beat or the bar's
// end, and no further than its ChordBeats; rests fill the beats before it.
// It sounds its pattern's first step at least, written shorter where the
// next chord comes sooner. A step counts the value of the note it writes,
// its dot included, in the beats and in the Duration; a triplet group
// that does not fit whole is written, counted and played in plain values.
// What a cut leaves of a beam group of the pattern is grouped on its own
// when it has two notes or more, and no note is left selected.
// A note's Duration is cut where its chord ends, where its bar ends as
// played, or where its key is struck again on the staff (strum offsets and
// the next bar's notes included), its symbol keeping its value; the notes
// the bar before generated end where this bar strikes their keys.
// Each pitch is written as a tone of its chord on the staff's key
// (AccompSpelling.h), on the step at which the clef in force at the note and
// the staff's octave shift write it (model::StepOfKey, the step a click
// there reads as that pitch and the editor's placing keeps), with the
// accidentals that draw it at the pitch it sounds. Elements are sorted
// afterwards and the measure widened to keep a column after its last note,
// whether its chords were placed whole or cut.
AccompResult GenerateAccompaniment(model::Score &score, model::ScoreView &view, int16_t measure,
                                   int16_t staff, const AccompOptions &options, const AccompHooks &hooks);

// GenerateAccompaniment of each of `measures` in turn (as ChordMeasures
// lists them, nothing selected before), the counts summed. What each bar
// reads of the bars before it is carried from one to the next, so that the
// accompaniment of every bar of a score takes time in proportion to it.
AccompResult GenerateAccompaniments(model::Score &score, model::ScoreView &view,
                                    const std::vector<int16_t> &measures, int16_t staff,
                                    const AccompOptions &options, const AccompHooks &hooks);

} // namespace tavrino::staves
