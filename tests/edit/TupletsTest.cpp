/*
 * Checks GroupTuplets on a two-staff, two-measure score through TupletSheet, which appends
 * selected notes at half-unit steps with their plain written lengths, runs the command and counts
 * what stays selected. Grouping as a triplet sets TupletFlag 2 and cuts each length to two thirds;
 * grouping as a tuplet sets flag 1 and keeps the lengths. Members share a fresh id and a step
 * range, and only the rightmost member gets the bracket. Selecting a member of an existing group
 * ungroups that whole group instead, restoring the lengths and leaving the selection as it was.
 */
#include "edit/Tuplets.h"

#include "common/ScoreFixtures.h"
#include "model/CopyPaste.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using edit::TupletKind;

namespace {

struct TupletSheet
{
    Score score = test::MakeScore(2, 2);
    ScoreView view;

    // Appends selected notes of `code` at x 0.5, 1.0, ... on the staff and measure.
    std::vector<int32_t> Selected(int count, int code, int16_t staff = 1, int16_t measure = 1, float y = 4.0f)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < count; ++i) {
            const int32_t e = test::AppendNote(score, staff, measure, 0.5f + 0.5f * float(i), code);
            score.ScoreData[std::size_t(e)].Mark = kMarkSelected;
            Note(e).Y = y;
            // Each member starts at WrittenTicks(code, 0), the value the tests compare triplet
            // lengths and kept tuplet lengths against.
            Note(e).Duration = edit::WrittenTicks(code, 0);
            out.push_back(e);
        }
        return out;
    }
    ScoreNote &Note(int32_t e)
    {
        // ScoreData holds the element and NoteIndex points into NoteData, where the duration,
        // steps, chord and tuplet fields live.
        return score.NoteData[std::size_t(score.ScoreData[std::size_t(e)].NoteIndex)];
    }
    edit::EditResult Run(TupletKind kind) { return edit::GroupTuplets(score, view, kind); }
    int Selections() const
    {
        int n = 0;
        // Grouping clears the selection marks and ungrouping keeps them, so this count tells which
        // path ran.
        for (const ScoreElement &e : score.ScoreData)
            n += e.Mark == kMarkSelected;
        return n;
    }
};

} // namespace

TEST(Tuplets, ThreeEighthsBecomeOneTripletBracketedOnTheRightmost)
{
    TupletSheet s;
    const std::vector<int32_t> e = s.Selected(3, SymNoteEighth);
    s.Note(e[0]).Y = 3.4f; // rounds to 3
    s.Note(e[1]).Y = 6.5f; // halves to even: 6
    s.Note(e[2]).ChordY[0] = -2;
    s.Note(e[2]).ChordNote[0].Duration = 60;
    s.Note(e[1]).TupletBracket = 1; // left over from an older file
    s.Note(e[0]).TupletId = 41;     // an earlier group's id, kept on an ungrouped note

    // The eighths start at 60 ticks and become 40. The heads stand at steps 3, 6 and 4, with a
    // chord note at -2, so the range runs from -2 to 6 with chord notes included. The new id is 41
    // + 1 because 41 is the largest id in use, even on a note outside any group. e[2] at x 1.5 is
    // rightmost, so it gets the bracket and the stale bracket on e[1] is cleared.
    EXPECT_TRUE(s.Run(TupletKind::Triplet).Changed);
    for (int32_t m : e) {
        const ScoreNote &n = s.Note(m);
        EXPECT_EQ(n.TupletFlag, 2);
        EXPECT_EQ(n.Duration, 40);
        EXPECT_EQ(n.TupletId, 42) << "the largest id in use plus one";
        EXPECT_EQ(n.TupletMin, -2);
        EXPECT_EQ(n.TupletMax, 6);
        EXPECT_EQ(n.TupletBracket, m == e[2] ? 1 : 0);
    }
    EXPECT_EQ(s.Note(e[2]).ChordNote[0].Duration, 40) << "the chord note sounds as long";
    EXPECT_EQ(s.Selections(), 0);
}

TEST(Tuplets, TripletMembersGetTwoThirdsOfTheirPlainWrittenLength)
{
    // Two thirds of each plain length, whole down to 64th; an eighth's 60 becomes 40. The dot on
    // e[1] does not change its result, and rests get the same lengths as notes.
    const uint16_t expected[] = {320, 160, 80, 40, 20, 10, 5};
    for (int step = 0; step < 7; ++step)
        for (int code : {SymNoteWhole + step, SymRestWhole + step}) {
            TupletSheet s;
            const std::vector<int32_t> e = s.Selected(3, code);
            s.Note(e[1]).Dots = 1;
            s.Run(TupletKind::Triplet);
            for (int32_t m : e)
                EXPECT_EQ(s.Note(m).Duration, expected[step]) << code;
        }
}

TEST(Tuplets, GroupsOfTheWrongSizeAreRefusedWithoutABracket)
{
    struct Case
    {
        TupletKind kind;
        int count;
        int code;
        bool grouped;
    };
    // A triplet takes exactly three members. A tuplet accepts five and fifteen here but refuses
    // one and sixteen. A refusal returns Changed false and leaves flags and brackets at 0, but
    // still clears the selection.
    for (const Case c :
         {Case{TupletKind::Triplet, 2, SymNoteEighth, false},
          Case{TupletKind::Triplet, 4, SymNoteEighth, false}, Case{TupletKind::Tuplet, 1, SymNote16th, false},
          Case{TupletKind::Tuplet, 5, SymNote16th, true}, Case{TupletKind::Tuplet, 15, SymNote32nd, true},
          Case{TupletKind::Tuplet, 16, SymNote32nd, false}}) {
        TupletSheet s;
        const std::vector<int32_t> e = s.Selected(c.count, c.code);
        EXPECT_EQ(s.Run(c.kind).Changed, c.grouped) << c.count;
        int brackets = 0;
        for (int32_t m : e) {
            const ScoreNote &n = s.Note(m);
            EXPECT_EQ(n.TupletFlag, c.grouped ? 1 : 0) << c.count;
            EXPECT_EQ(n.Duration, edit::WrittenTicks(c.code, 0)) << "a tuplet keeps its lengths";
            brackets += n.TupletBracket;
        }
        EXPECT_EQ(brackets, c.grouped ? 1 : 0) << c.count;
        EXPECT_EQ(s.Note(e.back()).TupletBracket, c.grouped ? 1 : 0) << c.count;
        EXPECT_EQ(s.Selections(), 0) << "the selection is cleared either way";
    }
}

TEST(Tuplets, RestsJoinTripletsOnlyAndGraceNotesNever)
{
    // The elements by x are eighth a at 0.5, the grace note at 0.75, the rest at 1.0 and eighth b
    // at 1.5. A triplet takes a, the rest and b, which makes three, so it groups. A tuplet skips
    // both the rest and the grace note and groups a and b as two. In both cases b is rightmost and
    // gets the bracket.
    for (const TupletKind kind : {TupletKind::Tuplet, TupletKind::Triplet}) {
        TupletSheet s;
        const int32_t a = s.Selected(1, SymNoteEighth)[0];
        const int32_t grace = test::AppendNote(s.score, 1, 1, 0.75f, SymGraceEighth);
        s.score.ScoreData[std::size_t(grace)].Mark = kMarkSelected;
        const int32_t rest = test::AppendNote(s.score, 1, 1, 1.0f, SymRestEighth);
        s.score.ScoreData[std::size_t(rest)].Mark = kMarkSelected;
        const int32_t b = test::AppendNote(s.score, 1, 1, 1.5f, SymNoteEighth);
        s.score.ScoreData[std::size_t(b)].Mark = kMarkSelected;
        s.Run(kind);
        EXPECT_EQ(s.Note(grace).TupletFlag, 0);
        EXPECT_EQ(s.Note(rest).TupletFlag, kind == TupletKind::Triplet ? 2 : 0);
        EXPECT_EQ(s.Note(a).TupletFlag, kind == TupletKind::Triplet ? 2 : 1);
        EXPECT_EQ(s.Note(b).TupletBracket, 1);
    }
}

TEST(Tuplets, OnlyTheFirstStaffAndMeasureAreGroupedAndTheOutsiderGetsNoBracket)
{
    TupletSheet s;
    const std::vector<int32_t> first = s.Selected(2, SymNoteEighth, 1, 1);
    const int32_t outsider = s.Selected(1, SymNoteEighth, 1, 2)[0];
    s.Note(outsider).X = 3.0f; // right of every member
    const int32_t later = s.Selected(1, SymNoteEighth, 1, 1)[0];
    s.Note(later).X = 2.0f; // past the outsider in list order: not a member
    // The run keeps only notes on the first member's staff and measure. The outsider in measure 2
    // comes between them in list order, so the later measure-1 note stays out. The bracket goes to
    // first[1], even though the outsider stands further right.
    s.Run(TupletKind::Tuplet);
    EXPECT_EQ(s.Note(first[0]).TupletFlag, 1);
    EXPECT_EQ(s.Note(first[1]).TupletBracket, 1);
    EXPECT_EQ(s.Note(outsider).TupletFlag, 0);
    EXPECT_EQ(s.Note(outsider).TupletBracket, 0);
    EXPECT_EQ(s.Note(later).TupletFlag, 0);
}

TEST(Tuplets, SelectingAGroupedNoteTakesItsWholeGroupApartAndRestoresLengths)
{
    TupletSheet s;
    const std::vector<int32_t> triplet = s.Selected(3, SymNoteEighth);
    s.Note(triplet[2]).Dots = 1;
    s.Note(triplet[2]).ChordY[0] = 2;
    s.Run(TupletKind::Triplet);
    // The previous Run cleared the selection, so these staff-2 notes form a second group; its id
    // is the first group's plus one.
    const std::vector<int32_t> other = s.Selected(3, SymNote16th, 2, 1);
    s.Run(TupletKind::Triplet);
    ASSERT_EQ(s.Note(other[0]).TupletId, s.Note(triplet[0]).TupletId + 1);

    // One member of the first group and a plain note selected: ungroup only.
    s.score.ScoreData[std::size_t(triplet[0])].Mark = kMarkSelected;
    const int32_t plain = s.Selected(1, SymNoteEighth, 1, 2)[0];
    // Because triplet[0] already belongs to a group, this run only ungroups. All three members
    // lose their flag and bracket. The eighth returns to 60, and the dotted one and its chord note
    // to 90 (60 × 1.5). The plain note stays ungrouped, the staff-2 group is untouched, and both
    // selections remain.
    const edit::EditResult r = s.Run(TupletKind::Triplet);
    EXPECT_TRUE(r.Changed);
    for (int32_t m : triplet) {
        EXPECT_EQ(s.Note(m).TupletFlag, 0);
        EXPECT_EQ(s.Note(m).TupletBracket, 0);
    }
    EXPECT_EQ(s.Note(triplet[0]).Duration, 60);
    EXPECT_EQ(s.Note(triplet[2]).Duration, 90) << "dotted";
    EXPECT_EQ(s.Note(triplet[2]).ChordNote[0].Duration, 90);
    EXPECT_EQ(s.Note(plain).TupletFlag, 0) << "nothing grouped";
    for (int32_t m : other)
        EXPECT_EQ(s.Note(m).TupletFlag, 2) << "another group stays";
    EXPECT_EQ(s.Selections(), 2) << "the selection stays";
}
