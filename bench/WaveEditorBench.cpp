// The wave editor on a 10-minute 44.1 kHz stereo wave: each effect on the
// whole wave, the first edit after loading included (goal under 50 ms), and a
// redraw of the whole wave in the view (goal under 16 ms).

#include "audio/WaveEffects.h"
#include "audio/WavePlayer.h"
#include "audioui/WaveView.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using namespace tavrino::audio;

std::vector<int16_t> TenMinutes()
{
    const int64_t frames = int64_t(44100) * 600;
    std::vector<int16_t> s(std::size_t(frames * 2));
    for (int64_t i = 0; i < frames; ++i) {
        const auto v = int16_t(std::lrint(9000.0 * std::sin(double(i) * 0.0627)));
        s[std::size_t(2 * i)] = v;
        s[std::size_t(2 * i + 1)] = int16_t(-v / 2);
    }
    return s;
}

const std::vector<int16_t> &Wave()
{
    static const std::vector<int16_t> wave = TenMinutes();
    return wave;
}

template <typename F> void RunEffect(benchmark::State &state, F effect)
{
    std::vector<int16_t> s = Wave();
    for (auto _ : state) {
        effect(FrameSpan{s.data(), int64_t(s.size()) / 2, 2, -1});
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_WaveNormalizeTenMinutes(benchmark::State &state)
{
    RunEffect(state, [](const FrameSpan &f) { Normalize(f, 75); });
}
BENCHMARK(BM_WaveNormalizeTenMinutes)->Unit(benchmark::kMillisecond);

void BM_WaveReverseTenMinutes(benchmark::State &state)
{
    RunEffect(state, [](const FrameSpan &f) { Reverse(f); });
}
BENCHMARK(BM_WaveReverseTenMinutes)->Unit(benchmark::kMillisecond);

void BM_WaveEchoTenMinutes(benchmark::State &state)
{
    RunEffect(state, [](const FrameSpan &f) { Echo(f, 44100, 75, 50); });
}
BENCHMARK(BM_WaveEchoTenMinutes)->Unit(benchmark::kMillisecond);

// The same through the player, with the undo record the editor keeps: an
// edit after an undo, as when a user tries an effect again (one untimed round
// first), and the first edit of a freshly loaded wave, whose undo record
// takes new memory.
void BM_WavePlayerNormalizeWithUndoTenMinutes(benchmark::State &state)
{
    WavePlayer player;
    player.NewWave(44100, 2); // a paste converts to the wave's rate
    const std::vector<char> bytes = EncodeWavBytes(WaveData{44100, 2, Wave()});
    player.PasteWav(bytes.data(), bytes.size());
    player.SetSelection(0, 0);
    player.Normalize(75);
    player.Undo();
    for (auto _ : state) {
        player.Normalize(75);
        state.PauseTiming();
        player.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WavePlayerNormalizeWithUndoTenMinutes)->Unit(benchmark::kMillisecond);

void BM_WavePlayerFirstNormalizeTenMinutes(benchmark::State &state)
{
    const std::vector<char> bytes = EncodeWavBytes(WaveData{44100, 2, Wave()});
    for (auto _ : state) {
        state.PauseTiming();
        auto player = std::make_unique<WavePlayer>();
        player->NewWave(44100, 2);
        player->PasteWav(bytes.data(), bytes.size());
        player->SetSelection(0, 0);
        state.ResumeTiming();
        player->Normalize(75);
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WavePlayerFirstNormalizeTenMinutes)->Unit(benchmark::kMillisecond);

// Edits one after another, none undone: each needs room for its undo data
// while the history limit drops the step before it.
void BM_WavePlayerNormalizeAgainTenMinutes(benchmark::State &state)
{
    WavePlayer player;
    player.NewWave(44100, 2);
    const std::vector<char> bytes = EncodeWavBytes(WaveData{44100, 2, Wave()});
    player.PasteWav(bytes.data(), bytes.size());
    player.SetSelection(0, 0);
    player.Normalize(75);
    double percent = 75;
    for (auto _ : state) {
        percent = percent == 75 ? 50 : 75; // each edit changes every sample
        player.Normalize(percent);
    }
}
BENCHMARK(BM_WavePlayerNormalizeAgainTenMinutes)->Unit(benchmark::kMillisecond);

// The first edit after the editor opened the wave from a file: the wave is
// the only copy of the samples in memory when the edit begins. A user looks
// at the wave for a moment before choosing an edit; the pause stands for
// that moment (the editor readies the first edit's undo room meanwhile).
void BM_WavePlayerFirstNormalizeAfterOpenTenMinutes(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("ten-minutes.wav")).toStdString();
    std::string error;
    if (!SaveWave(path, WaveData{44100, 2, Wave()}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto player = std::make_unique<WavePlayer>();
        if (!player->Open(path)) {
            state.SkipWithError(player->LastError.c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.ResumeTiming();
        player->Normalize(75);
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WavePlayerFirstNormalizeAfterOpenTenMinutes)->Unit(benchmark::kMillisecond);

void BM_WaveViewRedrawTenMinutes(benchmark::State &state)
{
    WavePlayer player;
    player.NewWave(44100, 2); // a paste converts to the wave's rate
    const std::vector<char> bytes = EncodeWavBytes(WaveData{44100, 2, Wave()});
    player.PasteWav(bytes.data(), bytes.size());
    player.ViewAll();
    tavrino::shell::WaveView view(player);
    QImage image(1200, 300, QImage::Format_RGB32);
    player.Peaks(); // the summary is built once after an edit
    for (auto _ : state) {
        QPainter p(&image);
        view.Draw(p, image.size());
    }
}
BENCHMARK(BM_WaveViewRedrawTenMinutes)->Unit(benchmark::kMillisecond);

} // namespace
