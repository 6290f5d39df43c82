#include "model/ScoreFile.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

using namespace tavrino::model;

namespace {

// A score with `records` elements, each pointing at a note with one chord
// note, on 16 staves over 2,048 measures (a 16 x 2,048 grid), plus a title
// block of three texts.
Score BigScore(int records)
{
    constexpr int kStaves = 16;
    constexpr int kMeasures = 2048;
    Score s;
    s.FileInfo.Title = "큰 악보";
    s.FileInfo.Tempo = 120;
    s.StaffData.resize(kStaves + 1);
    for (int i = 1; i <= kStaves; ++i) {
        s.StaffData[std::size_t(i)].DisplayName = "피아노";
        s.StaffData[std::size_t(i)].InstrumentName = "Pno.";
    }
    s.StaffDataCount = kStaves;
    s.MeasureData.resize(kMeasures + 1);
    s.MeasureCount = kMeasures;
    s.StaffMeasureData.Reset(kMeasures);
    s.ScoreData.resize(std::size_t(records) + 1);
    s.NoteData.resize(std::size_t(records) + 1);
    for (int i = 1; i <= records; ++i) {
        ScoreElement &e = s.ScoreData[std::size_t(i)];
        e.Staff = int16_t(1 + i % kStaves);
        e.Measure = int16_t(1 + (i - 1) * kMeasures / records);
        e.X = float(i % 8);
        e.Kind = kKindNote;
        e.NoteIndex = i;
        ScoreNote &n = s.NoteData[std::size_t(i)];
        n.Code = 22;
        n.Key = uint8_t(40 + i % 40);
        n.Duration = 120;
        n.ChordY[0] = -4;
    }
    for (const char *t : {"큰 악보", "작곡가", "편곡"}) {
        ScoreText text;
        text.Kind = -1;
        text.Text = t;
        text.FontName = "바탕";
        s.StringData.push_back(text);
    }
    return s;
}

void BM_EncodeScoreFile(benchmark::State &state)
{
    const Score s = BigScore(int(state.range(0)));
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (!EncodeScoreFile(s, bytes).Ok())
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_EncodeScoreFile)
    ->RangeMultiplier(4)
    ->Range(512, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_DecodeScoreFile(benchmark::State &state)
{
    std::vector<std::uint8_t> bytes;
    (void)EncodeScoreFile(BigScore(int(state.range(0))), bytes);
    for (auto _ : state) {
        Score s;
        if (!DecodeScoreFile(bytes, s).Ok())
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(s.NoteData.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeScoreFile)
    ->RangeMultiplier(4)
    ->Range(512, 32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

std::string BenchPath()
{
    return (std::filesystem::temp_directory_path() / "tavrino-bench-score.tavr").string();
}

// Saving at the limit through the file system: encoding, the temporary file,
// its fsync, the rename and the folder's sync. The syncs make this depend on
// the disk.
void BM_WriteScoreFile(benchmark::State &state)
{
    const Score s = BigScore(32767);
    const std::string path = BenchPath();
    for (auto _ : state) {
        if (!WriteScoreFile(s, path).Ok())
            state.SkipWithError("failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteScoreFile)->Unit(benchmark::kMillisecond);

// Opening at the limit from the file system. The warm-up keeps the first
// touches of fresh memory (page faults, costly on some virtual machines) out
// of the steady-state figure.
void BM_ReadScoreFile(benchmark::State &state)
{
    const std::string path = BenchPath();
    (void)WriteScoreFile(BigScore(32767), path);
    for (auto _ : state) {
        Score back;
        if (!ReadScoreFile(path, back).Ok())
            state.SkipWithError("failed");
        benchmark::DoNotOptimize(back.ScoreData.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadScoreFile)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);

} // namespace
