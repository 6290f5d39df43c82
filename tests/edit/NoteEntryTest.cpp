// Entering notes, rests, accidentals and controller events with a click, and
// the alterations the key signature and the accidentals give the notes.
#include "edit/NoteEntry.h"

#include "ToolClickFixture.h"
#include "edit/AccidentalMarks.h"
#include "model/PlacingRange.h"
#include "model/ScoreFile.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using edit::NoteToolState;
using edit::ToolClick;

namespace {

struct EntryWindow : test::ToolWindow
{
    edit::EditResult Click(int16_t tool, float x, int key, int step = 0, int16_t staff = 1,
                           int16_t measure = 1, NoteToolState state = {})
    {
        return edit::InsertDefaultElement(score, view, MakeClick(tool, x, key, step, staff, measure), state);
    }

    static ToolClick MakeClick(int16_t tool, float x, int key, int step = 0, int16_t staff = 1,
                               int16_t measure = 1)
    {
        return At(tool, x, measure, staff, step, key);
    }

    // The note record of the first element of (staff, measure) at x.
    const ScoreNote *Find(int16_t staff, int16_t measure, float x) const
    {
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
            const ScoreElement &e = score.ScoreData[i];
            if (e.Staff == staff && e.Measure == measure && e.X == x && e.Kind == kKindNote)
                return &score.NoteData.at(std::size_t(e.NoteIndex));
        }
        return nullptr;
    }
};

} // namespace

TEST(NoteEntry, SameClickTwiceIsRefusedAsDuplicate)
{
    EntryWindow w;
    ASSERT_TRUE(w.Click(SymNoteQuarter, 1.0f, 64, -2).Changed);
    const std::size_t elements = w.score.ScoreData.size();
    const std::size_t notes = w.score.NoteData.size();
    const edit::EditResult again = w.Click(SymNoteQuarter, 1.0f, 64, -2);
    EXPECT_FALSE(again.Changed);
    EXPECT_EQ(again.Message, "중복 ");
    EXPECT_EQ(w.score.ScoreData.size(), elements);
    EXPECT_EQ(w.score.NoteData.size(), notes);

    // With the added-note box ticked the same click is a new element, and
    // the box applies to that one click only.
    NoteToolState added;
    added.AddedNote = true;
    EXPECT_TRUE(w.Click(SymNoteQuarter, 1.0f, 64, -2, 1, 1, added).Changed);
    EXPECT_EQ(w.score.ScoreData.size(), elements + 1);
    EXPECT_EQ(w.score.NoteData.back().SortPriority, 1);
    NoteToolState state;
    state.AddedNote = true;
    ToolClick c = EntryWindow::MakeClick(SymNoteQuarter, 2.0f, 64, -2);
    edit::InsertDefaultElement(w.score, w.view, c, state);
    EXPECT_FALSE(state.AddedNote);
}

TEST(NoteEntry, EqualNoteAtThePointTakesTheClickAsChordNote)
{
    EntryWindow w;
    ASSERT_TRUE(w.Click(SymNoteQuarter, 1.0f, 60).Changed);
    const std::size_t elements = w.score.ScoreData.size();
    ASSERT_TRUE(w.Click(SymNoteQuarter, 1.0f, 64, -2).Changed);
    EXPECT_EQ(w.score.ScoreData.size(), elements);
    const ScoreNote &n = *w.Find(1, 1, 1.0f);
    EXPECT_EQ(n.ChordY[0], -2);
    EXPECT_EQ(n.ChordNote[0].Key, 64);
    EXPECT_EQ(n.ChordNote[0].Velocity, 80);
    EXPECT_EQ(n.ChordNote[0].Duration, 120);

    // Slots fill in order; an eighth chord note finds no slot and adds nothing.
    for (int k = 1; k < kChordSlots; ++k)
        ASSERT_TRUE(w.Click(SymNoteQuarter, 1.0f, 64 + k, -2 - k).Changed) << k;
    EXPECT_EQ(w.Find(1, 1, 1.0f)->ChordY[6], -8);
    EXPECT_FALSE(w.Click(SymNoteQuarter, 1.0f, 80, -12).Changed);

    // Another value, the other stem, a rest, an accidental: new elements.
    const struct
    {
        int16_t code;
        uint8_t stem;
    } others[] = {{SymNoteEighth, 0}, {SymNoteQuarter, 1}, {SymRestQuarter, 0}, {SymSharp, 0}};
    for (const auto &o : others) {
        EntryWindow v;
        v.Click(o.code, 1.0f, 60);
        NoteToolState s;
        s.StemDown = o.stem;
        const std::size_t before = v.score.ScoreData.size();
        EXPECT_TRUE(
            v.Click(o.code == SymNoteEighth ? SymNoteQuarter : o.code, 1.0f, 62, -1, 1, 1, s).Changed);
        EXPECT_EQ(v.score.ScoreData.size(), before + 1) << o.code;
    }
}

TEST(NoteEntry, MeasureWidensForANoteAtItsEnd)
{
    const struct
    {
        float x;
        float width;
    } cases[] = {{3.5f, 5.0f}, {3.0f, 4.0f}, {4.25f, 5.0f}};
    for (const auto &c : cases) {
        EntryWindow w;
        ASSERT_TRUE(w.Click(SymNoteQuarter, c.x, 60).Changed);
        EXPECT_FLOAT_EQ(w.score.MeasureData[1].Width, c.width) << c.x;
    }
}

// Near the widest measure a score file holds, the note still goes in and
// the measure widens no further than that.
TEST(NoteEntry, AMeasureWidensNoFurtherThanAScoreFileHolds)
{
    for (const float x : {kMaxPlacingNumber - 0.75f, kMaxPlacingNumber - 0.25f}) {
        EntryWindow w;
        w.score.MeasureData[1].Width = kMaxPlacingNumber - 0.5f;
        ASSERT_TRUE(w.Click(SymNoteQuarter, x, 60).Changed) << x;
        EXPECT_LE(w.score.MeasureData[1].Width, kMaxPlacingNumber) << x;
        EXPECT_GE(w.score.MeasureData[1].Width, x + 0.25f) << x;
        EXPECT_TRUE(CheckScoreForFile(w.score).Ok()) << x << ": " << CheckScoreForFile(w.score).Message;
    }
}

TEST(NoteEntry, RecordTakesToolStateWithoutChangingIt)
{
    EntryWindow w;
    NoteToolState s;
    s.StemDown = 1;
    s.Dots = 2;
    ASSERT_TRUE(w.Click(SymGraceEighth, 1.0f, 60, 0, 1, 1, s).Changed);
    EXPECT_EQ(w.score.NoteData.back().StemDown, 0);
    EXPECT_EQ(w.score.NoteData.back().Dots, 2);
    EXPECT_EQ(s.StemDown, 1);
    EXPECT_EQ(s.Dots, 2);
    ASSERT_TRUE(w.Click(SymNoteHalf, 2.0f, 60, 0, 1, 1, s).Changed);
    EXPECT_EQ(w.score.NoteData.back().StemDown, 1);
    EXPECT_EQ(w.score.NoteData.back().Velocity, 80);
    EXPECT_EQ(w.score.ScoreData[1].Channel, 0);
}

TEST(NoteEntry, ControllerEventTakesTheValuesChosenWithTheTool)
{
    EntryWindow w;
    NoteToolState none;
    const edit::EditResult refused = w.Click(SymController, 1.0f, 60, 0, 1, 1, none);
    EXPECT_FALSE(refused.Changed);
    EXPECT_FALSE(refused.Message.empty());
    EXPECT_EQ(w.score.NoteData.size(), 1u);

    NoteToolState chosen;
    chosen.ControllerNumber = 10;
    chosen.ControllerValue = 100;
    ASSERT_TRUE(w.Click(SymController, 3.5f, 60, 0, 1, 1, chosen).Changed);
    const ScoreNote &n = w.score.NoteData.back();
    EXPECT_EQ(n.Key, 10);
    EXPECT_EQ(n.Velocity, 100);
    // The width is not fitted to a controller; only the end rule widens it.
    EXPECT_FLOAT_EQ(w.score.MeasureData[1].Width, 5.0f);
}

TEST(NoteEntry, ClickJustLeftOfANoteMakesRoom)
{
    EntryWindow w;
    w.Click(SymNoteQuarter, 2.0f, 60);
    w.Click(SymNoteQuarter, 3.0f, 62, -1);
    w.Click(SymNoteQuarter, 2.0f, 60, 0, 2);
    // 0.1 column left of the note: it and the later notes of the staff move.
    ASSERT_TRUE(w.Click(SymNoteWhole, 1.9f, 64, -2).Changed);
    EXPECT_EQ(w.Find(1, 1, 2.5f)->Key, 60);
    EXPECT_EQ(w.Find(1, 1, 3.5f)->Key, 62);
    EXPECT_NE(w.Find(2, 1, 2.0f), nullptr);
    // 0.125 column or more: nothing moves.
    EntryWindow v;
    v.Click(SymNoteQuarter, 2.0f, 60);
    v.Click(SymNoteQuarter, 1.875f, 64, -2);
    EXPECT_NE(v.Find(1, 1, 2.0f), nullptr);
}

TEST(Accidentals, KeySignatureAndEarlierAccidentalsSetTheAlterations)
{
    EntryWindow w;
    for (int m = 1; m <= 2; ++m)
        w.score.StaffMeasureData.At(1, m).KeySignature = 1;
    w.Click(SymNoteQuarter, 0.5f, 65, -3);
    w.Click(SymNatural, 1.0f, 65, -3);
    w.Click(SymNoteQuarter, 2.0f, 65, -3);
    w.Click(SymNoteQuarter, 3.0f, 77, -10);
    w.Click(SymNoteQuarter, 1.0f, 65, -3, 1, 2);
    EXPECT_EQ(w.Find(1, 1, 0.5f)->Alter, 1);
    EXPECT_EQ(w.Find(1, 1, 2.0f)->Alter, 0);
    EXPECT_EQ(w.Find(1, 1, 3.0f)->Alter, 1) << "the F an octave up keeps the key's sharp";
    EXPECT_EQ(w.Find(1, 2, 1.0f)->Alter, 1);
}

TEST(Accidentals, TableOfKeysAccidentalsAndChordNotes)
{
    EntryWindow w;
    w.score.StaffMeasureData.At(1, 1).KeySignature = 1;
    w.Click(SymFlat, 0.5f, 71, -6);
    w.Click(SymNoteQuarter, 1.0f, 62, -1); // D
    w.Click(SymNoteQuarter, 1.0f, 65, -3); // its chord note F
    w.Click(SymNoteQuarter, 1.0f, 59, 1);  // and a B below
    w.Click(SymNoteQuarter, 1.5f, 71, -6); // B: flat from the accidental
    w.Click(SymNoteQuarter, 2.0f, 59, 1);  // B an octave below keeps the key
    w.Click(SymSharp, 2.5f, 71, -6);
    w.Click(SymNoteQuarter, 3.0f, 71, -6); // B: sharp now
    w.Click(SymNoteQuarter, 3.2f, 83, -13);
    w.Click(SymRestQuarter, 3.5f, 71, -6);
    const ScoreNote &d = *w.Find(1, 1, 1.0f);
    EXPECT_EQ(d.Alter, 0);
    EXPECT_EQ(d.ChordNote[0].Alter, 1);
    EXPECT_EQ(d.ChordNote[1].Alter, 0);
    EXPECT_EQ(w.Find(1, 1, 1.5f)->Alter, -1);
    EXPECT_EQ(w.Find(1, 1, 2.0f)->Alter, 0);
    EXPECT_EQ(w.Find(1, 1, 3.0f)->Alter, 1);
    EXPECT_EQ(w.Find(1, 1, 3.2f)->Alter, 0);
    EXPECT_EQ(w.Find(1, 1, 3.5f)->Alter, 0);
}

// A sharp on C4 leaves the C5 after it. A stored note keeps the alteration
// it was saved with until an entry in its staff and measure resolves it.
TEST(Accidentals, AnAccidentalAltersItsOwnOctaveOnly)
{
    EntryWindow w;
    w.Click(SymSharp, 0.5f, 60);
    w.Click(SymNoteQuarter, 1.0f, 60);
    w.Click(SymNoteQuarter, 2.0f, 72, -7);
    EXPECT_EQ(w.Find(1, 1, 1.0f)->Alter, 1);
    EXPECT_EQ(w.Find(1, 1, 2.0f)->Alter, 0);

    for (ScoreNote &n : w.score.NoteData)
        if (n.Key == 72)
            n.Alter = 1; // as a score saved before
    w.Click(SymNoteQuarter, 1.0f, 64, -2, 1, 2);
    EXPECT_EQ(w.Find(1, 1, 2.0f)->Alter, 1);
    w.Click(SymNoteQuarter, 3.0f, 64, -2);
    EXPECT_EQ(w.Find(1, 1, 2.0f)->Alter, 0);
}

TEST(Accidentals, LowerStaffOnALaterChannelIsResolved)
{
    // Staff 1 on channel 3, staff 2 on channel 0: staff 2 sorts first.
    EntryWindow w;
    w.score.StaffData[1].Channel = 3;
    w.Click(SymNoteQuarter, 1.0f, 60, 0, 2);
    w.Click(SymSharp, 0.5f, 60, 0, 1);
    w.Click(SymNoteQuarter, 1.0f, 60, 0, 1);
    EXPECT_EQ(w.Find(1, 1, 1.0f)->Alter, 1);
    EXPECT_EQ(w.Find(2, 1, 1.0f)->Alter, 0);
}
