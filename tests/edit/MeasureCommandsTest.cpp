/*
 * Exercises the measure commands on small generated scores: adding, inserting and deleting
 * measures, changing and recalculating a measure's width, and the horizontal scroll range. It also
 * runs the add command through RunEdit so the cursor follows the new measure. MeasureWindow builds
 * each score with a marker and a note per staff and measure, lays it out, and points the cursor
 * tag at staff 1 of measure 2. Commands read their target measure from that tag, or from an
 * explicit number when their gubun argument is 1. Checks compare the measure, element and grid
 * arrays before and after, and CountsMatchArrays checks that the score's counts agree with its
 * arrays.
 */
#include "edit/MeasureCommands.h"

#include "common/ScoreFixtures.h"
#include "edit/EditScope.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/PlacingRange.h"
#include "model/StaffMeasureGrid.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using namespace tavrino;
using namespace tavrino::model;
using test::AppendElement;
using test::AppendGraphic;
using test::AppendNote;
using test::AppendSymbol;

namespace {

// A score of `staves` staves and `measures` measures of width 4, a marker
// per staff in every measure and one note per staff and measure, laid out
// on the default canvas, with the cursor on staff 1 of measure 2.
struct MeasureWindow
{
    // The score under test. ScoreData is used from slot 1 on; every helper below skips slot 0.
    Score score;
    ScoreView view;

    // Each note's key is 60 plus its measure number, so a key still tells which original measure a
    // note came from after measures shift (64 for measure 4). Layout runs last, after the data and
    // cursor tag are set.
    MeasureWindow(int staves, int measures)
    {
        score = test::MakeScore(staves, measures);
        for (int m = 1; m <= measures; ++m) {
            score.MeasureData[m].Beats = 4;
            score.MeasureData[m].Tempo = 100;
            for (int s = 1; s <= staves; ++s)
                AppendElement(score, int16_t(s), int16_t(m), 0.0f, kKindMeasureMarker);
            for (int s = 1; s <= staves; ++s)
                AppendNote(score, int16_t(s), int16_t(m), 1.0f, SymNoteQuarter, uint8_t(60 + m));
        }
        view.CurrentStaff = 1;
        view.CurrentMeasure = 1;
        view.CanvasReady = -1;
        view.CursorTag = MakeCursorTag(1, 2, 0.5f, 1);
        layout::LayoutPages(score, view);
    }

    // Counts elements of one kind in measure m, scanning from slot 1; each bool test adds 0 or 1.
    int CountInMeasure(int m, uint8_t kind) const
    {
        int n = 0;
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
            n += score.ScoreData[i].Measure == m && score.ScoreData[i].Kind == kind;
        return n;
    }

    // Puts elements appended by a test back into measure order.
    void Reorder()
    {
        // A stable sort moves elements a test appended at the end into their measure's run while
        // keeping the order within each measure, and it leaves slot 0 in place.
        std::stable_sort(score.ScoreData.begin() + 1, score.ScoreData.end(),
                         [](const ScoreElement &a, const ScoreElement &b) { return a.Measure < b.Measure; });
    }

    // True when measure numbers never decrease from slot 1 on; commands that shift measures must
    // keep this order.
    bool MeasuresAscend() const
    {
        for (std::size_t i = 2; i < score.ScoreData.size(); ++i)
            if (score.ScoreData[i].Measure < score.ScoreData[i - 1].Measure)
                return false;
        return true;
    }
};

} // namespace

TEST(MeasureCommands, AddMeasureTakesThePreviousTempoOrTheTempoBox)
{
    // Measure 4 copies measure 3's tempo when it is 90, but a 0 or 400 there is passed over in
    // favour of the 96 in the tempo box.
    for (const auto &[previous, expected] : {std::pair{90, 90}, {0, 96}, {400, 96}}) {
        MeasureWindow w(2, 3);
        w.score.MeasureData[3].Tempo = int16_t(previous);
        w.score.MeasureData[3].BarType = 3;
        w.score.StaffMeasureData.At(2, 3).KeySignature = 4;
        w.view.TempoText = "96";
        w.view.CurrentStaff = 2;
        const auto r = edit::AddMeasure(w.score, w.view);
        ASSERT_TRUE(r.Changed);
        ASSERT_EQ(w.score.MeasureCount, 4);
        // The new measure gets four beats, width 4 and a plain bar, even though measure 3 has bar
        // type 3. It gets a single marker, appended last on the current staff 2 with channel 1,
        // and staff 2 keeps key signature 4 from the measure before.
        const ScoreMeasure &m = w.score.MeasureData[4];
        EXPECT_EQ(m.Beats, 4);
        EXPECT_FLOAT_EQ(m.Width, 4.0f);
        EXPECT_EQ(m.Tempo, expected) << previous;
        EXPECT_EQ(m.BarType, 0);
        EXPECT_EQ(w.CountInMeasure(4, kKindMeasureMarker), 1);
        EXPECT_EQ(w.score.ScoreData.back().Staff, 2);
        EXPECT_EQ(w.score.ScoreData.back().Channel, 1);
        EXPECT_EQ(w.score.StaffMeasureData.At(2, 4).KeySignature, 4);
        EXPECT_TRUE(w.score.CountsMatchArrays());
    }
}

TEST(MeasureCommands, AddMeasureRefusesAtTheMeasureLimit)
{
    MeasureWindow w(1, 2);
    // Growing MeasureData to kMaxUpperBound + 1 slots puts its upper bound at the limit. Adding
    // one more must then be refused, leaving the elements and the modified flag untouched.
    w.score.MeasureData.resize(std::size_t(kMaxUpperBound) + 1);
    const auto before = w.score.ScoreData;
    EXPECT_FALSE(edit::AddMeasure(w.score, w.view).Changed);
    EXPECT_EQ(UpperBound(w.score.MeasureData), kMaxUpperBound);
    EXPECT_EQ(w.score.ScoreData, before);
    EXPECT_EQ(w.score.ScoreModified, 0);
}

TEST(MeasureCommands, InsertBeforeMeasureTwoShiftsEverythingAfterIt)
{
    MeasureWindow w(2, 3);
    w.score.MeasureData[2].BarType = 5;
    w.score.MeasureData[1].Tempo = 77;
    // A graphic spanning measures 1 to 2 checks that only the end lying at or after the insert
    // point moves.
    AppendGraphic(w.score, 1, 1);
    w.score.GraphicData[1].Measure2 = 2;
    w.Reorder();
    // Keys of notes from measure 2 on are recorded in element order to confirm that the shifted
    // notes keep their order.
    std::vector<uint8_t> keysBefore;
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Measure >= 2)
            keysBefore.push_back(w.score.NoteData[e.NoteIndex].Key);

    // Gubun 0 takes the measure from the cursor tag, measure 2, so the new bar goes before it.
    const auto r = edit::InsertMeasure(w.score, w.view, 0, 0);
    ASSERT_TRUE(r.Changed);
    EXPECT_EQ(w.score.MeasureCount, 4);
    EXPECT_EQ(w.score.MeasureData[2].BarType, 0); // a plain bar
    EXPECT_EQ(w.score.MeasureData[3].BarType, 5); // the measure it went before keeps its own
    // Tempo 77 comes from measure 1, the measure before the new one.
    EXPECT_EQ(w.score.MeasureData[2].Tempo, 77);
    EXPECT_FLOAT_EQ(w.score.MeasureData[2].Width, 4.0f);
    EXPECT_EQ(w.CountInMeasure(2, kKindMeasureMarker), 2);
    EXPECT_EQ(w.CountInMeasure(2, kKindNote), 0);
    EXPECT_EQ(w.CountInMeasure(3, kKindNote), 2);
    EXPECT_EQ(w.CountInMeasure(4, kKindNote), 2);
    EXPECT_TRUE(w.MeasuresAscend());
    // The new measure's only elements are its markers, one per staff in staff order, each with a
    // channel one less than its staff: staff 1 on 0, staff 2 on 1.
    int staff = 0;
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Measure == 2) {
            EXPECT_EQ(e.Staff, ++staff);
            EXPECT_EQ(e.Channel, staff - 1);
        }
    std::vector<uint8_t> keysAfter;
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Measure >= 3)
            keysAfter.push_back(w.score.NoteData[e.NoteIndex].Key);
    EXPECT_EQ(keysAfter, keysBefore);
    EXPECT_EQ(w.score.GraphicData[1].Measure1, 1);
    EXPECT_EQ(w.score.GraphicData[1].Measure2, 3);
    EXPECT_EQ(w.score.StaffMeasureData.MeasureUpperBound(), 4);
    EXPECT_EQ(w.view.CursorTag, "1,2,0.5,1"); // the cursor stays
    EXPECT_TRUE(w.score.CountsMatchArrays());
}

// The inserted bar takes the key in effect before it, and every later bar
// keeps its own: the flow that follows the insert asks the grid which bars
// open with a key change, before any page is drawn (which rebuilds it).
TEST(MeasureCommands, InsertedBarKeepsTheKeysOfTheBarsInTheGrid)
{
    // Bar 3 opens a key change. Inserting before bar 2 or 3 pushes that change to bar 4, and the
    // new bar takes the key before it (0). Inserting before bar 4 puts the new bar after the
    // change, so it takes key 2 and the change stays at bar 3.
    for (int16_t before : {2, 3, 4}) {
        SCOPED_TRACE(before);
        MeasureWindow w(2, 5);
        const int32_t change = AppendNote(w.score, 1, 3, 0.0f, SymTranspose, 2); // D major from bar 3
        w.score.ScoreData[std::size_t(change)].Measure = 3;
        w.Reorder();
        RebuildStaffMeasureData(w.score);
        w.view.CursorTag = MakeCursorTag(1, before, 0.5f, 1);
        ASSERT_TRUE(edit::InsertMeasure(w.score, w.view, 0, 0).Changed);
        // The grid kept by the insert must equal a grid rebuilt from the elements.
        Score rebuilt = w.score;
        RebuildStaffMeasureData(rebuilt);
        EXPECT_EQ(w.score.StaffMeasureData, rebuilt.StaffMeasureData);
        for (int m = 1; m <= 6; ++m)
            EXPECT_EQ(w.score.GridCell(1, m)->KeySignature, m >= (before <= 3 ? 4 : 3) ? 2 : 0) << m;
    }
}

TEST(MeasureCommands, DeleteMeasureRemovesItsContentAndRenumbers)
{
    // Measure 3 gets an extra symbol and a graphic spans measures 2 to 4. Deleting measure 3 must
    // therefore drop the symbol and pull the graphic's end back to 3.
    MeasureWindow w(2, 5);
    AppendSymbol(w.score, 1, 3, 1.5f);
    w.score.ScoreData.back().Measure = 3;
    AppendGraphic(w.score, 1, 2);
    w.score.GraphicData[1].Measure2 = 4;
    w.Reorder();
    const uint8_t keyOf4 = 64;
    int rebuilds = 0;

    // Gubun 1 with 3 deletes measure 3 by number, and the rebuild callback must run exactly once.
    // The ten notes drop to 8, and old measure 4's notes (key 64) become measure 3, which leaves
    // no notes in measure 5.
    const auto r = edit::DeleteMeasure(w.score, w.view, 1, 3, [&](Score &) { ++rebuilds; });
    ASSERT_TRUE(r.Changed);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(w.score.MeasureCount, 4);
    EXPECT_EQ(UpperBound(w.score.SymbolData), 0);
    EXPECT_EQ(UpperBound(w.score.NoteData), 8);
    EXPECT_EQ(w.CountInMeasure(5, kKindNote), 0);
    EXPECT_EQ(w.CountInMeasure(3, kKindNote), 2);
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Measure == 3) {
            EXPECT_EQ(w.score.NoteData[e.NoteIndex].Key, keyOf4);
        }
    EXPECT_EQ(w.score.GraphicData[1].Measure1, 2);
    EXPECT_EQ(w.score.GraphicData[1].Measure2, 3);
    EXPECT_EQ(w.score.StaffMeasureData.MeasureUpperBound(), 4);
    EXPECT_TRUE(w.score.CountsMatchArrays());
}

TEST(MeasureCommands, MeasureOneCannotBeDeleted)
{
    // Measure 1 is refused both through the cursor tag (gubun 0) and by number (gubun 1 with an
    // empty tag), with the same message and no change.
    for (const auto &[gubun, msr, tag] : {std::tuple{0, 0, "1,1,0.5,1"}, {1, 1, ""}}) {
        MeasureWindow w(1, 3);
        w.view.CursorTag = tag;
        const Score before = w.score;
        const auto r = edit::DeleteMeasure(w.score, w.view, int16_t(gubun), int16_t(msr), nullptr);
        EXPECT_FALSE(r.Changed);
        EXPECT_EQ(r.Message, "1 번 마디는 삭제 할 수 없습니다");
        EXPECT_EQ(w.score.ScoreData, before.ScoreData);
        EXPECT_EQ(w.score.MeasureData, before.MeasureData);
    }
}

TEST(MeasureCommands, CommandsIgnoreACursorTagOfAnotherForm)
{
    // None of these tags parses as a full cursor position: empty, one field, an empty first field,
    // or two fields. So no command acts, and DeleteMeasure returns no message.
    for (const char *tag : {"", "2", ",2,1,1", "1,2"}) {
        MeasureWindow w(1, 3);
        w.view.CursorTag = tag;
        const Score before = w.score;
        EXPECT_FALSE(edit::InsertMeasure(w.score, w.view, 0, 0).Changed) << tag;
        const auto deleted = edit::DeleteMeasure(w.score, w.view, 0, 0, nullptr);
        EXPECT_FALSE(deleted.Changed) << tag;
        EXPECT_TRUE(deleted.Message.empty()) << tag;
        int16_t index = -1;
        EXPECT_FALSE(edit::ReCalcMeasureWidth(w.score, w.view, index)) << tag;
        EXPECT_EQ(w.score.MeasureData, before.MeasureData) << tag;
        EXPECT_EQ(w.score.ScoreData, before.ScoreData) << tag;
    }
}

TEST(MeasureCommands, MeasureNumbersOutsideTheScoreAreIgnored)
{
    MeasureWindow w(1, 3);
    const Score before = w.score;
    // With three measures, -1, 0, 4 and 300 all lie outside 1 to 3, and must change nothing
    // whether inserted or deleted by number.
    for (int16_t m : {int16_t(-1), int16_t(0), int16_t(4), int16_t(300)}) {
        EXPECT_FALSE(edit::InsertMeasure(w.score, w.view, 1, m).Changed) << m;
        EXPECT_FALSE(edit::DeleteMeasure(w.score, w.view, 1, m, nullptr).Changed) << m;
    }
    EXPECT_EQ(w.score.MeasureData, before.MeasureData);
    EXPECT_EQ(w.score.ScoreData, before.ScoreData);
}

TEST(MeasureCommands, WidthControlKeepsAtLeastOneColumn)
{
    MeasureWindow w(1, 3);
    // Width steps by one column in the cursor's measure 2. A width of 1 cannot drop to 0 but rises
    // to 2, and a tag naming measure 9 changes nothing.
    w.score.MeasureData[2].Width = 1.0f;
    EXPECT_FALSE(edit::ControlMeasureWidth(w.score, w.view, -1).Changed);
    EXPECT_FLOAT_EQ(w.score.MeasureData[2].Width, 1.0f);
    EXPECT_TRUE(edit::ControlMeasureWidth(w.score, w.view, +1).Changed);
    EXPECT_FLOAT_EQ(w.score.MeasureData[2].Width, 2.0f);
    w.view.CursorTag = "1,9,0,1";
    EXPECT_FALSE(edit::ControlMeasureWidth(w.score, w.view, +1).Changed);
}

TEST(MeasureCommands, WidthControlStopsAtTheWidestAScoreFileHolds)
{
    MeasureWindow w(1, 3);
    // From half a column below kMaxPlacingNumber, a step up is clipped to that value, and a
    // further step reports no change.
    w.score.MeasureData[2].Width = kMaxPlacingNumber - 0.5f;
    EXPECT_TRUE(edit::ControlMeasureWidth(w.score, w.view, +1).Changed);
    EXPECT_FLOAT_EQ(w.score.MeasureData[2].Width, kMaxPlacingNumber);
    EXPECT_FALSE(edit::ControlMeasureWidth(w.score, w.view, +1).Changed);
    EXPECT_FLOAT_EQ(w.score.MeasureData[2].Width, kMaxPlacingNumber);
}

TEST(MeasureCommands, ReCalcFitsAnEmptyMeasureToOneColumn)
{
    MeasureWindow w(1, 3);
    // Keeping only slot 0 empties every measure. Index -1 makes ReCalcMeasureWidth use the
    // cursor's measure, which it writes back as 2, and an empty measure fits to one column. Index
    // 40 lies past the score and fails.
    w.score.ScoreData.resize(1);
    int16_t index = -1;
    ASSERT_TRUE(edit::ReCalcMeasureWidth(w.score, w.view, index));
    EXPECT_EQ(index, 2);
    EXPECT_FLOAT_EQ(w.score.MeasureData[2].Width, 1.0f);
    index = 40;
    EXPECT_FALSE(edit::ReCalcMeasureWidth(w.score, w.view, index));
}

TEST(MeasureCommands, ScrollRangeFollowsWhetherTheMeasuresFillTheCanvas)
{
    MeasureWindow w(1, 3);
    // Three measures leave the canvas unfilled, and adding a fourth keeps Max at 11. Ten measures
    // fill it, and adding one raises Max from 20 to 21.
    EXPECT_EQ(edit::ResetMeasureInfo(w.score, w.view).Max, 11);
    const auto r = edit::AddMeasure(w.score, w.view);
    EXPECT_EQ(r.HScroll->Max, 11);
    EXPECT_EQ(r.HScroll->SmallChange, 32);
    EXPECT_EQ(r.HScroll->LargeChange, 458);
    MeasureWindow wide(1, 10);
    EXPECT_EQ(edit::ResetMeasureInfo(wide.score, wide.view).Max, 20);
    EXPECT_GT(wide.view.LastVisibleMeasure, 0);
    EXPECT_EQ(edit::AddMeasure(wide.score, wide.view).HScroll->Max, 21);
}

TEST(MeasureCommands, AddMeasureCommandPutsTheCursorIntoTheNewMeasure)
{
    MeasureWindow w(2, 3);
    w.view.CursorTag = "2,1,1.5,1";
    UndoSnapshot snapshot;
    // RunEdit runs 마디추가 with an undo snapshot. From a cursor on staff 2 of measure 1, the cursor
    // lands on staff 1 of the new measure 4 at x 0.5, on the line that holds measure 4.
    const auto r =
        edit::RunEdit(w.score, w.view, snapshot, nullptr, [&] { return edit::마디추가(w.score, w.view); });
    ASSERT_TRUE(r.Changed);
    const CursorTagFields f = ParseCursorTag(w.view.CursorTag);
    EXPECT_EQ(f.Staff, 1);
    EXPECT_EQ(f.Measure, 4);
    EXPECT_DOUBLE_EQ(f.X, 0.5);
    const int line = layout::LineOfMeasureOnPage(w.view, w.view.CurrentPage, 4);
    ASSERT_GT(line, 0);
    EXPECT_EQ(f.Line, line);
    // The cursor top is ten steps below the line's staff 1 position, less one step, and its left
    // is a quarter column into measure 4.
    EXPECT_FLOAT_EQ(w.view.CursorTop,
                    10 * w.view.StepHeight + *w.view.LineStaffY.Cell(line, 1) - w.view.StepHeight);
    EXPECT_FLOAT_EQ(w.view.CursorLeft, layout::CalcMeasurePos(w.score, w.view, 4) + 0.25f * w.view.XUnit);
}
