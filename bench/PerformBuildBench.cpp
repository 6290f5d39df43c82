#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/SymbolCodes.h"
#include "playback/PerformBuild.h"

#include <benchmark/benchmark.h>

using namespace tavrino;

namespace {

constexpr int kStaves = 16;
constexpr int kMeasures = 200;
constexpr int kMeasuresPerPage = 10;

// 16 staves x 200 measures of eight eighth notes: 25,600 notes in list order
// (measure, channel, staff, position), on pages of ten measures.
model::Score EighthScore()
{
    model::Score score;
    score.StaffData.resize(kStaves + 1);
    for (int s = 1; s <= kStaves; ++s) {
        model::ScoreStaff &st = score.StaffData[std::size_t(s)];
        st.TimeNumerator = 4;
        st.TimeDenominator = 4;
        st.Channel = uint8_t(s - 1);
    }
    score.StaffDataCount = kStaves;
    score.MeasureData.resize(kMeasures + 1);
    score.MeasureCount = kMeasures;
    score.FileInfo.Tempo = 120;
    score.ScoreData.reserve(kStaves * kMeasures * 8 + 1);
    score.NoteData.reserve(kStaves * kMeasures * 8 + 1);
    for (int m = 1; m <= kMeasures; ++m) {
        score.MeasureData[std::size_t(m)].FirstElement = model::UpperBound(score.ScoreData) + 1;
        for (int s = 1; s <= kStaves; ++s)
            for (int k = 0; k < 8; ++k) {
                model::ScoreNote n;
                n.Code = model::SymNoteEighth;
                n.Key = uint8_t(48 + (s * 5 + k * 3 + m) % 36);
                n.Velocity = 96;
                n.Duration = 60;
                n.X = float(k) * 0.5f;
                score.NoteData.push_back(n);
                model::ScoreElement e;
                e.Staff = int16_t(s);
                e.Measure = int16_t(m);
                e.X = n.X;
                e.Kind = model::kKindNote;
                e.Channel = uint8_t(s - 1);
                e.NoteIndex = model::UpperBound(score.NoteData);
                score.ScoreData.push_back(e);
            }
    }
    return score;
}

model::ScoreView PagedView()
{
    model::ScoreView view;
    const int pages = kMeasures / kMeasuresPerPage;
    view.PageData.resize(std::size_t(pages) + 1);
    for (int p = 1; p <= pages; ++p) {
        model::ScorePage &page = view.PageData[std::size_t(p)];
        page.LineCount = 1;
        page.MeasureCount = kMeasuresPerPage;
        page.LineFirstMeasure[1] = int16_t((p - 1) * kMeasuresPerPage + 1);
        page.LineMeasureCount[1] = kMeasuresPerPage;
    }
    view.PageCount = int16_t(pages);
    return view;
}

} // namespace

// Everything the play command builds before it plays: play order, events,
// overlap rule and time order. Target: well under 10 ms.
static void BM_BuildPerformance25600Notes(benchmark::State &state)
{
    model::Score score = EighthScore();
    const model::ScoreView view = PagedView();
    for (auto _ : state) {
        playback::PerformBuild out;
        const playback::PerformBuildResult r =
            playback::BuildPerformance(score, view, playback::PlayMode::Play, 1, out);
        if (!r)
            state.SkipWithError(r.Message.c_str());
        benchmark::DoNotOptimize(out.PerformData.data());
    }
}
BENCHMARK(BM_BuildPerformance25600Notes)->Unit(benchmark::kMillisecond);
