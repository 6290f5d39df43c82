/*
 * Checks the instrument name tables that InitInstrumentNames fills. Each program number has a long
 * "Korean-English" name and a short name, some runs of programs share one short name, and spare or
 * out-of-range numbers read as empty. SplitInstrumentName cuts a long name into halves, and
 * InstrumentDisplayName and InstrumentListItem build display text from those names.
 */
#include "model/InstrumentNames.h"

#include <climits>
#include <gtest/gtest.h>

using namespace tavrino::model;

namespace {

class InstrumentNamesTest : public ::testing::Test
{
protected:
    // Runs once before any test in the suite, filling the tables that every lookup below reads.
    static void SetUpTestSuite() { InitInstrumentNames(); }
};

} // namespace

TEST_F(InstrumentNamesTest, EntriesAreTheProgramsOwnTexts)
{
    const struct
    {
        int program;
        const char *longName;
        const char *shortName;
    } cases[] = {
        {0, "그랜드피아노-Acoustic Grand Piano", "G_Piano"},
        {3, "홍키통크피아노-Honky-Tonk Piano", "H_Piano"},
        {14, "튜브라벨-Tubla-Bell", "TublaBel"},
        {15, "둘시머(심발론)-Dulcimer", "Dulcimer"},
        {33, "전자바쓰(손가락)-Electric Bass(finger)", "E_Bass"},
        {34, "전자바쓰(피크)-Electric Bass(pick)", "E_Bass"},
        {57, "트럼본-Trumbon", "Trumbon"},
        {64, "소프라노섹스폰-Sprprano Sax", "S_Sax"},
        {87, "씬쓰리드8-Synth Lead 8 (bass+leal)", "Sy_Lead"},
        {103, "효과8(sci fi)-FX8 (sci fi)", "FX"},
        {119, "리버스심벌-Reverse Symbal", "Symbal_Reverse"},
        {120, "기타줄소음-Guitar Fret Noise", "Effect"},
        {127, "총소리-Gunshot", "Effect"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(InstrumentNames(c.program), c.longName) << c.program;
        EXPECT_EQ(InstrumentShortNames(c.program), c.shortName) << c.program;
    }
}

TEST_F(InstrumentNamesTest, GroupsShareOneShortName)
{
    // Programs 79 and 88, just outside the first group, keep their own short names, which pins
    // both edges of that group.
    for (int p = 80; p <= 87; ++p)
        EXPECT_EQ(InstrumentShortNames(p), "Sy_Lead") << p;
    for (int p = 120; p <= 127; ++p)
        EXPECT_EQ(InstrumentShortNames(p), "Effect") << p;
    EXPECT_EQ(InstrumentShortNames(79), "Ocarina");
    EXPECT_EQ(InstrumentShortNames(88), "Pad");
}

TEST_F(InstrumentNamesTest, EveryProgramHasBothHalvesAndAShortName)
{
    for (int p = 0; p < InstrumentProgramCount; ++p) {
        const InstrumentNameHalves h = SplitInstrumentName(InstrumentNames(p));
        // A Korean half other than a single space shows the name has a dash with text before it,
        // because the split returns a space for both halves otherwise.
        EXPECT_NE(h.Korean, " ") << p;
        EXPECT_FALSE(h.English.empty()) << p;
        EXPECT_FALSE(InstrumentShortNames(p).empty()) << p;
    }
}

TEST_F(InstrumentNamesTest, SpareAndOutOfRangeEntriesAreEmpty)
{
    // The count itself reads as empty, as do negative and extreme values, so the lookup
    // bounds-checks both ends.
    for (int p : {InstrumentProgramCount, -1, 129, INT_MIN, INT_MAX}) {
        EXPECT_EQ(InstrumentNames(p), "") << p;
        EXPECT_EQ(InstrumentShortNames(p), "") << p;
    }
}

TEST_F(InstrumentNamesTest, SplitsAtTheFirstDashOnly)
{
    const struct
    {
        const char *in;
        const char *korean;
        const char *english;
    } cases[] = {
        {"튜브라벨-Tubla-Bell", "튜브라벨", "Tubla-Bell"},
        {"효과8(sci fi)-FX8 (sci fi)", "효과8(sci fi)", "FX8 (sci fi)"},
        {"a-", "a", ""},
        {"-Lead", " ", " "},
        {"NoDash", " ", " "},
        {"", " ", " "},
    };
    // Only the first dash splits. A leading dash, no dash or an empty string gives a single space
    // for both halves, while a trailing dash keeps the prefix and leaves English empty.
    for (const auto &c : cases) {
        const InstrumentNameHalves h = SplitInstrumentName(c.in);
        EXPECT_EQ(h.Korean, c.korean) << c.in;
        EXPECT_EQ(h.English, c.english) << c.in;
    }
    EXPECT_EQ(InstrumentDisplayName(14), "튜브라벨");
    // An empty name falls back to the single-space Korean half.
    EXPECT_EQ(InstrumentDisplayName(128), " ");
}

TEST_F(InstrumentNamesTest, ListsWriteTheProgramNumberTheirOwnWay)
{
    // ListWindow puts the number first in brackets, Dialog adds it at the end in parentheses, and
    // NewScore puts it first in parentheses.
    EXPECT_EQ(InstrumentListItem(0, InstrumentListStyle::ListWindow),
              "[0] 그랜드피아노-Acoustic Grand Piano");
    EXPECT_EQ(InstrumentListItem(0, InstrumentListStyle::Dialog), "그랜드피아노-Acoustic Grand Piano(0)");
    EXPECT_EQ(InstrumentListItem(0, InstrumentListStyle::NewScore), "(0)그랜드피아노-Acoustic Grand Piano");
    EXPECT_EQ(InstrumentListItem(127, InstrumentListStyle::Dialog), "총소리-Gunshot(127)");
}
