/*
 * Tests AddStaff, the channel lookups, the staff settings dialog's confirm-and-apply pair and
 * DeleteStaff, each on a score built by test::MakeScore. Entry builds the staff template that
 * AddStaff receives. HeaderItems reads back the measure-0 symbols that AddStaff writes, in list
 * order, so a test can check both where headers stand and the order they sit in the element list.
 */
#include "staves/StaffEdit.h"

#include "common/ScoreFixtures.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using namespace tavrino::staves;

namespace {

// Volume, pan and velocity are fixed, so a test only varies kind, clef, key, program and channel;
// program 24 on channel 3 is the default that the first AddStaff test expects back as a MIDI
// message.
ScoreStaff Entry(uint8_t kind, int16_t clef, uint8_t key, uint8_t program = 24, uint8_t channel = 3)
{
    ScoreStaff e;
    e.StaffKind = kind;
    e.Clef = clef;
    e.KeySignature = key;
    e.Program = program;
    e.Channel = channel;
    e.Volume = 96;
    e.Pan = 64;
    e.Velocity = 54;
    return e;
}

struct HeaderItem
{
    int16_t staff;
    int code;
    float x, y;
};

// Index 0 of ScoreData is skipped. Only Kind 0 elements in measure 0 on fromStaff or below are
// kept, and their SymbolIndex is read, so list order is preserved for the order checks.
std::vector<HeaderItem> HeaderItems(const Score &score, int16_t fromStaff)
{
    std::vector<HeaderItem> out;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Measure == 0 && e.Staff >= fromStaff && e.Kind == 0) {
            const ScoreSymbol &s = score.SymbolData[std::size_t(e.SymbolIndex)];
            out.push_back({e.Staff, s.Code, s.X, s.Y});
        }
    }
    return out;
}

} // namespace

// The kind-2 entry asks for clef -3 and yields two staves, 4 with clef -1 as part 1 and 5 with
// clef -2 as part 2; the pair sends a single program change, 0xC3 (channel 3) with program 24 in
// the second byte.
TEST(AddStaff, TwoPartStaffBecomesTrebleOverBassWithHeaders)
{
    Score score = test::MakeScore(3, 2);
    test::AppendNote(score, 1, 1, 0.5f);
    std::vector<uint32_t> sent;
    const AddStaffOutcome out = AddStaff(score, Entry(2, -3, 0), [&](uint32_t m) { sent.push_back(m); });
    EXPECT_EQ(out.FirstStaff, 4);
    ASSERT_EQ(score.StaffDataCount, 5);
    EXPECT_EQ(score.StaffData[4].Clef, -1);
    EXPECT_EQ(score.StaffData[4].Part, 1);
    EXPECT_EQ(score.StaffData[5].Clef, -2);
    EXPECT_EQ(score.StaffData[5].Part, 2);
    EXPECT_EQ(score.StaffData[5].StaffKind, 2);
    EXPECT_EQ(score.StaffData[5].TimeNumerator, 4);
    EXPECT_EQ(sent, (std::vector<uint32_t>{0xC3 + 256 * 24}));
    EXPECT_EQ(score.StaffMeasureData.At(5, 2).Clef, -2);
    const std::vector<HeaderItem> items = HeaderItems(score, 4);
    // Both clefs come first, then each staff's two code-4 items, staff 4's before staff 5's.
    const std::vector<std::pair<int, int>> order = {
        {4, SymClefTreble}, {5, SymClefBass}, {4, 4}, {4, 4}, {5, 4}, {5, 4}};
    ASSERT_EQ(items.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        EXPECT_EQ(items[k].staff, order[k].first) << k;
        EXPECT_EQ(items[k].code, order[k].second) << k;
    }
    // Every measure-0 element stays before measure 1.
    for (std::size_t i = 2; i < score.ScoreData.size(); ++i)
        EXPECT_LE(score.ScoreData[i - 1].Measure, score.ScoreData[i].Measure);
}

// Key 3 gives three sharps, key 10 three flats and key 0 none; the expected ys are each
// accidental's vertical place, in list order.
TEST(AddStaff, KeyAccidentalsStandAtTheirPositions)
{
    struct Case
    {
        uint8_t key;
        int code;
        std::vector<float> ys;
    };
    for (const Case &c : {Case{3, SymSharp, {70, 67, 71}}, Case{10, SymFlat, {66, 69, 65}}, Case{0, 0, {}}}) {
        Score score = test::MakeScore(1, 1);
        ASSERT_EQ(AddStaff(score, Entry(1, -1, c.key), {}).FirstStaff, 2);
        std::vector<float> ys;
        // The first accidental stands at x 1.0 and each one after it at the previous x plus the
        // previous glyph's width from SymbolTable.
        float x = 1.0f;
        for (const HeaderItem &h : HeaderItems(score, 2))
            if (h.code == SymSharp || h.code == SymFlat) {
                EXPECT_EQ(h.code, c.code);
                EXPECT_FLOAT_EQ(h.x, x);
                x += SymbolTable(h.code).Width;
                ys.push_back(h.y);
            }
        EXPECT_EQ(ys, c.ys) << int(c.key);
    }
}

// In a 63-staff score, a pair would make 65 staves, so it is refused with kTooManyStavesMessage
// and the count stays 63; a single staff fits as 64, and one more after that is refused. The new
// staff's header holds three items, and the codes of the last two are pinned for 12/8.
TEST(AddStaff, TwelveEightNumeratorAndSixtyFifthStaffRefused)
{
    Score score = test::MakeScore(63, 1);
    score.FileInfo.TimeNumerator = 12;
    score.FileInfo.TimeDenominator = 8;
    EXPECT_EQ(AddStaff(score, Entry(2, -3, 0), {}).Message, kTooManyStavesMessage);
    EXPECT_EQ(score.StaffDataCount, 63);
    ASSERT_EQ(AddStaff(score, Entry(1, -2, 0), {}).FirstStaff, 64);
    const std::vector<HeaderItem> items = HeaderItems(score, 64);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].code, 1012);
    EXPECT_EQ(items[2].code, 8);
    EXPECT_FALSE(AddStaff(score, Entry(1, -1, 0), {}).Message.empty());
}

// With staff 3 on channel 3, the lowest free channel comes out as 2; a 16-staff score returns 0.
TEST(AddStaff, ProposesTheLowestFreeChannel)
{
    Score score = test::MakeScore(3, 1);
    score.StaffData[3].Channel = 3;
    EXPECT_EQ(LowestFreeChannel(score), 2);
    EXPECT_TRUE(ChannelInUse(score, 3));
    Score full = test::MakeScore(16, 1);
    EXPECT_EQ(LowestFreeChannel(full), 0);
}

// ConfirmStaffSettings refuses 4 and 0 as the third argument of a three-staff table. Accepting 2
// writes program and pan into row 3, keeps its channel 1 and transposition 0, and gives row 2
// channel 9. ApplyStaffTable then rewrites the pair's note programs, leaves staff 1's notes alone,
// and reports false when the table equals the score's.
TEST(StaffSettings, PairSharesProgramVolumeAndPanOnly)
{
    Score score = test::MakeScore(1, 1);
    AddStaff(score, Entry(2, -3, 0, 0, 1), {});
    const int32_t upper = test::AppendNote(score, 2, 1, 0.5f);
    const int32_t lower = test::AppendNote(score, 3, 1, 0.5f);
    const int32_t other = test::AppendNote(score, 1, 1, 0.5f);
    std::vector<ScoreStaff> table = score.StaffData;
    StaffDialogValues v{40, "Vn", 80, 10, 12, 70, 9};
    EXPECT_FALSE(ConfirmStaffSettings(table, 3, 4, v)) << "outside the staves";
    EXPECT_FALSE(ConfirmStaffSettings(table, 3, 0, v));
    ASSERT_TRUE(ConfirmStaffSettings(table, 3, 2, v));
    EXPECT_EQ(table[3].Program, 40);
    EXPECT_EQ(table[3].Pan, 10);
    EXPECT_EQ(table[3].Channel, 1);
    EXPECT_EQ(table[3].Transposition, 0);
    EXPECT_EQ(table[2].Channel, 9);
    EXPECT_TRUE(ApplyStaffTable(score, table));
    auto program = [&](int32_t e) {
        return score.NoteData[std::size_t(score.ScoreData[std::size_t(e)].NoteIndex)].Program;
    };
    EXPECT_EQ(program(upper), 40);
    EXPECT_EQ(program(lower), 40);
    EXPECT_EQ(program(other), 0);
    EXPECT_FALSE(ApplyStaffTable(score, score.StaffData)) << "nothing changed";
}

// Deleting staff 2 of 3 returns 1. Staff 3 becomes 2, taking its program and its graphic's Staff1
// and Staff2 with it. Deleting staff 5 of the two left returns 0.
TEST(DeleteStaff, StavesBelowMoveUpWithTheirGraphics)
{
    Score score = test::MakeScore(3, 1);
    test::AppendNote(score, 2, 1, 0.5f);
    const int32_t below = test::AppendNote(score, 3, 1, 1.5f);
    const int32_t g = test::AppendGraphic(score, 3, 1);
    ScoreGraphic &gr = score.GraphicData[std::size_t(score.ScoreData[std::size_t(g)].GraphicIndex)];
    gr.Staff1 = 3;
    gr.Staff2 = 3;
    score.StaffData[3].Program = 7;
    (void)below;
    EXPECT_EQ(DeleteStaff(score, 2), 1);
    EXPECT_EQ(score.StaffDataCount, 2);
    EXPECT_EQ(score.StaffData[2].Program, 7);
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        EXPECT_NE(score.ScoreData[i].Staff, 3);
    EXPECT_EQ(score.GraphicData.back().Staff1, 2);
    EXPECT_EQ(score.GraphicData.back().Staff2, 2);
    EXPECT_EQ(DeleteStaff(score, 5), 0);
}

// The pair is added as staves 2 and 3 and a single staff as 4. Deleting 3, the lower of the pair,
// removes both staves and returns 2, so staff 4's note ends up on staff 2.
TEST(DeleteStaff, LowerStaffOfAPairTakesBoth)
{
    Score score = test::MakeScore(1, 1);
    AddStaff(score, Entry(2, -3, 0), {});
    AddStaff(score, Entry(1, -1, 0), {});
    ASSERT_EQ(score.StaffDataCount, 4);
    test::AppendNote(score, 4, 1, 0.5f);
    EXPECT_EQ(DeleteStaff(score, 3), 2);
    EXPECT_EQ(score.StaffDataCount, 2);
    EXPECT_EQ(score.ScoreData.back().Staff, 2);
}
