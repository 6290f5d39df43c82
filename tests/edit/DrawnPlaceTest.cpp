// What the page draws somewhere else than where it is stored is chosen by
// the arrow's box where it is drawn: a key change by the signature its header
// draws (inside a line, or in the header of the line it opens), a clef by its
// glyph (among the notes, or in the header of the line it opens), a chord
// symbol raised over a high note under it, a text a quarter column in below
// its pen.
#include "CanvasFixture.h"
#include "common/GlyphInk.h"
#include "edit/PointerLocation.h"
#include "edit/RectangleSelection.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace tavrino;

namespace {

struct DrawnPage : canvastest::LaidOutPage
{
    DrawnPage() : LaidOutPage(2, 16) {}

    void Flow()
    {
        model::RebuildStaffMeasureData(score);
        std::stable_sort(
            score.ScoreData.begin() + 1, score.ScoreData.end(),
            [](const model::ScoreElement &a, const model::ScoreElement &b) { return a.Measure < b.Measure; });
        for (int m = 1; m <= score.MeasureCount; ++m)
            model::SortMeasureElements(score, int16_t(m));
        layout::LayoutPages(score, view);
        view.CurrentPage = 1;
    }
    // The page drawn as the screen draws it; what it drew.
    const render::RecordingTarget &Draw()
    {
        target = render::RecordingTarget(float(view.CanvasWidth), float(view.CanvasHeight));
        render::PageSymbolsWindow window;
        render::DrawScorePage(score, view, render::kRenderScreen, target, 1, window);
        return target;
    }
    int32_t Find(int16_t staff, int16_t measure, int code) const
    {
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i) {
            const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
            const model::ScoreNote *n = model::NoteOf(score, e);
            const model::ScoreSymbol *s =
                e.Kind == model::kKindSymbol ? model::ItemAt(score.SymbolData, e.SymbolIndex) : nullptr;
            if (e.Staff == staff && e.Measure == measure &&
                ((n && n->Code == code) || (s && s->Code == code) ||
                 (e.Kind == model::kKindText && code == 0)))
                return i;
        }
        return 0;
    }
    // The band of a staff on a line of page 1.
    QRectF Band(int line, int staff) const
    {
        const double top = edit::StaffBandTop(score, view, 1, line, staff);
        return QRectF(0, top, view.CanvasWidth,
                      edit::BandHeight(score.StaffData[std::size_t(staff)], view.StepHeight));
    }
    // A measure's span across a band, from its left edge to its right edge;
    // with `header`, the header of the line it opens; `above` units over the
    // band.
    QRectF Span(int line, int staff, int measure, bool header = false, double above = 0.0) const
    {
        const int first = view.PageData[1].LineFirstMeasure[std::size_t(line)];
        const layout::LineOfMeasures measures(score, view, 1, first);
        const int last = first + view.PageData[1].LineMeasureCount[std::size_t(line)] - 1;
        const double left = header ? view.LeftMargin * view.XUnit : measures.LeftX(measure);
        const double right = header ? measures.LeftX(measure) : measures.RightX(measure, last);
        const QRectF band = Band(line, staff);
        return QRectF(left, band.top() - above, right - left, band.height() + above);
    }

    render::RecordingTarget target;
};

// The ink of the glyphs of `codes` printed inside `region`, united.
QRectF InkIn(const render::RecordingTarget &drawn, const std::set<int> &codes, const QRectF &region)
{
    QRectF ink;
    for (const test::GlyphInk &g : test::InkOf(drawn, codes))
        if (region.contains(g.Ink.center()))
            ink = ink.united(g.Ink);
    return ink;
}

QRectF TextInk(const render::RecordingTarget &drawn, const std::string &text)
{
    for (const render::DrawCall &c : drawn.Calls())
        if (c.op == render::DrawCall::Op::Print && c.text == text)
            if (const std::optional<QRectF> ink = test::InkOfCall(drawn, c))
                return *ink;
    return {};
}

} // namespace

TEST(DrawnPlace, WhatIsDrawnOffItsStoredPlaceIsBoxedWhereItIsDrawn)
{
    DrawnPage f;
    // Staff 1: a bass clef among the notes of bar 2, three sharps from bar 3
    // on inside line 1, a chord symbol over a high A in bar 4 and a bass clef
    // opening line 2; staff 2: two sharps from line 2's first bar, a text in
    // bar 4.
    test::AppendNote(f.score, 1, 2, 1.0f, model::SymClefBass, 0);
    test::AppendNote(f.score, 1, 3, 0.0f, model::SymTranspose, 3);
    test::NoteAt(f.score, test::AppendNote(f.score, 1, 4, 1.0f, model::SymNoteQuarter, 93)).Y = -18;
    test::AppendSymbol(f.score, 1, 4, 1.0f, model::SymChord, -14.0f);
    f.Flow();
    const int16_t line2 = f.view.PageData[1].LineFirstMeasure[2];
    ASSERT_GT(line2, 4);
    test::AppendNote(f.score, 1, line2, 0.5f, model::SymClefBass, 0);
    test::AppendNote(f.score, 2, line2, 0.0f, model::SymTranspose, 2);
    const int32_t text = test::AppendText(f.score, 2, 4, "Dolce");
    model::ScoreText &t = f.score.StringData[std::size_t(f.score.ScoreData[std::size_t(text)].TextIndex)];
    t.FontName = "Arial";
    t.FontSize = 12;
    t.Y = 2;
    f.Flow();
    ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[2], line2);
    const render::RecordingTarget &drawn = f.Draw();
    ASSERT_GT(*f.view.ChordSymbolRise.Cell(1, 1), 0) << "the chord symbol is raised over the A";

    const std::set<int> clef{model::SymClefBass};
    const std::set<int> sharps{model::SymSharp};
    const struct
    {
        const char *what;
        int32_t element;
        QRectF ink;
    } cases[] = {
        {"clef among the notes", f.Find(1, 2, model::SymClefBass), InkIn(drawn, clef, f.Span(1, 1, 2))},
        {"key change inside the line", f.Find(1, 3, model::SymTranspose),
         InkIn(drawn, sharps, f.Span(1, 1, 3))},
        {"raised chord symbol", f.Find(1, 4, model::SymChord),
         InkIn(drawn, {model::SymChord}, f.Span(1, 1, 4, false, 60))},
        {"clef opening a line", f.Find(1, line2, model::SymClefBass),
         InkIn(drawn, clef, f.Span(2, 1, line2, true))},
        {"key change opening a line", f.Find(2, line2, model::SymTranspose),
         InkIn(drawn, sharps, f.Span(2, 2, line2, true))},
        {"text", f.Find(2, 4, 0), TextInk(drawn, "Dolce")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.element, 0);
        ASSERT_FALSE(c.ink.isEmpty());
        const QRectF box = c.ink.adjusted(-2, -2, 2, 2);
        EXPECT_EQ(edit::SelectInRectangle(f.score, f.view, 1, float(box.left()), float(box.top()),
                                          float(box.right()), float(box.bottom())),
                  1);
        EXPECT_EQ(f.score.ScoreData[std::size_t(c.element)].Mark, model::kMarkSelected);
    }
}

// The chord symbol boxed where it is stored, under where it is drawn, is not
// chosen there.
TEST(DrawnPlace, ARaisedChordSymbolIsNotBoxedWhereItIsStored)
{
    DrawnPage f;
    test::NoteAt(f.score, test::AppendNote(f.score, 1, 2, 1.0f, model::SymNoteQuarter, 93)).Y = -18;
    test::AppendSymbol(f.score, 1, 2, 1.0f, model::SymChord, -12.0f);
    f.Flow();
    f.Draw();
    const int16_t rise = *f.view.ChordSymbolRise.Cell(1, 1);
    ASSERT_GT(rise, 2);
    const double x = layout::CalcMeasurePos(f.score, f.view, 2) + 1.0 * f.view.XUnit;
    const double stored = edit::StaffBandTop(f.score, f.view, 1, 1, 1) +
                          (f.score.StaffData[1].SpaceAbove + 10 - 12) * f.view.StepHeight;
    EXPECT_EQ(edit::SelectInRectangle(f.score, f.view, 1, float(x - 4), float(stored - 4), float(x + 24),
                                      float(stored + 4)),
              0);
}
