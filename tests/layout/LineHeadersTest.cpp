/*
 * Checks how line headers are built: BuildLineHeaders fills the view's HeaderObj and HeaderSym
 * lists with a clef, key accidentals and two time-signature items for each staff at a given
 * measure. Items flattens both lists into staff, code and position tuples so each test can compare
 * one expected vector. The tests also cover the right edge of a staff's header, the header width
 * chosen for a key, and how many naturals cancel a key change. Both lists keep an empty entry at
 * index 0.
 */
#include "layout/LineHeaders.h"

#include "common/ScoreFixtures.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tavrino::layout;
using namespace tavrino::model;
using namespace tavrino::test;

namespace {

// One header item with its glyph, as the renderer sees it.
struct Item
{
    int16_t staff;
    int code;
    float x;
    float y;

    // The defaulted comparison matches floats exactly, so the expected positions must be exact
    // sums such as 1.0 + 3 x 0.25.
    bool operator==(const Item &) const = default;
};

// Lets gtest print an item in full when a vector comparison fails.
std::ostream &operator<<(std::ostream &os, const Item &i)
{
    return os << "{staff " << i.staff << " code " << i.code << " x " << i.x << " y " << i.y << "}";
}

// Starts at 1 to skip the empty entry. It also checks that each element's X matches its symbol's
// X, and at() throws if an element points past the symbol list.
std::vector<Item> Items(const ScoreView &view)
{
    std::vector<Item> items;
    for (std::size_t i = 1; i < view.HeaderObj.size(); ++i) {
        const ScoreElement &e = view.HeaderObj[i];
        const ScoreSymbol &s = view.HeaderSym.at(std::size_t(e.SymbolIndex));
        EXPECT_FLOAT_EQ(e.X, s.X);
        items.push_back({e.Staff, s.Code, s.X, s.Y});
    }
    return items;
}

// Uses a fresh view, so the clef height is the view's default.
std::vector<Item> Header(const Score &score, int16_t measure = 1)
{
    ScoreView view;
    BuildLineHeaders(score, view, measure);
    return Items(view);
}

// The time signature goes on the staff record, but clef and key go on measure 1's grid cell,
// because the builder reads them from those places.
Score OneStaff(int16_t clef, uint8_t key, uint8_t num = 4, uint8_t den = 4)
{
    Score score = MakeScore(1, 2);
    score.StaffData[1].TimeNumerator = num;
    score.StaffData[1].TimeDenominator = den;
    score.StaffMeasureData.At(1, 1).Clef = clef;
    score.StaffMeasureData.At(1, 1).KeySignature = key;
    return score;
}

} // namespace

TEST(LineHeaders, TrebleStaffInCMajorFourFour)
{
    Score score = OneStaff(-1, 0);
    score.StaffData[1].Channel = 5;
    ScoreView view;
    BuildLineHeaders(score, view, 1);
    // With no key, the time signature's two items share column 1, one above the other. The clef
    // sits at column 0.
    EXPECT_EQ(Items(view),
              (std::vector<Item>{{1, 12, 0.0f, 60.0f}, {1, 4, 1.0f, 64.0f}, {1, 4, 1.0f, 60.0f}}));
    for (std::size_t i = 1; i < view.HeaderObj.size(); ++i) {
        const ScoreElement &e = view.HeaderObj[i];
        EXPECT_EQ(e.Measure, 1);
        EXPECT_EQ(e.Kind, kKindSymbol);
        EXPECT_EQ(e.Channel, 5);
        // Header items refer to no note, text, graphic or mark.
        EXPECT_EQ(e.NoteIndex + e.TextIndex + e.GraphicIndex + e.Mark, 0);
        const ScoreSymbol &s = view.HeaderSym[std::size_t(e.SymbolIndex)];
        EXPECT_FLOAT_EQ(s.ArgA, 24.0f);
        EXPECT_EQ(s.ArgB, 0);
    }
    // The empty entry at index 0 stays default-constructed.
    EXPECT_EQ(view.HeaderObj[0], ScoreElement{});
    EXPECT_EQ(view.HeaderSym[0].Code, 0);
}

TEST(LineHeaders, ThreeSharpsThenTheTimeSignature)
{
    // The accidentals start at column 1 and step by 0.25. The time signature follows at 1 + 3 x
    // 0.25 = 1.75.
    EXPECT_EQ(Header(OneStaff(-1, 3)), (std::vector<Item>{{1, 12, 0.0f, 60.0f},
                                                          {1, 15, 1.0f, 70.0f},
                                                          {1, 15, 1.25f, 67.0f},
                                                          {1, 15, 1.5f, 71.0f},
                                                          {1, 4, 1.75f, 64.0f},
                                                          {1, 4, 1.75f, 60.0f}}));
}

TEST(LineHeaders, AccidentalPositionsOfEveryKey)
{
    const std::vector<float> sharps{70, 67, 71, 68, 65, 69, 66};
    const std::vector<float> flats{66, 69, 65, 68, 64, 67, 63};
    // Keys 1 to 7 give that many sharps, and keys 8 to 14 give key - 7 flats. Each position has a
    // fixed height from the tables above.
    for (uint8_t key = 1; key <= 14; ++key) {
        const std::vector<Item> items = Header(OneStaff(-2, key));
        const bool sharp = key <= 7;
        const int count = sharp ? key : key - 7;
        // One clef, the accidentals, and two time items.
        ASSERT_EQ(items.size(), std::size_t(count + 3)) << int(key);
        for (int j = 0; j < count; ++j) {
            const Item &it = items[std::size_t(j + 1)];
            EXPECT_EQ(it.code, sharp ? SymSharp : SymFlat);
            EXPECT_FLOAT_EQ(it.x, 1.0f + 0.25f * float(j));
            EXPECT_FLOAT_EQ(it.y, (sharp ? sharps : flats)[std::size_t(j)]);
        }
        EXPECT_FLOAT_EQ(items.back().x, 1.0f + 0.25f * float(count));
    }
}

TEST(LineHeaders, TwoDigitTimeSignatureNumbers)
{
    const std::vector<Item> items = Header(OneStaff(-1, 0, 12, 8));
    EXPECT_EQ(items[1].code, 1012);
    EXPECT_EQ(items[2].code, 8);
}

TEST(LineHeaders, ClefCodes)
{
    const struct
    {
        int16_t clef;
        int code;
    } cases[] = {{-2, 13}, {-1, 12}, {0, 86}, {1, 14}, {2, 87}, {3, 0}, {-3, 0}};
    for (const auto &c : cases) {
        const std::vector<Item> items = Header(OneStaff(c.clef, 0));
        EXPECT_EQ(items[0].code, c.code) << c.clef;
        // Tenor and soprano glyphs have no width: the time signature still
        // starts at column 1.
        EXPECT_FLOAT_EQ(items[1].x, 1.0f) << c.clef;
    }
}

TEST(LineHeaders, TwoStavesGroupClefsThenAccidentalsThenTimes)
{
    Score score = MakeScore(2, 1);
    score.StaffMeasureData.At(1, 1).KeySignature = 1;
    score.StaffMeasureData.At(2, 1).Clef = -2;
    score.StaffMeasureData.At(2, 1).KeySignature = 8;
    score.StaffData[2].TimeNumerator = 3;
    // Items are grouped by kind across staves: all clefs, then all accidentals, then all time
    // signatures. Both staves' time signatures start at 1.25.
    EXPECT_EQ(Header(score), (std::vector<Item>{{1, 12, 0.0f, 60.0f},
                                                {2, 13, 0.0f, 60.0f},
                                                {1, 15, 1.0f, 70.0f},
                                                {2, 16, 1.0f, 66.0f},
                                                {1, 4, 1.25f, 64.0f},
                                                {1, 4, 1.25f, 60.0f},
                                                {2, 3, 1.25f, 64.0f},
                                                {2, 4, 1.25f, 60.0f}}));
}

TEST(LineHeaders, TimeFromTheStaffClefAndKeyFromTheMeasure)
{
    Score score = MakeScore(1, 3);
    score.StaffMeasureData.At(1, 3).Clef = -2;
    score.StaffMeasureData.At(1, 3).KeySignature = 2;
    score.StaffMeasureData.At(1, 3).TimeNumerator = 6;
    score.StaffMeasureData.At(1, 3).TimeDenominator = 8;
    ScoreView view;
    // The clef height also moves the lower time-signature item, which here lands at 58.
    view.HeaderClefPos = 58;
    BuildLineHeaders(score, view, 3);
    EXPECT_EQ(Items(view), (std::vector<Item>{{1, 13, 0.0f, 58.0f},
                                              {1, 15, 1.0f, 70.0f},
                                              {1, 15, 1.25f, 67.0f},
                                              {1, 4, 1.5f, 64.0f},
                                              {1, 4, 1.5f, 58.0f}}));
    // The right edge is the last item's x plus its glyph width. A staff with no items gives 0.
    EXPECT_FLOAT_EQ(GetHeaderRightEdge(view, 1, 3), 1.5f + SymbolTable(SymDigit4).Width);
    EXPECT_FLOAT_EQ(GetHeaderRightEdge(view, 1, 2), 0.0f);
}

TEST(LineHeaders, RebuildingReplacesTheLists)
{
    Score score = MakeScore(2, 1);
    ScoreView view;
    BuildLineHeaders(score, view, 1);
    BuildLineHeaders(score, view, 1);
    // Seven means the empty entry plus three items for each of the two staves, so the second build
    // replaces the lists rather than appending.
    EXPECT_EQ(view.HeaderObj.size(), 7u);
    EXPECT_EQ(view.HeaderSym.size(), 7u);
}

TEST(LineHeaders, StavesWithoutRecordOrCellGetNoItems)
{
    Score score = MakeScore(2, 1);
    // Only the two staves that have records get items. A measure outside the grid and an unknown
    // key add nothing.
    score.StaffDataCount = 5; // more than the records
    EXPECT_EQ(Header(score).size(), 6u);
    EXPECT_TRUE(Header(score, 9).empty());             // measure outside the grid
    score.StaffMeasureData.At(1, 1).KeySignature = 15; // unknown key: no accidentals
    EXPECT_EQ(Header(score).size(), 6u);
}

TEST(LineHeaders, HeaderWidthByKeySignature)
{
    const struct
    {
        int key;
        int16_t width;
    } cases[] = {{0, 2}, {1, 2},  {2, 3},  {3, 3},  {4, 3},  {6, 4},  {7, 4},  {8, 2},
                 {9, 3}, {10, 3}, {11, 3}, {13, 4}, {14, 4}, {15, 2}, {255, 2}};
    // Sharps and flats widen alike: 0 or 1 accidental gives 2, 2 to 4 give 3, and 6 or 7 give 4.
    // Unknown keys fall back to 2.
    for (const auto &c : cases)
        EXPECT_EQ(HeaderWidthForKey(c.key), c.width) << c.key;
    // Naturals take the accidentals' room; a two-digit time signature more.
    EXPECT_EQ(HeaderWidthForKey(0, 7), 4);
    // The second argument counts naturals: key 2 with 5 naturals gives 4, the same as 7 naturals
    // alone.
    EXPECT_EQ(HeaderWidthForKey(2, 5), 4);
    EXPECT_EQ(HeaderWidthForKey(0, 2), 3);
    EXPECT_EQ(HeaderWidthForKey(1, 0, true), 3);
    EXPECT_EQ(HeaderWidthForKey(5, 0, true), 4);
    EXPECT_EQ(HeaderWidthForKey(4, 0, true), 3);
}

TEST(LineHeaders, NaturalsCancelWhatTheNewKeyDrops)
{
    const struct
    {
        int before, after, naturals;
    } cases[] = {{7, 0, 7},  {9, 0, 2}, {7, 3, 4}, {12, 9, 3}, {3, 5, 0}, {3, 10, 0},
                 {10, 2, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 0},  {15, 0, 0}};
    // Naturals appear only when a key keeps its kind of accidental but has fewer. Seven sharps
    // down to three gives 4, and five flats down to two gives 3. Going from sharps to flats, or to
    // an unknown key, gives 0.
    for (const auto &c : cases)
        EXPECT_EQ(HeaderNaturalCount(c.before, c.after), c.naturals) << c.before << " to " << c.after;
}
