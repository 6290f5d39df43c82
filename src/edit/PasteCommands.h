#pragma once

// Pasting copy-marked elements at the insertion cursor, within a score
// (from a copy of its records taken as the paste begins) and between score
// windows (from the main window's copy buffers through a staging area of
// the window's own). The undo snapshot is the edit scope's: a paste that
// changes nothing leaves the last edit's.

#include "model/CopyPaste.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <functional>

namespace tavrino::edit {

// The clock of a paste, replaceable in tests.
struct PasteClock
{
    std::function<int64_t()> NowMs; // a millisecond clock
};

// The system's steady millisecond clock.
PasteClock SystemPasteClock();

// Least time between the end of one paste and the start of the next.
constexpr int64_t kPasteRepeatGapMs = 1000;

struct PasteResult
{
    bool Ran = false;     // not ignored: the window redraws the score
    int32_t Inserted = 0; // elements inserted
    bool Changed = false; // elements inserted or measures appended
};

// Inserts copies of the copy-marked elements of `source` (with their
// symbol, note, text and graphic records) on the cursor's staff from the
// cursor's measure and position on. Each new source measure goes into the
// next target measure (appended when the score has none). The elements of a
// source measure keep their places relative to each other, shifted as one:
// the notes at the source gaps, and a chord symbol, a mark, a text or a
// curve's end over the same note as in the source. They go in room made for
// them: what stood at or right of their place (a note there, with its
// accidentals and grace notes) moves right by the room they take (the
// notes' model::PastedRunWidth, and what stands before the first or past
// the last), with what belongs to it (edit/MeasureRoom.h);
// tuplet ids are offset by the paste's draw so they never join the source's
// tuplets; a note playing its source staff's program (source.StaffData) takes
// the target staff's. A pasted note keeps the note it is written as (letter
// and octave) and stands where the target's clef writes it, with the
// alteration the target's key and accidentals give it; a pasted clef places
// the notes it reads up to the staff's next clef (edit/WrittenPitch.h).
// Every target measure is re-sorted and re-measured after each insertion;
// the edit scope around the paste flows the pages.
//
// Ignored (Ran false) within 1000 ms of the previous paste, with a cursor
// tag of another form or naming no staff or measure of the score, or with
// an empty source. Stops inserting, keeping what it inserted, when an array
// of the score is full. Sets view.LastPasteTime at the end.
PasteResult PasteData(model::Score &score, model::ScoreView &view, const model::PasteRecords &source,
                      const PasteClock &clock = SystemPasteClock());

// The paste between score windows: the buffers' records go into the staging
// area and are pasted from there, so the undo snapshot keeps this score.
PasteResult PasteDataFromNote(model::Score &score, model::ScoreView &view,
                              model::InterScoreCopyBuffers &buffers, model::PasteStaging &staging,
                              const PasteClock &clock = SystemPasteClock());

} // namespace tavrino::edit
