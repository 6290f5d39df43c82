#pragma once

// The wave editor's effects on interleaved 16-bit frames. Level effects work
// in place on one channel (0 left, 1 right) or on all (-1); the effects that
// change the length return the new frames. Results saturate at full scale.

#include <cstdint>
#include <vector>

namespace tavrino::audio {

struct FrameSpan
{
    int16_t *First = nullptr;
    int64_t Frames = 0;
    int Channels = 2;
    int Channel = -1; // -1 every channel
};

void Amplify(const FrameSpan &s, double percent);
// A straight gain ramp from startPercent at the first frame to endPercent at the last.
void Fade(const FrameSpan &s, double startPercent, double endPercent);
void Invert(const FrameSpan &s);
void NullAmplitude(const FrameSpan &s);
void Reverse(const FrameSpan &s);
// Scales so that the peak reaches percent of full scale; silence stays silent.
void Normalize(const FrameSpan &s, double percent);
// A feedback echo: every frame gets decayPercent of the frame delayMs before it.
void Echo(const FrameSpan &s, int rate, int delayMs, double decayPercent);
// Mixes src (same channel count) into s: s = s * ownPercent + src * otherPercent.
void MixInto(const FrameSpan &s, const int16_t *src, double ownPercent, double otherPercent);

// The frames resampled to percent of their length (pitch follows, as with tape).
std::vector<int16_t> Stretch(const int16_t *first, int64_t frames, int channels, double percent);
// Runs of at least minMs where every sample stays within threshold are cut
// down to keepMs.
std::vector<int16_t> DeleteSilence(const int16_t *first, int64_t frames, int channels, int rate,
                                   int threshold, int minMs, int keepMs);

// Frames of ms milliseconds at rate.
int64_t MsToFrames(int rate, double ms);
// The largest magnitude among the span's samples of its channel(s).
int Peak(const FrameSpan &s);

} // namespace tavrino::audio
