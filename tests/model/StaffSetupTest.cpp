/*
 * Tests SetStaffInformation, which turns the staff-setup wizard's entries and score info into
 * staff records, the first staff-by-measure column and file info. It also sends one program-change
 * message per entry through the callback it is given. Wizard holds the wizard input, the score and
 * view being filled, and the messages sent. Entry fills one wizard entry, and Run calls the
 * function once.
 */
#include "model/StaffSetup.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace tavrino::model;

namespace {

struct Wizard
{
    ScoreInfoHandOver setup;
    Score score;
    ScoreView view;
    std::vector<uint32_t> sent;

    Wizard()
    {
        setup.InfoTitle = "Title";
        setup.InfoAuthor = "Author";
        setup.InfoComposer = "Composer";
        setup.InfoSubtitle = "Sub";
        setup.InfoComment = "Comment";
        setup.InfoTimeNumerator = 3;
        setup.InfoTimeDenominator = 8;
        setup.InfoTempo = 96;
        setup.InfoShowTitle = -1;
        setup.InfoSpaceAbove = 12;
        setup.InfoSpaceBelow = 14;
    }

    ScoreStaff &Entry(int i, uint8_t kind, uint8_t program, uint8_t channel)
    {
        ScoreStaff &e = setup.StaffTable[static_cast<std::size_t>(i)];
        e.StaffKind = kind;
        // Kind 1 gets clef 1 and other kinds clef -3, yet the first test expects the pair staves
        // to end with clefs -1 and -2 regardless.
        e.Clef = kind == 1 ? 1 : -3;
        e.Program = program;
        e.Channel = channel;
        e.KeySignature = 2;
        e.OctaveShift = -1;
        e.Volume = 90;
        e.Pan = 30;
        e.Velocity = 80;
        e.Transposition = -2;
        e.InstrumentName = "Inst" + std::to_string(i);
        // SpaceAbove 99 likewise differs from the wizard's 12, so the expectations show which
        // source the setup copies.
        e.TimeNumerator = 7; // the wizard's time signature wins
        e.SpaceAbove = 99;
        return e;
    }

    void Run()
    {
        // The callback records each message in sent, in the order SetStaffInformation sends them.
        SetStaffInformation(score, view, setup, [this](uint32_t m) { sent.push_back(m); });
    }
};

} // namespace

TEST(StaffSetup, EntriesBecomeStavesWithOneProgramChangePerEntry)
{
    Wizard w;
    w.Entry(1, 1, 0, 5);
    w.Entry(2, 2, 19, 6);
    w.Entry(3, 1, 41, 9);
    w.setup.StaffCount = 3;
    w.Run();

    // Three entries give four staves because the kind-2 entry expands into an upper and a lower
    // staff.
    ASSERT_EQ(w.score.StaffDataCount, 4);
    ASSERT_EQ(UpperBound(w.score.StaffData), 4);
    // The pair's staves get parts 1 and 2 and clefs -1 and -2, and both share the entry's channel
    // 6.
    const std::vector<int> kinds{1, 2, 2, 1}, parts{1, 1, 2, 1}, clefs{1, -1, -2, 1}, channels{5, 6, 6, 9};
    for (int s = 1; s <= 4; ++s) {
        const ScoreStaff &st = w.score.StaffData[s];
        EXPECT_EQ(st.StaffKind, kinds[s - 1]) << s;
        EXPECT_EQ(st.Part, parts[s - 1]) << s;
        EXPECT_EQ(st.Clef, clefs[s - 1]) << s;
        EXPECT_EQ(st.Channel, channels[s - 1]) << s;
        EXPECT_EQ(st.TimeNumerator, 3);
        EXPECT_EQ(st.TimeDenominator, 8);
        EXPECT_EQ(st.SpaceAbove, 12);
        EXPECT_EQ(st.SpaceBelow, 14);
        EXPECT_EQ(st.KeySignature, 2);
        EXPECT_EQ(st.OctaveShift, -1);
        EXPECT_EQ(st.Transposition, -2);
        const StaffMeasureState &cell = w.score.StaffMeasureData.At(s, 1);
        EXPECT_EQ(cell.StaffKind, st.StaffKind);
        EXPECT_EQ(cell.Clef, st.Clef);
        EXPECT_EQ(cell.TimeNumerator, 3);
        EXPECT_EQ(cell.Velocity, 80);
        EXPECT_EQ(w.score.StaffMeasureData.At(s, 0), StaffMeasureState{});
    }
    EXPECT_EQ(w.score.StaffData[3].InstrumentName.Trimmed(), "Inst2");
    // Program changes go out on channels 0, 1, 2 whatever the entries hold.
    EXPECT_EQ(w.sent, (std::vector<uint32_t>{0xC0, 0xC1 + 256u * 19, 10690}));
    EXPECT_EQ(w.score.StaffMeasureData.MeasureUpperBound(), 1);

    const ScoreFileInfo &info = w.score.FileInfo;
    EXPECT_EQ(info.Title, "Title");
    EXPECT_EQ(info.Comment, "Comment");
    EXPECT_EQ(info.Tempo, 96);
    EXPECT_EQ(info.ShowTitle, -1);
    EXPECT_EQ(info.TimeNumerator, 3);
    EXPECT_EQ(w.view.TempoText, "96");
}

TEST(StaffSetup, NoWizardTempoChangesNothing)
{
    Wizard w;
    w.Entry(1, 1, 0, 0);
    w.setup.StaffCount = 1;
    // With tempo 0 the call leaves score, file info and view untouched and sends nothing, so
    // TempoText keeps "120".
    w.setup.InfoTempo = 0;
    w.score.FileInfo.Title = "kept";
    w.Run();
    EXPECT_EQ(w.score.StaffDataCount, 0);
    EXPECT_EQ(w.score.FileInfo.Title, "kept");
    EXPECT_EQ(w.view.TempoText, "120");
    EXPECT_TRUE(w.sent.empty());
}

TEST(StaffSetup, MoreThanSixteenEntriesAreCutToSixteen)
{
    Wizard w;
    for (int i = 1; i <= 20; ++i)
        w.Entry(i, 1, 0, 0);
    w.setup.StaffCount = 20;
    w.Run();
    // The cut is written back into setup itself, and the last message, 0xCF, is channel 15 with
    // program 0.
    EXPECT_EQ(w.setup.StaffCount, 16);
    EXPECT_EQ(w.score.StaffDataCount, 16);
    EXPECT_EQ(w.sent.size(), 16u);
    EXPECT_EQ(w.sent.back(), 0xCFu);
}

TEST(StaffSetup, SecondRunRebuildsTheSameStaves)
{
    Wizard w;
    w.Entry(1, 2, 0, 0);
    w.setup.StaffCount = 1;
    w.Run();
    const auto first = w.score.StaffData;
    w.Run();
    // Running again replaces the staves instead of appending: the single pair entry still yields
    // two staves, equal to those of the first run.
    EXPECT_EQ(w.score.StaffData, first);
    EXPECT_EQ(w.score.StaffDataCount, 2);
}
