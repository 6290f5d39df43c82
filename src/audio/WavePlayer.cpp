/*
 * Implements the player's file, editing, view and mixer commands on top of WaveBuffer, the wave
 * file functions and the effects. Each edit goes through RunEdit, which first refuses a result
 * longer than the whole-sound limit and then runs the edit inside RunCommand, where bad_alloc and
 * length_error become a message in LastError. Edits that change the wave end in AfterEdit, which
 * marks it modified, clamps the selection and view, and emits WaveChanged. ApplyInPlace hands
 * effects the edit range in place, and ReplaceRange swaps frames in and sets the new selection.
 */
#include "audio/WavePlayer.h"

#include "audio/WaveEffects.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrino::audio {

// A missing backend or mixer is replaced by the null or memory one, so later calls dereference
// them without checks. The 20 ms timer drives Tick, and the player starts on an empty 22050 Hz
// stereo wave.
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
    // Stops the device streams while the members they use still exist.
    StopStreams();
}

// ---- files ----------------------------------------------------------------

void WavePlayer::NewWave(int rate, int channels)
{
    // Clears the selection, the edit channel and the modified flag; ViewAll then fits the view to
    // the new empty wave.
    Stop();
    buffer_.Reset(rate, channels);
    selStart_ = selEnd_ = 0;
    editChannel_ = -1;
    modified_ = false;
    ViewAll();
}

bool WavePlayer::Open(const std::string &path)
{
    WaveData d;
    // The file loads before Stop, so a file that fails to load leaves playback and the wave as
    // they were.
    if (!LoadWave(path, d, LastError))
        return false;
    Stop();
    buffer_.Reset(d.Rate, d.Channels, std::move(d.Samples));
    selStart_ = selEnd_ = 0;
    editChannel_ = -1;
    modified_ = false;
    ViewAll();
    return true;
}

bool WavePlayer::Save(const std::string &path)
{
    const bool saved = RunCommand(kSaveOutOfMemory, [&] {
        return SaveWave(path, buffer_.Rate(), buffer_.Channels(), buffer_.Samples().data(), buffer_.Frames(),
                        LastError);
    });
    // Only a successful save clears modified_; a failed one leaves it as it was.
    modified_ = modified_ && !saved;
    return saved;
}

bool WavePlayer::SaveSelection(const std::string &path)
{
    const Range r = EditRange();
    const int ch = buffer_.Channels();
    return RunCommand(kSaveOutOfMemory, [&] {
        // Writes straight from the buffer at the edit range's first frame, so with nothing
        // selected the whole wave is saved.
        return SaveWave(path, buffer_.Rate(), ch, buffer_.Samples().data() + r.Start * ch, r.Count,
                        LastError);
    });
}

bool WavePlayer::PasteFile(const std::string &path)
{
    WaveData d;
    return LoadWave(path, d, LastError) && PasteData(d);
}

bool WavePlayer::MixFile(const std::string &path, double ownPercent, double otherPercent)
{
    WaveData d;
    return LoadWave(path, d, LastError) && MixData(d, ownPercent, otherPercent);
}

bool WavePlayer::MergeToStereo(const std::string &first, const std::string &second,
                               const std::string &destination)
{
    return RunCommand(kMergeOutOfMemory,
                      [&] { return audio::MergeToStereo(first, second, destination, LastError); });
}

void WavePlayer::CloseWave()
{
    // The new empty wave keeps the current rate and channel count.
    NewWave(buffer_.Rate(), buffer_.Channels());
}

// ---- editing ----------------------------------------------------------------

WavePlayer::Range WavePlayer::EditRange() const
{
    // An empty selection stands for the whole wave: start 0 and every frame.
    if (selEnd_ > selStart_)
        return {selStart_, selEnd_ - selStart_};
    return {0, buffer_.Frames()};
}

bool WavePlayer::RunCommand(const char *outOfMemory, const std::function<bool()> &command)
{
    // Memory that runs out is this command's failure, not the editor's end:
    // the wave buffer asks for all it needs before it changes a sample, and
    // a file being written is dropped before it takes the old one's place.
    try {
        return command();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    // Reached only when the command threw one of the two allocation errors; a command that returns
    // false keeps whatever LastError it set.
    LastError = outOfMemory;
    return false;
}

bool WavePlayer::RunEdit(double resultFrames, const std::function<void()> &edit)
{
    // Only growth is checked against the limit; an edit that keeps or shrinks the length goes
    // straight to RunCommand.
    if (resultFrames > double(buffer_.Frames())) {
        if (std::string refusal = WholeSoundRefusal(resultFrames, buffer_.Channels()); !refusal.empty()) {
            LastError = std::move(refusal);
            return false;
        }
    }
    return RunCommand(kEditOutOfMemory, [&] {
        edit();
        return true;
    });
}

double WavePlayer::FramesHere(const WaveData &data) const
{
    // Worked: 44100 frames at 44100 Hz count as 22050 frames in a 22050 Hz wave; a rate of zero or
    // less counts as none.
    return data.Rate > 0 ? double(data.Frames()) * buffer_.Rate() / data.Rate : 0.0;
}

void WavePlayer::AfterEdit()
{
    modified_ = true;
    const int64_t n = buffer_.Frames();
    // A shortened wave can leave the selection past its end; start is clamped first so that end
    // never falls before it.
    selStart_ = std::clamp<int64_t>(selStart_, 0, n);
    selEnd_ = std::clamp<int64_t>(selEnd_, selStart_, n);
    // An empty view was set on an empty wave, and so shows it whole.
    if (viewWhole_ || viewStart_ + viewFrames_ > n)
        ViewAll();
    emit WaveChanged();
}

bool WavePlayer::ApplyInPlace(const std::function<void(const FrameSpan &)> &effect)
{
    const Range r = EditRange();
    // An empty range does nothing and reports success without marking the wave modified.
    if (r.Count <= 0)
        return true;
    const int ch = buffer_.Channels();
    const int edit = editChannel_;
    // The length stays the same, so the limit check always passes and only running out of memory
    // can stop the effect.
    return RunEdit(double(buffer_.Frames()), [&] {
        buffer_.Modify(r.Start, r.Count, [&](int16_t *first, int64_t frames) {
            effect(FrameSpan{first, frames, ch, edit});
        });
        AfterEdit();
    });
}

void WavePlayer::ReplaceRange(Range r, std::vector<int16_t> frames, bool selectNew)
{
    // The frame count comes from the samples given: a cut passes none and leaves an empty
    // selection at r.Start.
    const int64_t count = int64_t(frames.size()) / buffer_.Channels();
    buffer_.Replace(r.Start, r.Count, std::move(frames));
    selStart_ = r.Start;
    selEnd_ = selectNew ? r.Start + count : r.Start;
    AfterEdit();
}

WaveData WavePlayer::Selection() const
{
    const int ch = buffer_.Channels();
    const auto &s = buffer_.Samples();
    // Copies exactly selStart_ to selEnd_; every caller checks first that the selection is not
    // empty.
    return WaveData{buffer_.Rate(), ch,
                    std::vector<int16_t>(s.begin() + selStart_ * ch, s.begin() + selEnd_ * ch)};
}

bool WavePlayer::Copy()
{
    if (selEnd_ <= selStart_)
        return true;
    // Runs as an edit so that running out of memory while copying leaves clip_ as it was.
    return RunEdit(double(buffer_.Frames()), [&] { clip_ = Selection(); });
}

bool WavePlayer::Cut()
{
    if (selEnd_ <= selStart_)
        return true;
    return RunEdit(double(buffer_.Frames()), [&] {
        WaveData cut = Selection();
        // The clip is replaced only after the removal, so a failure in ReplaceRange keeps the old
        // clip.
        ReplaceRange({selStart_, selEnd_ - selStart_}, {}, false);
        clip_ = std::move(cut);
    });
}

bool WavePlayer::Paste()
{
    // An empty clip pastes nothing and reports success.
    return clip_.Samples.empty() || PasteData(clip_);
}

bool WavePlayer::PasteData(const WaveData &data)
{
    // Pastes over the selection, or inserts at the cursor when it is empty; unlike the effects, it
    // never falls back to the whole wave.
    const Range r{selStart_, selEnd_ - selStart_};
    // Worked: a 1000-frame wave with 100 frames selected, pasted with 300 frames at twice this
    // rate, becomes 900 + 150 = 1050 frames.
    return RunEdit(double(buffer_.Frames() - r.Count) + FramesHere(data), [&] {
        ReplaceRange(
            r, ConvertFrames(data.Samples, data.Rate, data.Channels, buffer_.Rate(), buffer_.Channels()),
            true);
    });
}

bool WavePlayer::MixPaste(double ownPercent, double otherPercent)
{
    return clip_.Samples.empty() || MixData(clip_, ownPercent, otherPercent);
}

bool WavePlayer::MixData(const WaveData &data, double ownPercent, double otherPercent)
{
    // Mixing starts at the selection's start and always spans the whole source, whatever the
    // selection's length.
    const int64_t start = selStart_;
    // The wave grows with silence where the sound mixed in runs past its end.
    const double result = std::max(double(buffer_.Frames()), double(start) + FramesHere(data));
    return RunEdit(result, [&] {
        const int ch = buffer_.Channels();
        std::vector<int16_t> src =
            ConvertFrames(data.Samples, data.Rate, data.Channels, buffer_.Rate(), buffer_.Channels());
        const int64_t n = int64_t(src.size()) / ch;
        // have is the number of existing frames under the source, and the rest of mixed stays
        // zero; worked: 100 source frames at frame 950 of a 1000-frame wave mix over 50 frames and
        // add 50 more.
        const int64_t have = std::min(n, buffer_.Frames() - start);
        std::vector<int16_t> mixed(std::size_t(n * ch), 0);
        const auto &s = buffer_.Samples();
        std::copy(s.begin() + start * ch, s.begin() + (start + have) * ch, mixed.begin());
        // An edit channel of -1 mixes into both channels.
        MixInto(FrameSpan{mixed.data(), n, ch, -1}, src.data(), ownPercent, otherPercent);
        // Only have frames are replaced, so the wave grows by n - have.
        ReplaceRange({start, have}, std::move(mixed), true);
    });
}

bool WavePlayer::CopyWav(QByteArray &wav)
{
    return RunCommand(kClipboardOutOfMemory, [&] {
        if (selEnd_ > selStart_)
            clip_ = Selection();
        // With nothing selected it encodes the clip already held; an empty clip gives a 44-byte
        // WAV with a header only.
        QByteArray bytes(qsizetype(WavBytes(clip_)), Qt::Uninitialized);
        EncodeWavBytes(clip_, bytes.data());
        // wav is changed only after the encoding has succeeded.
        wav = std::move(bytes);
        return true;
    });
}

bool WavePlayer::PasteWav(const char *bytes, std::size_t size)
{
    WaveData d;
    bool decoded = false;
    // RunEdit is used only to catch running out of memory while decoding; its length check always
    // passes.
    if (!RunEdit(double(buffer_.Frames()), [&] { decoded = DecodeWavBytes(bytes, size, d); }))
        return false;
    if (!decoded) {
        LastError = "클립보드의 소리를 읽을 수 없습니다";
        return false;
    }
    clip_ = std::move(d);
    // The decoded sound becomes the clip and is then pasted over the selection, as Paste does.
    return Paste();
}

bool WavePlayer::Undo()
{
    // An undo of a cut lengthens the wave again: it asks for memory too.
    return RunEdit(double(buffer_.Frames()), [&] {
        buffer_.Undo();
        AfterEdit();
    });
}

bool WavePlayer::Redo()
{
    return RunEdit(double(buffer_.Frames()), [&] {
        buffer_.Redo();
        AfterEdit();
    });
}

bool WavePlayer::NullAmplitude()
{
    return ApplyInPlace([](const FrameSpan &s) { audio::NullAmplitude(s); });
}

bool WavePlayer::InsertSilence(double ms)
{
    // A duration that gives zero frames or fewer inserts nothing.
    const int64_t n = MsToFrames(buffer_.Rate(), ms);
    if (n <= 0)
        return true;
    return RunEdit(double(buffer_.Frames()) + double(n), [&] {
        // The silence goes in at the selection's start, replacing nothing, and is left selected.
        ReplaceRange({selStart_, 0}, std::vector<int16_t>(std::size_t(n * buffer_.Channels()), 0), true);
    });
}

bool WavePlayer::DeleteSilence(int threshold, int minMs, int keepMs)
{
    const Range r = EditRange();
    if (r.Count <= 0)
        return true;
    return RunEdit(double(buffer_.Frames()), [&] {
        const int ch = buffer_.Channels();
        std::vector<int16_t> kept = audio::DeleteSilence(buffer_.Samples().data() + r.Start * ch, r.Count, ch,
                                                         buffer_.Rate(), threshold, minMs, keepMs);
        // Replaces only when some silence was removed, so a run that finds nothing leaves the wave
        // unmodified; the result stays selected only when something was selected.
        if (int64_t(kept.size()) / ch != r.Count)
            ReplaceRange(r, std::move(kept), selEnd_ > selStart_);
    });
}

namespace {
// Accepts only finite values in (0, max]: NaN and infinity fail isfinite.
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
    return ApplyInPlace([percent](const FrameSpan &s) { audio::Amplify(s, percent); });
}

bool WavePlayer::Fade(double startPercent, double endPercent)
{
    return ApplyInPlace([=](const FrameSpan &s) { audio::Fade(s, startPercent, endPercent); });
}

bool WavePlayer::Invert()
{
    return ApplyInPlace([](const FrameSpan &s) { audio::Invert(s); });
}

bool WavePlayer::Reverse()
{
    return ApplyInPlace([](const FrameSpan &s) { audio::Reverse(s); });
}

bool WavePlayer::Normalize(double percent)
{
    if (!PercentIn(percent, 100, LastError))
        return false;
    return ApplyInPlace([percent](const FrameSpan &s) { audio::Normalize(s, percent); });
}

bool WavePlayer::Echo(int delayMs, double decayPercent)
{
    const int rate = buffer_.Rate();
    return ApplyInPlace([=](const FrameSpan &s) { audio::Echo(s, rate, delayMs, decayPercent); });
}

bool WavePlayer::Stretch(double percent)
{
    const Range r = EditRange();
    // A percentage of zero or less does nothing and reports success.
    if (r.Count <= 0 || percent <= 0)
        return true;
    // Worked: stretching 1000 of 5000 frames to 150% gives 4000 + 1500 = 5500 frames.
    const double result = double(buffer_.Frames() - r.Count) + double(r.Count) * percent / 100.0;
    return RunEdit(result, [&] {
        const int ch = buffer_.Channels();
        ReplaceRange(r, audio::Stretch(buffer_.Samples().data() + r.Start * ch, r.Count, ch, percent),
                     selEnd_ > selStart_);
    });
}

// ---- view and values ----------------------------------------------------------

void WavePlayer::SetView(int64_t start, int64_t frames)
{
    const int64_t n = buffer_.Frames();
    // The view spans at least 16 frames (or the whole wave when it is shorter) and at most the
    // wave, but never less than 1; start is then held so that the view ends inside the wave.
    viewFrames_ = std::clamp<int64_t>(frames, std::min<int64_t>(n, 16), std::max<int64_t>(n, 1));
    viewStart_ = std::clamp<int64_t>(start, 0, std::max<int64_t>(0, n - viewFrames_));
    // Kept so that AfterEdit can keep a whole view whole when the length changes.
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
    // Halves the view around the centre: a 1000-frame view centred at 5000 becomes 500 frames from
    // 4750, and SetView stops it at 16 frames.
    const int64_t frames = viewFrames_ / 2;
    SetView(centre - frames / 2, frames);
}

void WavePlayer::ZoomOut()
{
    const int64_t centre = viewStart_ + viewFrames_ / 2;
    // SetView clamps the doubled span to the wave and moves its start so that it fits.
    const int64_t frames = viewFrames_ * 2;
    SetView(centre - frames / 2, frames);
}

void WavePlayer::SetSelection(int64_t start, int64_t end)
{
    const int64_t n = buffer_.Frames();
    // Swapped so that a drag in either direction gives start <= end before both are clamped to [0,
    // frames].
    if (end < start)
        std::swap(start, end);
    selStart_ = std::clamp<int64_t>(start, 0, n);
    selEnd_ = std::clamp<int64_t>(end, 0, n);
    emit WaveChanged();
}

std::string WavePlayer::FormatText() const
{
    char text[96];
    // Any channel count other than one is labelled Stereo.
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
    // An index outside the backend's list counts as unusable.
    return OutputDevice >= 0 && OutputDevice < int(d.size()) && d[std::size_t(OutputDevice)].Usable;
}

bool WavePlayer::InputDeviceUsable() const
{
    const auto d = backend_->Inputs();
    return InputDevice >= 0 && InputDevice < int(d.size()) && d[std::size_t(InputDevice)].Usable;
}

void WavePlayer::SelectRecordLine()
{
    // Each mixer change emits a signal so that the controls read the mixer again.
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
