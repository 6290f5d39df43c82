#include "edit/PointerGhost.h"

#include "CanvasFixture.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"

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

// A rest tool's ghost shows the rest where the page will draw it: a whole
// rest hanging from the line above the space the pointer is in, a half rest
// sitting on the line below it, with the one ledger line such a line takes
// outside the staff; the rest drawn at once on the click stands there too.
TEST(PointerGhost, RestToolsShowTheRestOnItsLine)
{
    const struct
    {
        int16_t tool;
        float y;     // the pointer: 76 the space below the middle line, 44 above the first ledger line
        float line;  // y of the line the rest hangs from or sits on
        bool ledger; // a ledger line drawn there
    } cases[] = {
        {model::SymRestWhole, 76, 72, false},      {model::SymRestHalf, 76, 80, false},
        {model::SymRestWhole, 44, 40, true},       {model::SymRestHalf, 44, 48, true},
        {model::SymGraceRestWhole, 76, 72, false}, {model::SymRestWhole, 72, 64, false},
    };
    const render::MusicGlyphs &glyphs = render::MusicGlyphs::Instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " at " << c.y);
        Ghost f;
        const GhostPlan p = f.Plan(c.tool, 200, c.y);
        ASSERT_EQ(p.What, GhostPlan::Kind::Glyphs);
        EXPECT_FALSE(p.LedgerLines) << "no ledger lines out to the pointer as for a head";
        ASSERT_EQ(p.Glyphs.size(), c.ledger ? 2u : 1u);
        const edit::GhostGlyph &rest = p.Glyphs[0];
        ASSERT_EQ(rest.Char, GlyphOf(c.tool));
        const QRectF ink = glyphs.InkBox(char16_t(rest.Char))->translated(rest.X, rest.Y);
        if (c.tool == model::SymRestHalf)
            EXPECT_NEAR(ink.bottom(), c.line, 0.5);
        else
            EXPECT_NEAR(ink.top(), c.line, 0.5);
        if (c.ledger) {
            const edit::GhostGlyph &l = p.Glyphs[1];
            ASSERT_EQ(l.Char, GlyphOf(model::SymLedgerLine));
            EXPECT_NEAR(glyphs.InkBox(char16_t(l.Char))->translated(l.X, l.Y).center().y(), c.line, 0.5);
        }

        edit::ToolClick click;
        click.Tool = c.tool;
        click.GlyphX = p.GlyphX;
        click.GlyphY = p.GlyphY;
        click.Step = p.Step;
        const edit::EnteredGlyph entered = edit::PlanEnteredGlyph(f.view, click, 0, 0);
        EXPECT_FLOAT_EQ(entered.Glyph.Y, rest.Y);
    }
}
