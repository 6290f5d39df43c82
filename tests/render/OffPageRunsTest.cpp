// A stored position far off the page (a note thousands of steps from its
// staff, a beam to a note thousands of columns on) once printed a piece for
// every step of the way: drawing such a page ran for minutes or out of
// memory. Every run of pieces now stops at the page's edge, so the page
// draws about as many calls as with the position on the staff.

#include "TupletPageFixture.h"
#include "model/SymbolTable.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// More calls than any run of pieces across one page and its margin (a
// ledger line every 8 canvas units down 1,311 and more), and far fewer than
// the runs of the positions below print without the bound.
constexpr std::size_t kOnePageOfPieces = 400;

std::size_t CallsOfPage(const std::function<void(tuptest::TupletPage &, float)> &build, float value)
{
    tuptest::TupletPage page;
    build(page, value);
    page.Extents();
    page.Layout();
    page.Render();
    return page.target.Calls().size();
}

} // namespace

TEST(OffPageRuns, PiecesOfARunStopAtThePagesEdge)
{
    using Build = std::function<void(tuptest::TupletPage &, float)>;
    struct Case
    {
        const char *what;
        Build build;
        float near; // on or by the staff
        std::vector<float> far;
    } cases[] = {
        {"stem up lengthened to the middle line",
         [](tuptest::TupletPage &p, float y) { p.AddNote(1, 1, 1.0f, y, SymNoteEighth, 60, 0); },
         0.0f,
         {5000.0f, 32767.0f}},
        {"stem down lengthened to the middle line",
         [](tuptest::TupletPage &p, float y) { p.AddNote(1, 1, 1.0f, y, SymNoteEighth, 60, 1); },
         0.0f,
         {-5000.0f, -32767.0f}},
        {"chord stem bridging its heads",
         [](tuptest::TupletPage &p, float y) {
             const int32_t e = p.AddNote(1, 1, 1.0f, 0.0f, SymNoteQuarter, 60, 0);
             p.NoteOf(e).ChordY[0] = int16_t(y);
             p.NoteOf(e).ChordNote[0].Key = 40;
         },
         4.0f,
         {5000.0f, 32767.0f}},
        {"ledger lines down to a staff far below its room",
         [](tuptest::TupletPage &p, float y) {
             p.score().StaffData[1].SpaceAbove = 32767;
             p.AddNote(1, 1, 1.0f, y, SymNoteWhole);
         },
         0.0f,
         {-32700.0f}},
        {"grouped stem to the beam line",
         [](tuptest::TupletPage &p, float y) {
             p.Member(1, 1.0f, y, SymNoteEighth, 1);
             p.Member(1, 2.0f, 0.0f, SymNoteEighth, 1);
         },
         -1.0f,
         {5000.0f, 32767.0f}},
        {"beam to a member far along the measure",
         [](tuptest::TupletPage &p, float x) {
             p.Member(1, 1.0f, 0.0f, SymNoteEighth, 1);
             p.Member(1, x, 0.0f, SymNoteEighth, 1);
         },
         2.0f,
         {5000.0f, 32767.0f}},
    };
    for (const Case &c : cases) {
        const std::size_t near = CallsOfPage(c.build, c.near);
        for (const float far : c.far) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(far));
            EXPECT_LT(CallsOfPage(c.build, far), near + kOnePageOfPieces);
        }
    }
}

// A first measure wider than a line leaves the page's first line empty; the
// walk once stopped at that line and drew no note of the page.
TEST(OffPageRuns, NotesAfterALineLeftEmptyBeforeAWideMeasureAreDrawn)
{
    symtest::SymbolPage page(1, 3, 4.0f);
    page.score().MeasureData[1].Width = 40.0f;
    page.AddNote(1, 1, 1.0f, 4.0f, SymNoteQuarter);
    page.AddNote(1, 3, 1.0f, 4.0f, SymNoteQuarter);
    page.Layout();
    ASSERT_EQ(page.view().PageData[1].LineMeasureCount[1], 0);
    page.Render();
    EXPECT_EQ(page.PrintsOf(char16_t(SymbolTable(SymNoteQuarter).GlyphChar)).size(), 2u);
}
