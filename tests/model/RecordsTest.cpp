/*
 * Tests the defaults of newly built score records, the 50-character StaffName with its UTF-8
 * fitting helpers, and Score's spare-entry arrays, Clear and CountsMatchArrays. It also tests the
 * bounds that StaffMeasureGrid, ItemAt and the view's LineStaffY grid refuse.
 */
#include "model/Records.h"

#include "model/Score.h"
#include "model/ScoreView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace tavrino::model;

namespace {

// True when every byte of a fixed-size array is zero, whatever its length N; used on the SpareArea
// fields.
template <std::size_t N> bool AllZero(const std::array<uint8_t, N> &a)
{
    return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

TEST(Records, NewNoteHasSevenEmptyChordSlotsAndNothingElseSet)
{
    const ScoreNote n;
    // Unused chord slots are marked with kChordSlotEmpty, not 0, so a test on these slots must
    // compare with that value.
    for (int16_t y : n.ChordY)
        EXPECT_EQ(y, kChordSlotEmpty);
    for (const ChordNoteRec &c : n.ChordNote)
        EXPECT_EQ(c, ChordNoteRec{});
    EXPECT_EQ(n.TupletMin, 0);
    EXPECT_EQ(n.PlayFlag, 0);
    EXPECT_EQ(n.DeleteMark, 0);
    EXPECT_TRUE(AllZero(n.SpareArea));
}

TEST(Records, NewRecordsCarryTheirStatedDefaults)
{
    EXPECT_EQ(ScoreMeasure{}.Beats, 4);
    EXPECT_EQ(ScoreMeasure{}.Tempo, 0);
    EXPECT_FLOAT_EQ(ScoreSymbol{}.ArgA, 24.0f);
    const ScoreStaff s;
    EXPECT_EQ(s.SpaceAbove, 10);
    EXPECT_EQ(s.SpaceBelow, 10);
    EXPECT_EQ(s.InstrumentName.str(), std::string(50, ' '));
    EXPECT_TRUE(AllZero(s.SpareArea));
    EXPECT_TRUE(AllZero(ScoreElement{}.SpareArea));
    EXPECT_TRUE(AllZero(StaffMeasureState{}.SpareArea));
    EXPECT_TRUE(AllZero(ScoreGraphic{}.SpareArea));
}

// Changing the original's Text after the copy must leave the copy's Text unchanged.
TEST(Records, CopiedTextOwnsItsStrings)
{
    ScoreText a;
    a.Text = "알레그로";
    ScoreText b = a;
    a.Text = "changed";
    EXPECT_EQ(b.Text, "알레그로");
}

TEST(FixedText, PadsWithBlanksAndCutsAtTheCharacterCount)
{
    struct Case
    {
        std::string in;
        std::string expectedTrimmed;
    };
    const std::string fiftyHangul = [] {
        std::string s;
        for (int i = 0; i < 50; ++i)
            s += "가";
        return s;
    }();
    // A StaffName always holds 50 characters, padded with blanks, and Trimmed drops the trailing
    // ones. 52 Hangul syllables (156 bytes) are cut to 50 characters (150 bytes), not to 50 bytes.
    const Case cases[] = {
        {"", ""},
        {"Piano", "Piano"},
        {"피아노  ", "피아노"},
        {fiftyHangul + "나다", fiftyHangul}, // cut after 50 characters, not bytes
        {std::string(60, 'x'), std::string(50, 'x')},
    };
    for (const Case &c : cases) {
        StaffName f(c.in);
        EXPECT_EQ(Utf8CharCount(f.str()), 50u) << c.in;
        EXPECT_EQ(f.Trimmed(), c.expectedTrimmed) << c.in;
    }
}

TEST(FixedText, NeverSplitsAMultiByteCharacterAndCountsStrayBytesSingly)
{
    // Two Hangul syllables cut to one character keep the whole first one.
    EXPECT_EQ(FitFixedText("가나", 1), "가");
    // A truncated sequence and a lone continuation byte are one character each.
    const std::string broken = std::string("\xEA\xB0", 2) + "a" + "\x80";
    EXPECT_EQ(Utf8CharCount(broken), 4u);
    EXPECT_EQ(FitFixedText(broken, 2), std::string("\xEA\xB0", 2));
}

TEST(Score, EmptyScoreHoldsOnlySpareEntriesAndZeroCounts)
{
    const Score s;
    EXPECT_EQ(s.ScoreData.size(), 1u);
    EXPECT_EQ(s.SymbolData.size(), 1u);
    EXPECT_EQ(s.NoteData.size(), 1u);
    EXPECT_EQ(s.StringData.size(), 1u);
    EXPECT_EQ(s.GraphicData.size(), 1u);
    EXPECT_EQ(s.MeasureData.size(), 1u);
    EXPECT_EQ(s.StaffData.size(), 1u);
    EXPECT_EQ(s.StaffDataCount, 0);
    EXPECT_EQ(s.MeasureCount, 0);
    EXPECT_EQ(s.StaffMeasureData.MeasureUpperBound(), 0);
    // Even the empty score's grid has cells for every staff 0 to 64 at measure 0.
    EXPECT_NE(s.GridCell(64, 0), nullptr);
    EXPECT_EQ(s.파일명, "NewSong");
    EXPECT_TRUE(std::all_of(s.FileInfoFixedBuffer.begin(), s.FileInfoFixedBuffer.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(s.CountsMatchArrays());
}

TEST(Score, ClearReturnsAFilledScoreToTheEmptyState)
{
    Score s;
    s.StaffData.resize(3);
    s.StaffDataCount = 2;
    s.MeasureData.resize(6);
    s.MeasureCount = 5;
    s.StaffMeasureData.Reset(5);
    s.NoteData.resize(10);
    s.FileInfo.Title = "아리랑";
    s.FileInfoFixedBuffer[500] = 7;
    s.파일명 = "/tmp/a.tavr";
    s.ScoreModified = -1;
    ASSERT_TRUE(s.CountsMatchArrays());

    // After Clear every array and the fixed info buffer compare equal to a newly built Score, and
    // ScoreModified is 0 again.
    s.Clear();
    const Score empty;
    EXPECT_EQ(s.NoteData.size(), 1u);
    EXPECT_EQ(s.StaffData, empty.StaffData);
    EXPECT_EQ(s.MeasureData, empty.MeasureData);
    EXPECT_EQ(s.StaffMeasureData, empty.StaffMeasureData);
    EXPECT_EQ(s.FileInfo, empty.FileInfo);
    EXPECT_EQ(s.FileInfoFixedBuffer, empty.FileInfoFixedBuffer);
    EXPECT_EQ(s.파일명, empty.파일명);
    EXPECT_EQ(s.ScoreModified, 0);
    EXPECT_EQ(s.StaffDataCount, 0);
    EXPECT_EQ(s.MeasureCount, 0);
}

TEST(Score, CountsThatDisagreeWithTheArraysAreDetected)
{
    struct Case
    {
        const char *what;
        void (*spoil)(Score &);
    };
    const Case cases[] = {
        {"staff count above array", [](Score &s) { s.StaffDataCount = 1; }},
        {"measure count above array", [](Score &s) { s.MeasureCount = 1; }},
        {"grid narrower than measures",
         [](Score &s) {
             s.MeasureData.resize(3);
             s.MeasureCount = 2;
         }},
        {"more than 64 staves",
         [](Score &s) {
             s.StaffData.resize(66);
             s.StaffDataCount = 65;
         }},
        {"array without its spare entry", [](Score &s) { s.NoteData.clear(); }},
    };
    // Each case spoils a fresh Score in one way: a count above its array's upper bound, a grid
    // bound (0 by default) below MeasureCount, more than 64 staves, or an array that has lost
    // entry 0.
    for (const Case &c : cases) {
        Score s;
        c.spoil(s);
        EXPECT_FALSE(s.CountsMatchArrays()) << c.what;
    }
}

TEST(StaffMeasureGrid, RefusesCellsOutsideStavesZeroTo64AndTheMeasureBound)
{
    StaffMeasureGrid g;
    g.Reset(3);
    EXPECT_EQ(g.MeasureUpperBound(), 3);
    // Valid cells are staves 0 to 64 and measures 0 to the bound. 1LL << 40 shows that a huge
    // staff number is refused, not cut down to a valid one.
    const std::pair<long long, long long> outside[] = {{-1, 0}, {65, 0}, {0, -1},
                                                       {0, 4},  {64, 4}, {1LL << 40, 1}};
    for (auto [staff, measure] : outside) {
        EXPECT_EQ(g.Cell(staff, measure), nullptr) << staff << "," << measure;
        EXPECT_THROW(g.At(staff, measure), std::out_of_range) << staff << "," << measure;
    }
    EXPECT_NE(g.Cell(0, 0), nullptr);
    EXPECT_NE(g.Cell(64, 3), nullptr);
    EXPECT_NO_THROW(g.At(64, 3));
}

TEST(StaffMeasureGrid, ResizeKeepsCellsAndResetClearsThem)
{
    StaffMeasureGrid g;
    g.Reset(2);
    g.At(5, 2).KeySignature = 9;
    g.At(64, 1).Clef = -2;

    // Resize keeps the cells that are still within the new bound and adds default cells, while
    // Reset clears every cell.
    g.Resize(10);
    EXPECT_EQ(g.At(5, 2).KeySignature, 9);
    EXPECT_EQ(g.At(64, 1).Clef, -2);
    EXPECT_EQ(g.At(5, 10), StaffMeasureState{});

    g.Resize(1);
    EXPECT_EQ(g.Cell(5, 2), nullptr);
    EXPECT_EQ(g.At(64, 1).Clef, -2);

    g.Reset(1);
    EXPECT_EQ(g.At(64, 1), StaffMeasureState{});
    g.Reset(-5); // a negative bound still leaves measure 0
    EXPECT_EQ(g.MeasureUpperBound(), 0);
}

TEST(ScoreArrays, ItemAtRefusesIndexesOutsideTheArray)
{
    std::vector<ScoreNote> notes(3);
    // The valid indexes run from 0 to size - 1, and UpperBound gives that last index.
    EXPECT_EQ(ItemAt(notes, -1), nullptr);
    EXPECT_EQ(ItemAt(notes, 3), nullptr);
    EXPECT_EQ(ItemAt(notes, 2), &notes[2]);
    EXPECT_EQ(UpperBound(notes), 2);
}

TEST(ScoreView, NewViewHasOneEmptyPageEntryAndRefusesLineStaffYOutside)
{
    ScoreView v;
    EXPECT_EQ(v.PageData.size(), 1u);
    EXPECT_EQ(v.HeaderObj.size(), 1u);
    EXPECT_EQ(v.HeaderSym.size(), 1u);
    EXPECT_EQ(v.CurrentPage, 1);
    EXPECT_EQ(v.HeaderClefPos, 60);
    // The LineStaffY grid takes staves 0 to 64 and a second index of 0 to 256.
    EXPECT_NE(v.LineStaffY.Cell(64, 256), nullptr);
    EXPECT_EQ(v.LineStaffY.Cell(65, 0), nullptr);
    EXPECT_EQ(v.LineStaffY.Cell(0, 257), nullptr);
    EXPECT_EQ(v.LineStaffY.Cell(-1, 0), nullptr);
}
