#include "TupletPageFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace tavrino;
using namespace tavrino::model;
using namespace tavrino::render;
using render::DrawCall;
using tuptest::NoteX;
using tuptest::Piece;
using tuptest::TupletPage;

namespace {

std::vector<float> Xs(const std::vector<DrawCall> &calls)
{
    std::vector<float> out;
    for (const auto &c : calls)
        out.push_back(c.state.CurrentX);
    return out;
}

} // namespace

TEST(GroupedStems, PiecesRunFromTheChordsBeamSideEndToTheBeamLine)
{
    struct Case
    {
        const char *name;
        bool down;
        float y;
        std::vector<int16_t> chord;
        int16_t tupletMin, tupletMax;
        std::vector<float> pieces; // staff positions of the stem pieces
    };
    const std::vector<Case> cases = {
        {"position 6 up to 0: one piece between", false, 6, {}, 0, 6, {6, 0, 2}},
        {"distance 10: one piece", false, 10, {}, 0, 10, {10, 0, 6}},
        {"distance 11: two pieces", false, 11, {}, 0, 11, {11, 0, 7, 0}},
        {"distance 3: none", false, 3, {}, 0, 3, {3, 0}},
        {"down from a chord's bottom", true, 2, {5}, 2, 12, {2, 12, 9, 5}},
        {"a chord of 8 steps gets two fillers", false, 0, {-8}, -8, 0, {0, -8, -8, 0, -4}},
        {"a chord of 7 steps gets none", false, 0, {-7}, -7, 0, {0, -7, -7}},
        {"fillers follow the group's direction", true, 0, {-8}, -8, 0, {0, 0, -8, -8, -4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TupletPage p;
        const int32_t e = p.Member(1, 1, c.y, SymNoteEighth, 1, 1, c.down ? 1 : 0);
        for (std::size_t k = 0; k < c.chord.size(); ++k) {
            p.NoteOf(e).ChordY[k] = c.chord[k];
            p.NoteOf(e).ChordNote[k].Key = uint8_t(70 + 5 * k);
        }
        p.NoteOf(e).TupletMin = c.tupletMin;
        p.NoteOf(e).TupletMax = c.tupletMax;
        p.Render();
        const int row = c.down ? SymGlyph62 : SymGlyph61;
        EXPECT_TRUE(p.RowPrints(c.down ? SymGlyph61 : SymGlyph62).empty());
        std::vector<Piece> want;
        for (float pos : c.pieces)
            want.push_back({NoteX(1, 1), p.StemY(pos, row)});
        EXPECT_EQ(p.At(row), tuptest::Sorted(want));
    }
}

TEST(GroupedStems, TheFirstMemberDrawnDecidesTheDirectionOfTheWholeGroup)
{
    for (uint8_t firstDown : {0, 1}) {
        TupletPage p;
        p.Member(1, 1, -6, SymNoteEighth, 1, 1, firstDown);
        p.Member(1, 2, -4, SymNoteEighth, 1, 1, uint8_t(1 - firstDown));
        p.Member(1, 3, -2, SymNoteEighth, 1, 1, uint8_t(1 - firstDown));
        p.Extents();
        p.Render();
        EXPECT_EQ(p.RowPrints(firstDown ? SymGlyph61 : SymGlyph62).size(), 0u);
        // Both ends of each stem and one piece between for the member 4 steps
        // from the beam line.
        EXPECT_EQ(p.RowPrints(firstDown ? SymGlyph62 : SymGlyph61).size(), 7u);
    }
}

TEST(GroupedStems, MembersAreGreyByVelocityWithNoteColouringAndBlackWithout)
{
    struct Case
    {
        bool colouring;
        uint8_t velocity;
        Colour head;
    };
    for (const Case &c :
         {Case{true, 0, Rgb(128, 128, 128)}, Case{true, 64, Rgb(125, 125, 125)},
          Case{true, 127, Rgb(32, 32, 32)}, Case{false, 0, Rgb(0, 0, 0)}, Case{false, 64, Rgb(0, 0, 0)}}) {
        TupletPage p;
        p.window.Options.NoteColorChecked = c.colouring;
        const int32_t e = p.Member(1, 1, -6, SymNoteEighth, 1, 1);
        p.NoteOf(e).Velocity = c.velocity;
        p.Extents();
        p.Render();
        const auto heads = p.RowPrints(SymHeadFilled);
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_EQ(heads[0].state.ForeColor, c.head) << int(c.velocity);
        for (const auto &stem : p.RowPrints(SymGlyph61))
            EXPECT_EQ(stem.state.ForeColor, c.head);
    }
}

TEST(GroupedStems, ArticulationsSitOnTheHeadSideAndAStaccatoMovesAllThree)
{
    for (uint8_t down : {0, 1}) {
        TupletPage p;
        const int32_t e = p.Member(1, 1, -6, SymNoteEighth, 1, 1, down);
        p.Chord(e, {{-3, 65}});
        ScoreNote &n = p.NoteOf(e);
        n.Accent = n.Tenuto = n.Staccato = 1;
        p.Extents();
        p.Render();
        // Below the lowest head with stems up, above the highest with stems down.
        const float y = p.NoteY(down ? -6 : -3);
        const float x = NoteX(1, 1) + 2;
        struct Mark
        {
            int row;
            float up, down;
        };
        for (const Mark &m :
             {Mark{SymAccent, 10, -20}, Mark{SymTenuto, 10, -10}, Mark{SymStaccato, 10, -9}}) {
            const auto prints = p.RowPrints(m.row);
            ASSERT_EQ(prints.size(), 1u) << m.row;
            EXPECT_FLOAT_EQ(prints[0].state.CurrentX, x);
            EXPECT_FLOAT_EQ(prints[0].state.CurrentY, y + SymbolTable(m.row).OffsetY + (down ? m.down : m.up))
                << m.row << " down " << int(down);
        }
    }
}

TEST(GroupedStems, TheBracketStartsAtTheFirstMemberOnTheBeamSide)
{
    for (uint8_t down : {0, 1}) {
        TupletPage p;
        for (float x : {1.0f, 2.0f, 3.0f})
            p.Member(1, x, x == 2 ? -8 : -6, SymNoteEighth, 1, 2, down);
        p.AddNote(1, 1, 4.5f, -6);
        p.Extents();
        p.Render();
        const auto lines = p.CallsOf(DrawCall::Op::Line);
        ASSERT_EQ(lines.size(), 3u);
        const float step = tuptest::kStep;
        if (!down) {
            EXPECT_FLOAT_EQ(lines[0].x1, NoteX(1, 1) + 8);
            EXPECT_FLOAT_EQ(lines[0].y1, p.NoteY(-8) + 0.5f * step);
            EXPECT_FLOAT_EQ(lines[0].x2, NoteX(1, 3) + 8);
            EXPECT_FLOAT_EQ(lines[1].y2, lines[0].y1 + step); // hooks toward the notes
        } else {
            EXPECT_FLOAT_EQ(lines[0].x1, NoteX(1, 1));
            EXPECT_FLOAT_EQ(lines[0].y1, p.NoteY(-6 + 8) + step + 40);
            EXPECT_FLOAT_EQ(lines[0].x2, NoteX(1, 3));
            EXPECT_FLOAT_EQ(lines[1].y2, lines[0].y1 - step);
        }
        EXPECT_EQ(p.RowPrints(SymGlyph63).size(), 1u);
    }
}

// Every rest of a triplet or a tuplet prints its own glyph at its own place,
// without a stem, a head or a dot, and the beam of a beamed group passes over
// it from the note before to the note after.
TEST(TupletRests, EveryRestOfAGroupPrintsItsOwnGlyphAndTheBeamPassesOverIt)
{
    for (uint8_t flag : {1, 2})
        for (int code = SymRestWhole; code <= SymRest64th; ++code) {
            SCOPED_TRACE(testing::Message() << "rest " << code << " flag " << int(flag));
            TupletPage p;
            p.Member(1, 1, -6, SymNoteEighth, 1, flag);
            const int32_t r = p.Member(1, 2, -4, code, 1, flag);
            p.Member(1, 3, -6, SymNoteEighth, 1, flag);
            p.AddNote(1, 1, 4.5f, -6);
            p.NoteOf(r).Dots = 1;
            p.Extents();
            p.Render();
            // The whole rest's glyph is also the beam piece's.
            auto prints = p.At(code);
            const Piece rest{NoteX(1, 2), p.NoteY(-4) + SymbolTable(code).OffsetY};
            ASSERT_EQ(std::count(prints.begin(), prints.end(), rest), 1);
            prints.erase(std::find(prints.begin(), prints.end(), rest));
            EXPECT_EQ(prints.empty(), code != SymRestWhole);
            EXPECT_EQ(Xs(p.RowPrints(SymHeadFilled)), (std::vector<float>{NoteX(1, 1), NoteX(1, 3)}));
            EXPECT_EQ(p.At(SymGlyph61).size(), 4u); // the two notes' stems only
            EXPECT_TRUE(p.CallsOf(DrawCall::Op::Circle).empty());
            auto pieces = p.At(SymGlyph60);
            if (code == SymRestWhole)
                pieces.erase(std::find(pieces.begin(), pieces.end(), rest));
            EXPECT_EQ(pieces, tuptest::RowPieces(p, NoteX(1, 1), 0, {1, 2, 3, 4, 5, 6, 7, 8, 8}, -6));
        }
}

TEST(TupletRests, ATripletBeginningWithARestStartsItsBracketAtTheRestsRoundedX)
{
    // Measure 1 starts at x 100: half a unit right of it rounds to 100, one
    // and a half to 102.
    for (const auto &[x, start] : {std::pair{0.5f, 100.0f}, std::pair{1.5f, 102.0f}}) {
        TupletPage p;
        p.Member(1, x / tuptest::kColumn, -4, SymRestEighth, 1);
        p.Member(1, 1, -6, SymNoteEighth, 1);
        p.Member(1, 2, -6, SymNoteEighth, 1);
        p.Extents();
        p.Render();
        const auto lines = p.CallsOf(DrawCall::Op::Line);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_FLOAT_EQ(lines[0].x1, start);
        EXPECT_FLOAT_EQ(lines[0].x2, NoteX(1, 2) + 8);
    }
}

TEST(TupletRests, ARestInsideTheTripletIsBeamedOverAndLeavesTheBracketAtTheFirstNote)
{
    TupletPage p;
    p.Member(1, 1, -6, SymNoteEighth, 1);
    p.Member(1, 2, -4, SymRestEighth, 1);
    p.Member(1, 3, -6, SymNoteEighth, 1);
    p.AddNote(1, 1, 4.5f, -6);
    p.Extents();
    p.Render();
    const float x1 = NoteX(1, 1);
    EXPECT_EQ(p.At(SymGlyph60), tuptest::Sorted([&] {
                  auto v = tuptest::RowPieces(p, x1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 8}, -6);
                  return v;
              }()));
    const auto lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].x1, x1 + 8);
    EXPECT_FLOAT_EQ(lines[0].x2, NoteX(1, 3) + 8);
}

TEST(TupletRests, ATripletEndingWithARestClosesAtTheRestAndDrawsWhatItPassedOver)
{
    TupletPage p;
    p.Member(1, 1, -6, SymNoteEighth, 1);
    p.Member(1, 2, -6, SymNoteEighth, 1);
    p.Member(1, 2.5f, -2, SymNoteEighth, 2, 1); // another group, met meanwhile
    p.Member(1, 3, -4, SymRestEighth, 1);
    p.AddNote(1, 1, 4.5f, -6);
    p.Extents();
    p.Render();
    for (std::size_t i = 1; i < p.score().ScoreData.size(); ++i)
        EXPECT_EQ(p.score().ScoreData[i].DrawState, 1) << i;
    EXPECT_EQ(p.RowPrints(SymHeadFilled).size(), 3u); // two members and the other group's note
    // No beam runs to the rest; the bracket reaches it.
    EXPECT_EQ(p.At(SymGlyph60), tuptest::RowPieces(p, NoteX(1, 1), 0, {1, 2, 3, 4, 4}, -6));
    const auto lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].x1, NoteX(1, 1) + 8);
    EXPECT_FLOAT_EQ(lines[0].x2, NoteX(1, 3) + 8);
}

// A plain tuplet has no bracket: a rest at its start or end leaves nothing
// behind for the bracket of the triplet after it.
TEST(TupletRests, APlainTupletsRestsLeaveTheNextTripletsBracketAlone)
{
    for (float restX : {1.0f, 3.0f}) {
        SCOPED_TRACE(restX);
        TupletPage p;
        for (float x : {1.0f, 2.0f, 3.0f})
            p.Member(1, x, -6, x == restX ? SymRestEighth : SymNoteEighth, 1, 1);
        for (float x : {4.0f, 4.5f, 5.0f})
            p.Member(1, x, -6, SymNoteEighth, 2, 2);
        p.AddNote(1, 1, 5.5f, -6);
        p.Extents();
        p.Render();
        const auto lines = p.CallsOf(DrawCall::Op::Line);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_FLOAT_EQ(lines[0].x1, NoteX(1, 4) + 8);
        EXPECT_FLOAT_EQ(lines[0].x2, NoteX(1, 5) + 8);
    }
}

// A note of eighth value or shorter with no other such note of its group to
// share a beam with (between the triplet's rests, beside a longer note, a
// chord as well) keeps its flag at the end of the group's stem, as a single
// note does; no beam piece leaves or reaches it, and the triplet keeps its
// bracket and number.
TEST(TupletLoneNotes, ANoteWithNoOtherNoteOfItsGroupToBeamToKeepsItsFlag)
{
    using Member = tuptest::FigureNote;
    const struct
    {
        const char *name;
        std::vector<Member> members;
        float flagX; // the flagged note's x
        int flagCode;
        float grows = 0; // steps the stem grows beyond the beam line with the stems down
    } cases[] = {
        {"rest, eighth, rest",
         {{1, SymRestEighth}, {2, SymNoteEighth}, {3, SymRestEighth}},
         2,
         SymNoteEighth},
        {"rest, sixteenth, rest",
         {{1, SymRest16th}, {1.5f, SymNote16th}, {2, SymRest16th}},
         1.5f,
         SymNote16th},
        {"dotted quarter and eighth", {{1, SymNoteQuarter, 1}, {2.5f, SymNoteEighth}}, 2.5f, SymNoteEighth},
        {"rest, eighth chord, rest",
         {{1, SymRestEighth}, {2, SymNoteEighth, 0, true}, {3, SymRestEighth}},
         2,
         SymNoteEighth},
        // As a single chord's: the flag's hooks clear the lowest head.
        {"rest, sixteenth chord, rest",
         {{1, SymRest16th}, {2, SymNote16th, 0, true}, {3, SymRest16th}},
         2,
         SymNote16th,
         2},
    };
    for (const auto &c : cases)
        for (const bool down : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (down ? ", stems down" : ", stems up"));
            TupletPage p;
            for (const Member &m : c.members) {
                const bool rest = IsRestCode(m.code);
                // Notes on the head side of the rests' -6; a stem-down
                // chord's lowest head at -6.
                const int32_t e = p.Member(1, m.x, rest ? -6.0f : down ? -8.0f : -4.0f, m.code, 5, 2, down);
                p.NoteOf(e).Dots = m.dots;
                if (m.chord)
                    p.Chord(e, {{int16_t(down ? -6 : -2), 64}});
            }
            p.Extents();
            p.Render();
            const int flagRow = (down ? SymFlagDown8th : SymFlagUp8th) + (c.flagCode - SymNoteEighth);
            const ScoreNote &any = p.score().NoteData[1];
            const float line = down ? any.TupletMax + c.grows : any.TupletMin;
            // Where the stem's last piece stands: the flag hangs from its tip.
            EXPECT_EQ(p.At(flagRow), (std::vector<Piece>{{NoteX(1, c.flagX), p.StemY(line, flagRow)}}));
            const int stemRow = down ? SymGlyph62 : SymGlyph61;
            const auto stem = p.At(stemRow);
            EXPECT_NE(std::find(stem.begin(), stem.end(), Piece{NoteX(1, c.flagX), p.StemY(line, stemRow)}),
                      stem.end());
            EXPECT_TRUE(p.At(SymGlyph60).empty());
            const auto bracket = p.CallsOf(DrawCall::Op::Line);
            ASSERT_EQ(bracket.size(), 3u);
            EXPECT_EQ(p.RowPrints(SymGlyph63).size(), 1u);
            // The bracket clears the stem's tip (7 steps beyond its last
            // piece): two steps below it, two and a half above it.
            const float tipY = p.NoteY(down ? line + 7 : line - 7) + 40;
            EXPECT_FLOAT_EQ(bracket[0].y1, tipY + (down ? 2 : -2.5f) * tuptest::kStep);
        }
}

TEST(TupletWalk, InterleavedGroupsAreDrawnOneAfterTheOtherAfterTheRestart)
{
    TupletPage p;
    p.Member(1, 1, -6, SymNoteEighth, 10, 1);
    p.Member(1, 2, -2, SymNoteEighth, 20, 1);
    p.Member(1, 3, -6, SymNoteEighth, 10, 1);
    p.Member(1, 4, -2, SymNoteEighth, 20, 1);
    p.AddNote(1, 1, 5, -6);
    p.Extents();
    p.Render();
    EXPECT_EQ(Xs(p.RowPrints(SymHeadFilled)),
              (std::vector<float>{NoteX(1, 1), NoteX(1, 3), NoteX(1, 2), NoteX(1, 4)}));
    // Each group's beam joins its own members, at its own beam line.
    EXPECT_EQ(p.At(SymGlyph60),
              tuptest::Join({tuptest::RowPieces(p, NoteX(1, 1), 0, {1, 2, 3, 4, 5, 6, 7, 8, 8}, -6),
                             tuptest::RowPieces(p, NoteX(1, 2), 0, {1, 2, 3, 4, 5, 6, 7, 8, 8}, -2)}));
    for (std::size_t i = 1; i < p.score().ScoreData.size(); ++i)
        EXPECT_EQ(p.score().ScoreData[i].DrawState, 1) << i;
}

// By staff position, not by the order of entry: the run of steps -2 .. -5
// alternates from the head farthest from the stem's tip, a head's width
// beyond the stem; -7, a third away, and the chord's dots stand clear.
TEST(ChordHeads, HeadsOfASecondStandBesideTheStemByStaffPosition)
{
    for (uint8_t down : {0, 1}) {
        TupletPage p;
        const int32_t e = p.Member(1, 1, -2, SymNoteEighth, 1, 1, down);
        p.Chord(e, {{-3, 61}, {-4, 62}, {-5, 63}, {-7, 67}});
        p.NoteOf(e).ChordY[5] = -9; // behind an empty slot
        p.NoteOf(e).Dots = 1;
        p.Extents();
        p.Render();
        const float x = NoteX(1, 1);
        const float w = 2.36f * tuptest::kStep;
        const auto heads = p.RowPrints(SymHeadFilled);
        // The member's head first, then the chord notes as stored.
        EXPECT_EQ(Xs(heads), down ? (std::vector<float>{x - w, x, x - w, x, x})
                                  : (std::vector<float>{x, x + w, x, x + w, x}));
        const float off = SymbolTable(SymNoteEighth).OffsetY;
        ASSERT_EQ(heads.size(), 5u);
        EXPECT_FLOAT_EQ(heads[3].state.CurrentY, p.NoteY(-5) + off);
        const float right = (down ? x : x + w) + w;
        for (const DrawCall &dot : p.CallsOf(DrawCall::Op::Circle))
            EXPECT_GE(dot.x1 - dot.radius, right);
    }
}

// Members print the head of their value: the open head for half notes, the
// whole-note head without a stem for whole notes; chord heads likewise. The
// bracket stands where the stems would put it.
TEST(ChordHeads, HalfAndWholeNoteMembersPrintTheirOwnHeads)
{
    struct Case
    {
        int code;
        int head;
        bool stems;
    };
    for (const Case &c : {Case{SymNoteQuarter, SymHeadFilled, true}, Case{SymNoteHalf, SymHeadOpen, true},
                          Case{SymNoteWhole, SymNoteWhole, false}}) {
        SCOPED_TRACE(c.code);
        TupletPage p;
        const int32_t first = p.Member(1, 1, -4, c.code, 1);
        p.Chord(first, {{-6, 71}});
        p.Member(1, 3, -5, c.code, 1);
        p.Member(1, 5, -6, c.code, 1);
        p.AddNote(1, 1, 5.7f, -6);
        p.Extents();
        p.Render();
        EXPECT_EQ(p.RowPrints(c.head).size(), 4u);
        for (int other : {int(SymHeadFilled), int(SymHeadOpen), int(SymNoteWhole)})
            EXPECT_TRUE(other == c.head || p.RowPrints(other).empty()) << other;
        EXPECT_EQ(p.RowPrints(SymGlyph61).empty(), !c.stems);
        const auto lines = p.CallsOf(DrawCall::Op::Line);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_FLOAT_EQ(lines[0].x1, NoteX(1, 1) + 8);
        EXPECT_FLOAT_EQ(lines[0].y1, p.NoteY(-6) + 0.5f * tuptest::kStep);
    }
}

TEST(ChordHeads, ChordNotesBelowTheStaffGetTheirLedgerLines)
{
    TupletPage p;
    const int32_t e = p.Member(1, 1, -2, SymNoteEighth, 1, 1);
    p.Chord(e, {{2, 55}});
    p.Extents();
    p.Render();
    const auto ledgers = p.RowPrints(SymLedgerLine);
    ASSERT_FALSE(ledgers.empty());
    for (const auto &l : ledgers)
        EXPECT_LT(l.state.CurrentX, NoteX(1, 1) + 1);
}

TEST(TupletWalk, AMemberOnAStaffThePageDoesNotHaveIsFinishedUndrawn)
{
    TupletPage p;
    p.Member(1, 1, -6, SymNoteEighth, 1, 1);
    p.Member(1, 2, -6, SymNoteEighth, 1, 1, 0, 9);
    p.Member(1, 3, -6, SymNoteEighth, 1, 1);
    p.Extents();
    p.Render();
    EXPECT_EQ(p.RowPrints(SymHeadFilled).size(), 2u);
    for (std::size_t i = 1; i < p.score().ScoreData.size(); ++i)
        EXPECT_EQ(p.score().ScoreData[i].DrawState, 1) << i;
}
