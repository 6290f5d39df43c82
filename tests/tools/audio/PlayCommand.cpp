// scoretool play IN.tavr OUT.wav [FROM_MEASURE]: renders the score's playback
// through the built-in synthesizer into a WAV file, faster than real time,
// with the events, order and timing of live playback (the play loop itself,
// on a clock that moves as the synthesizer renders).

#include "AudioCommandCommon.h"
#include "audio/AudioFile.h"
#include "model/FileReplace.h"
#include "model/ScoreView.h"
#include "model/SymbolTable.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/SystemMidiDevices.h"
#include "playback/PlayRender.h"

#include <charconv>
#include <iostream>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// Hands the synthesizer's output to the WAV writer in blocks of a tenth of a
// second, the frames of each stretch of clock time rendered before the
// messages that follow it.
class SynthRecorder
{
public:
    SynthRecorder(tavrino::platform::FluidSynthMidiOut &synth, tavrino::audio::AudioFile &wav)
        : synth_(synth), wav_(wav)
    {
    }

    void Advance(std::uint32_t ms)
    {
        elapsedMs_ += ms;
        const std::int64_t due = elapsedMs_ * kRate / 1000;
        const auto frames = int(due - rendered_);
        rendered_ = due;
        const std::size_t at = block_.size();
        block_.resize(at + std::size_t(frames) * kChannels);
        synth_.RenderInterleaved(block_.data() + at, frames);
        if (block_.size() >= std::size_t(tavrino::audio::BlockFrames(kRate)) * kChannels)
            Flush();
    }

    void Flush()
    {
        if (!block_.empty() && wav_.FileStatus() >= 0)
            wav_.WriteBlock(block_);
        block_.clear();
    }

private:
    tavrino::platform::FluidSynthMidiOut &synth_;
    tavrino::audio::AudioFile &wav_;
    std::vector<std::int16_t> block_;
    std::int64_t elapsedMs_ = 0;
    std::int64_t rendered_ = 0;
};

bool ParseMeasure(const std::string &text, int16_t &measure)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
        return false;
    measure = int16_t(value);
    return true;
}

int RunPlay(const scoretool::Args &args)
{
    if (args.size() < 2 || args.size() > 3 || args[1].empty())
        return scoretool::audio::Usage("play", scoretool::audio::kPlayUsage);
    int16_t from = 1;
    if (args.size() == 3 && !ParseMeasure(args[2], from)) {
        std::cerr << "시작 마디가 잘못되었습니다: " << args[2] << '\n';
        return scoretool::kExitUsage;
    }
    tavrino::model::InitSymbolTable();
    tavrino::model::Score score;
    if (!scoretool::audio::LoadScore(args[0], score))
        return scoretool::kExitFailed;

    tavrino::platform::FluidSynthOptions options;
    options.soundFont = tavrino::platform::kDefaultSoundFont;
    options.audioDrivers.clear(); // rendered into the file, never heard
    options.sampleRate = kRate;
    const auto synth = tavrino::platform::FluidSynthMidiOut::Create(options);
    if (!synth) {
        std::cerr << "음원(사운드폰트)을 읽을 수 없습니다: " << options.soundFont << '\n';
        return scoretool::kExitFailed;
    }

    tavrino::audio::AudioFile wav;
    wav.SetPcmFormat(kRate, kChannels, 16);
    wav.CreateWrite(args[1]);
    if (wav.FileStatus() < 0) {
        std::cerr << wav.LastReason << '\n';
        return scoretool::kExitFailed;
    }
    wav.SetInputFormat(kRate, kChannels);
    SynthRecorder recorder(*synth, wav);
    // The file's sound does not depend on the page layout (only the play
    // display reads the events' pages), so no pages are flowed.
    const tavrino::model::ScoreView view;
    const tavrino::playback::PerformBuildResult r = tavrino::playback::RenderPlayback(
        score, view, from, [&](std::uint32_t m) { synth->ShortMessage(m); },
        [&](std::uint32_t ms) { recorder.Advance(ms); });
    if (!r) {
        wav.DiscardAudioFile();
        std::cerr << r.Message << '\n';
        return scoretool::kExitFailed;
    }
    recorder.Flush();
    if (wav.FileStatus() >= 0)
        wav.CloseAudioFile();
    if (wav.FileStatus() < 0) {
        std::cerr << wav.LastReason << '\n';
        return scoretool::kExitFailed;
    }
    return scoretool::kExitOk;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ScoretoolPlay(int argc, const char *const *argv)
{
    // This module holds writers of its own (see scoretool's main).
    tavrino::model::RemoveTemporaryFilesOnStop();
    return RunPlay(scoretool::Args(argv, argv + argc));
}
