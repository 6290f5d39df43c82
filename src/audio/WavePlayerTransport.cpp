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
    clockNs_ = 0;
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
    // What is still queued belongs to the take.
    const bool taken = !recording_ || TakeCaptured();
    StopStreams();
    DropPlayCopy();
    playing_ = paused_ = false;
    if (recording_) {
        recording_ = false;
        buffer_.EndAppend(); // its step was kept when the take began: asks for no memory
        ReleaseCaptureQueue();
        AfterEdit();
    }
    if (was) {
        emit LevelLeft(0);
        emit LevelRight(0);
        emit Notice2();
    }
    if (!taken)
        emit RecordFailed();
}

bool WavePlayer::StartTake()
{
    Stop();
    const int ch = buffer_.Channels();
    // All a take asks for is had here, before it begins: the capture on the
    // device's thread and the take's end ask for none.
    const bool ready = RunCommand(kRecordStartOutOfMemory, [&] {
        const std::size_t room = std::size_t(buffer_.Rate()) * kCaptureQueueSeconds * std::size_t(ch);
        std::vector<int16_t> queue, pumped;
        queue.reserve(room);
        pumped.reserve(room);
        buffer_.BeginAppend(); // a new take goes at the end of the wave
        const std::lock_guard<std::mutex> lock(captureLock_);
        captured_ = std::move(queue);
        pumped_ = std::move(pumped);
        droppedFrames_ = 0;
        takeFrames_ = 0;
        holeCount_ = 0;
        inHole_ = false;
        inputHeard_ = false;
        return true;
    });
    if (!ready)
        return false;
    // A new take's effects reach both channels again.
    editChannel_ = -1;
    std::string why;
    const bool ok = backend_->StartInput(
        InputDevice, buffer_.Rate(), ch,
        [this, ch](const int16_t *src, long frames) { Capture(src, frames, ch); }, why);
    if (!ok) {
        LastError = why;
        buffer_.EndAppend();
        ReleaseCaptureQueue();
        return true;
    }
    recording_ = true;
    StartClock();
    return true;
}

void WavePlayer::Record()
{
    if (!StartTake())
        emit RecordFailed();
}

void WavePlayer::Capture(const int16_t *src, long frames, int channels)
{
    // On the device's thread, where nothing may throw: the queue never grows
    // beyond the room it was given, so the insert asks for no memory.
    const std::lock_guard<std::mutex> lock(captureLock_);
    const std::size_t room = (captured_.capacity() - captured_.size()) / std::size_t(channels);
    const std::size_t kept = std::min(room, std::size_t(std::max(frames, 0L)));
    captured_.insert(captured_.end(), src, src + kept * std::size_t(channels));
    const int64_t dropped = int64_t(std::max(frames, 0L)) - int64_t(kept);
    if (kept > 0)
        inHole_ = false;
    takeFrames_ += int64_t(kept);
    if (dropped <= 0)
        return;
    droppedFrames_ += dropped;
    if (!inHole_ && holeCount_ < holes_.size())
        holes_[holeCount_++] = {takeFrames_, 0};
    inHole_ = true;
    holes_[holeCount_ - 1].Frames += dropped;
}

std::vector<WavePlayer::TakeHole> WavePlayer::TakeHoles() const
{
    const std::lock_guard<std::mutex> lock(captureLock_);
    return {holes_.begin(), holes_.begin() + std::ptrdiff_t(holeCount_)};
}

int64_t WavePlayer::TakeFrames() const
{
    const std::lock_guard<std::mutex> lock(captureLock_);
    return takeFrames_;
}

void WavePlayer::ReleaseCaptureQueue()
{
    const std::lock_guard<std::mutex> lock(captureLock_);
    std::vector<int16_t>().swap(captured_);
    std::vector<int16_t>().swap(pumped_);
}

bool WavePlayer::TakeCaptured()
{
    pumped_.clear(); // keeps its room
    {
        const std::lock_guard<std::mutex> lock(captureLock_);
        captured_.swap(pumped_);
    }
    const int ch = buffer_.Channels();
    const long frames = long(pumped_.size()) / ch;
    if (frames <= 0)
        return true;
    if (RecordInput && !inputHeard_)
        inputHeard_ = std::any_of(pumped_.begin(), pumped_.end(), [](int16_t s) { return s != 0; });
    const bool taken = RunCommand(kRecordOutOfMemory, [&] {
        if (!RecordInput)
            std::fill(pumped_.begin(), pumped_.end(), int16_t(0));
        if (RecordMix)
            RecordMix(pumped_.data(), frames, buffer_.Rate(), ch);
        buffer_.Append(pumped_.data(), frames);
        return true;
    });
    if (taken) {
        Levels(pumped_.data(), frames, ch);
        ViewAll();
        emit Notice1();
    }
    return taken;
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
    if (!StartTake()) {
        RecordMix = nullptr;
        return false;
    }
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
        clockNs_ = elapsed_.nsecsElapsed();
        const int64_t due = int64_t(double(clockNs_) * buffer_.Rate() / 1e9);
        backend_->Advance(long(due - clockFrames_));
        clockFrames_ = due;
    }
    Pump();
}

void WavePlayer::Pump()
{
    if (recording_) {
        if (!TakeCaptured()) {
            // The take ends with what it holds: what is still to come would
            // find no room either. Its end asks for no memory, and runs
            // guarded all the same, as every command that could.
            StopStreams();
            {
                const std::lock_guard<std::mutex> lock(captureLock_);
                captured_.clear();
            }
            RunCommand(kRecordOutOfMemory, [this] {
                Stop();
                return true;
            });
            emit RecordFailed();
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
