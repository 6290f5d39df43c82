#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioStreams.h"
#include "audio/Mp3Settings.h"
#include "model/FileReplace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrino::audio {

class SampleAdapter;

// What went wrong, as the error event reports it.
enum class AudioError {
    None = 0,
    OpenFailed = 1,   // the input could not be opened or decoded
    CreateFailed = 2, // the output could not be created
    ReadFailed = 3,   // decoding stopped in the middle
    WriteFailed = 4,  // encoding or writing failed
    Unsupported = 5,  // the format cannot be produced on this system
    FinishFailed = 6, // the output could not be completed or put in place
};

// One audio file, read or written. As a reader it decodes a file into
// 16-bit blocks; as a writer it encodes blocks into the current format,
// resampling and mixing channels as the format needs. A written file
// replaces its target as every writer does (model::FileReplacement): it
// grows in a hidden temporary file and takes its place only when complete.
class AudioFile
{
public:
    AudioFile();
    ~AudioFile();
    AudioFile(const AudioFile &) = delete;
    AudioFile &operator=(const AudioFile &) = delete;

    // Opening and closing; FileStatus() < 0 afterwards means failure.
    void OpenRead(const std::string &path);
    void CreateWrite(const std::string &path);
    // Closes a reader, or completes a writer's file and puts it in place.
    void CloseAudioFile();
    // Drops a writer's unfinished file (the name it was to have is untouched).
    void DiscardAudioFile();
    int FileStatus() const { return status_; }

    // The reader's file.
    int SampleRate = 0;
    int ChannelCount = 0;
    int64_t TotalFrames = 0;
    int DecodedRate = 0;
    int DecodedFormat = 0; // the decoded channel count
    // About count frames; empty at the end (or after an error: see FileStatus).
    // A file that states sound but ends before its first frame fails
    // (kNoSoundDecoded); one that states none is an empty sound.
    std::vector<int16_t> ReadBlock(long count);

    // The writer's input: rate and channel count of the blocks to come.
    void SetInputFormat(int rate, int format);
    // Refuses, before any of it is written, an input of frames frames (at
    // the input rate) that would not fit in the output's file: false, with
    // the writer failed and its file dropped.
    bool CheckRoomFor(int64_t frames);
    void WriteBlock(const std::vector<int16_t> &samples);
    // The largest file a WAV (or other 32-bit sized) output may become.
    int64_t MaxSizedFileBytes = kSizedContainerMaxBytes;

    // Each setter makes its format the writer's current one. Given to a
    // reader, the u-law, VOX, G.726 and G.723 setters describe the next
    // (headerless) file it opens.
    void SetPcmFormat(int rate, int channels, int bits = 16);
    void SetAdpcmFormat(int rate, int channels);
    void SetGsmFormat(int rate);
    void SetVoxFormat(int rate);
    void SetDspFormat();
    void SetUlawFormat(int kind, int rate, int channels);
    void SetG726Format(int rate, int code);
    void SetG723Format(int rate, int code);
    void SetFormatLikeFile(const std::string &path);
    void SetWmaFormat(int profile = 28);
    void SetMp2Format(int rate, int kbps, int mode);
    void SetOggFormat(int rate = 44100, int channels = 2, int nominal = 128, int minimum = -1,
                      int maximum = -1, int quality = -1);
    void SetMp3Format();
    std::string FormatString() const;

    // The MP3 encoder's settings; SetMp3Format makes them the current format.
    Mp3Config Mp3Settings;

    // The parameters the three formats chosen by the output's name use.
    const AudioFormat &CurrentFormat() const { return format_; }
    const AudioFormat &Mp2Format() const { return mp2_; }
    const AudioFormat &OggFormat() const { return ogg_; }

    // Raised on every failure while EventsEnabled is on.
    bool EventsEnabled = false;
    std::function<void(AudioError code, const std::string &reason)> Error;
    AudioError LastError = AudioError::None;
    std::string LastReason;

private:
    void Fail(AudioError code, const std::string &reason);
    void CloseReader();
    void SetFormat(const AudioFormat &f);
    bool WriteConverted(const std::vector<int16_t> &frames);
    bool AdapterFailed();

    int status_ = 0;
    AudioFormat format_;
    AudioFormat mp2_;
    AudioFormat ogg_;
    RawInput raw_;
    std::unique_ptr<AudioSource> source_;
    std::unique_ptr<AudioSink> sink_;
    std::unique_ptr<SampleAdapter> adapter_;
    int sinkRate_ = 0;
    int sinkChannels_ = 0;
    int inRate_ = 0;
    int inChannels_ = 0;
    AudioFormat sinkFormat_;
    bool statesSound_ = false;
    int64_t framesRead_ = 0;
    int64_t framesIn_ = 0;
    int64_t framesOut_ = 0;
    std::unique_ptr<model::FileReplacement> file_; // the writer's, until its sound is complete
};

inline constexpr const char *kNoSoundDecoded =
    "손상된 오디오 파일이라 읽을 수 없습니다: 소리가 있다고 되어 있지만 풀어낸 소리가 없습니다";

// Why the sound file at `path` cannot be read before any decoder looks at
// it: none there, no regular file, or the system's reason (a link loop, a
// folder the user may not enter, a file the user may not read); empty when
// it may be read. Every reader of a sound file the user names asks it.
std::string InputRefusalText(const std::string &path);

// One tenth of a second of audio at rate, the size of one copy block.
long BlockFrames(int rate);

} // namespace tavrino::audio
