#include "BenchFixtures.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/PageSymbols.h"
#include "render/PainterTarget.h"

#include <QImage>
#include <benchmark/benchmark.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// Eight staves on two lines of page 1, 25 notes per staff and line (400 in all): quarters
// and eighths both ways, chords, marks, dots and ledger lines.
struct DensePage
{
    Score score;
    ScoreView view;
    static constexpr int kPerMeasure = 5;
    int notes = 0;

    DensePage()
    {
        constexpr int staves = 8, measures = 10;
        score.StaffData.resize(staves + 1);
        for (int s = 1; s <= staves; ++s) {
            score.StaffData[s].SpaceAbove = 6;
            score.StaffData[s].SpaceBelow = 4;
            score.StaffData[s].Clef = -1;
        }
        score.StaffDataCount = staves;
        score.MeasureData.resize(measures + 1);
        for (ScoreMeasure &m : score.MeasureData)
            m.Width = 4.0f;
        score.MeasureCount = measures;
        score.StaffMeasureData.Reset(measures);
        for (int m = 1; m <= measures; ++m) {
            Append(1, m, 0, kKindMeasureMarker, 0);
            for (int s = 1; s <= staves; ++s)
                for (int i = 0; i < kPerMeasure; ++i) {
                    ScoreNote n;
                    const int k = m * kPerMeasure + i + s;
                    n.Code = k % 3 == 0 ? SymNoteEighth : SymNoteQuarter;
                    n.X = 0.3f + i * 0.72f;
                    n.Y = float(-12 + (k * 7) % 16); // some need ledger lines
                    n.StemDown = n.Y < -6 ? 1 : 0;
                    n.Velocity = 90;
                    n.Key = uint8_t(60 + k % 12);
                    n.Dots = k % 7 == 0 ? 1 : 0;
                    n.Accent = k % 5 == 0;
                    n.Staccato = k % 4 == 0;
                    if (k % 6 == 0) {
                        n.ChordY[0] = int16_t(n.Y - 2);
                        n.ChordNote[0].Key = uint8_t(n.Key + 4);
                        n.ChordY[1] = int16_t(n.Y - 4);
                        n.ChordNote[1].Key = uint8_t(n.Key + 7);
                    }
                    score.NoteData.push_back(n);
                    Append(s, m, n.X, kKindNote, UpperBound(score.NoteData));
                }
        }
        view.CanvasReady = -1;
        layout::LayoutPages(score, view);
        layout::CalcLineStaffY(score, view, 1);
        const ScorePage &p = view.PageData[1];
        for (int l = 1; l <= p.LineCount; ++l)
            notes += p.LineMeasureCount[l] * staves * kPerMeasure;
    }

    void Append(int staff, int measure, float x, uint8_t kind, int32_t note)
    {
        ScoreElement e;
        e.Staff = int16_t(staff);
        e.Measure = int16_t(measure);
        e.X = x;
        e.Kind = kind;
        e.NoteIndex = note;
        score.ScoreData.push_back(e);
    }
};

void BM_DrawPageSymbolsDensePage(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    DensePage page;
    QImage img(page.view.CanvasWidth, page.view.CanvasHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    render::PainterTarget t(img);
    render::PageSymbolsWindow window;
    for (auto _ : state)
        render::DrawPageSymbols(render::RenderMode::Canvas, t, 1, page.score, page.view, window);
    state.counters["notes"] = page.notes;
}
BENCHMARK(BM_DrawPageSymbolsDensePage)->Unit(benchmark::kMillisecond);

// The walk alone: a target that draws nothing, to tell the renderer's own
// cost from the glyph drawing.
class NullTarget : public render::RenderTarget
{
public:
    void Print(std::string_view) override {}
    void Line(float, float, float, float, std::optional<render::Colour>, render::LineShape) override {}
    void Circle(float, float, float, std::optional<render::Colour>, float) override {}
    void PolyBezier(std::span<const render::DevicePoint>) override {}
    double TextWidth(std::string_view) const override { return 0; }
    double TextHeight(std::string_view) const override { return 0; }
    void Cls() override {}
    float ScaleWidth() const override { return 916; }
    float ScaleHeight() const override { return 1311; }
};

void BM_DrawPageSymbolsWalkOnly(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    DensePage page;
    NullTarget t;
    render::PageSymbolsWindow window;
    for (auto _ : state)
        render::DrawPageSymbols(render::RenderMode::Canvas, t, 1, page.score, page.view, window);
    state.counters["notes"] = page.notes;
}
BENCHMARK(BM_DrawPageSymbolsWalkOnly)->Unit(benchmark::kMicrosecond);

} // namespace
