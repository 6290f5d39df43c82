// Replays the audio-reader fuzzer's kept inputs (tests/data/fuzz-audio: the
// starting files of each format and what the fuzzer once found) and the
// damaged files of tests/data/audio, each through the fuzzer's own steps:
// under the sanitizers any fault they reach shows here too.

#include "../../fuzz/AudioReaderInput.h"
#include "AudioFixtures.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(AudioReaderFuzzCorpus, EveryKeptInputIsReadOrRefusedCleanly)
{
    const fs::path dir = audiotest::FreshDir("fuzz-corpus");
    int inputs = 0;
    for (const auto &entry : fs::directory_iterator(fs::path(TAVRINO_TEST_DATA) / "fuzz-audio")) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
        audiofuzz::ReadInput(bytes.data(), bytes.size(), dir);
        ++inputs;
    }
    for (const auto &entry : fs::directory_iterator(fs::path(TAVRINO_TEST_DATA) / "audio")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
        bytes.insert(bytes.begin(), audiofuzz::SelectorFor(entry.path().extension().string()));
        audiofuzz::ReadInput(bytes.data(), bytes.size(), dir);
        ++inputs;
    }
    EXPECT_GT(inputs, 14);
}
