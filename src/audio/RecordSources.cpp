#include "audio/RecordSources.h"

#include "platform/FluidSynthMidiOut.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace tavrino::audio {

namespace {

// At most a second of the score waits: beyond that the two clocks drifted
// and the oldest sound goes.
void KeepRecent(std::vector<int16_t> &v, std::size_t limit)
{
    if (v.size() > limit)
        v.erase(v.begin(), v.end() - std::ptrdiff_t(limit));
}

} // namespace

int16_t FromFloat(float v)
{
    return int16_t(std::clamp<long>(std::lrint(double(v) * 32767.0), -32768, 32767));
}

void MixAdd(int16_t *dst, const int16_t *src, std::size_t samples)
{
    for (std::size_t i = 0; i < samples; ++i)
        dst[i] = int16_t(std::clamp(int(dst[i]) + int(src[i]), -32768, 32767));
}

ScoreSoundSource::ScoreSoundSource(std::shared_ptr<platform::FluidSynthMidiOut> synth, int synthRate)
    : synth_(std::move(synth)), synthRate_(synthRate)
{
    if (synth_ && !synth_->AudioDriver().empty()) {
        tapped_ = true;
        synth_->SetOutputTap([this](const float *l, const float *r, int n) { Take(l, r, n); });
    } else if (synth_) {
        // No driver rendered the synthesizer since the last take: the notes of
        // playbacks in between were never heard and would all sound at once
        // in the first block. All Sound Off on every channel ends them; the
        // channels' instruments and controllers stay.
        for (std::uint32_t c = 0; c < 16; ++c)
            synth_->ShortMessage(0xB0 | c | 120 << 8);
    }
}

ScoreSoundSource::~ScoreSoundSource()
{
    if (tapped_)
        synth_->SetOutputTap(nullptr);
}

void ScoreSoundSource::Take(const float *left, const float *right, int frames)
{
    std::lock_guard<std::mutex> lock(lock_);
    for (int i = 0; i < frames; ++i) {
        queue_.push_back(FromFloat(left[i]));
        queue_.push_back(FromFloat(right[i]));
    }
    KeepRecent(queue_, std::size_t(synthRate_) * 2);
}

void ScoreSoundSource::MixInto(int16_t *dst, long frames, int rate, int channels)
{
    if (!synth_ || frames <= 0)
        return;
    if (!adapter_ || rate != rate_ || channels != channels_) {
        adapter_ = std::make_unique<SampleAdapter>(synthRate_, 2, rate, channels);
        rate_ = rate;
        channels_ = channels;
        ready_.clear();
    }
    std::vector<int16_t> stereo;
    if (tapped_) {
        std::lock_guard<std::mutex> lock(lock_);
        stereo.swap(queue_);
    } else {
        // No driver pulls the synthesizer: the recording's clock does.
        const double want = double(frames) * synthRate_ / rate + carry_;
        const int n = int(want);
        carry_ = want - n;
        const auto size = std::size_t(n);
        std::vector<float> l(size), r(size);
        synth_->Render(l.data(), r.data(), n);
        stereo.resize(std::size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            stereo[std::size_t(2 * i)] = FromFloat(l[std::size_t(i)]);
            stereo[std::size_t(2 * i + 1)] = FromFloat(r[std::size_t(i)]);
        }
    }
    if (!stereo.empty()) {
        const std::vector<int16_t> &converted = adapter_->Process(stereo.data(), long(stereo.size() / 2));
        ready_.insert(ready_.end(), converted.begin(), converted.end());
        KeepRecent(ready_, std::size_t(rate) * std::size_t(channels));
    }
    const std::size_t n = std::min(ready_.size(), std::size_t(frames) * std::size_t(channels));
    MixAdd(dst, ready_.data(), n);
    ready_.erase(ready_.begin(), ready_.begin() + std::ptrdiff_t(n));
}

void BufferSource::MixInto(int16_t *dst, long frames, int, int channels)
{
    if (channels != data_.Channels)
        return;
    const int64_t n = std::min<int64_t>(frames, data_.Frames() - pos_);
    if (n <= 0)
        return;
    MixAdd(dst, data_.Samples.data() + pos_ * channels, std::size_t(n * channels));
    pos_ += n;
}

bool LoadAccompaniment(const std::string &path, const std::string &soundFont, int rate, int channels,
                       WaveData &out, std::string &error)
{
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Memory that runs out is this file's failure, not the program's end.
    try {
        WaveData d;
        if (ext == ".mid" || ext == "midi") {
            if (!RenderMidiFile(path, soundFont, rate, d, error))
                return false;
        } else if (!LoadWave(path, d, error)) {
            return false;
        }
        // At the take's rate and channels it may no longer fit.
        const double frames = double(d.Frames()) * rate / std::max(d.Rate, 1);
        if (std::string refusal = WholeSoundRefusal(frames, channels); !refusal.empty()) {
            error = std::move(refusal);
            return false;
        }
        out.Rate = rate;
        out.Channels = channels;
        if (d.Rate == rate && d.Channels == channels)
            out.Samples = std::move(d.Samples);
        else
            out.Samples = ConvertFrames(d.Samples, d.Rate, d.Channels, rate, channels);
        return true;
    } catch (const std::bad_alloc &) {
        error = kSoundOutOfMemory;
    } catch (const std::length_error &) {
        error = kSoundOutOfMemory;
    }
    return false;
}

} // namespace tavrino::audio
