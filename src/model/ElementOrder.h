#pragma once

// The order of the element list and the small operations that keep or search
// it. Readers of ScoreData walk it from the start and rely on three things:
// measures never go backwards, the elements of one measure form one run, and
// inside a run the elements follow the in-measure sort key below.
//
// Every index read from a record is checked: an element whose record index
// lies outside its array (0..upper bound) is treated as having no record (it
// sorts with key 0, matches no lookup and is never shifted).

#include "model/Score.h"

#include <cstdint>
#include <vector>

namespace tavrino::model {

// The in-measure sort key of an element: channel, then staff, then position
// key, each compared as a number. Elements of equal keys keep their order in
// the list, which is what tells the title block's title from its subtitle.
struct ElementSortKey
{
    int Channel = 0;
    int Staff = 0;
    double Position = 0.0;

    friend bool operator<(const ElementSortKey &a, const ElementSortKey &b)
    {
        if (a.Channel != b.Channel)
            return a.Channel < b.Channel;
        if (a.Staff != b.Staff)
            return a.Staff < b.Staff;
        return a.Position < b.Position;
    }
    bool operator==(const ElementSortKey &) const = default;
};

// The sort key of element i; all zero when i names no element.
ElementSortKey SortKeyOf(const Score &score, int32_t i);

// The position key of an element: X x 1000 for a glyph symbol, + 1 for a
// controller event (codes 150..198), + 2 for a note with SortPriority set,
// + 3 for any other note-like record, 0 for everything else (and for an X
// that is not finite). Exact in double for every float X, so that a triplet
// member's third of a column, a place of 1000 columns or more and a
// negative place all keep their order, and the kind offsets tell apart
// elements at one place however far right it lies.
double ElementPositionKey(const Score &score, const ScoreElement &e);

// A measure's elements where they stand in the list: indexes First..End-1.
struct ElementRun
{
    int32_t First = 1;
    int32_t End = 1;

    bool Empty() const { return End <= First; }
    bool operator==(const ElementRun &) const = default;
};

// The run of measure m, found by halving the list, whose measures never go
// backwards: empty, at the index where m's elements would stand, when it
// has none. In a broken list it is one run of m's elements or none.
ElementRun MeasureRun(const Score &score, int16_t m);

// Re-orders the run's elements by their sort key, keeping the order of
// elements with equal keys.
void SortElementRun(Score &score, ElementRun run);

// The indexes of the run's elements in the order the page reads them: by
// sort key, equal keys as they stand. What plays and what reads the notes
// as played walk this order, whatever order the list holds (a file saved
// under an earlier key keeps its own until an edit sorts the measure).
void PageOrderOfRun(const Score &score, ElementRun run, std::vector<int32_t> &order);

// Moves element i, just appended as the last entry, down to the end of its
// measure's run: in front of the first element of a later measure. Nothing
// happens when i is 1, outside the list, or already at the end of its run.
void PlaceElementInOrder(Score &score, int32_t i);

// Moves the elements appended from index `first` on, all of the measure
// whose run was `run` before they were appended, to the end of that run
// (as PlaceElementInOrder moves one): one move of what follows the run for
// all of them. Returns the run with them.
ElementRun PlaceAppendedElements(Score &score, ElementRun run, int32_t first);

// Re-orders the elements of measure m by their sort key, keeping the order
// of elements with equal keys. The sorted elements go back into the places
// the measure's elements occupied, so a measure whose elements are not one
// run (a broken list) loses and duplicates nothing.
void SortMeasureElements(Score &score, int16_t m);

// Sets FirstElement of every measure 1.. that has elements to the index of
// its first element. Measure 0, empty measures and measures without a record
// in MeasureData are left alone.
void SetMeasureFirstElements(Score &score);

// Index of the first element whose Measure is m or more; the upper bound + 1
// when there is none (1 for an empty list).
int32_t FindMeasureInsertIndex(const Score &score, int16_t m);

// Element index of the first note of (staff, measure) whose Key is key and
// whose X is exactly x; 0 when there is none. The scan stops at the first
// element of a later measure.
int32_t FindNoteAt(const Score &score, int16_t staff, int16_t measure, uint8_t key, float x);

// Element index of the first note of (staff, measure) with this code, exactly
// this X and this stem direction. Without such a note: -1 when another note
// of that staff and measure stands at x, 0 when the position is free.
int32_t FindNoteByCode(const Score &score, int16_t staff, int16_t measure, int16_t code, float x,
                       int16_t stem);

// Moves every note of (staff, measure) whose X is x or more half a column to
// the right (note and element alike). The walk covers the measure's whole
// run: a measure is sorted by channel first, so staves need not be in order.
void ShiftNotesRight(Score &score, int16_t staff, int16_t measure, float x);

// Moves every note of (staff, measure) whose X is strictly more than x by dx
// columns (element first, the note takes the element's new X). Walks from the
// measure's run to the end of the list. Returns 1 when a note moved, else 0.
int32_t ShiftElementsAfter(Score &score, int16_t staff, int16_t measure, float x, float dx);

// The same within the elements of `run` alone.
int32_t ShiftElementsAfter(Score &score, ElementRun run, int16_t staff, int16_t measure, float x, float dx);

// Clears Mark of every element and DeleteMark of every record of NoteData,
// SymbolData, GraphicData and StringData.
void ClearMarks(Score &score);

// Overwrites Code, X, Y, Key, Velocity, Duration, StartTiming and StemDown of
// NoteData(index) and nothing else. Returns false (and changes nothing) when
// index names no record.
bool SetNoteData(Score &score, int32_t index, int16_t code, float x, float y, uint8_t key, uint8_t velocity,
                 uint16_t duration, int16_t startTiming, uint8_t stemDown);

// The note record of element e, or nullptr when e is no note element or its
// NoteIndex names no record. Likewise the glyph symbol record.
const ScoreNote *NoteOf(const Score &score, const ScoreElement &e);
ScoreNote *NoteOf(Score &score, const ScoreElement &e);
const ScoreSymbol *SymbolOf(const Score &score, const ScoreElement &e);

// The MIDI channel an element placed on `staff` carries: the staff's own, 0
// when no such staff exists.
uint8_t ChannelOfStaff(const Score &score, int staff);

} // namespace tavrino::model
