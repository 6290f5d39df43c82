// Playback and recording of the wave player.
#include "audio/RecordSources.h"
#include "audio/WavePlayer.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

namespace tavrino::audio {

void WavePlayer::StartClock()
{
    lastPercent_ = -1;
    clockFrames_ = 0;
    elapsed_.start();
    // Timers need an event loop; tests without one pump by hand.
    if (QCoreApplication::instance())
        clock_.start();
}

void WavePlayer::StopStreams()
{
    backend_->StopOutput();
    backend_->StopInput();
    clock_.stop();
}

void WavePlayer::DropPlayCopy()
{
    // A whole wave's worth that nothing reads once the output has stopped.
    std::vector<int16_t>().swap(playData_);
    playPos_ = 0;
}

void WavePlayer::PullPlay(int16_t *dst, long frames)
{
    const std::size_t want = std::size_t(frames) * std::size_t(playChannels_);
    const std::size_t at = playPos_.load() * std::size_t(playChannels_);
    const std::size_t have = at < playData_.size() ? playData_.size() - at : 0;
    const std::size_t n = std::min(want, have);
    std::copy_n(playData_.data() + at, n, dst);
    std::fill(dst + n, dst + want, int16_t(0));
    playPos_ += n / std::size_t(playChannels_);
}

bool WavePlayer::Play()
{
    Stop();
    const int ch = buffer_.Channels();
    // The selection, or from its start to the end of the wave.
    playFrom_ = selStart_;
    const int64_t end = selEnd_ > selStart_ ? selEnd_ : buffer_.Frames();
    if (end <= playFrom_)
        return true;
    const auto &s = buffer_.Samples();
    if (!RunCommand(kPlayOutOfMemory, [&] {
            playData_.assign(s.begin() + playFrom_ * ch, s.begin() + end * ch);
            return true;
        }))
        return false;
    playChannels_ = ch;
    playPos_ = 0;
    std::string why;
    const bool ok = backend_->StartOutput(
        OutputDevice, buffer_.Rate(), ch, [this](int16_t *dst, long frames) { PullPlay(dst, frames); }, why);
    if (!ok) {
        LastError = why;
        DropPlayCopy();
        return false;
    }
    playing_ = true;
    paused_ = false;
    StartClock();
    return true;
}

void WavePlayer::Pause()
{
    if (!playing_)
        return;
    backend_->StopOutput();
    clock_.stop();
    paused_ = true;
}

bool WavePlayer::Resume()
{
    if (!playing_ || !paused_)
        return Play();
    std::string why;
    paused_ = false;
    // What was played leaves the copy, which moves up: no second copy.
    const std::size_t resumeAt = playPos_.load();
    playData_.erase(playData_.begin(), playData_.begin() + std::ptrdiff_t(resumeAt * playChannels_));
    playFrom_ += int64_t(resumeAt);
    playPos_ = 0;
    if (!backend_->StartOutput(
            OutputDevice, buffer_.Rate(), playChannels_,
            [this](int16_t *dst, long frames) { PullPlay(dst, frames); }, why)) {
        LastError = why;
        playing_ = false;
        DropPlayCopy();
        return false;
    }
    StartClock();
    return true;
}

void WavePlayer::Stop()
{
    const bool was = playing_ || recording_;
    if (recording_)
        Pump(); // what is still queued belongs to the take
    StopStreams();
    DropPlayCopy();
    playing_ = paused_ = false;
    if (recording_) {
        recording_ = false;
        buffer_.EndAppend();
        AfterEdit();
    }
    if (was) {
        emit LevelLeft(0);
        emit LevelRight(0);
        emit Notice2();
    }
}

void WavePlayer::Record()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(captureLock_);
        captured_.clear();
    }
    // A new take goes at the end of the wave, and the effects reach both
    // channels again.
    editChannel_ = -1;
    buffer_.BeginAppend();
    std::string why;
    const bool ok = backend_->StartInput(
        InputDevice, buffer_.Rate(), buffer_.Channels(),
        [this](const int16_t *src, long frames) {
            std::lock_guard<std::mutex> lock(captureLock_);
            captured_.insert(captured_.end(), src, src + frames * buffer_.Channels());
        },
        why);
    if (!ok) {
        LastError = why;
        buffer_.EndAppend();
        return;
    }
    recording_ = true;
    StartClock();
}

bool WavePlayer::RecordAlong(const WaveData &accompaniment)
{
    std::vector<int16_t> along;
    const bool ready = RunCommand(kRecordStartOutOfMemory, [&] {
        const int rate = buffer_.Rate();
        const int ch = buffer_.Channels();
        WaveData a{
            rate, ch,
            ConvertFrames(accompaniment.Samples, accompaniment.Rate, accompaniment.Channels, rate, ch)};
        along = a.Samples;
        auto source = std::make_shared<BufferSource>(std::move(a));
        RecordMix = [source](int16_t *f, long n, int r, int c) { source->MixInto(f, n, r, c); };
        return true;
    });
    if (!ready)
        return false;
    Record();
    if (!along.empty())
        PlayAlong(std::move(along));
    return true;
}

bool WavePlayer::PlayAlong(std::vector<int16_t> frames)
{
    if (!recording_)
        return false;
    playData_ = std::move(frames);
    playChannels_ = buffer_.Channels();
    playPos_ = 0;
    return backend_->StartOutput(
        OutputDevice, buffer_.Rate(), playChannels_,
        [this](int16_t *dst, long frames) { PullPlay(dst, frames); }, LastError);
}

void WavePlayer::Levels(const int16_t *frames, long count, int channels)
{
    int peak[2] = {0, 0};
    for (long i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            peak[std::min(c, 1)] = std::max(peak[std::min(c, 1)], std::abs(int(frames[i * channels + c])));
    if (channels == 1)
        peak[1] = peak[0];
    emit LevelLeft(peak[0]);
    emit LevelRight(peak[1]);
}

void WavePlayer::Tick()
{
    if (backend_->NeedsClock() && ((playing_ && !paused_) || recording_)) {
        // What is due since the streams started by the steady clock, however
        // late this tick comes: whole milliseconds counted tick by tick lost
        // a fraction of one each time and ran the device 2.5% slow.
        const int64_t due = int64_t(double(elapsed_.nsecsElapsed()) * buffer_.Rate() / 1e9);
        backend_->Advance(long(due - clockFrames_));
        clockFrames_ = due;
    }
    Pump();
}

void WavePlayer::Pump()
{
    if (recording_) {
        std::vector<int16_t> block;
        {
            std::lock_guard<std::mutex> lock(captureLock_);
            block.swap(captured_);
        }
        const int ch = buffer_.Channels();
        const long frames = long(block.size()) / ch;
        if (frames > 0) {
            const bool taken = RunCommand(kRecordOutOfMemory, [&] {
                if (!RecordInput)
                    std::fill(block.begin(), block.end(), int16_t(0));
                if (RecordMix)
                    RecordMix(block.data(), frames, buffer_.Rate(), ch);
                buffer_.Append(block.data(), frames);
                return true;
            });
            if (!taken) {
                // The take ends with what it holds: what is still to come
                // would find no room either.
                StopStreams();
                {
                    std::lock_guard<std::mutex> lock(captureLock_);
                    captured_.clear();
                }
                Stop();
                emit RecordFailed();
                return;
            }
            Levels(block.data(), frames, ch);
            ViewAll();
            emit Notice1();
        }
        return;
    }
    if (!playing_ || paused_)
        return;
    const std::size_t pos = playPos_.load();
    const std::size_t total = playData_.size() / std::size_t(playChannels_);
    const long window =
        long(std::min<std::size_t>(total - std::min(pos, total), std::size_t(buffer_.Rate() / 50)));
    if (window > 0)
        Levels(playData_.data() + pos * playChannels_, window, playChannels_);
    const int percent = total > 0 ? int(pos * 100 / total) : 100;
    if (percent != lastPercent_ && percent < 100) {
        lastPercent_ = percent;
        emit ProgressChanged(percent);
    }
    emit WaveChanged();
    if (pos >= total) {
        StopStreams();
        DropPlayCopy();
        playing_ = false;
        emit LevelLeft(0);
        emit LevelRight(0);
        emit ProgressChanged(100);
        emit Notice2();
        emit Finished();
    }
}

} // namespace tavrino::audio
