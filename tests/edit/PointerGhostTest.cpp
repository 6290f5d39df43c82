#include "edit/PointerGhost.h"

#include "CanvasFixture.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <gtest/gtest.h>

using namespace tavrino;
using edit::GhostPlan;

namespace {

// One treble staff at zoom 1 (band top 16, lines at 56..88); the pointer
// at (200, 72) is on the middle line.
struct Ghost : canvastest::LaidOutPage
{
    Ghost() : LaidOutPage(1, 8) {}
    GhostPlan Plan(int16_t tool, float x = 200, float y = 72)
    {
        tools.Tool = tool;
        return edit::PlanGhost(score, view, tools, drag, x, y);
    }
    edit::GhostTools tools;
    edit::DragState drag;
};

int32_t GlyphOf(int code)
{
    return model::SymbolTable(code).GlyphChar;
}

} // namespace

TEST(PointerGhost, NoteToolsShowTheirGlyphWithDotsAndLedgerLines)
{
    Ghost f;
    f.tools.StemDown = 1;
    f.tools.DotMode = 2;
    const GhostPlan p = f.Plan(model::SymNoteQuarter);
    ASSERT_EQ(p.What, GhostPlan::Kind::Glyphs);
    ASSERT_EQ(p.Glyphs.size(), 1u);
    EXPECT_EQ(p.Glyphs[0].Char, GlyphOf(model::SymNoteQuarter + 10)); // the stem-down form
    const model::SymbolMetrics &row = model::SymbolTable(model::SymNoteQuarter);
    EXPECT_FLOAT_EQ(p.Glyphs[0].X, 200.0f + row.OffsetX - 8);
    EXPECT_FLOAT_EQ(p.Glyphs[0].Y, 72.0f + row.OffsetY - 40);
    EXPECT_TRUE(p.LedgerLines);
    EXPECT_TRUE(p.RemembersPosition);
    ASSERT_EQ(p.Dots.size(), 2u);
    EXPECT_FLOAT_EQ(p.Dots[0].X, p.GlyphX + 0.4f * 32);
    EXPECT_FLOAT_EQ(p.Dots[1].X, p.GlyphX + 0.5f * 32 + 0.5f * 4);
    EXPECT_FLOAT_EQ(p.Dots[0].Y, 70.0f);
    EXPECT_FLOAT_EQ(p.DotRadius, 1.2f);

    // Within the same quarter column and step nothing is drawn again.
    f.drag.DownX = p.GlyphX;
    f.drag.DownY = p.GlyphY;
    EXPECT_EQ(f.Plan(model::SymNoteQuarter, 201, 73).What, GhostPlan::Kind::Unchanged);
    // Far below the staff the old ghost goes and no new one shows.
    EXPECT_EQ(f.Plan(model::SymNoteQuarter, 200, 96 + 4 * 39).What, GhostPlan::Kind::Erase);
}

TEST(PointerGhost, SymbolToolsByTheirOwnRows)
{
    Ghost f;
    // Marks stand 10 units lower and without the 8-unit shift; they keep no position.
    GhostPlan p = f.Plan(203);
    ASSERT_EQ(p.Glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(p.Glyphs[0].X, 200.0f + model::SymbolTable(203).OffsetX);
    EXPECT_FLOAT_EQ(p.Glyphs[0].Y, 72.0f + model::SymbolTable(203).OffsetY - 30);
    EXPECT_FALSE(p.RemembersPosition);
    // The dynamics tool shows the chosen mark's own character.
    f.tools.DynamicsGlyph = -21319;
    p = f.Plan(model::SymDynamics);
    ASSERT_EQ(p.Glyphs.size(), 1u);
    EXPECT_EQ(p.Glyphs[0].Char, -21319);
    // The repeat sign by the dialog's choice; choices 4..7 show nothing.
    f.tools.RepeatChoice = 8;
    p = f.Plan(model::SymRepeatTool);
    ASSERT_EQ(p.Glyphs.size(), 1u);
    EXPECT_EQ(p.Glyphs[0].Char, GlyphOf(78));
    EXPECT_FLOAT_EQ(p.Glyphs[0].X, p.GlyphX - 32);
    EXPECT_FALSE(p.LedgerLines);
    f.tools.RepeatChoice = 5;
    EXPECT_TRUE(f.Plan(model::SymRepeatTool).Glyphs.empty());
    // The key-change tool moves its label beside the pointer.
    p = f.Plan(model::SymTranspose);
    EXPECT_EQ(p.What, GhostPlan::Kind::KeyLabel);
    EXPECT_FLOAT_EQ(p.BoxX, 150.0f);
    EXPECT_FLOAT_EQ(p.BoxY, 82.0f);
    // Graphics are drawn from the mouse-down anchor by the window.
    EXPECT_EQ(f.Plan(503).What, GhostPlan::Kind::Graphic);
}
