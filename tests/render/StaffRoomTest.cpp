// Staff bands keep white between them: what rises over a line (chord
// symbols, endings, the marks on their row) stands a staff space clear of
// the ink of the line or staff above it, and a staff whose own ink (notes,
// ledger lines, stems) would come nearer than that to the staff above it
// moves down, its brace following, on the screen and on paper.

#include "common/GlyphInk.h"
#include "common/ScoreFixtures.h"
#include "layout/BarMarks.h"
#include "layout/PageFlow.h"
#include "layout/RiseRoom.h"
#include "model/ElementOrder.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/FrameFixtures.h"
#include "render/MusicGlyphs.h"
#include "render/PageFrame.h"
#include "render/PageSymbols.h"
#include "render/RecordingTarget.h"
#include "render/RiseFlow.h"
#include "render/StaffSpill.h"
#include "render/TupletPageFixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace staffroom {

using namespace tavrino;
using namespace tavrino::model;

constexpr double kStaffSpace = 8.0; // canvas units at the scale the pages are drawn at

const int16_t kBothModes[] = {render::kRenderScreen, render::kRenderPrinter};

std::string RoomModeName(int16_t mode)
{
    return mode == render::kRenderPrinter ? "printer" : "screen";
}

// One piece of ink of a drawn page and the line and staff that drew it.
struct Piece
{
    int Line = 0, Staff = 0;
    QRectF Box;
    std::string What;
};

bool IsStaffLines(const std::string &text)
{
    const std::string lines = render::GlyphString(SymbolTable(SymStaffLines).GlyphChar);
    return !text.empty() && text.rfind(lines, 0) == 0;
}

// A score of `staves` treble staves with measures four columns wide on a
// canvas 600 wide (three measures to a line).
struct RoomPage
{
    Score score;
    ScoreView view;

    RoomPage(int staves, int measures)
        : score(test::MakeScore(staves, measures)), view(frametest::MakeView(600, 1311))
    {
    }

    void PianoPair()
    {
        frametest::SetStaff(score.StaffData[1], "Piano", -1, 0, 2, 1);
        frametest::SetStaff(score.StaffData[2], "Piano", -2, 0, 2, 2);
    }
    ScoreNote &Note(int16_t staff, int16_t m, float y, float x, uint8_t stemDown, int code = SymNoteQuarter)
    {
        ScoreNote &n = test::NoteAt(score, test::AppendNote(score, staff, m, x, code, 60));
        n.Y = y;
        n.StemDown = stemDown;
        return n;
    }
    void Name(int16_t staff, int16_t m, float x, int32_t chord)
    {
        test::AppendSymbol(score, staff, m, x, SymChord, -9);
        score.SymbolData.back().ArgB = chord;
    }
    void Lyric(int16_t staff, int16_t m, float x, float y)
    {
        test::AppendText(score, staff, m, "라라");
        ScoreText &t = score.StringData.back();
        t.X = x;
        t.Y = y;
        t.FontName = "바탕";
        t.FontSize = 10;
        score.ScoreData.back().X = x;
    }
    void Bars(int m, int first, int16_t endingPosition = 1)
    {
        score.MeasureData[std::size_t(m)].BarType = uint8_t(first);
        score.MeasureData[std::size_t(m)].EndingPosition = endingPosition;
    }
    void Lay()
    {
        std::stable_sort(score.ScoreData.begin() + 1, score.ScoreData.end(),
                         [](const ScoreElement &a, const ScoreElement &b) { return a.Measure < b.Measure; });
        for (int16_t m = 1; m <= score.MeasureCount; ++m)
            SortMeasureElements(score, m);
        tuptest::SetTupletExtents(score);
        SetMeasureFirstElements(score);
        RebuildStaffMeasureData(score);
        render::FlowPages(score, view);
    }

    double StaffTop(int line, int staff) const
    {
        return *view.LineStaffY.Cell(line, staff) + score.StaffData[std::size_t(staff)].SpaceAbove * 4.0;
    }

    // The page drawn in the mode: the frame, then the symbols element by
    // element, each piece of ink with its line and staff.
    struct Drawn
    {
        std::vector<Piece> Frame, Symbols;
    };
    Drawn Draw(int16_t mode, int16_t page = 1)
    {
        Drawn d;
        render::RecordingTarget frame(600, 1311), symbols(600, 1311);
        for (render::RecordingTarget *t : {&frame, &symbols})
            if (mode == render::kRenderPrinter)
                t->SetUnitsPerPoint(96.0 / 72.0 * 24 / 20);
        render::DrawPageFrame(score, view, mode, frame, page);
        // A frame call belongs to the staff whose lines it printed last.
        const int lines = view.PageData[std::size_t(page)].LineCount;
        const int staves = score.StaffDataCount;
        std::pair<int, int> at{1, 1};
        for (const render::DrawCall &c : frame.Calls()) {
            if (c.op == render::DrawCall::Op::Print && IsStaffLines(c.text))
                for (int l = 1; l <= lines; ++l)
                    for (int s = 1; s <= staves; ++s)
                        if (std::abs(c.state.CurrentY - SymbolTable(SymStaffLines).OffsetY - StaffTop(l, s)) <
                            0.5)
                            at = {l, s};
            if (const std::optional<QRectF> box = test::InkOfCall(frame, c))
                d.Frame.push_back({at.first, at.second, *box, IsStaffLines(c.text) ? "staff lines" : c.text});
        }
        struct Tagger : render::ElementWatch
        {
            const render::RecordingTarget &target;
            std::vector<std::array<std::size_t, 3>> marks; // first call, line, staff
            explicit Tagger(const render::RecordingTarget &t) : target(t) {}
            void Drawing(const ScoreElement &e) override
            {
                marks.push_back({target.Calls().size(), std::size_t(Line), std::size_t(e.Staff)});
            }
        } tagger(symbols);
        render::WalkPageSymbols(mode == render::kRenderPrinter ? render::RenderMode::Printer
                                                               : render::RenderMode::Canvas,
                                symbols, page, score, view, {}, tagger);
        std::size_t k = 0;
        const auto &calls = symbols.Calls();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            while (k + 1 < tagger.marks.size() && tagger.marks[k + 1][0] <= i)
                ++k;
            if (tagger.marks.empty() || tagger.marks[k][0] > i)
                continue;
            if (const std::optional<QRectF> box = test::InkOfCall(symbols, calls[i]))
                d.Symbols.push_back({int(tagger.marks[k][1]), int(tagger.marks[k][2]), *box, calls[i].text});
        }
        return d;
    }
};

bool IsChordGlyph(const std::string &text)
{
    const QString t = QString::fromStdString(text);
    const char16_t base = char16_t(SymbolGlyph(SymChord, 0));
    return !t.isEmpty() && t[0].unicode() >= base &&
           t[0].unicode() < base + render::MusicGlyphs::ChordNames().size();
}

// What the frame raises over a staff: an ending's number, hook and line, and
// the marks on their row.
bool IsFrameRise(const std::string &text)
{
    if (text == "1." || text == "2.")
        return true;
    for (const int code : {int(VoltaGlyphs[0]), int(VoltaGlyphs[1]), int(SymMark76), int(SymMark77),
                           int(SymMark78), int(SymMark81), int(MarkGlyphsB[0]), int(MarkGlyphsB[1])})
        if (text.rfind(render::GlyphString(SymbolTable(code).GlyphChar), 0) == 0)
            return true;
    return false;
}

// Pairs of a lower piece and an upper one with less than `white` between
// their inks, one above the other or side by side.
std::vector<std::string> Crowded(const std::vector<Piece> &lower, const std::vector<Piece> &upper,
                                 double white)
{
    std::vector<std::string> out;
    for (const Piece &b : lower)
        for (const Piece &a : upper)
            if (b.Box.right() + white > a.Box.left() + 0.01 && b.Box.left() - white < a.Box.right() - 0.01 &&
                b.Box.top() - a.Box.bottom() < white - 0.01)
                out.push_back(b.What + " (line " + std::to_string(b.Line) + " staff " +
                              std::to_string(b.Staff) + ") " + std::to_string(b.Box.top() - a.Box.bottom()) +
                              " under " + a.What + " (line " + std::to_string(a.Line) + " staff " +
                              std::to_string(a.Staff) + ")");
    return out;
}

std::vector<Piece> Of(const std::vector<Piece> &pieces, const std::function<bool(const Piece &)> &pick)
{
    std::vector<Piece> out;
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(out), pick);
    return out;
}

} // namespace staffroom

// What rises over a line stands a staff space clear of the ink of the line
// or staff above it, so that it reads as its own line's: a coda sign over a
// name over a high note under the line above's low notes, a raised first
// ending, names under the line above's lyrics and under its ledger-line
// notes, and the names and segno of a piano pair's lower staff under the
// upper staff's low notes.
TEST(StaffRoom, WhatRisesOverALineStandsAStaffSpaceClearOfWhatIsAbove)
{
    using namespace staffroom;
    struct Case
    {
        const char *name;
        int staves;
        std::function<void(RoomPage &)> fill;
        int line, staff; // where it rises
    };
    const std::vector<Case> cases = {
        {"a coda over a name", 1,
         [](RoomPage &p) {
             for (int16_t m = 1; m <= 3; ++m)
                 p.Note(1, m, 3, 1.5f, 1); // G3, stem down
             p.Bars(5, layout::kMarkCoda);
             p.Name(1, 5, 0.25f, 3);
             p.Note(1, 5, -16, 0.5f, 0); // E6
         },
         2, 1},
        {"a raised first ending", 1,
         [](RoomPage &p) {
             for (int16_t m = 1; m <= 3; ++m)
                 p.Note(1, m, 3, 1.5f, 1);
             p.Bars(5, layout::kMarkFirstEnding);
             p.Note(1, 5, -17, 1.5f, 0); // F6
         },
         2, 1},
        {"names under lyrics", 1,
         [](RoomPage &p) {
             for (int16_t m = 1; m <= 3; ++m)
                 p.Lyric(1, m, 0.3f, 2.0f);
             for (int16_t m = 4; m <= 6; ++m) {
                 p.Name(1, m, 0.5f, 8);
                 p.Note(1, m, -16, 0.5f, 0); // E6
             }
         },
         2, 1},
        {"names under ledger notes", 1,
         [](RoomPage &p) {
             for (int16_t m = 1; m <= 3; ++m)
                 p.Note(1, m, 6, 0.5f, 1); // D3 on its fourth ledger line, stem down
             for (int16_t m = 4; m <= 6; ++m) {
                 p.Name(1, m, 0.5f, 8);
                 p.Note(1, m, -15, 0.5f, 0); // D6
             }
         },
         2, 1},
        {"a piano pair's lower staff", 2,
         [](RoomPage &p) {
             p.PianoPair();
             p.score.StaffData[1].SpaceBelow = 6;
             p.score.StaffData[2].SpaceAbove = 6;
             p.Bars(2, layout::kMarkSegno);
             for (int16_t m = 1; m <= 3; ++m) {
                 p.Note(1, m, 2, 1.0f, 1);   // A3, stem down
                 p.Note(2, m, -11, 1.0f, 0); // B3 over the bass staff
                 p.Name(2, m, 0.5f, 20);
             }
         },
         1, 2},
    };
    for (const Case &c : cases)
        for (const int16_t mode : kBothModes) {
            const std::string label = std::string(c.name) + " " + RoomModeName(mode);
            RoomPage p(c.staves, 6);
            c.fill(p);
            p.Lay();
            const RoomPage::Drawn d = p.Draw(mode);
            const auto above = [&](const Piece &x) {
                return c.staff > 1 ? x.Line == c.line && x.Staff < c.staff : x.Line == c.line - 1;
            };
            const auto here = [&](const Piece &x) { return x.Line == c.line && x.Staff == c.staff; };
            std::vector<Piece> rising =
                Of(d.Symbols, [&](const Piece &x) { return here(x) && IsChordGlyph(x.What); });
            for (const Piece &x : Of(d.Frame, [&](const Piece &x) { return here(x) && IsFrameRise(x.What); }))
                rising.push_back(x);
            std::vector<Piece> over = Of(d.Symbols, above);
            for (const Piece &x :
                 Of(d.Frame, [&](const Piece &x) { return above(x) && x.What == "staff lines"; }))
                over.push_back(x);
            ASSERT_FALSE(rising.empty()) << label;
            ASSERT_GE(over.size(), 4u) << label;
            EXPECT_EQ(Crowded(rising, over, kStaffSpace), std::vector<std::string>{}) << label;
        }
}

// A staff moves down where its own ink would come within a staff space of
// the ink of the staff above it, and a line where its ink would come so
// near the line before: a piano pair whose left hand holds G5-B5-D6 on
// eight ledger lines under a right hand's low notes, and a second line's
// high notes under the first line's low bass; the brace reaches from the
// upper staff's top line to the lower staff's bottom line however far apart
// they stand, at the default spacing and at another.
TEST(StaffRoom, StavesAndLinesMoveApartForTheNotesOfTheStaffBelow)
{
    using namespace staffroom;
    for (const bool defaultSpacing : {true, false})
        for (const int16_t mode : kBothModes) {
            const std::string label =
                RoomModeName(mode) + (defaultSpacing ? " at the default spacing" : " at another spacing");
            RoomPage p(2, 6);
            p.PianoPair();
            if (!defaultSpacing) {
                p.score.StaffData[1].SpaceBelow = 6;
                p.score.StaffData[2].SpaceAbove = 12;
            }
            // Line 1: the right hand low, the left hand's chord high.
            for (int16_t m = 1; m <= 3; ++m) {
                p.Note(1, m, 2, 0.5f, 1);                      // A3, stem down
                p.Note(1, m, 0, 2.5f, 1);                      // C4
                ScoreNote &chord = p.Note(2, m, -27, 1.0f, 1); // D6 in the bass clef
                chord.ChordY[0] = -25;                         // B5
                chord.ChordY[1] = -23;                         // G5
                p.Note(2, m, 6, 2.5f, 1);                      // F1 under the bass staff
            }
            // Line 2: the right hand high over the line above's low bass.
            for (int16_t m = 4; m <= 6; ++m) {
                p.Note(1, m, -21, 1.0f, 1); // C7
                p.Note(2, m, -10, 1.0f, 1); // A3
            }
            p.Lay();
            ASSERT_EQ(p.view.PageData[1].LineFirstMeasure[2], 4) << label;
            const RoomPage::Drawn d = p.Draw(mode);
            const auto staff = [&](int line, int s) {
                std::vector<Piece> out =
                    Of(d.Symbols, [&](const Piece &x) { return x.Line == line && x.Staff == s; });
                for (const Piece &x : Of(d.Frame, [&](const Piece &x) {
                         return x.Line == line && x.Staff == s && x.What == "staff lines";
                     }))
                    out.push_back(x);
                return out;
            };
            EXPECT_EQ(Crowded(staff(1, 2), staff(1, 1), kStaffSpace), std::vector<std::string>{}) << label;
            EXPECT_EQ(Crowded(staff(2, 2), staff(2, 1), kStaffSpace), std::vector<std::string>{}) << label;
            EXPECT_EQ(Crowded(staff(2, 1), staff(1, 2), kStaffSpace), std::vector<std::string>{}) << label;
            // The brace of each line, whole.
            const std::string upper = render::GlyphString(SymbolTable(SymLineStartA).GlyphChar);
            const std::string lower = render::GlyphString(SymbolTable(SymLineStartB).GlyphChar);
            for (int line = 1; line <= 2; ++line) {
                QRectF brace;
                for (const Piece &x : d.Frame)
                    if ((x.What == upper || x.What == lower) && x.Box.top() < p.StaffTop(line, 2) + 32 &&
                        x.Box.bottom() > p.StaffTop(line, 1))
                        brace = brace.isNull() ? x.Box : brace.united(x.Box);
                ASSERT_FALSE(brace.isNull()) << label << " line " << line;
                EXPECT_NEAR(brace.top(), p.StaffTop(line, 1), 1.5) << label << " line " << line;
                EXPECT_NEAR(brace.bottom(), p.StaffTop(line, 2) + 32, 1.5) << label << " line " << line;
                EXPECT_LE(brace.right(), p.view.LeftMargin * p.view.XUnit) << label << " line " << line;
            }
        }
}

// Whatever kind of ink a staff's element puts near the staff above it, the
// staff moves down for it: a note, a chord, a rest, an accidental, a grace
// note, a dynamic, a fermata, a pedal mark, a text, a slur and a hairpin
// written high over the lower staff of a pair seven steps from the upper.
TEST(StaffRoom, EveryKindOfInkNearTheStaffAboveMovesItsStaffDown)
{
    using namespace staffroom;
    struct Case
    {
        const char *name;
        std::function<void(RoomPage &)> fill;
    };
    auto symbol = [](RoomPage &p, int code, float y, int32_t glyph = 0) {
        test::AppendSymbol(p.score, 2, 1, 1.0f, code, y);
        p.score.SymbolData.back().ArgB = glyph;
    };
    auto graphic = [](RoomPage &p, int code, float y1, float y2) {
        test::AppendGraphic(p.score, 2, 1, code);
        ScoreGraphic &g = p.score.GraphicData.back();
        g.X1 = 0.5f;
        g.X2 = 3.0f;
        g.Y1 = y1;
        g.Y2 = y2;
        g.Param2 = 1;
    };
    const std::vector<Case> cases = {
        {"note", [](RoomPage &p) { p.Note(2, 1, -21, 1.0f, 1); }},
        {"chord",
         [](RoomPage &p) {
             ScoreNote &n = p.Note(2, 1, -4, 1.0f, 0);
             n.ChordY[0] = -21;
         }},
        {"rest", [](RoomPage &p) { p.Note(2, 1, -21, 1.0f, 0, SymRestQuarter); }},
        {"accidental", [](RoomPage &p) { p.Note(2, 1, -21, 1.0f, 0, SymSharp); }},
        {"grace note", [](RoomPage &p) { p.Note(2, 1, -21, 1.0f, 1, SymGraceEighth); }},
        {"dynamic", [&](RoomPage &p) { symbol(p, SymDynamics, -22, int16_t(0xACB0)); }},
        {"fermata", [&](RoomPage &p) { symbol(p, SymFermata1, -22); }},
        {"pedal mark", [&](RoomPage &p) { symbol(p, SymPedalDown, -22); }},
        {"text", [](RoomPage &p) { p.Lyric(2, 1, 1.0f, -24); }},
        {"slur", [&](RoomPage &p) { graphic(p, SymSlur, -22, -22); }},
        {"hairpin", [&](RoomPage &p) { graphic(p, SymCrescendo, -21, -21); }},
    };
    for (const Case &c : cases)
        for (const int16_t mode : kBothModes) {
            const std::string label = std::string(c.name) + " " + RoomModeName(mode);
            RoomPage p(2, 3);
            p.score.StaffData[1].SpaceBelow = 7;
            p.score.StaffData[2].SpaceAbove = 7;
            c.fill(p);
            p.Lay();
            EXPECT_GT(layout::BandDrop(p.view, 1, 1, 2), 0) << label;
            const RoomPage::Drawn d = p.Draw(mode);
            const auto staff = [&](int s) {
                std::vector<Piece> out =
                    Of(d.Symbols, [&](const Piece &x) { return x.Line == 1 && x.Staff == s; });
                for (const Piece &x : Of(d.Frame, [&](const Piece &x) {
                         return x.Line == 1 && x.Staff == s && x.What == "staff lines";
                     }))
                    out.push_back(x);
                return out;
            };
            EXPECT_EQ(Crowded(staff(2), staff(1), kStaffSpace), std::vector<std::string>{}) << label;
        }
}

// Pages whose staves keep a staff space between their inks flow as they
// always have, though their notes come near enough to the staff above for
// the flow to measure them: a piano pair whose left hand climbs four ledger
// lines while the right hand hangs two under its staff.
TEST(StaffRoom, PagesWhoseStavesKeepTheirDistanceFlowAsBefore)
{
    using namespace staffroom;
    RoomPage p(2, 80);
    p.PianoPair();
    for (int16_t m = 1; m <= 80; ++m) {
        p.Note(1, m, 1, 0.5f, 1);   // B3, stem down
        p.Note(2, m, -19, 2.5f, 1); // C5 over the bass staff, stem down
    }
    p.Lay();
    ASSERT_GE(p.view.PageCount, 3);
    EXPECT_TRUE(render::StavesMayCrowd(p.score, p.view, 1));
    ScoreView fixed = p.view;
    layout::LayoutPages(p.score, fixed);
    EXPECT_EQ(p.view.PageCount, fixed.PageCount);
    EXPECT_EQ(p.view.PageData, fixed.PageData);
    for (const PageRoom &room : p.view.PageRooms)
        EXPECT_TRUE(room.Drop.empty());
}
