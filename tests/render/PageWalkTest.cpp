#include "SymbolPageFixture.h"
#include "model/SymbolTable.h"
#include "render/PageFrame.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace tavrino;
using namespace tavrino::model;
using render::DrawCall;
using symtest::Glyph;
using symtest::SymbolPage;

namespace {

std::string WalkRow(int row)
{
    return render::GlyphString(SymbolTable(row).GlyphChar);
}

std::vector<float> QuarterXs(const SymbolPage &p)
{
    std::vector<float> xs;
    for (const DrawCall &c : p.Prints())
        if (c.text == WalkRow(SymNoteQuarter))
            xs.push_back(c.state.CurrentX);
    return xs;
}

} // namespace

TEST(PageWalk, DrawsTheMeasuresOfItsPageEachFromItsOwnOrigin)
{
    SymbolPage p(4, 30);
    p.Layout();
    ASSERT_GE(p.view().PageCount, 3);
    const ScorePage &page2 = p.view().PageData[2];
    const int first = page2.LineFirstMeasure[1];
    int last = first - 1;
    for (int l = 1; l <= page2.LineCount; ++l)
        last = page2.LineFirstMeasure[std::size_t(l)] + page2.LineMeasureCount[std::size_t(l)] - 1;
    for (int m = 1; m <= 30; ++m) {
        p.AddNote(1, int16_t(m), 0.5f, -6);
        p.AddNote(1, int16_t(m), 2.5f, -6); // two in one measure: the origin moves once
    }
    // A measure that holds nothing at all still takes its width on the line.
    const int empty = first + 1;
    std::erase_if(p.score().ScoreData, [&](const ScoreElement &e) { return e.Measure == empty; });

    p.view().CurrentPage = 2;
    p.Render(2);
    std::vector<float> expected;
    for (int m = first; m <= last; ++m)
        if (m != empty)
            for (float x : {0.5f, 2.5f})
                expected.push_back(layout::CalcMeasurePos(p.score(), p.view(), m) + x * 32);
    EXPECT_EQ(QuarterXs(p), expected);
    // Elements before the page and after its last line are never finished.
    for (const ScoreElement &e : p.score().ScoreData) {
        if (e.Measure >= 1) {
            EXPECT_EQ(e.DrawState, e.Measure >= first && e.Measure <= last ? 1 : 0) << e.Measure;
        }
    }
    EXPECT_EQ(p.view().LastVisibleMeasure, 30);
}

// Twelve staves 10/10 apart (and 32 at 4/4) make a line taller than the
// canvas: the flow puts it alone on its page, and the walk draws its notes
// where the frame draws its staves, on every staff, past the canvas' foot.
TEST(PageWalk, ALineTallerThanTheCanvasIsDrawnWithItsNotes)
{
    struct Case
    {
        int staves;
        int space;
    };
    for (const Case c : {Case{12, 10}, Case{32, 4}}) {
        symtest::SymbolPage p(1, 1);
        p.fs = flowtest::FlowScore(c.staves, 4, 8.0f, 916, 1311, c.space, c.space);
        p.Layout();
        ASSERT_EQ(layout::CalcLinesPerPage(p.score(), p.view(), 1), 0) << c.staves;
        ASSERT_GE(p.view().PageCount, 2) << c.staves;
        for (int16_t m = 1; m <= 4; ++m)
            for (int16_t s : {int16_t(1), int16_t(c.staves)})
                p.AddNote(s, m, 1.0f, -6);
        for (int page = 1; page <= p.view().PageCount; ++page) {
            p.Render(page);
            const std::vector<float> xs = QuarterXs(p);
            const ScorePage &pg = p.view().PageData[std::size_t(page)];
            EXPECT_EQ(int(xs.size()), 2 * pg.MeasureCount) << c.staves << " staves, page " << page;
            float lowest = 0;
            for (const DrawCall &call : p.Prints())
                if (call.text == WalkRow(SymNoteQuarter))
                    lowest = std::max(lowest, call.state.CurrentY);
            // On the last staff of the line: later pages begin 40 units
            // down, page 1 below its title area.
            const float lastStaffNote = p.NoteY(-6, c.staves) + (page > 1 ? 40.0f - 16.0f : 0.0f);
            EXPECT_NEAR(lowest, lastStaffNote, 2.0f * 8 * p.view().StepHeight)
                << c.staves << " staves, page " << page;
        }
    }
}

TEST(PageWalk, PassesOverMarkersKeyChangesUnknownKindsAndDamagedRecords)
{
    SymbolPage p(2, 3);
    p.Layout();
    p.AddNote(1, 1, 0.5f, -6, SymTranspose);
    const int32_t unknown = p.AddNote(1, 1, 1.0f, -6);
    p.score().ScoreData[std::size_t(unknown)].Kind = 9;
    const int32_t noRecord = p.AddNote(1, 1, 1.5f, -6);
    p.score().ScoreData[std::size_t(noRecord)].NoteIndex = 999;
    const int32_t staff0 = p.AddNote(2, 1, 2.0f, -6);
    p.score().ScoreData[std::size_t(staff0)].Staff = 0;
    const int32_t staffFar = p.AddNote(2, 1, 2.5f, -6);
    p.score().ScoreData[std::size_t(staffFar)].Staff = 300;
    p.AddNote(2, 2, 0.5f, -6, 5000);
    p.AddNote(2, 2, 0.5f, -6, -7, 60, 1);
    const int32_t badSymbol = p.AddSymbol(1, 2, 1, 0, SymFermata1);
    p.score().ScoreData[std::size_t(badSymbol)].SymbolIndex = -3;
    const int32_t badText = p.AddText(1, 2, ScoreText{});
    p.score().ScoreData[std::size_t(badText)].TextIndex = 77;
    p.AddSymbol(1, 2, 1, 0, 4000);
    p.AddNote(1, 3, 0.5f, -6); // drawn after all of that
    p.window.RedrawPending = -1;
    p.Render();
    EXPECT_EQ(QuarterXs(p).size(), 1u);
    EXPECT_EQ(p.window.RedrawPending, 0);
    for (std::size_t i = 1; i < p.score().ScoreData.size(); ++i)
        EXPECT_EQ(p.score().ScoreData[i].DrawState, 1) << i;

    // Pages that do not exist draw nothing and leave the music font.
    for (int page : {0, -1, 99}) {
        p.target.FontName = "Arial";
        p.Render(page);
        EXPECT_TRUE(p.target.Calls().empty());
        EXPECT_EQ(p.target.FontName, "Tavrino");
    }
}

TEST(Texts, TitleTextsAtCanvasCoordinatesMeasureTextsFromTheirMeasure)
{
    SymbolPage p(1, 2);
    p.Layout();
    ScoreText title;
    title.Kind = -1;
    title.X = 300;
    title.Y = 20;
    title.Text = "제목";
    title.FontName = "바탕";
    title.FontSize = 18;
    title.Bold = -1;
    title.Color = render::Rgb(0, 0, 128);
    p.AddText(1, 1, title);
    ScoreText lyric;
    lyric.X = 1;
    lyric.Y = 0;
    lyric.Text = "la";
    lyric.FontName = "Arial";
    lyric.FontSize = 10;
    lyric.Italic = 1;
    const int32_t selected = p.AddText(1, 2, lyric);
    p.score().ScoreData[std::size_t(selected)].Mark = 1;
    p.Render(1, render::RenderMode::Printer);

    const auto prints = p.Prints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, "제목");
    EXPECT_FLOAT_EQ(prints[0].state.CurrentX, 300);
    EXPECT_FLOAT_EQ(prints[0].state.CurrentY, 20);
    EXPECT_EQ(prints[0].state.FontName, "바탕");
    EXPECT_FLOAT_EQ(prints[0].state.FontSize, 18); // as stored, on a target of the screen's points
    EXPECT_TRUE(prints[0].state.FontBold);
    EXPECT_EQ(prints[0].state.ForeColor, render::Rgb(0, 0, 128));

    p.view().CurrentPage = 1;
    EXPECT_FLOAT_EQ(prints[1].state.CurrentX, layout::CalcMeasurePos(p.score(), p.view(), 2) + 32 + 8);
    // Y 0 lies two steps below the bottom line.
    EXPECT_FLOAT_EQ(prints[1].state.CurrentY, p.NoteY(10));
    EXPECT_TRUE(prints[1].state.FontItalic);
    EXPECT_FALSE(prints[1].state.FontBold);
    EXPECT_EQ(prints[1].state.ForeColor, render::SelectedColor);
    // The page ends in the music font at size 24, also on the printer.
    EXPECT_EQ(p.target.FontName, "Tavrino");
    EXPECT_FLOAT_EQ(p.target.FontSize, 24);
}

// Paper shows a score's texts (a lyric, a title, a staff's name) as large
// against the staff as the screen does: the printer's point spans 1.2 of
// the screen's (its music font of 20 points covers the screen's 24), so its
// texts are set at the size that covers the screen's canvas units.
TEST(Texts, StandAsLargeAgainstTheStaffOnPaperAsOnTheScreen)
{
    SymbolPage p(1, 2);
    p.Layout();
    ScoreText lyric;
    lyric.X = 1;
    lyric.Text = "cel- sis";
    lyric.FontName = "바탕";
    lyric.FontSize = 11;
    p.AddText(1, 1, lyric);
    ScoreText title = lyric;
    title.Kind = -1;
    title.X = 300;
    title.Y = 4;
    title.Text = "Anthem";
    title.FontSize = 18;
    p.AddText(1, 1, title);
    const std::string name = p.score().StaffData[1].InstrumentName.str();

    // The canvas units a text of each kind spans, by its em, on a target.
    auto ems = [&](int16_t mode, double unitsPerPoint) {
        render::RecordingTarget t;
        t.SetUnitsPerPoint(unitsPerPoint);
        render::DrawPageFrame(p.score(), p.view(), mode, t, 1);
        render::PageSymbolsWindow window;
        render::DrawPageSymbols(mode == render::kRenderPrinter ? render::RenderMode::Printer
                                                               : render::RenderMode::Canvas,
                                t, 1, p.score(), p.view(), window);
        std::map<std::string, double> em;
        for (const DrawCall &c : t.Calls())
            if (c.op == DrawCall::Op::Print &&
                (c.text == lyric.Text || c.text == title.Text || c.text == name))
                em[c.text] = c.state.FontSize * unitsPerPoint;
        return em;
    };
    const std::map<std::string, double> screen = ems(render::kRenderScreen, 96.0 / 72.0);
    const std::map<std::string, double> paper = ems(render::kRenderPrinter, 96.0 / 72.0 * 1.2);
    ASSERT_EQ(screen.size(), 3u);
    ASSERT_EQ(paper.size(), 3u);
    for (const auto &[text, em] : screen)
        EXPECT_NEAR(paper.at(text), em, 1e-3) << text;
    EXPECT_NEAR(screen.at(lyric.Text), 11 * 96.0 / 72.0, 1e-3);
}

TEST(PlacedSymbols, OwnGlyphDynamicsCharacterAndChordSymbols)
{
    SymbolPage p(1, 2);
    p.Layout();
    p.AddSymbol(1, 1, 1, 3, SymFermata1);
    p.AddSymbol(1, 1, 2, 3, SymDynamics, int16_t(0xACB0));
    p.AddSymbol(1, 1, 3, -4, SymChord, 5);
    p.AddSymbol(1, 2, 1, -4, SymChord, 0);
    p.AddNote(1, 2, 2, -6);
    p.Render(1, render::RenderMode::Printer);
    const auto prints = p.Prints();
    ASSERT_EQ(prints.size(), 5u);
    p.view().CurrentPage = 1;
    const float m1 = layout::CalcMeasurePos(p.score(), p.view(), 1);
    const float m2 = layout::CalcMeasurePos(p.score(), p.view(), 2);
    const SymbolMetrics &fermata = SymbolTable(SymFermata1);
    EXPECT_EQ(prints[0].text, WalkRow(SymFermata1));
    EXPECT_FLOAT_EQ(prints[0].state.CurrentX, m1 + 32 + fermata.OffsetX);
    EXPECT_FLOAT_EQ(prints[0].state.CurrentY, p.NoteY(2 + 3) + fermata.OffsetY);
    EXPECT_EQ(prints[0].state.FontName, "Tavrino");
    EXPECT_FLOAT_EQ(prints[0].state.FontSize, 20);
    EXPECT_EQ(prints[1].text, Glyph(u'\uACB0'));
    EXPECT_EQ(prints[2].text, render::GlyphString(SymbolTable(SymChord).GlyphChar + 5));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentX, m1 + 96);
    EXPECT_EQ(prints[3].text, WalkRow(SymChord));
    EXPECT_FLOAT_EQ(prints[3].state.CurrentX, m2 + 32 + SymbolTable(SymChord).OffsetX);
    EXPECT_EQ(prints[4].text, WalkRow(SymNoteQuarter));
}
