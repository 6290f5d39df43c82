#include "layout/TieAnchors.h"

#include "common/ScoreFixtures.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

using namespace tavrino;
using layout::AnchoredNote;
using layout::GraphicAnchor;
using layout::NoteAtAnchor;

namespace {

constexpr float kUnit = 32.0f; // canvas units per column

// Staff 1, measure 2: a note at column 1 on step 4, a chord at column 2.5 on
// steps 6 (its own head), 2 and -1, and a rest at column 3.5. Staff 2,
// measure 2: a note at column 1 on step 4. Measures 1 and 3 each hold a note
// at column 1 on step 4 of staff 1, so the run of measure 2 lies between.
struct AnchorScore
{
    model::Score score = test::MakeScore(2, 3);
    int32_t before = 0, note = 0, chord = 0, rest = 0, other = 0, after = 0;

    AnchorScore()
    {
        auto add = [&](int16_t staff, int16_t measure, float x, float y, int code = model::SymNoteQuarter) {
            const int32_t e = test::AppendNote(score, staff, measure, x, code);
            test::NoteAt(score, e).Y = y;
            return e;
        };
        // In measure order, as the editor files them.
        before = add(1, 1, 1.0f, 4.0f);
        note = add(1, 2, 1.0f, 4.0f);
        chord = add(1, 2, 2.5f, 6.0f);
        model::ScoreNote &c = test::NoteAt(score, chord);
        c.ChordY[0] = 2;
        c.ChordY[1] = -1;
        rest = add(1, 2, 3.5f, 4.0f, model::SymRestQuarter);
        other = add(2, 2, 1.0f, 4.0f);
        after = add(1, 3, 1.0f, 4.0f);
    }
};

struct AnchorCase
{
    const char *what;
    int16_t staff, measure;
    float x, y;
    int32_t element; // 0: none
    int head;
};

// Each case's anchor is found on its element and head by `find`.
template <typename Find>
void ExpectFound(const AnchorScore &s, std::initializer_list<AnchorCase> cases, Find find)
{
    for (const AnchorCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<AnchoredNote> found =
            find(s.score, GraphicAnchor{c.staff, c.measure, c.x, c.y}, kUnit);
        if (c.element == 0) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->Element, c.element);
        EXPECT_EQ(found->Head, c.head);
    }
}

} // namespace

TEST(TieAnchors, AnAnchorLiesOnTheNoteWithinHalfAColumnOfItsHeadAtAnyHeight)
{
    AnchorScore s;
    ExpectFound(s,
                {
                    {"on the head", 1, 2, 32.0f, 4.0f, s.note, 0},
                    {"where the pointer left it, right of the head", 1, 2, 41.0f, 5.0f, s.note, 0},
                    // The head is drawn from column 1 on, 0.295 columns wide: its middle
                    // at column 1.1475, canvas unit 36.72.
                    {"just left of the head, where a tie ends", 1, 2, 27.0f, 4.0f, s.note, 0},
                    {"just right of the head, where a tie starts", 1, 2, 48.0f, 4.0f, s.note, 0},
                    {"half a column left of its middle", 1, 2, 21.0f, 4.0f, s.note, 0},
                    {"half a column right of its middle", 1, 2, 52.5f, 4.0f, s.note, 0},
                    {"more than half a column left", 1, 2, 20.0f, 4.0f, 0, 0},
                    {"more than half a column right", 1, 2, 53.5f, 4.0f, 0, 0},
                    {"two steps above", 1, 2, 32.0f, 2.0f, s.note, 0},
                    {"two steps below", 1, 2, 32.0f, 6.0f, s.note, 0},
                    {"four steps below, as a tie drawn under the heads", 1, 2, 32.0f, 8.0f, s.note, 0},
                    {"far above", 1, 2, 32.0f, -12.0f, s.note, 0},
                    {"the other staff's note", 2, 2, 32.0f, 4.0f, s.other, 0},
                    {"the measure before", 1, 1, 32.0f, 4.0f, s.before, 0},
                    {"the measure after", 1, 3, 32.0f, 4.0f, s.after, 0},
                    {"a measure with no note", 2, 3, 32.0f, 4.0f, 0, 0},
                    {"a rest is no note", 1, 2, 112.0f, 4.0f, 0, 0},
                    {"the chord's own head", 1, 2, 80.0f, 5.0f, s.chord, 0},
                    {"the chord's middle note", 1, 2, 80.0f, 2.0f, s.chord, 1},
                    {"nearer the middle than the top", 1, 2, 80.0f, 1.0f, s.chord, 1},
                    {"the chord's top note", 1, 2, 80.0f, -2.0f, s.chord, 2},
                    {"above the chord: its top note", 1, 2, 80.0f, -4.0f, s.chord, 2},
                    {"below the chord: its own head", 1, 2, 80.0f, 10.0f, s.chord, 0},
                },
                NoteAtAnchor);
}

TEST(TieAnchors, TheColumnScalesWithTheCanvasUnit)
{
    AnchorScore s;
    // At 16 canvas units a column, x 40 is column 2.5: the chord, not the note.
    const auto found = NoteAtAnchor(s.score, GraphicAnchor{1, 2, 40.0f, 2.0f}, 16.0f);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (AnchoredNote{s.chord, 1, 2.0f}));
    EXPECT_FALSE(NoteAtAnchor(s.score, GraphicAnchor{1, 2, 40.0f, 2.0f}, 0.0f).has_value());
}

TEST(TieAnchors, OfTwoNotesInReachTheNearerInStepsWins)
{
    model::Score score = test::MakeScore(1, 1);
    const int32_t low = test::AppendNote(score, 1, 1, 1.0f);
    test::NoteAt(score, low).Y = 8.0f;
    const int32_t high = test::AppendNote(score, 1, 1, 1.25f);
    test::NoteAt(score, high).Y = 5.0f;
    const auto found = NoteAtAnchor(score, GraphicAnchor{1, 1, 34.0f, 6.0f}, kUnit);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Element, high);
    // At equal steps the nearer column wins.
    const auto level = NoteAtAnchor(score, GraphicAnchor{1, 1, 34.0f, 6.5f}, kUnit);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->Element, low);
}

// The note an end stands over: the one it lies on, else the nearest across
// in its measure (a slur run on past its last note), none in a measure
// without notes.
TEST(TieAnchors, AnEndBesideEveryNoteStandsOverTheNearestAcross)
{
    AnchorScore s;
    ExpectFound(s,
                {
                    {"on a note", 1, 2, 40.0f, 4.0f, s.note, 0},
                    {"on the chord, though nearer the note in steps", 1, 2, 80.0f, 4.0f, s.chord, 0},
                    {"between the note and the chord, nearer the note", 1, 2, 60.0f, 2.0f, s.note, 0},
                    {"past the chord, its head nearest in steps", 1, 2, 110.0f, -3.0f, s.chord, 2},
                    {"before the first note", 1, 3, 0.0f, 4.0f, s.after, 0},
                    {"a measure without notes", 2, 3, 32.0f, 4.0f, 0, 0},
                },
                layout::NoteNearAnchor);
}
