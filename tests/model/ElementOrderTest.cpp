/*
 * Checks how a score's element list is ordered and searched. The list is ScoreData, read from
 * index 1, and the record lists are indexed the same way. SortKeyOf gives each element a key of
 * channel, staff and position. SortMeasureElements sorts one measure's elements by that key
 * without reordering ties. PlaceElementInOrder, SetMeasureFirstElements and FindMeasureInsertIndex
 * keep and use the per-measure runs. The find, shift, mark-clearing and note-setting helpers are
 * checked on one staff and measure at a time. The fixtures' Append helpers return the new
 * element's index, which the tests keep to track elements.
 */
#include "model/ElementOrder.h"

#include "common/ScoreFixtures.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>

using namespace tavrino::model;
using namespace tavrino::test;

namespace tavrino::model {
// Lets gtest print a key in a failure message as {channel, staff, position}, instead of as raw
// bytes.
void PrintTo(const ElementSortKey &k, std::ostream *os)
{
    *os << "{" << k.Channel << ", " << k.Staff << ", " << k.Position << "}";
}
} // namespace tavrino::model

namespace {

// The note record index of each element 1..n, in list order: shows where the
// elements went after a sort.
std::vector<int32_t> NoteOrder(const Score &score)
{
    std::vector<int32_t> order;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        order.push_back(score.ScoreData[i].NoteIndex);
    return order;
}

// The measure of each element 1..n, in list order.
std::vector<int16_t> Measures(const Score &score)
{
    std::vector<int16_t> m;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        m.push_back(score.ScoreData[i].Measure);
    return m;
}

} // namespace

TEST(ElementOrder, SortKeyIsChannelStaffAndPositionKey)
{
    Score score = MakeScore(2, 2);
    AppendNote(score, 2, 1, 1.5f);                        // channel 1
    AppendSymbol(score, 1, 1, 0.25f);                     // X x 1000
    AppendNote(score, 1, 1, 2.0f, SymController);         // + 1
    AppendNote(score, 1, 1, 2.0f, SymNoteQuarter, 60, 1); // + 2
    AppendNote(score, 1, 1, 2.0f, SymControllerLast);     // 199 sorts as a note: + 3
    AppendText(score, 1, 1, "x");                         // 0
    AppendNote(score, 1, 1, std::numeric_limits<float>::quiet_NaN());

    // Position is X times 1000 plus the kind's rank at that place: symbol 0, controller 1,
    // priority note 2, note 3. For example, X 1.5 as a plain note gives 1500 + 3 = 1503, and X
    // 0.25 as a symbol gives 250. SymControllerLast ranks as a note. Text and a NaN X both give 0.
    const std::vector<ElementSortKey> expected{
        {1, 2, 1503.0}, {0, 1, 250.0}, {0, 1, 2001.0}, {0, 1, 2002.0},
        {0, 1, 2003.0}, {0, 1, 0.0},   {0, 1, 0.0},
    };
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(SortKeyOf(score, int32_t(k + 1)), expected[k]) << "element " << k + 1;
    // An index past the end of the list gives the default key.
    EXPECT_EQ(SortKeyOf(score, 99), ElementSortKey{});
}

// Places that are no whole thousandth of a column (a triplet's thirds, a
// quintuplet's fifths, a grace note just before its note), places of 1000
// columns or more and places left of the measure's start, each element kind
// among them: after a sort they stand by place, and at one place by kind,
// whatever order they were appended in.
TEST(ElementOrder, EveryPlaceSortsByItsNumberAndKind)
{
    // Listed in rank order, so within one X the `sorted` table already stands in the order the
    // sort must produce.
    enum Kind { Symbol, Controller, Priority, Note };
    const struct
    {
        float x;
        Kind kind;
    } sorted[] = {
        {-32767.0f, Note},
        {-1.5f, Note},
        {-0.5f, Symbol},
        {-0.5f, Note},
        {0.2f, Note},
        {0.25f, Note},
        {0.9f, Note},
        {1.0f, Symbol},
        {1.0f, Note},
        {1.0f / 3.0f + 1, Symbol},
        {1.0f / 3.0f + 1, Controller},
        {1.0f / 3.0f + 1, Priority},
        {1.0f / 3.0f + 1, Note},
        {1.6666666f, Note},
        {2.0f, Note},
        {2.3333333f, Note},
        {2.8333333f, Note},
        {3.0f, Note},
        {3.1875f, Note},
        {3.3333333f, Note},
        {3.4f, Note},
        {9.999f, Note},
        {10.0f, Note},
        {99.9f, Note},
        {999.5f, Note},
        {1000.0f, Note},
        {1000.25f, Note},
        {12345.5f, Note},
        {30000.0f, Symbol},
        {30000.0f, Controller},
        {30000.0f, Priority},
        {30000.0f, Note},
        {32767.0f, Note},
    };
    // Appended back to front, then front to back: both sort the same.
    for (const bool reversed : {true, false}) {
        Score score = MakeScore(1, 1);
        const int n = int(std::size(sorted));
        for (int k = 0; k < n; ++k) {
            const auto &c = sorted[reversed ? n - 1 - k : k];
            // The returned element index is used to stamp each record with its append number k.
            const int e = c.kind == Symbol ? AppendSymbol(score, 1, 1, c.x)
                          : c.kind == Controller
                              ? AppendNote(score, 1, 1, c.x, SymController)
                              : AppendNote(score, 1, 1, c.x, SymNoteQuarter, 60, c.kind == Priority ? 1 : 0);
            // The record's number shows where each went.
            if (c.kind == Symbol)
                score.SymbolData[std::size_t(score.ScoreData[std::size_t(e)].SymbolIndex)].Code = 1000 + k;
            else
                NoteAt(score, e).Key = uint8_t(k);
        }
        // A single call must sort the whole run, whichever of the two append orders was used.
        SortMeasureElements(score, 1);
        for (int k = 0; k < n; ++k) {
            const ScoreElement &e = score.ScoreData[std::size_t(k + 1)];
            const int appended = reversed ? n - 1 - k : k;
            // Reads back the stamp: a symbol's Code minus 1000, or a note's Key. The table has 33
            // entries, so each stamp fits in the uint8_t Key.
            const int got = e.Kind == kKindSymbol ? score.SymbolData[std::size_t(e.SymbolIndex)].Code - 1000
                                                  : score.NoteData[std::size_t(e.NoteIndex)].Key;
            EXPECT_EQ(got, appended) << "place " << k << ": x " << sorted[k].x << ", reversed " << reversed;
        }
    }
}

TEST(ElementOrder, EqualKeysKeepTheOrderOfTheirElements)
{
    Score score = MakeScore(1, 1);
    for (int i = 1; i <= 12; ++i)
        AppendNote(score, 1, 1, float(i)); // notes 1..12, each at its own X
    // Elements 8 to 11 get the same channel, staff, position and kind class,
    // across the step from one digit to two.
    for (int i = 8; i <= 11; ++i)
        score.NoteData[std::size_t(i)].X = 5.0f;
    // Notes 1..7 move to 0.1..0.7, below the shared 5.0 of notes 8..11, and note 12 stays at 12.
    // The list is therefore already in key order, and any change could only come from reordering
    // the tie among 8..11.
    for (int i = 1; i <= 7; ++i)
        score.NoteData[std::size_t(i)].X = float(i) / 10.0f;

    // Sorted again and again, they stay in the order they stood.
    for (int sort = 1; sort <= 3; ++sort) {
        // Repeating the sort shows that ties keep their order on every pass, not only on the
        // first.
        SortMeasureElements(score, 1);
        EXPECT_EQ(NoteOrder(score), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << sort;
    }
}

TEST(ElementOrder, AtOnePositionSymbolThenControllerThenPriorityNoteThenNote)
{
    Score score = MakeScore(2, 1);
    const int note = AppendNote(score, 1, 1, 2.0f);
    const int priority = AppendNote(score, 1, 1, 2.0f, SymNoteQuarter, 64, 1);
    const int controller = AppendNote(score, 1, 1, 2.0f, SymController);
    const int symbol = AppendSymbol(score, 1, 1, 2.0f);
    const int text = AppendText(score, 1, 1, "t");
    const int graphic = AppendGraphic(score, 1, 1);
    const int marker = AppendElement(score, 1, 1, 3.0f, kKindMeasureMarker);
    // Staff 2 plays on channel 1, so its note at X 0 still sorts after every channel-0 element.
    const int otherChannel = AppendNote(score, 2, 1, 0.0f); // staff 2, channel 1
    score.ScoreData[std::size_t(otherChannel)].X = 0.0f;

    // A copy of the unsorted list, so that the test can compare whole elements. The indexes in
    // `expected` are places in this copy.
    std::vector<ScoreElement> before = score.ScoreData;
    SortMeasureElements(score, 1);

    // Text, graphic and marker have key 0 and keep their order.
    const std::vector<int> expected{text, graphic, marker, symbol, controller, priority, note, otherChannel};
    ASSERT_EQ(score.ScoreData.size(), before.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(score.ScoreData[k + 1], before[std::size_t(expected[k])]) << "place " << k + 1;
}

TEST(ElementOrder, ChannelIsTheFirstKey)
{
    Score score = MakeScore(2, 1);
    score.StaffData[1].Channel = 1;
    score.StaffData[2].Channel = 0;
    // The staff-1 note at X 0 loses to the staff-2 note at X 3, because channel is compared before
    // staff or position.
    AppendNote(score, 1, 1, 0.0f); // staff 1, channel 1
    AppendNote(score, 2, 1, 3.0f); // staff 2, channel 0
    SortMeasureElements(score, 1);
    EXPECT_EQ(score.ScoreData[1].Staff, 2);
    EXPECT_EQ(score.ScoreData[2].Staff, 1);
}

TEST(ElementOrder, SortTouchesOnlyItsMeasure)
{
    Score score = MakeScore(1, 3);
    AppendNote(score, 1, 1, 3.0f);
    AppendNote(score, 1, 1, 1.0f);
    AppendNote(score, 1, 3, 2.0f);
    AppendNote(score, 1, 3, 1.0f);
    const Score before = score;

    // Measure 2 has no elements, so the list must stay exactly as it was.
    SortMeasureElements(score, 2); // no elements
    EXPECT_EQ(score.ScoreData, before.ScoreData);

    SortMeasureElements(score, 3);
    // Only measure 3's two notes swap. Measure 1's notes stay in append order (X 3 before X 1),
    // although they are out of key order.
    EXPECT_EQ(NoteOrder(score), (std::vector<int32_t>{1, 2, 4, 3}));
}

TEST(ElementOrder, SortOfABrokenRunKeepsEveryElement)
{
    // Measure 1's elements are split by a measure-2 element: the sorted run
    // goes back into the same places instead of overwriting its neighbour.
    Score score = MakeScore(1, 2);
    AppendNote(score, 1, 1, 3.0f);
    AppendNote(score, 1, 2, 1.0f);
    AppendNote(score, 1, 1, 1.0f);
    SortMeasureElements(score, 1);
    // The measure-1 notes at places 1 and 3 trade places: note 3 (X 1.0) goes first and note 1
    // last. The measure-2 note keeps place 2.
    EXPECT_EQ(NoteOrder(score), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(Measures(score), (std::vector<int16_t>{1, 2, 1}));
}

TEST(ElementOrder, SortsAnElementWithABadRecordIndexAsKeyZero)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 1.0f);
    const int bad = AppendNote(score, 1, 1, 2.0f);
    score.ScoreData[std::size_t(bad)].NoteIndex = 999;
    const int badSymbol = AppendSymbol(score, 1, 1, 3.0f);
    score.ScoreData[std::size_t(badSymbol)].SymbolIndex = -4;
    // A NoteIndex outside the note records gives position 0, as does a negative SymbolIndex.
    EXPECT_EQ(SortKeyOf(score, bad).Position, 0.0);
    // Both bad elements have key 0, so they come before the note at 1.0 in their old order. Their
    // indexes are carried along unchanged.
    SortMeasureElements(score, 1);
    EXPECT_EQ(score.ScoreData[1].NoteIndex, 999);
    EXPECT_EQ(score.ScoreData[2].SymbolIndex, -4);
    EXPECT_EQ(score.ScoreData[3].NoteIndex, 1);
}

TEST(ElementOrder, PlaceMovesTheAppendedElementToTheEndOfItsRun)
{
    Score score = MakeScore(1, 3);
    AppendNote(score, 1, 1, 1.0f);
    AppendNote(score, 1, 2, 1.0f);
    AppendNote(score, 1, 2, 2.0f);
    AppendNote(score, 1, 3, 1.0f);
    const int added = AppendNote(score, 1, 2, 3.0f);
    // The measure-2 note appended at the end moves to place 4, right after the other measure-2
    // elements. The measure-3 element moves down to place 5.
    PlaceElementInOrder(score, added);
    EXPECT_EQ(Measures(score), (std::vector<int16_t>{1, 2, 2, 2, 3}));
    EXPECT_EQ(NoteOrder(score), (std::vector<int32_t>{1, 2, 3, 5, 4}));

    // Already at the end of its run, index 1, and indexes outside the list.
    const int last = AppendNote(score, 1, 3, 2.0f);
    const Score withLast = score;
    // The element already at its run's end, index 1, and indexes 0, negative or past the list's
    // end all leave the list unchanged.
    for (int i : {last, 1, 0, -1, last + 1, 40000}) {
        PlaceElementInOrder(score, i);
        EXPECT_EQ(score.ScoreData, withLast.ScoreData) << i;
    }
}

TEST(ElementOrder, FirstElementsFollowTheRunsAndSkipEmptyMeasures)
{
    Score score = MakeScore(1, 4);
    score.MeasureData[0].FirstElement = 77;
    score.MeasureData[3].FirstElement = 55;
    AppendSymbol(score, 1, 0, 1.0f); // time-signature column
    AppendNote(score, 1, 1, 1.0f);
    AppendNote(score, 1, 1, 2.0f);
    AppendNote(score, 1, 2, 1.0f);
    AppendNote(score, 1, 4, 1.0f);
    AppendNote(score, 1, 9, 1.0f); // measure without a record: ignored
    // Only measures 1..4 are set. Measure 0's entry keeps 77 although element 1 is in measure 0.
    // Empty measure 3 keeps its old 55. Measure 9 has no MeasureData entry and is skipped.
    SetMeasureFirstElements(score);
    EXPECT_EQ(score.MeasureData[0].FirstElement, 77);
    EXPECT_EQ(score.MeasureData[1].FirstElement, 2);
    EXPECT_EQ(score.MeasureData[2].FirstElement, 4);
    EXPECT_EQ(score.MeasureData[3].FirstElement, 55);
    EXPECT_EQ(score.MeasureData[4].FirstElement, 5);
}

TEST(ElementOrder, InsertIndexIsTheStartOfTheRunOrPastTheEnd)
{
    Score score = MakeScore(1, 5);
    // With no elements, the insert index is 1.
    EXPECT_EQ(FindMeasureInsertIndex(score, 1), 1); // empty list
    AppendNote(score, 1, 1, 1.0f);
    AppendNote(score, 1, 3, 1.0f);
    AppendNote(score, 1, 3, 2.0f);
    const struct
    {
        int16_t measure;
        int32_t index;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(FindMeasureInsertIndex(score, c.measure), c.index) << c.measure;
}

TEST(ElementOrder, FindNoteAtNeedsKeyAndExactX)
{
    Score score = MakeScore(2, 3);
    AppendNote(score, 1, 1, 1.0f, SymNoteQuarter, 60);
    const int hit = AppendNote(score, 1, 2, 1.0f, SymNoteQuarter, 62);
    AppendNote(score, 2, 2, 2.0f, SymNoteQuarter, 64);
    AppendSymbol(score, 1, 2, 2.0f);
    AppendNote(score, 1, 3, 2.0f, SymNoteQuarter, 64);
    // The arguments are staff, measure, key and X. The result is the matching element's index, or
    // 0 when none matches.
    EXPECT_EQ(FindNoteAt(score, 1, 2, 62, 1.0f), hit);
    // X is compared exactly, so a difference of 0.0001 already misses.
    EXPECT_EQ(FindNoteAt(score, 1, 2, 62, 1.0001f), 0);
    EXPECT_EQ(FindNoteAt(score, 1, 2, 60, 1.0f), 0);
    EXPECT_EQ(FindNoteAt(score, 1, 2, 64, 2.0f), 0); // staff 2's note, measure 3's note
    // The staff-2 note is element 3.
    EXPECT_EQ(FindNoteAt(score, 2, 2, 64, 2.0f), 3);
}

TEST(ElementOrder, FindNoteByCodeFlagsAnOccupiedPosition)
{
    Score score = MakeScore(1, 2);
    AppendNote(score, 1, 1, 2.0f, SymNoteHalf); // other code at the same X: sets the flag
    const int exact = AppendNote(score, 1, 1, 2.0f, SymNoteQuarter);
    // Record 2 is the quarter note; with StemDown set, only a call whose last argument is 1
    // matches it exactly.
    score.NoteData[2].StemDown = 1;
    AppendNote(score, 1, 2, 4.0f, SymNoteQuarter);

    EXPECT_EQ(FindNoteByCode(score, 1, 1, SymNoteQuarter, 2.0f, 1), exact);
    // A note of another code, or of another stem direction, stands at this X, so the result is -1
    // instead of 0.
    EXPECT_EQ(FindNoteByCode(score, 1, 1, SymNoteQuarter, 2.0f, 0), -1);
    EXPECT_EQ(FindNoteByCode(score, 1, 1, SymNoteEighth, 2.0f, 0), -1);
    // No note stands at X 3.0 in measure 1, so the result is 0.
    EXPECT_EQ(FindNoteByCode(score, 1, 1, SymNoteQuarter, 3.0f, 0), 0);
    EXPECT_EQ(FindNoteByCode(score, 1, 1, SymNoteQuarter, 4.0f, 0), 0); // measure 2's note
}

TEST(ElementOrder, ShiftNotesRightIncludesXButShiftAfterDoesNot)
{
    Score score = MakeScore(2, 2);
    AppendNote(score, 1, 1, 1.0f);
    AppendNote(score, 1, 1, 2.0f);
    AppendSymbol(score, 1, 1, 3.0f);
    AppendNote(score, 1, 1, 3.0f);
    AppendNote(score, 2, 1, 3.0f);

    // Shifts every staff-1 measure-1 note at X 2.0 or later by 0.5: notes at 2.0 and 3.0 go to 2.5
    // and 3.5. Both the note record's X and its element's X change.
    ShiftNotesRight(score, 1, 1, 2.0f);
    EXPECT_FLOAT_EQ(score.NoteData[1].X, 1.0f);
    EXPECT_FLOAT_EQ(score.NoteData[2].X, 2.5f);
    EXPECT_FLOAT_EQ(score.ScoreData[2].X, 2.5f);
    EXPECT_FLOAT_EQ(score.SymbolData[1].X, 3.0f); // symbols stay
    EXPECT_FLOAT_EQ(score.NoteData[3].X, 3.5f);
    EXPECT_FLOAT_EQ(score.NoteData[4].X, 3.0f); // other staff

    // Only notes beyond 2.5 move, here by 1.25, and the call returns the number moved. Note 3 goes
    // from 3.5 to 4.75, in record and element (element 4, after the symbol's element 3). Empty
    // measure 2 returns 0.
    EXPECT_EQ(ShiftElementsAfter(score, 1, 1, 2.5f, 1.25f), 1);
    EXPECT_FLOAT_EQ(score.NoteData[2].X, 2.5f); // exactly at x: stays
    EXPECT_FLOAT_EQ(score.NoteData[3].X, 4.75f);
    EXPECT_FLOAT_EQ(score.ScoreData[4].X, 4.75f);
    EXPECT_EQ(ShiftElementsAfter(score, 1, 2, 0.0f, 1.0f), 0);
}

TEST(ElementOrder, ShiftNotesRightReachesALowerStaffOnALaterChannel)
{
    // Staff 1 plays on channel 5, staff 2 on channel 0: the measure's run
    // holds staff 2 first, and staff 1's notes must still move.
    Score score = MakeScore(2, 1);
    score.StaffData[1].Channel = 5;
    AppendNote(score, 2, 1, 2.0f);
    AppendNote(score, 1, 1, 2.0f);
    // The element carries the channel of its staff, 5 here.
    score.ScoreData[2].Channel = 5;
    // The staff-2 note comes first in the run. The shift must pass it and still reach staff 1's
    // note.
    ShiftNotesRight(score, 1, 1, 1.0f);
    EXPECT_FLOAT_EQ(score.NoteData[1].X, 2.0f);
    EXPECT_FLOAT_EQ(score.NoteData[2].X, 2.5f);
}

TEST(ElementOrder, ShiftAfterMovesFromTheElementsX)
{
    // The element's X leads: the note takes the element's new X.
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 2.0f);
    score.ScoreData[1].X = 1.75f;
    ShiftElementsAfter(score, 1, 1, 1.0f, 1.0f);
    // The element's 1.75 plus 1.0 gives 2.75, not the note record's 2.0 plus 1.0.
    EXPECT_FLOAT_EQ(score.NoteData[1].X, 2.75f);
}

TEST(ElementOrder, ClearMarksClearsSelectionAndDeleteMarks)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 1.0f);
    AppendSymbol(score, 1, 1, 1.0f);
    AppendText(score, 1, 1, "t");
    AppendGraphic(score, 1, 1);
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        score.ScoreData[i].Mark = uint8_t(i % 2 + 1);
    score.NoteData[1].DeleteMark = 1;
    score.SymbolData[1].DeleteMark = 1;
    score.StringData[1].DeleteMark = 1;
    score.GraphicData[1].DeleteMark = 1;
    ClearMarks(score);
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        EXPECT_EQ(score.ScoreData[i].Mark, 0);
    EXPECT_EQ(score.NoteData[1].DeleteMark, 0);
    EXPECT_EQ(score.SymbolData[1].DeleteMark, 0);
    EXPECT_EQ(score.StringData[1].DeleteMark, 0);
    EXPECT_EQ(score.GraphicData[1].DeleteMark, 0);
}

TEST(ElementOrder, SetNoteDataOverwritesOnlyTheMainFields)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 1.0f);
    score.NoteData[1].Staccato = 1;
    score.NoteData[1].Dots = 2;
    // The arguments set code, X, Y, key, velocity, duration, start timing and stem direction.
    ASSERT_TRUE(SetNoteData(score, 1, SymNoteEighth, 2.5f, -3.0f, 67, 90, 60, -4, 1));
    const ScoreNote &n = score.NoteData[1];
    EXPECT_EQ(n.Code, SymNoteEighth);
    EXPECT_FLOAT_EQ(n.X, 2.5f);
    EXPECT_FLOAT_EQ(n.Y, -3.0f);
    EXPECT_EQ(n.Key, 67);
    EXPECT_EQ(n.Velocity, 90);
    EXPECT_EQ(n.Duration, 60);
    EXPECT_EQ(n.StartTiming, -4);
    EXPECT_EQ(n.StemDown, 1);
    EXPECT_EQ(n.Staccato, 1);
    EXPECT_EQ(n.Dots, 2);
    // Only the note record's X changes; the element keeps its own X.
    EXPECT_FLOAT_EQ(score.ScoreData[1].X, 1.0f);

    const Score before = score;
    // Note index 2 is past the one record and -1 is negative: both return false and change
    // nothing.
    EXPECT_FALSE(SetNoteData(score, 2, SymNoteHalf, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(SetNoteData(score, -1, SymNoteHalf, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(score.NoteData, before.NoteData);
}
