#pragma once

// A laid-out score for the symbol renderer tests: staves 10/10 steps apart,
// measures 4 columns wide, each with its measure marker, flowed into pages at
// zoom 1 (column 32 units, step 4 units). Elements added through it are put
// in order, as the editor does.

#include "layout/FlowFixture.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "render/PageSymbols.h"
#include "render/RecordingTarget.h"

#include <string>
#include <vector>

namespace symtest {

using namespace tavrino;

struct SymbolPage
{
    flowtest::FlowScore fs;
    render::PageSymbolsWindow window;
    render::RecordingTarget target;

    explicit SymbolPage(int staves = 1, int measures = 4, float width = 4.0f) : fs(staves, measures, width) {}

    model::Score &score() { return fs.score; }
    model::ScoreView &view() { return fs.view; }

    // Canvas y of staff position p of a staff on line 1 of the page (before
    // LineStaffY is filled the title area decides it on page 1).
    float NoteY(float p, int staff = 1) const
    {
        float y = fs.view.TitleAreaSteps * fs.view.StepHeight;
        for (int s = 1; s < staff; ++s) {
            const auto &st = fs.score.StaffData[std::size_t(s)];
            y += float(st.SpaceAbove + 8 + st.SpaceBelow) * fs.view.StepHeight;
        }
        return y + (fs.score.StaffData[std::size_t(staff)].SpaceAbove + p) * fs.view.StepHeight;
    }
    // Staff position whose note y is the given canvas y.
    float PosForY(float y, int staff = 1) const { return (y - NoteY(0, staff)) / fs.view.StepHeight; }

    model::ScoreNote &NoteOf(int32_t element)
    {
        return fs.score.NoteData[std::size_t(fs.score.ScoreData[std::size_t(element)].NoteIndex)];
    }

    // A note (record and element) placed in order; returns its element index.
    int32_t AddNote(int16_t staff, int16_t measure, float x, float y, int code = model::SymNoteQuarter,
                    uint8_t key = 60, uint8_t stemDown = 0)
    {
        const int32_t i = test::AppendNote(fs.score, staff, measure, x, code, key);
        model::ScoreNote &n = fs.score.NoteData.back();
        n.Y = y;
        n.StemDown = stemDown;
        return Place(i);
    }
    int32_t AddSymbol(int16_t staff, int16_t measure, float x, float y, int code, int32_t argB = 0)
    {
        const int32_t i = test::AppendSymbol(fs.score, staff, measure, x, code, y);
        fs.score.SymbolData.back().ArgB = argB;
        return Place(i);
    }
    int32_t AddText(int16_t staff, int16_t measure, const model::ScoreText &t)
    {
        const int32_t i = test::AppendText(fs.score, staff, measure, t.Text);
        fs.score.StringData.back() = t;
        return Place(i);
    }
    int32_t AddGraphic(const model::ScoreGraphic &g)
    {
        const int32_t i = test::AppendGraphic(fs.score, g.Staff1, g.Measure1, g.Code);
        fs.score.GraphicData.back() = g;
        return Place(i);
    }
    // Moves the appended element to the end of its measure's run and returns
    // its new index (later placements before it move it again).
    int32_t Place(int32_t i)
    {
        const model::ScoreElement e = fs.score.ScoreData[std::size_t(i)];
        model::PlaceElementInOrder(fs.score, i);
        for (int32_t k = 1; k < int32_t(fs.score.ScoreData.size()); ++k) {
            const model::ScoreElement &c = fs.score.ScoreData[std::size_t(k)];
            if (c.Kind == e.Kind && c.NoteIndex == e.NoteIndex && c.SymbolIndex == e.SymbolIndex &&
                c.TextIndex == e.TextIndex && c.GraphicIndex == e.GraphicIndex && c.Measure == e.Measure)
                return k;
        }
        return i;
    }

    // Flows the pages; then each Render fills LineStaffY as the frame does.
    void Layout() { layout::LayoutPages(fs.score, fs.view); }
    void Render(int page = 1, render::RenderMode mode = render::RenderMode::Canvas)
    {
        layout::CalcLineStaffY(fs.score, fs.view, page);
        target.Clear();
        render::DrawPageSymbols(mode, target, page, fs.score, fs.view, window);
    }

    std::vector<render::DrawCall> Prints() const
    {
        std::vector<render::DrawCall> out;
        for (const auto &c : target.Calls())
            if (c.op == render::DrawCall::Op::Print)
                out.push_back(c);
        return out;
    }
    // Prints of one music-font character.
    std::vector<render::DrawCall> PrintsOf(char16_t ch) const
    {
        std::vector<render::DrawCall> out;
        const std::string s = render::GlyphString(int16_t(ch));
        for (const auto &c : Prints())
            if (c.text == s)
                out.push_back(c);
        return out;
    }
    std::vector<render::DrawCall> CallsOf(render::DrawCall::Op op) const
    {
        std::vector<render::DrawCall> out;
        for (const auto &c : target.Calls())
            if (c.op == op)
                out.push_back(c);
        return out;
    }
};

inline std::string Glyph(char16_t ch)
{
    return render::GlyphString(int16_t(ch));
}

} // namespace symtest
