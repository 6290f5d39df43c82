/*
 * Stands in for a sound device: starting output or input only stores the callback and channel
 * count. Advance then drives both for the given number of frames, giving the player silent buffers
 * to fill and the recorder silence or generated samples. CreateSystemAudioBackend tries PortAudio
 * first unless TAVRINO_AUDIO is "null", and falls back to this backend.
 */
#include "audio/AudioDevice.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tavrino::audio {

bool NullAudioBackend::StartOutput(int, int, int channels, Pull pull, std::string &)
{
    outChannels_ = channels;
    pull_ = std::move(pull);
    return true;
}

bool NullAudioBackend::StartInput(int, int, int channels, Push push, std::string &)
{
    inChannels_ = channels;
    push_ = std::move(push);
    return true;
}

void NullAudioBackend::Advance(long frames)
{
    if (frames <= 0)
        return;
    if (pull_) {
        // The buffer starts zeroed, so samples pull_ leaves unfilled count as silence. Played
        // keeps them only when KeepPlayed is set.
        std::vector<int16_t> out(std::size_t(frames * outChannels_), 0);
        pull_(out.data(), frames);
        if (KeepPlayed)
            Played.insert(Played.end(), out.begin(), out.end());
    }
    if (push_) {
        std::vector<int16_t> in(std::size_t(frames * inChannels_), 0);
        if (Generator)
            for (long i = 0; i < frames; ++i)
                for (int c = 0; c < inChannels_; ++c)
                    in[std::size_t(i * inChannels_ + c)] = Generator(inFrame_ + i, c);
        // inFrame_ counts every frame pushed so far, so a generated tone keeps its phase across
        // Advance calls.
        inFrame_ += frames;
        push_(in.data(), frames);
    }
}

std::unique_ptr<AudioBackend> CreateSystemAudioBackend()
{
    const char *want = std::getenv("TAVRINO_AUDIO");
    if (!want || std::string_view(want) != "null") {
        if (auto pa = CreatePortAudioBackend())
            return pa;
    }
    auto null = std::make_unique<NullAudioBackend>();
    if (const char *hz = std::getenv("TAVRINO_NULL_INPUT_HZ")) {
        const double f = std::atof(hz);
        // A tone at a fixed rate of the capture stream's clock: the player
        // records at 22050 Hz unless the wave says otherwise.
        if (f > 0)
            null->Generator = [f](int64_t frame, int) {
                // Amplitude 8000 out of 32767. For example, f = 441 gives a period of 22050 / 441
                // = 50 frames.
                return int16_t(std::lrint(8000.0 * std::sin(2.0 * M_PI * f * double(frame) / 22050.0)));
            };
    }
    return null;
}

} // namespace tavrino::audio
