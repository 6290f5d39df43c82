#include "audio/WavePlayer.h"

#include "audio/WaveEffects.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrino::audio {

WavePlayer::WavePlayer(std::unique_ptr<AudioBackend> backend, std::unique_ptr<Mixer> mixer, QObject *parent)
    : QObject(parent), backend_(std::move(backend)), mixer_(std::move(mixer))
{
    if (!backend_)
        backend_ = std::make_unique<NullAudioBackend>();
    if (!mixer_)
        mixer_ = std::make_unique<MemoryMixer>();
    clock_.setInterval(20);
    connect(&clock_, &QTimer::timeout, this, &WavePlayer::Tick);
    NewWave(22050, 2);
}

WavePlayer::~WavePlayer()
{
    StopStreams();
}

// ---- files ----------------------------------------------------------------

void WavePlayer::NewWave(int rate, int channels)
{
    Stop();
    buffer_.Reset(rate, channels);
    selStart_ = selEnd_ = 0;
    ViewAll();
}

bool WavePlayer::Open(const std::string &path)
{
    WaveData d;
    if (!LoadWave(path, d, LastError))
        return false;
    Stop();
    buffer_.Reset(d.Rate, d.Channels, std::move(d.Samples));
    selStart_ = selEnd_ = 0;
    ViewAll();
    return true;
}

namespace {
WaveData DataOf(const WaveBuffer &b)
{
    WaveData d;
    d.Rate = b.Rate();
    d.Channels = b.Channels();
    d.Samples = b.Samples();
    return d;
}
} // namespace

bool WavePlayer::Save(const std::string &path)
{
    WaveData d;
    d.Rate = buffer_.Rate();
    d.Channels = buffer_.Channels();
    // Saved straight from the buffer: a copy of a long wave is not needed.
    const auto &s = buffer_.Samples();
    d.Samples.assign(s.begin(), s.end());
    return SaveWave(path, d, LastError);
}

bool WavePlayer::SaveSelection(const std::string &path)
{
    const Range r = EditRange();
    return SaveWave(path, DataOf(buffer_), r.Start, r.Count, LastError);
}

bool WavePlayer::PasteFile(const std::string &path)
{
    WaveData d;
    if (!LoadWave(path, d, LastError))
        return false;
    std::vector<int16_t> frames =
        ConvertFrames(d.Samples, d.Rate, d.Channels, buffer_.Rate(), buffer_.Channels());
    ReplaceRange({selStart_, selEnd_ - selStart_}, std::move(frames), true);
    return true;
}

bool WavePlayer::MixFile(const std::string &path, double ownPercent, double otherPercent)
{
    WaveData d;
    if (!LoadWave(path, d, LastError))
        return false;
    WaveData saved = clip_;
    clip_.Rate = d.Rate;
    clip_.Channels = d.Channels;
    clip_.Samples = std::move(d.Samples);
    MixPaste(ownPercent, otherPercent);
    clip_ = std::move(saved);
    return true;
}

bool WavePlayer::MergeToStereo(const std::string &first, const std::string &second,
                               const std::string &destination)
{
    return audio::MergeToStereo(first, second, destination, LastError);
}

void WavePlayer::CloseWave()
{
    NewWave(buffer_.Rate(), buffer_.Channels());
}

// ---- editing ----------------------------------------------------------------

WavePlayer::Range WavePlayer::EditRange() const
{
    if (selEnd_ > selStart_)
        return {selStart_, selEnd_ - selStart_};
    return {0, buffer_.Frames()};
}

void WavePlayer::AfterEdit()
{
    const int64_t n = buffer_.Frames();
    selStart_ = std::clamp<int64_t>(selStart_, 0, n);
    selEnd_ = std::clamp<int64_t>(selEnd_, selStart_, n);
    if (viewWhole_ || viewStart_ + viewFrames_ > n || viewFrames_ == 0)
        ViewAll();
    emit WaveChanged();
}

void WavePlayer::ApplyInPlace(const std::function<void(const FrameSpan &)> &effect)
{
    const Range r = EditRange();
    if (r.Count <= 0)
        return;
    const int ch = buffer_.Channels();
    const int edit = editChannel_;
    buffer_.Modify(r.Start, r.Count, [&](int16_t *first, int64_t frames) {
        effect(FrameSpan{first, frames, ch, edit});
    });
    AfterEdit();
}

void WavePlayer::ReplaceRange(Range r, std::vector<int16_t> frames, bool selectNew)
{
    const int64_t count = int64_t(frames.size()) / buffer_.Channels();
    buffer_.Replace(r.Start, r.Count, std::move(frames));
    selStart_ = r.Start;
    selEnd_ = selectNew ? r.Start + count : r.Start;
    AfterEdit();
}

void WavePlayer::Copy()
{
    if (selEnd_ <= selStart_)
        return;
    const int ch = buffer_.Channels();
    const auto &s = buffer_.Samples();
    clip_.Rate = buffer_.Rate();
    clip_.Channels = ch;
    clip_.Samples.assign(s.begin() + selStart_ * ch, s.begin() + selEnd_ * ch);
}

void WavePlayer::Cut()
{
    if (selEnd_ <= selStart_)
        return;
    Copy();
    ReplaceRange({selStart_, selEnd_ - selStart_}, {}, false);
}

void WavePlayer::Paste()
{
    if (clip_.Samples.empty())
        return;
    ReplaceRange({selStart_, selEnd_ - selStart_},
                 ConvertFrames(clip_.Samples, clip_.Rate, clip_.Channels, buffer_.Rate(), buffer_.Channels()),
                 true);
}

void WavePlayer::MixPaste(double ownPercent, double otherPercent)
{
    if (clip_.Samples.empty())
        return;
    const int ch = buffer_.Channels();
    std::vector<int16_t> src =
        ConvertFrames(clip_.Samples, clip_.Rate, clip_.Channels, buffer_.Rate(), buffer_.Channels());
    const int64_t n = int64_t(src.size()) / ch;
    const int64_t start = selStart_;
    // The wave grows with silence where the clip runs past its end.
    const int64_t have = std::min(n, buffer_.Frames() - start);
    std::vector<int16_t> mixed(std::size_t(n * ch), 0);
    const auto &s = buffer_.Samples();
    std::copy(s.begin() + start * ch, s.begin() + (start + have) * ch, mixed.begin());
    MixInto(FrameSpan{mixed.data(), n, ch, -1}, src.data(), ownPercent, otherPercent);
    ReplaceRange({start, have}, std::move(mixed), true);
}

std::vector<char> WavePlayer::ClipboardWav() const
{
    return EncodeWavBytes(clip_);
}

bool WavePlayer::PasteWav(const char *bytes, std::size_t size)
{
    WaveData d;
    if (!DecodeWavBytes(bytes, size, d))
        return false;
    clip_ = std::move(d);
    Paste();
    return true;
}

void WavePlayer::Undo()
{
    buffer_.Undo();
    AfterEdit();
}

void WavePlayer::Redo()
{
    buffer_.Redo();
    AfterEdit();
}

void WavePlayer::NullAmplitude()
{
    ApplyInPlace([](const FrameSpan &s) { audio::NullAmplitude(s); });
}

void WavePlayer::InsertSilence(double ms)
{
    const int64_t n = MsToFrames(buffer_.Rate(), ms);
    if (n <= 0)
        return;
    ReplaceRange({selStart_, 0}, std::vector<int16_t>(std::size_t(n * buffer_.Channels()), 0), true);
}

void WavePlayer::DeleteSilence(int threshold, int minMs, int keepMs)
{
    const Range r = EditRange();
    if (r.Count <= 0)
        return;
    const int ch = buffer_.Channels();
    std::vector<int16_t> kept = audio::DeleteSilence(buffer_.Samples().data() + r.Start * ch, r.Count, ch,
                                                     buffer_.Rate(), threshold, minMs, keepMs);
    if (int64_t(kept.size()) / ch == r.Count)
        return;
    ReplaceRange(r, std::move(kept), selEnd_ > selStart_);
}

namespace {
bool PercentIn(double percent, double max, std::string &error)
{
    if (std::isfinite(percent) && percent > 0 && percent <= max)
        return true;
    error = "효과의 값이 올바르지 않습니다";
    return false;
}
} // namespace

bool WavePlayer::Amplify(double percent)
{
    if (!PercentIn(percent, 1000, LastError))
        return false;
    ApplyInPlace([percent](const FrameSpan &s) { audio::Amplify(s, percent); });
    return true;
}

void WavePlayer::Fade(double startPercent, double endPercent)
{
    ApplyInPlace([=](const FrameSpan &s) { audio::Fade(s, startPercent, endPercent); });
}

void WavePlayer::Invert()
{
    ApplyInPlace([](const FrameSpan &s) { audio::Invert(s); });
}

void WavePlayer::Reverse()
{
    ApplyInPlace([](const FrameSpan &s) { audio::Reverse(s); });
}

bool WavePlayer::Normalize(double percent)
{
    if (!PercentIn(percent, 100, LastError))
        return false;
    ApplyInPlace([percent](const FrameSpan &s) { audio::Normalize(s, percent); });
    return true;
}

void WavePlayer::Echo(int delayMs, double decayPercent)
{
    const int rate = buffer_.Rate();
    ApplyInPlace([=](const FrameSpan &s) { audio::Echo(s, rate, delayMs, decayPercent); });
}

void WavePlayer::Stretch(double percent)
{
    const Range r = EditRange();
    if (r.Count <= 0 || percent <= 0)
        return;
    const int ch = buffer_.Channels();
    ReplaceRange(r, audio::Stretch(buffer_.Samples().data() + r.Start * ch, r.Count, ch, percent),
                 selEnd_ > selStart_);
}

// ---- view and values ----------------------------------------------------------

void WavePlayer::SetView(int64_t start, int64_t frames)
{
    const int64_t n = buffer_.Frames();
    viewFrames_ = std::clamp<int64_t>(frames, std::min<int64_t>(n, 16), std::max<int64_t>(n, 1));
    viewStart_ = std::clamp<int64_t>(start, 0, std::max<int64_t>(0, n - viewFrames_));
    viewWhole_ = viewStart_ == 0 && viewFrames_ >= n;
    emit WaveChanged();
}

void WavePlayer::ViewAll()
{
    SetView(0, buffer_.Frames());
}

void WavePlayer::ZoomIn()
{
    // Zooms on the selection when there is one, else on the view's centre.
    const int64_t centre = selEnd_ > selStart_ ? (selStart_ + selEnd_) / 2 : viewStart_ + viewFrames_ / 2;
    const int64_t frames = viewFrames_ / 2;
    SetView(centre - frames / 2, frames);
}

void WavePlayer::ZoomOut()
{
    const int64_t centre = viewStart_ + viewFrames_ / 2;
    const int64_t frames = viewFrames_ * 2;
    SetView(centre - frames / 2, frames);
}

void WavePlayer::SetSelection(int64_t start, int64_t end)
{
    const int64_t n = buffer_.Frames();
    if (end < start)
        std::swap(start, end);
    selStart_ = std::clamp<int64_t>(start, 0, n);
    selEnd_ = std::clamp<int64_t>(end, 0, n);
    emit WaveChanged();
}

std::string WavePlayer::FormatText() const
{
    char text[96];
    std::snprintf(text, sizeof text, "PCM %d Hz, 16 bit, %s", buffer_.Rate(),
                  buffer_.Channels() == 1 ? "Mono" : "Stereo");
    return text;
}

float WavePlayer::SamplesToSeconds(int64_t frames) const
{
    return float(double(frames) / double(buffer_.Rate()));
}

// ---- devices ----------------------------------------------------------------

bool WavePlayer::OutputDeviceUsable() const
{
    const auto d = backend_->Outputs();
    return OutputDevice >= 0 && OutputDevice < int(d.size()) && d[std::size_t(OutputDevice)].Usable;
}

bool WavePlayer::InputDeviceUsable() const
{
    const auto d = backend_->Inputs();
    return InputDevice >= 0 && InputDevice < int(d.size()) && d[std::size_t(InputDevice)].Usable;
}

void WavePlayer::SelectRecordLine()
{
    mixer_->SelectRecordLine(RecordLineIndex);
    emit RecordLineChanged();
}

void WavePlayer::SetRecordLevel(int level)
{
    mixer_->SetRecordLevel(RecordLineIndex, level);
    emit RecordLineChanged();
}

void WavePlayer::SetOutputVolume(int v)
{
    mixer_->SetOutputVolume(v);
    emit VolumeChanged();
}

void WavePlayer::SetOutputBalance(int b)
{
    mixer_->SetOutputBalance(b);
    emit VolumeChanged();
}

} // namespace tavrino::audio
