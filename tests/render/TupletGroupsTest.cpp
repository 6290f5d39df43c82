#include "TupletPageFixture.h"

#include <gtest/gtest.h>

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

TEST(TupletRests, ATripletRestPrintsItsOwnGlyphOtherRestsAreDrawnAsGroupedHeads)
{
    struct Case
    {
        int code;
        uint8_t flag;
        bool ownGlyph;
    };
    for (const Case &c :
         {Case{SymRestEighth, 2, true}, Case{SymRestQuarter, 2, true}, Case{SymRest32nd, 2, true},
          Case{SymRestEighth, 1, false}, Case{SymRestWhole, 2, false}, Case{SymRestHalf, 2, false},
          Case{SymRest64th, 2, false}}) {
        TupletPage p;
        p.Member(1, 1, -6, SymNoteEighth, 1, c.flag);
        const int32_t r = p.Member(1, 2, -4, c.code, 1, c.flag);
        p.Member(1, 3, -6, SymNoteEighth, 1, c.flag);
        p.NoteOf(r).Dots = 1;
        p.Extents();
        p.Render();
        const auto own = p.RowPrints(c.code);
        const auto heads = p.RowPrints(SymHeadFilled);
        if (c.ownGlyph) {
            ASSERT_EQ(own.size(), 1u) << c.code;
            EXPECT_FLOAT_EQ(own[0].state.CurrentX, NoteX(1, 2));
            EXPECT_FLOAT_EQ(own[0].state.CurrentY, p.NoteY(-4) + SymbolTable(c.code).OffsetY);
            EXPECT_EQ(heads.size(), 2u);
            EXPECT_TRUE(p.CallsOf(DrawCall::Op::Circle).empty()); // no dot for a printed rest
        } else {
            EXPECT_EQ(heads.size(), 3u) << c.code;
        }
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

TEST(ChordHeads, HeadsASecondFromTheEntryBeforeMoveAwayFromTheStem)
{
    for (uint8_t down : {0, 1}) {
        TupletPage p;
        const int32_t e = p.Member(1, 1, -2, SymNoteEighth, 1, 1, down);
        // Keys 61, 62, 63 after 60: moved, in place, moved; then a third
        // away stays; an empty slot ends the list.
        p.Chord(e, {{-3, 61}, {-4, 62}, {-5, 63}, {-7, 67}});
        p.NoteOf(e).ChordY[5] = -9;
        p.Extents();
        p.Render();
        const float x = NoteX(1, 1);
        const float moved = down ? x - 0.2f * tuptest::kColumn : x + 8;
        const auto heads = p.RowPrints(SymHeadFilled);
        ASSERT_EQ(heads.size(), 5u);
        EXPECT_EQ(Xs(heads), (std::vector<float>{x, moved, x, moved, x}));
        const float off = SymbolTable(SymNoteEighth).OffsetY;
        EXPECT_FLOAT_EQ(heads[3].state.CurrentY, p.NoteY(-5) + off);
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
