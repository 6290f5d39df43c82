#include "EighthScore.h"
#include "model/ScoreFile.h"
#include "playback/MidiExport.h"
#include "playback/MidiFile.h"
#include "playback/PerformBuild.h"
#include "playback/PlaybackState.h"

#include <QDir>
#include <benchmark/benchmark.h>

using namespace tavrino;

namespace {

// Where the export writes, and where the large score is left as a score file
// so that scripts/bench-scoretool-midi.sh can time the whole scoretool midi
// process on it.
QString BenchFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/tavrino-bench");
    QDir().mkpath(folder);
    return folder + u'/';
}

} // namespace

// The whole MIDI export of a 25,600-note score: build, note-offs, order,
// bytes and the file written through a temporary file. Target: under 10 ms.
static void BM_SaveMidiFile25600Notes(benchmark::State &state)
{
    model::Score score = bench::EighthScore();
    const model::ScoreView view = bench::PagedView();
    // The score on file for scripts/bench-scoretool-midi.sh, under a name of
    // its own: the other scripts' eighths-25600.tavr is the print layout.
    {
        model::Score onFile = score;
        onFile.StaffMeasureData.Reset(bench::kEighthMeasures);
        const std::string tavr = (BenchFolder() + QStringLiteral("eighths-25600-sound.tavr")).toStdString();
        if (const model::ScoreFileResult r = model::WriteScoreFile(onFile, tavr); !r.Ok())
            state.SkipWithError(r.Message.c_str());
    }
    const std::string path = (BenchFolder() + QStringLiteral("eighths-25600.mid")).toStdString();
    for (auto _ : state) {
        const playback::MidiExportResult r =
            playback::SaveMidiFile(score, view, path, playback::ThePlaybackState());
        if (!r)
            state.SkipWithError(r.Message.c_str());
    }
}
BENCHMARK(BM_SaveMidiFile25600Notes)->Unit(benchmark::kMillisecond);

// The writer's share: note-offs, order and bytes from the built events.
static void BM_EncodeMidiFile25600Notes(benchmark::State &state)
{
    model::Score score = bench::EighthScore();
    playback::PerformBuild built;
    if (!playback::BuildPerformance(score, bench::PagedView(), playback::PlayMode::Export, 1, built))
        state.SkipWithError("build failed");
    for (auto _ : state) {
        playback::PerformList events = built.PerformData;
        const std::vector<uint8_t> bytes = playback::EncodeMidiFile(score.StaffData, events);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeMidiFile25600Notes)->Unit(benchmark::kMillisecond);
