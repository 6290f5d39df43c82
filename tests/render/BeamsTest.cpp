#include "TupletPageFixture.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using namespace tavrino::render;
using render::DrawCall;
using tuptest::Piece;
using tuptest::TupletPage;

namespace {

// Pieces of row L at quarter steps q after the first member, with stems up
// or down, for a beam line at staff position `line`.
struct RowAt
{
    int L;
    int q;
};

std::vector<RowAt> Span(int L, int from, int to)
{
    std::vector<RowAt> v;
    for (int q = from; q <= to; ++q)
        v.push_back({L, q});
    return v;
}

std::vector<Piece> ExpectedRows(const TupletPage &p, float x1, float line, bool up,
                                std::initializer_list<std::vector<RowAt>> parts)
{
    std::vector<Piece> out;
    for (const auto &part : parts)
        for (const RowAt &r : part)
            out.push_back(tuptest::RowPieces(p, x1, r.L, {r.q}, line, up)[0]);
    return tuptest::Sorted(out);
}

} // namespace

TEST(TupletBeams, TwoEighthsOneColumnApartGetRowZeroAndAnEndPieceAndTheBracketEndsAQuarterPastTheSecond)
{
    TupletPage p;
    p.Member(1, 1, -6, SymNoteEighth, 7);
    p.Member(1, 2, -6, SymNoteEighth, 7);
    p.AddNote(1, 1, 4, -6); // a quarter outside the group
    p.Extents();
    p.Render();
    const float x = tuptest::NoteX(1, 1);
    EXPECT_EQ(p.At(SymGlyph60), tuptest::Sorted({{x + 8, p.BeamRowY(0, -6)},
                                                 {x + 16, p.BeamRowY(0, -6)},
                                                 {x + 24, p.BeamRowY(0, -6)},
                                                 {x + 32, p.BeamRowY(0, -6)},
                                                 {x + 32, p.BeamRowY(0, -6)}}));
    // The triplet's bracket runs from a quarter column right of the first
    // note to GroupEndX, a quarter column right of the second.
    const auto lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].x1, x + 8);
    EXPECT_FLOAT_EQ(lines[0].x2, x + 40);
    EXPECT_FLOAT_EQ(lines[0].y1, p.NoteY(-6) + 2);
    for (std::size_t i = 1; i < p.score().ScoreData.size(); ++i)
        EXPECT_EQ(p.score().ScoreData[i].DrawState, 1) << i;
}

TEST(TupletBeams, RowsFollowTheValuesOfBothMembersAndWhetherTheNextIsTheLast)
{
    struct Member
    {
        float x;
        int code;
        bool chord = false;
    };
    struct Case
    {
        const char *name;
        std::vector<Member> members;
        bool down;
        std::vector<std::vector<RowAt>> rows; // relative to the first member
        float symbolX = 0;                    // a placed symbol among the members there
    };
    const std::vector<Case> cases = {
        {"sixteenth then a last eighth", {{1, 24}, {2, 23}}, false, {Span(0, 1, 4), {{1, 1}}, {{0, 4}}}},
        {"eighth then a last 32nd: rows 0 and 1 along the span",
         {{1, 23}, {2, 25}},
         false,
         {Span(0, 1, 4), Span(1, 1, 4), {{0, 4}, {1, 4}, {2, 4}}}},
        {"sixteenths: rows 0 and 1 everywhere, end pieces only at the last",
         {{1, 24}, {2, 24}, {3, 24}},
         false,
         {Span(0, 1, 8), Span(1, 1, 8), {{0, 8}, {1, 8}}}},
        {"two members at the same x: only the end piece", {{1, 23}, {1, 23}}, false, {{{0, 0}}}},
        {"a quarter member is passed over by the beam",
         {{1, 23}, {2, 22}, {3, 23}},
         false,
         {Span(0, 1, 8), {{0, 8}, {0, 8}}}},
        {"a symbol before a last quarter member does not cut the beam to it",
         {{1, 23}, {2, 23}, {3, 22}},
         false,
         {Span(0, 1, 8)},
         2.5f},
        {"stems down: a quarter column further left",
         {{1, 24}, {2, 23}},
         true,
         {Span(0, 1, 4), {{1, 1}}, {{0, 4}}}},
        {"eighth chord then a last 32nd: no row 1 along the span",
         {{1, 23, true}, {2, 25}},
         false,
         {Span(0, 1, 4), {{0, 4}, {1, 4}, {2, 4}}}},
        {"sixteenth chord then a last eighth",
         {{1, 24, true}, {2, 23}},
         false,
         {Span(0, 1, 4), {{1, 1}}, {{0, 4}}}},
        {"a chord's beam stops at a quarter member",
         {{1, 23, true}, {2, 22}, {3, 23}},
         false,
         {Span(0, 1, 4), {{0, 8}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TupletPage p;
        bool symbolPlaced = c.symbolX == 0;
        for (const Member &m : c.members) {
            if (!symbolPlaced && m.x > c.symbolX) {
                p.AddSymbol(1, 1, c.symbolX, 6, SymDynamics, 0xACB0);
                symbolPlaced = true;
            }
            const int32_t e = p.Member(1, m.x, -6, m.code, 3, 1, c.down ? 1 : 0);
            if (m.chord)
                p.Chord(e, {{-4, 64}});
        }
        p.AddNote(1, 1, 4, -6);
        p.Extents();
        p.Render();
        const float line = -6; // TupletMin and TupletMax of every group here
        std::vector<Piece> want;
        for (const auto &part : c.rows)
            for (const RowAt &r : part)
                want.push_back(tuptest::RowPieces(p, tuptest::NoteX(1, 1), r.L, {r.q}, line, !c.down)[0]);
        EXPECT_EQ(p.At(SymGlyph60), tuptest::Sorted(want));
    }
}

TEST(TupletBeams, AGroupSplitByABarLineIsBeamedOnlyUpToItsLastMemberBeforeIt)
{
    TupletPage p;
    p.Member(1, 4, -6, SymNoteEighth, 5, 1);
    p.Member(1, 5, -6, SymNoteEighth, 5, 1);
    p.Member(2, 1, -6, SymNoteEighth, 5, 1);
    p.Extents();
    p.Render();
    EXPECT_EQ(p.At(SymGlyph60), ExpectedRows(p, tuptest::NoteX(1, 4), -6, true, {Span(0, 1, 4)}));
    EXPECT_EQ(p.RowPrints(SymHeadFilled).size(), 3u);
}

TEST(TupletBeams, ThreeEighthChordsEndingTheirMeasureAreBeamedAndBracketedToTheLast)
{
    TupletPage p;
    for (float x : {1.0f, 2.0f, 3.0f}) {
        const int32_t e = p.Member(1, x, -6, SymNoteEighth, 9);
        p.Chord(e, {{-4, 64}});
    }
    p.Extents();
    p.Render();
    const float x1 = tuptest::NoteX(1, 1);
    EXPECT_EQ(p.At(SymGlyph60), ExpectedRows(p, x1, -6, true, {Span(0, 1, 8), {{0, 8}}}));
    const auto lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].x1, x1 + 8);
    EXPECT_FLOAT_EQ(lines[0].x2, tuptest::NoteX(1, 3) + 8);
}

TEST(TupletBeams, AChordMemberBeforeAPlacedSymbolEndsItsGroupAndTheRestIsBeamedAnew)
{
    TupletPage p;
    const int32_t c = p.Member(1, 1, -6, SymNoteEighth, 4, 1);
    p.Chord(c, {{-4, 64}});
    p.AddSymbol(1, 1, 1.5f, 6, SymDynamics, 0xACB0);
    p.Member(1, 2, -6, SymNoteEighth, 4, 1);
    p.Member(1, 3, -6, SymNoteEighth, 4, 1);
    p.Extents();
    p.Render();
    // Nothing leaves the chord; the two members after the symbol are joined.
    EXPECT_EQ(p.At(SymGlyph60), ExpectedRows(p, tuptest::NoteX(1, 2), -6, true, {Span(0, 1, 4)}));
    for (std::size_t i = 1; i < p.score().ScoreData.size(); ++i)
        EXPECT_EQ(p.score().ScoreData[i].DrawState, 1) << i;
}

TEST(TupletBeams, PiecesTakeTheColourOfTheFollowerTheWalkStandsAt)
{
    struct Case
    {
        uint8_t followerMark;
        bool colouring;
        uint8_t velocity;
        Colour pieces;
    };
    for (const Case &c : {Case{0, false, 100, Rgb(0, 0, 0)}, Case{1, false, 100, SelectedColor},
                          Case{2, false, 100, CopyMarkColor}, Case{0, true, 0, Rgb(128, 128, 128)},
                          Case{0, true, 127, Rgb(32, 32, 32)}}) {
        TupletPage p;
        p.window.Options.NoteColorChecked = c.colouring;
        const int32_t a = p.Member(1, 1, -6, SymNoteEighth, 2, 1);
        p.NoteOf(a).Velocity = c.velocity;
        const int32_t b = p.Member(1, 2, -6, SymNoteEighth, 2, 1);
        p.score().ScoreData[std::size_t(b)].Mark = c.followerMark;
        p.Extents();
        p.Render();
        const auto pieces = p.RowPrints(SymGlyph60);
        ASSERT_FALSE(pieces.empty());
        for (const auto &piece : pieces)
            EXPECT_EQ(piece.state.ForeColor, c.pieces) << int(c.followerMark) << " " << int(c.velocity);
    }
}
