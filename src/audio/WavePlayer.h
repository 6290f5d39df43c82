#pragma once

#include "audio/AudioDevice.h"
#include "audio/Mixer.h"
#include "audio/WaveBuffer.h"
#include "audio/WaveEffects.h"
#include "audio/WaveFiles.h"
#include "audio/WavePeaks.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrino::audio {

// Why a command did not run when memory ran out during it.
inline constexpr const char *kEditOutOfMemory = "메모리가 부족해 편집하지 못했습니다. 소리는 그대로입니다";
inline constexpr const char *kSaveOutOfMemory = "메모리가 부족해 저장하지 못했습니다. 파일은 그대로입니다";
inline constexpr const char *kMergeOutOfMemory =
    "메모리가 부족해 파일을 합치지 못했습니다. 파일은 그대로입니다";
inline constexpr const char *kClipboardOutOfMemory = "메모리가 부족해 클립보드에 복사하지 못했습니다";
inline constexpr const char *kPlayOutOfMemory = "메모리가 부족해 재생하지 못했습니다";
inline constexpr const char *kRecordStartOutOfMemory = "메모리가 부족해 녹음을 시작하지 못했습니다";
inline constexpr const char *kRecordOutOfMemory =
    "메모리가 부족해 녹음을 멈췄습니다. 녹음한 소리는 남아 있습니다";

// The wave player of the wave editor: one wave with its selection, view,
// clipboard and edit history; playback and recording on the sound devices;
// the recording lines and output controls of the mixer. Edits act on the
// selection, or on the whole wave when nothing is selected, and on the edit
// channel (both unless one is chosen). Events arrive on the thread that owns
// the player.
class WavePlayer : public QObject
{
    Q_OBJECT
public:
    // Without a backend or mixer the player uses the null device and an
    // empty mixer.
    explicit WavePlayer(std::unique_ptr<AudioBackend> backend = nullptr,
                        std::unique_ptr<Mixer> mixer = nullptr, QObject *parent = nullptr);
    ~WavePlayer() override;

    // Files and edits. A failure keeps the wave, its selection and its history
    // as they were and leaves the reason in LastError: an edit whose result
    // would be over the whole-sound limit is refused before it starts, and
    // every command that runs out of memory on the way says so (its
    // k...OutOfMemory above) instead of ending the program; a file it was
    // writing stays as it was.
    void NewWave(int rate, int channels);
    bool Open(const std::string &path);
    bool Save(const std::string &path);
    bool SaveSelection(const std::string &path);
    bool PasteFile(const std::string &path);
    bool MixFile(const std::string &path, double ownPercent, double otherPercent);
    bool MergeToStereo(const std::string &first, const std::string &second, const std::string &destination);
    void CloseWave();
    std::string LastError;
    // The samples changed (an edit, an undo or a take) since the wave was
    // made, opened or saved whole.
    bool Modified() const { return modified_; }

    // Editing.
    bool Cut();
    bool Copy();
    bool Paste();
    bool MixPaste(double ownPercent, double otherPercent);
    // The selection copied as Copy does, and the clip as a WAV file in memory
    // for the system clipboard (which takes wav over without a copy); and a
    // paste from one.
    bool CopyWav(QByteArray &wav);
    bool PasteWav(const char *bytes, std::size_t size);
    bool HasClip() const { return !clip_.Samples.empty(); }
    bool CanUndo() const { return buffer_.CanUndo(); }
    bool CanRedo() const { return buffer_.CanRedo(); }
    bool Undo();
    bool Redo();
    bool NullAmplitude();
    bool InsertSilence(double ms);
    // Silences of at least minMs under threshold shrink to keepMs.
    bool DeleteSilence(int threshold, int minMs, int keepMs);
    int DeleteSilenceThreshold = 400; // of 32768
    int DeleteSilenceMinMs = 300;
    // Amplify and Normalize take a finite percentage above 0 (Normalize at
    // most 100); another leaves the wave as it is and answers false.
    bool Amplify(double percent);
    bool Fade(double startPercent, double endPercent);
    bool Invert();
    bool Reverse();
    bool Normalize(double percent);
    bool Echo(int delayMs, double decayPercent);
    bool Stretch(double percent);
    // The channel the effects change: 0 left, 1 right, -1 both. A new or
    // opened wave and a take start with both.
    void SetEditChannel(int channel) { editChannel_ = channel == 0 || channel == 1 ? channel : -1; }
    int EditChannel() const { return editChannel_; }

    // View: the frames the wave view shows.
    void ViewAll();
    void ZoomIn();
    void ZoomOut();
    void Repaint() { emit WaveChanged(); }
    int64_t ViewStart() const { return viewStart_; }
    int64_t ViewFrames() const { return viewFrames_; }
    void SetView(int64_t start, int64_t frames);

    // Values.
    const WaveBuffer &Buffer() const { return buffer_; }
    // The peak summary for drawing, brought up to date with the wave.
    const WavePeaks &Peaks() const
    {
        peaks_.Update(buffer_);
        return peaks_;
    }
    int64_t SampleCount() const { return buffer_.Frames(); }
    int64_t SelStart() const { return selStart_; }
    int64_t SelEnd() const { return selEnd_; }
    void SetSelection(int64_t start, int64_t end);
    std::string FormatText() const;
    float SamplesToSeconds(int64_t frames) const;

    // Transport. Play and Resume answer false, with the reason in LastError,
    // when the playback did not start.
    bool Play();
    void Pause();
    bool Resume();
    void Stop();
    // Starts a take at the end of the wave. One that finds no memory for what
    // it needs (the queue below, the room for its undo step) raises
    // RecordFailed with kRecordStartOutOfMemory.
    void Record();
    // Records with accompaniment (at any rate and channel count) mixed into
    // every captured block from the take's start and played along on the
    // output; false, recording nothing, when memory runs out for it.
    bool RecordAlong(const WaveData &accompaniment);
    bool ReplayAtEnd = false;
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return playing_ && paused_; }
    bool IsRecording() const { return recording_; }
    int64_t PlayPosition() const { return playFrom_ + int64_t(playPos_.load()); }
    // While recording: whether the input is taken (off: only the mix source),
    // and a source mixed into each captured block (the score or accompaniment).
    bool RecordInput = true;
    std::function<void(int16_t *frames, long count, int rate, int channels)> RecordMix;
    // Takes in what was captured and raises the progress, level, notice and
    // finished events. A take the memory no longer holds stops there, with
    // what it took, and raises RecordFailed.
    void Pump();
    // The capture device's frames wait for the pump in a queue of this many
    // seconds, whose room is taken when the take begins: the device's thread
    // never asks for memory. Frames that come while it is full are dropped,
    // and counted: those of the current (or last) take.
    static constexpr int kCaptureQueueSeconds = 10;
    int64_t DroppedFrames() const { return droppedFrames_.load(); }
    // The steady clock's reading, from StartClock, that a device without a
    // clock of its own has run to: its frames are due by it.
    int64_t ClockNanoseconds() const { return clockNs_; }
    // Where the current (or last) take lost frames: each hole's place in the
    // take (frames from its start, the later sound follows right after it)
    // and its length. Holes past the first kMostTakeHoles count into the last.
    struct TakeHole
    {
        int64_t At = 0;
        int64_t Frames = 0;
    };
    static constexpr std::size_t kMostTakeHoles = 16;
    std::vector<TakeHole> TakeHoles() const;
    // The frames the current (or last) take received from the input device,
    // and whether any of them held sound (a line that gives only digital
    // silence, or a take that did not take the input, holds none).
    int64_t TakeFrames() const;
    bool TakeHeardInput() const { return inputHeard_; }

    // Devices and mixer.
    AudioBackend &Backend() { return *backend_; }
    Mixer &TheMixer() { return *mixer_; }
    int OutputDevice = 0;
    int InputDevice = 0;
    int OutputDeviceCount() const { return int(backend_->Outputs().size()); }
    int InputDeviceCount() const { return int(backend_->Inputs().size()); }
    bool OutputDeviceUsable() const;
    bool InputDeviceUsable() const;
    int RecordLineIndex = 0;
    int LastRecordLine() const { return mixer_->RecordLineCount() - 1; }
    std::string RecordLineName() const { return mixer_->RecordLine(RecordLineIndex).Name; }
    void SelectRecordLine();
    int RecordLevel() const { return mixer_->RecordLine(RecordLineIndex).Level; }
    void SetRecordLevel(int level);
    bool RecordLevelAvailable() const { return mixer_->RecordLine(RecordLineIndex).HasLevel; }
    bool Listen() const { return mixer_->RecordLine(RecordLineIndex).Listen; }
    void SetListen(bool on) { mixer_->SetListen(RecordLineIndex, on); }
    bool ListenAvailable() const { return mixer_->RecordLine(RecordLineIndex).HasListen; }
    bool OutputMute() const { return mixer_->OutputMuted(); }
    void SetOutputMute(bool m) { mixer_->SetOutputMuted(m); }
    int OutputVolume() const { return mixer_->OutputVolume(); }
    void SetOutputVolume(int v);
    int OutputBalance() const { return mixer_->OutputBalance(); }
    void SetOutputBalance(int b);

signals:
    void Finished();
    // First notice: the wave grew while recording; second: the transport
    // came to rest (stopped, finished or recorded).
    void Notice1();
    void Notice2();
    void RecordLineChanged();
    void VolumeChanged();
    void ProgressChanged(int percent);
    void LevelLeft(int level);
    void LevelRight(int level);
    // The samples, the selection or the view changed: the view redraws.
    void WaveChanged();
    // A recording stopped by itself, or could not start for want of memory;
    // LastError says why.
    void RecordFailed();

private:
    struct Range
    {
        int64_t Start;
        int64_t Count;
    };
    Range EditRange() const;
    // Runs one command (the rule above): memory that runs out in it is its
    // failure, with outOfMemory in LastError.
    bool RunCommand(const char *outOfMemory, const std::function<bool()> &command);
    // Runs one edit whose result is resultFrames long.
    bool RunEdit(double resultFrames, const std::function<void()> &edit);
    bool ApplyInPlace(const std::function<void(const FrameSpan &)> &effect);
    // Frames of data at this wave's rate.
    double FramesHere(const WaveData &data) const;
    WaveData Selection() const;
    // Paste and mix of data in any rate and channel count.
    bool PasteData(const WaveData &data);
    bool MixData(const WaveData &data, double ownPercent, double otherPercent);
    void ReplaceRange(Range r, std::vector<int16_t> frames, bool selectNew);
    void AfterEdit();
    void StartClock();
    // The timer's tick: moves the null device's time on, then pumps.
    void Tick();
    void StopStreams();
    void DropPlayCopy();
    // Record and RecordAlong: false, with kRecordStartOutOfMemory in
    // LastError, when memory runs out for the take (a device that does not
    // start leaves its reason in LastError and answers true).
    bool StartTake();
    // The device's push, on its thread.
    void Capture(const int16_t *src, long frames, int channels);
    // Takes what the device queued into the wave; false, with
    // kRecordOutOfMemory in LastError, when it does not fit.
    bool TakeCaptured();
    void ReleaseCaptureQueue();
    // Plays frames (at the wave's rate and channels) on the output while a
    // recording runs: the accompaniment the singer hears.
    bool PlayAlong(std::vector<int16_t> frames);
    // The output's pull: the next frames of playData_, silence after its end.
    void PullPlay(int16_t *dst, long frames);
    void Levels(const int16_t *frames, long count, int channels);

    std::unique_ptr<AudioBackend> backend_;
    std::unique_ptr<Mixer> mixer_;
    WaveBuffer buffer_;
    WaveData clip_;
    mutable WavePeaks peaks_;
    int64_t selStart_ = 0;
    int64_t selEnd_ = 0;
    int64_t viewStart_ = 0;
    int64_t viewFrames_ = 0;
    // The view showed the whole wave when it was last set: a change of the
    // wave's length keeps it whole.
    bool viewWhole_ = true;
    int editChannel_ = -1;
    bool modified_ = false;

    // Playback reads its own copy, so edits never move under the device.
    std::vector<int16_t> playData_;
    int playChannels_ = 2;
    int64_t playFrom_ = 0;
    std::atomic<std::size_t> playPos_{0};
    bool playing_ = false;
    bool paused_ = false;
    bool recording_ = false;
    mutable std::mutex captureLock_;
    std::vector<int16_t> captured_; // the device fills it, under captureLock_, never past its room
    std::vector<int16_t> pumped_;   // traded for captured_ by the pump, and taken in
    std::atomic<int64_t> droppedFrames_{0};
    // Under captureLock_: the frames the take kept so far, and its holes.
    int64_t takeFrames_ = 0;
    std::array<TakeHole, kMostTakeHoles> holes_{};
    std::size_t holeCount_ = 0;
    bool inHole_ = false;
    bool inputHeard_ = false; // taken in by the pump, on the window's thread
    QTimer clock_;
    QElapsedTimer elapsed_;
    int64_t clockFrames_ = 0; // the frames the null device has run since StartClock
    int64_t clockNs_ = 0;     // and the reading they were due by
    int lastPercent_ = -1;
};

} // namespace tavrino::audio
