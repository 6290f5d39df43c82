#include "render/LedgerLines.h"

#include "SymbolPageFixture.h"
#include "common/GlyphInk.h"
#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"
#include "render/NoteHeads.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <utility>

using namespace tavrino;
using namespace tavrino::model;
using render::DrawCall;

namespace {

// Two staves 10/10 on page 2, line 1: the line top is 40, staff 1's top line
// 80 and bottom line 112, staff 2's region begins at 152 and its top line is 192.
struct LedgerPage
{
    Score score = test::MakeScore(2, 4);
    ScoreView view;
    render::RecordingTarget target;

    LedgerPage() { score.StaffData[0].SpaceBelow = 0; }

    std::vector<float> Draw(float y, int staff, int page = 2, int line = 1)
    {
        target.Clear();
        target.ForeColor = render::Rgb(1, 2, 3);
        render::DrawLedgerLines(target, score, view, page, line, staff, 50, y);
        std::vector<float> ys;
        for (const DrawCall &c : target.Calls()) {
            EXPECT_EQ(c.text, render::GlyphString(SymbolTable(SymLedgerLine).GlyphChar));
            EXPECT_EQ(c.state.ForeColor, 0); // black whatever the note's colour
            EXPECT_FLOAT_EQ(c.state.CurrentX, 50 + SymbolTable(SymLedgerLine).OffsetX);
            ys.push_back(c.state.CurrentY);
        }
        EXPECT_EQ(target.ForeColor, render::Rgb(1, 2, 3));
        return ys;
    }
};

std::vector<float> Shifted(std::vector<float> v)
{
    for (float &y : v)
        y += SymbolTable(SymLedgerLine).OffsetY;
    return v;
}

} // namespace

TEST(LedgerLines, WorkedExampleOfTwoStavesOnALaterPage)
{
    LedgerPage p;
    EXPECT_EQ(p.Draw(128, 1), (std::vector<float>{31, 39}));
    // A head of staff 2 between the staves, though nearer staff 1, takes its
    // lines from its own staff.
    EXPECT_EQ(p.Draw(128, 2), Shifted({144, 136, 128, 120, 112, 104, 96, 88}));
    // 3 steps above the top line: a head in the space beyond the first line.
    EXPECT_EQ(p.Draw(68, 1), Shifted({32}));
    EXPECT_EQ(p.Draw(150, 2), Shifted({144, 136, 128, 120, 112}));
    EXPECT_EQ(p.Draw(150, 1), Shifted({80, 88, 96, 104, 112}));
    EXPECT_TRUE(p.Draw(36, 1).empty());
}

TEST(LedgerLines, CountByDistanceBeyondTheOuterLine)
{
    LedgerPage p;
    // Steps beyond the bottom line of staff 1 (112) and the ledger lines they
    // get: a head in a space has none beyond it.
    const int expected[] = {0, 0, 1, 1, 2, 2, 3, 3, 4};
    for (int steps = 0; steps <= 8; ++steps) {
        EXPECT_EQ(p.Draw(112 + 4.0f * steps, 1).size(), std::size_t(expected[steps])) << "below " << steps;
        EXPECT_EQ(p.Draw(80 - 4.0f * steps, 1).size(), std::size_t(expected[steps])) << "above " << steps;
    }
    // Inside the staff and on its lines: none.
    EXPECT_TRUE(p.Draw(96, 1).empty());
    // The pointer's preview: a pointer between two steps gets the lines of the
    // head placed at the nearer one.
    EXPECT_EQ(p.Draw(112 + 4.0f * 2.6f, 1).size(), 1u);
    EXPECT_EQ(p.Draw(112 + 4.0f * 3.6f, 1).size(), 2u);
}

// Scales across the ledger lines, drawn as notes on a treble staff and a bass
// staff: eight notes stepping down from the step below the bottom line and
// eight stepping up from the step above the top line get 16 lines each
// (0, 1, 1, 2, 2, 3, 3, 4), all between the staff and the head.
TEST(LedgerLines, ScalesBeyondTheStaffGetALineForEveryLineTheHeadSitsOnOrBeyond)
{
    symtest::SymbolPage p(2, 4, 8.0f);
    p.Layout();
    // The staves' notes stand apart: a ledger line belongs to the note at its x.
    for (int16_t staff : {1, 2})
        for (int k = 0; k < 8; ++k) {
            const float x = 0.5f + 0.9f * float(k) + 0.4f * float(staff - 1);
            p.AddNote(staff, 1, x, float(-1 + k), SymNoteQuarter, 60, 0);
            p.AddNote(staff, 2, x, float(-11 - k), SymNoteQuarter, 60, 1);
        }
    p.Render();
    const SymbolMetrics &ledger = SymbolTable(SymLedgerLine);
    const float step = p.view().StepHeight;
    std::map<std::pair<int, bool>, int> lines; // by staff and side (below)
    for (int row : {int(SymNoteQuarter), SymNoteQuarter + StemDownGlyphOffset})
        for (const DrawCall &note : p.PrintsOf(char16_t(SymbolTable(row).GlyphChar))) {
            const float head = note.state.CurrentY - SymbolTable(SymNoteQuarter).OffsetY + 40;
            const int staff = head < p.NoteY(20, 1) ? 1 : 2;
            const float top = p.NoteY(-10, staff) + 40, bottom = p.NoteY(-2, staff) + 40;
            const bool below = head > bottom;
            for (const DrawCall &c : p.PrintsOf(char16_t(ledger.GlyphChar))) {
                if (c.state.CurrentX != note.state.CurrentX + ledger.OffsetX)
                    continue;
                ++lines[{staff, below}];
                // The height the line stands at, 10 steps below its print y.
                const float at = c.state.CurrentY - ledger.OffsetY + 10 * step;
                EXPECT_TRUE(below ? at > bottom && at <= head : at < top && at >= head) << head;
            }
        }
    EXPECT_EQ(lines, (std::map<std::pair<int, bool>, int>{
                         {{1, false}, 16}, {{1, true}, 16}, {{2, false}, 16}, {{2, true}, 16}}));
}

// The ledger glyph stands out alike on both sides of a filled head; under the
// wider head of a whole note (alone, in a chord, beside the stem of a
// chord) it is printed again as much further right as that head is wider,
// so it stands out alike on both sides of it too.
TEST(LedgerLines, StandOutAlikeOnBothSidesOfAWholeNotesHead)
{
    const float step = symtest::SymbolPage().view().StepHeight;
    const float wider = (render::kWholeHeadWidthSteps - render::kHeadWidthSteps) * step;
    const struct
    {
        const char *name;
        int code;
        std::vector<int16_t> chord;
        float extra;
    } cases[] = {
        {"quarter", SymNoteQuarter, {}, 0},
        {"whole", SymNoteWhole, {}, wider},
        {"whole chord", SymNoteWhole, {-16}, wider},
        {"whole chord of seconds", SymNoteWhole, {-15}, wider},
    };
    for (const auto &c : cases) {
        symtest::SymbolPage p;
        p.Layout();
        const int32_t e = p.AddNote(1, 1, 1.0f, -14, c.code, 84, 0);
        for (std::size_t k = 0; k < c.chord.size(); ++k)
            p.NoteOf(e).ChordY[k] = c.chord[k];
        p.Render();
        const SymbolMetrics &ledger = SymbolTable(SymLedgerLine);
        const float noteX = p.PrintsOf(char16_t(SymbolTable(c.code).GlyphChar)).at(0).state.CurrentX;
        // Heads by height, each with its ledger prints' x.
        std::map<float, std::vector<float>> rows;
        for (const DrawCall &l : p.PrintsOf(char16_t(ledger.GlyphChar)))
            if (auto &xs = rows[l.state.CurrentY];
                std::find(xs.begin(), xs.end(), l.state.CurrentX - ledger.OffsetX) == xs.end())
                xs.push_back(l.state.CurrentX - ledger.OffsetX);
        ASSERT_FALSE(rows.empty()) << c.name;
        for (const auto &[y, xs] : rows) {
            const float left = *std::min_element(xs.begin(), xs.end());
            const float right = *std::max_element(xs.begin(), xs.end());
            // A head beside the stem shares its row with the main head's
            // lines; the outermost prints decide.
            EXPECT_NEAR(right - left, c.extra + (xs.size() > 2 ? render::kWholeHeadWidthSteps * step : 0),
                        1e-3)
                << c.name << " at " << y;
            EXPECT_NEAR(left, noteX, 1e-3) << c.name << " at " << y;
        }
    }
}

// The ledger lines of heads side by side stay separate short lines: each
// covers its own head and keeps a step of white to the same line of the
// next head, above the staff and below it, for single notes, a triplet's
// members, chords and whole notes. Heads far enough apart keep the glyph's
// own lines, and a line no neighbour shares keeps its length.
TEST(LedgerLines, HeadsSideBySideKeepSeparateLines)
{
    const float step = symtest::SymbolPage().view().StepHeight;
    const float head = render::kHeadWidthSteps * step;
    const struct
    {
        const char *what;
        int code;
        float spacing; // columns between the notes
        std::vector<int16_t> pos;
        bool triplet;
        int16_t chord;      // a chord member's position, or 0
        int16_t fullBeyond; // lines beyond this position keep their length, or 0
    } cases[] = {
        {"eighths above the staff", SymNoteEighth, 0.5f, {-14, -15, -16}, false, 0, 0},
        {"eighths below the staff", SymNoteEighth, 0.5f, {2, 3, 4}, false, 0, 0},
        {"a triplet's members", SymNoteEighth, 0.5f, {-14, -15, -16}, true, 0, 0},
        {"chords", SymNoteQuarter, 0.5f, {-14, -14, -14}, false, -9, 0},
        {"whole notes", SymNoteWhole, 0.625f, {2, 2, 2}, false, 0, 0},
        {"lines one head has further out", SymNoteEighth, 0.5f, {-18, -12, -12}, false, 0, -12},
        {"eighths a column apart", SymNoteEighth, 1.0f, {-14, -15, -16}, false, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        symtest::SymbolPage p(1, 2, 8.0f);
        p.Layout();
        for (int i = 0; i < 6; ++i) {
            const int32_t e =
                p.AddNote(1, 1, 0.5f + c.spacing * float(i), c.pos[std::size_t(i) % c.pos.size()], c.code, 84,
                          uint8_t(c.pos[0] < 0));
            if (c.triplet) {
                p.NoteOf(e).TupletFlag = 2;
                p.NoteOf(e).TupletId = 1 + i / 3;
            }
            if (c.chord != 0)
                p.NoteOf(e).ChordY[0] = c.chord;
        }
        p.Render();
        // Every ledger line's ink by its height, left to right.
        std::map<int, std::vector<QRectF>> rows;
        int boxes = 0;
        for (const DrawCall &d : p.target.Calls()) {
            const bool glyph = d.op == DrawCall::Op::Print &&
                               d.text == render::GlyphString(SymbolTable(SymLedgerLine).GlyphChar);
            const bool box = d.op == DrawCall::Op::Line && d.shape == render::LineShape::GlyphBox;
            if (!glyph && !box)
                continue;
            boxes += box;
            const QRectF ink = box ? QRectF(QPointF(d.x1, d.y1), QPointF(d.x2, d.y2)).normalized()
                                   : *test::InkOfCall(p.target, d);
            rows[int(std::lround(ink.center().y()))].push_back(ink);
        }
        ASSERT_FALSE(rows.empty());
        const double glyphWidth =
            render::MusicGlyphs::Instance().InkBox(char16_t(SymbolTable(SymLedgerLine).GlyphChar))->width();
        for (auto &[y, inks] : rows) {
            std::sort(inks.begin(), inks.end(),
                      [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
            // A whole note's line is printed twice over its wider head: one line.
            std::vector<QRectF> lines;
            for (const QRectF &ink : inks) {
                if (!lines.empty() && ink.left() <= lines.back().right())
                    lines.back() = lines.back().united(ink);
                else
                    lines.push_back(ink);
            }
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_GE(lines[i].width(), head - 1e-3) << "a line at " << y << " shorter than its head";
                if (i > 0) {
                    EXPECT_GE(lines[i].left() - lines[i - 1].right(), step - 1e-3)
                        << "lines at " << y << " meet";
                }
            }
            if (c.fullBeyond != 0 && y < p.NoteY(c.fullBeyond) + 40.0f - 1.0f) {
                for (const QRectF &line : lines)
                    EXPECT_NEAR(line.width(), glyphWidth, 1e-3)
                        << "a line at " << y << " no neighbour shares";
            }
        }
        if (c.spacing >= 1.0f) {
            EXPECT_EQ(boxes, 0) << "lines clear of each other are the glyph's own";
        }
    }
}
