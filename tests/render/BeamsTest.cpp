#include "TupletPageFixture.h"
#include "common/GlyphInk.h"
#include "render/RiseFlow.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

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
                                const std::vector<std::vector<RowAt>> &parts)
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
        {"eighth then a last 32nd: rows 1 and 2 only at the 32nd",
         {{1, 23}, {2, 25}},
         false,
         {Span(0, 1, 4), {{0, 4}, {1, 4}, {2, 4}}}},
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

// Each inner beam covers the run of notes that need it and no more: a run
// of two or more is joined, a note that needs it alone gets one piece at its
// stem, pointing right from the first note and left otherwise, whether the
// group ends its measure or not, with the stems up and down. Notes stand a
// column (four quarter steps) apart from x 1 unless given.
TEST(TupletBeams, InnerBeamsCoverOnlyTheRunOfNotesThatNeedThem)
{
    using Member = tuptest::FigureNote;
    const struct
    {
        const char *name;
        std::vector<Member> members;
        std::vector<std::vector<RowAt>> rows; // relative to the first member
    } cases[] = {
        {"double-dotted eighth and 32nd", {{1, 23, 2}, {2.75f, 25}}, {Span(0, 1, 7), {{1, 7}, {2, 7}}}},
        {"dotted eighth and sixteenth", {{1, 23, 1}, {2.5f, 24}}, {Span(0, 1, 6), {{1, 6}}}},
        {"16th 16th 8th", {{1, 24}, {2, 24}, {3, 23}}, {Span(0, 1, 8), Span(1, 1, 4)}},
        {"8th 16th 16th 8th", {{1, 23}, {2, 24}, {3, 24}, {4, 23}}, {Span(0, 1, 12), Span(1, 5, 8)}},
        {"a 16th rest among sixteenths",
         {{1, 24}, {2, SymRest16th}, {3, 24}, {4, 23}},
         {Span(0, 1, 12), Span(1, 1, 8)}},
        {"8th 16th 8th: the sixteenth's piece points left",
         {{1, 23}, {2, 24}, {3, 23}},
         {Span(0, 1, 8), {{1, 4}}}},
        {"16th 8th 16th: right from the first, left at the last",
         {{1, 24}, {2, 23}, {3, 24}},
         {Span(0, 1, 8), {{1, 1}, {1, 8}}}},
        {"32nd 16th 16th 32nd",
         {{1, 25}, {2, 24}, {3, 24}, {4, 25}},
         {Span(0, 1, 12), Span(1, 1, 12), {{2, 1}, {2, 12}}}},
        {"sixteenth chords before an eighth",
         {{1, 24, 0, true}, {2, 24, 0, true}, {3, 23}},
         {Span(0, 1, 8), Span(1, 1, 4)}},
    };
    for (const auto &c : cases)
        for (const bool down : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (down ? ", stems down" : ", stems up"));
            TupletPage p;
            for (const Member &m : c.members) {
                const int32_t e = p.Member(1, m.x, -6, m.code, 3, 1, down ? 1 : 0);
                p.NoteOf(e).Dots = m.dots;
                if (m.chord) // on the head side: the beam line stays at -6
                    p.Chord(e, {{int16_t(down ? -8 : -4), 64}});
            }
            p.Extents();
            p.Render();
            const auto drawn = p.At(SymGlyph60);
            const auto want = ExpectedRows(p, tuptest::NoteX(1, 1), -6, !down, c.rows);
            // Where the ink is: a piece printed twice is one piece.
            EXPECT_EQ(std::set<Piece>(drawn.begin(), drawn.end()), std::set<Piece>(want.begin(), want.end()));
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
    // The member alone after the bar line has nothing to beam to: it keeps its flag.
    EXPECT_EQ(p.At(SymFlagUp8th), (std::vector<Piece>{{tuptest::NoteX(2, 1), p.StemY(-6, SymFlagUp8th)}}));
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

namespace {

// The staff positions the stem pieces and stemmed note glyphs printed at x
// cover, merged: an up piece reaches 7 steps up from where it stands, a down
// piece 7 steps down.
std::vector<std::pair<float, float>> StemCover(const TupletPage &p, float x, bool up)
{
    const int rows[] = {up ? SymGlyph61 : SymGlyph62,
                        up ? SymNoteQuarter : SymNoteQuarter + StemDownGlyphOffset};
    std::vector<std::pair<float, float>> spans;
    for (const int row : rows)
        for (const DrawCall &c : p.RowPrints(row)) {
            if (std::fabs(c.state.CurrentX - x) > 0.01f)
                continue;
            const float q = p.PosForY(c.state.CurrentY - SymbolTable(row).OffsetY);
            spans.push_back(up ? std::pair{q - 7, q} : std::pair{q, q + 7});
        }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<float, float>> merged;
    for (const auto &s : spans) {
        if (!merged.empty() && s.first <= merged.back().second + 0.01f)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    return merged;
}

} // namespace

// Sixteenths beyond the staff (F3 E3 D3 E3 in treble, stems up; their
// mirror above it, stems down): the beam moves on so that every stem reaches
// at least the middle line (position -6), all of them lengthened alike, and
// the stems run whole from their heads to it. A group near the staff keeps
// its beam 7 steps from its outermost head.
TEST(TupletBeams, AGroupBeyondTheStaffIsBeamedAtLeastToTheMiddleLine)
{
    const struct
    {
        const char *name;
        std::vector<int16_t> ys;
        bool up;
        float beamLine; // TupletMin (up) or TupletMax (down) the beam rows follow
    } cases[] = {
        {"below the staff", {4, 5, 6, 5}, true, 1},
        {"above the staff", {-16, -17, -18, -17}, false, -13},
        {"in the staff", {-2, -3, -4, -3}, true, -4},
        {"from the staff down", {-4, 6}, true, -4},
    };
    for (const auto &c : cases) {
        TupletPage p;
        float x = 0.5f;
        std::vector<float> xs;
        for (const int16_t y : c.ys) {
            p.Member(1, x, y, SymNote16th, 7, 1, c.up ? 0 : 1);
            xs.push_back(tuptest::NoteX(1, x));
            x += 1.0f;
        }
        p.Extents();
        p.Render();
        const auto row0 = p.At(SymGlyph60);
        ASSERT_FALSE(row0.empty()) << c.name;
        std::set<float> rowYs;
        for (const Piece &piece : row0)
            rowYs.insert(piece.y);
        EXPECT_EQ(rowYs, (std::set<float>{p.BeamRowY(0, c.beamLine, c.up), p.BeamRowY(1, c.beamLine, c.up)}))
            << c.name;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const auto cover = StemCover(p, xs[k], c.up);
            if (cover.size() != 1u) {
                ADD_FAILURE() << c.name << " member " << k << ": the stem in " << cover.size() << " pieces";
                continue;
            }
            const float head = c.ys[k];
            const float tip = c.up ? c.beamLine - 7 : c.beamLine + 7;
            EXPECT_NEAR(c.up ? cover[0].first : cover[0].second, tip, 1e-3) << c.name << " member " << k;
            EXPECT_TRUE(c.up ? cover[0].second >= head : cover[0].first <= head) << c.name << " member " << k;
        }
    }
}

// A chord's stem runs whole from its farthest head to its tip, whatever the
// chord's span (F3 + C6 spans 18 steps), single or beamed, up or down.
TEST(TupletBeams, AWideChordsStemHasNoGap)
{
    const struct
    {
        const char *name;
        int16_t low, high;
        bool up, grouped;
    } cases[] = {
        {"F3 + C6 up", 4, -14, true, false},          {"F3 + C6 down", 4, -14, false, false},
        {"16 steps up", 2, -14, true, false},         {"16 steps down", 2, -14, false, false},
        {"12 steps up", 0, -12, true, false},         {"beamed F3 + C6 up", 4, -14, true, true},
        {"beamed F3 + C6 down", 4, -14, false, true},
    };
    for (const auto &c : cases) {
        TupletPage p;
        const int16_t main = c.up ? c.low : c.high;
        const int16_t other = c.up ? c.high : c.low;
        const float x = 0.5f;
        if (c.grouped) {
            const int32_t e1 = p.Member(1, x, main, SymNoteEighth, 7, 1, c.up ? 0 : 1);
            p.Chord(e1, {{other, 84}});
            const int32_t e2 = p.Member(1, x + 1, main, SymNoteEighth, 7, 1, c.up ? 0 : 1);
            p.Chord(e2, {{other, 84}});
            p.Extents();
        } else {
            const int32_t e = p.AddNote(1, 1, x, main, SymNoteQuarter, 60, c.up ? 0 : 1);
            p.Chord(e, {{other, 84}});
        }
        p.Render();
        const auto cover = StemCover(p, tuptest::NoteX(1, x), c.up);
        if (cover.size() != 1u) {
            ADD_FAILURE() << c.name << ": the stem in " << cover.size() << " pieces";
            continue;
        }
        EXPECT_LE(cover[0].first, c.high) << c.name;
        EXPECT_GE(cover[0].second, c.low) << c.name;
        // Nothing past the head at the stem's foot.
        EXPECT_LE(c.up ? cover[0].second : -cover[0].first, c.up ? c.low : -c.high) << c.name;
    }
}

namespace {

// The ink of the prints of some rows' glyphs, by the glyph layer.
std::vector<QRectF> InksOf(const TupletPage &p, const std::set<int> &rows)
{
    std::vector<QRectF> out;
    for (const test::GlyphInk &g : test::InkOf(p.target, rows))
        out.push_back(g.Ink);
    return out;
}

// The beam rows as drawn: the pieces' inks at each height, from the beam
// line towards the heads, each row left to right.
std::vector<std::vector<QRectF>> BeamRowInks(const TupletPage &p, bool up)
{
    std::map<long, std::vector<QRectF>> rows;
    for (const QRectF &ink : InksOf(p, {SymGlyph60}))
        rows[std::lround(ink.top() * (up ? 1 : -1))].push_back(ink);
    std::vector<std::vector<QRectF>> out;
    for (auto &[top, row] : rows) {
        std::sort(row.begin(), row.end(),
                  [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
        out.push_back(row);
    }
    return out;
}

// The stems as drawn, left to right: one ink per stem column.
std::vector<QRectF> StemInks(const TupletPage &p)
{
    std::map<long, QRectF> stems;
    for (const QRectF &ink : InksOf(p, {SymGlyph61, SymGlyph62})) {
        auto [at, fresh] = stems.try_emplace(std::lround(ink.left() * 10), ink);
        if (!fresh)
            at->second = at->second.united(ink);
    }
    std::vector<QRectF> out;
    for (const auto &[x, ink] : stems)
        out.push_back(ink);
    return out;
}

} // namespace

// A beam runs unbroken from its first stem to its last, however far apart
// the stems are drawn: at stored places off the quarter-column grid, and in a
// bar spread under its chord names, whose notes stand wider apart than
// stored; every inner row joins the notes that need it likewise, a triplet's
// bracket runs from the first stem to the last, and a group spread under
// names keeps its members evenly apart.
TEST(TupletBeams, ABeamJoinsItsStemsWhereverTheyAreDrawn)
{
    constexpr int kCsm7 = 7, kFsm7 = 28, kGsm7 = 35, kAbm7 = 42;
    const struct
    {
        const char *name;
        std::vector<float> xs;
        int code;
        uint8_t flag;
        std::vector<int> names; // chord indexes over the first members
        int joinedRows;
    } cases[] = {
        {"eighths five eighths of a column apart", {1, 1.625f, 2.25f}, SymNoteEighth, 1, {}, 1},
        {"eighths spread under a name on each",
         {0.5f, 1, 1.5f, 2},
         SymNoteEighth,
         1,
         {kCsm7, kGsm7, kFsm7, kAbm7},
         1},
        {"sixteenths spread under a name on each",
         {0.5f, 0.75f, 1, 1.25f},
         SymNote16th,
         1,
         {kCsm7, kGsm7, kFsm7, kAbm7},
         2},
        {"a triplet spread under names on its first two notes",
         {1, 1 + 1.25f / 3, 1 + 2.5f / 3},
         SymNoteEighth,
         2,
         {kCsm7, kGsm7},
         1},
    };
    for (const auto &c : cases)
        for (const bool up : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (up ? ", stems up" : ", stems down"));
            TupletPage p;
            for (std::size_t k = 0; k < c.xs.size(); ++k) {
                p.Member(1, c.xs[k], -6, c.code, 5, c.flag, up ? 0 : 1);
                if (k < c.names.size())
                    p.AddSymbol(1, 1, c.xs[k], -13, SymChord, c.names[k]);
            }
            p.Extents();
            render::FlowPages(p.score(), p.view());
            p.Render();
            const std::vector<QRectF> stems = StemInks(p);
            ASSERT_EQ(stems.size(), c.xs.size());
            const std::vector<std::vector<QRectF>> rows = BeamRowInks(p, up);
            ASSERT_GE(rows.size(), std::size_t(c.joinedRows));
            for (int r = 0; r < c.joinedRows; ++r) {
                const std::vector<QRectF> &row = rows[std::size_t(r)];
                for (std::size_t k = 1; k < row.size(); ++k)
                    EXPECT_LE(row[k].left(), row[k - 1].right() + 0.01)
                        << "row " << r << " breaks at " << row[k - 1].right();
                EXPECT_LE(row.front().left(), stems.front().right()) << "row " << r;
                EXPECT_GE(row.front().left(), stems.front().left() - 1) << "row " << r;
                EXPECT_GE(row.back().right(), stems.back().left()) << "row " << r;
                EXPECT_LE(row.back().right(), stems.back().right() + 1) << "row " << r;
            }
            // The group spreads evenly: its stems stand as far apart as
            // their stored places, in proportion.
            const double scale = (stems[1].left() - stems[0].left()) / double(c.xs[1] - c.xs[0]);
            for (std::size_t k = 2; k < stems.size(); ++k)
                EXPECT_NEAR(stems[k].left() - stems[k - 1].left(), scale * double(c.xs[k] - c.xs[k - 1]), 0.5)
                    << "the stems of members " << k - 1 << " and " << k;
            if (c.flag == 2) {
                const auto lines = p.CallsOf(DrawCall::Op::Line);
                ASSERT_FALSE(lines.empty());
                EXPECT_NEAR(lines[0].x1, stems.front().left(), 1.0);
                EXPECT_NEAR(lines[0].x2, stems.back().left(), 1.0);
            }
        }
}
