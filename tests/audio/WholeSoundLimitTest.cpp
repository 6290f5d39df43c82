// Sound that decodes to more than the process can hold: refused from its
// stated length, or as soon as its decoding passes the limit, by every
// reader of whole files; and wave-editor commands that ask for more memory
// than is left: each fails with its message, never ends the program with
// std::bad_alloc.

#include "AudioFixtures.h"
#include "audio/RecordSources.h"
#include "audio/WaveFiles.h"
#include "audio/WavePlayer.h"
#include "common/AddressSpaceLimit.h"
#include "common/SilentFlac.h"

#include <QByteArray>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tavrino::audio;
using namespace tavrino::test;
namespace fs = std::filesystem;

namespace {

// Limits this process's address space to bytes (with extra: to what it
// uses already and bytes more).
void LimitAddressSpace(rlim_t bytes, bool extra)
{
    if (extra)
        bytes += AddressSpaceInUse();
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
}

// Runs what in a child process whose address space is limited (as
// LimitAddressSpace); its exit status.
int UnderAddressSpaceLimit(rlim_t bytes, const std::function<int()> &what, bool extra = false)
{
    return InChildProcess([&] {
        LimitAddressSpace(bytes, extra);
        return what();
    });
}

constexpr uint64_t kSixHours = 6ull * 3600 * 44100 + 4608; // over 3.8 GB as 16-bit stereo

// The wave of the tests near the limit (NearLimitWave), written to wave.wav
// in a fresh folder.
struct ThirtySeconds
{
    fs::path Dir;
    std::string File;
    WaveData Wave;
    int64_t Frames;
    rlim_t Bytes;
};

ThirtySeconds WriteThirtySeconds(const std::string &folder)
{
    ThirtySeconds t;
    t.Dir = audiotest::FreshDir(folder);
    t.File = (t.Dir / "wave.wav").string();
    t.Wave = NearLimitWave();
    t.Frames = t.Wave.Frames();
    t.Bytes = rlim_t(t.Wave.Samples.size() * 2);
    std::string error;
    EXPECT_TRUE(SaveWave(t.File, t.Wave, error)) << error;
    return t;
}

// The editor goes on editing: a small edit goes in and comes out again.
bool StillEdits(WavePlayer &w)
{
    const auto &s = w.Buffer().Samples();
    const std::vector<int16_t> first(s.begin(), s.begin() + 200);
    w.SetSelection(0, 100);
    const bool changed = w.Amplify(80) && !std::equal(first.begin(), first.end(), s.begin());
    return changed && w.Undo() && std::equal(first.begin(), first.end(), s.begin());
}

// What a command run near the limit answers from its child process.
enum Outcome { kDone = 0, kRefused = 10, kFault = 1 };

// Runs command in a child process on a wave editor that opened file, was
// made ready by ready and then had its address space limited to what it
// uses and room more (as LimitAddressSpaceToNewRoom): the wave is near the
// limit. The command answers kDone or kRefused; kRefused counts only with
// the editor's reason given, the wave as it was and the editor still editing.
int NearTheLimit(const std::string &file, rlim_t room, const std::function<void(WavePlayer &)> &ready,
                 const std::function<Outcome(WavePlayer &)> &command)
{
    return InChildProcess([&] {
        WavePlayer w;
        if (!w.Open(file))
            return 3;
        ready(w);
        const std::vector<int16_t> before = w.Buffer().Samples();
        const auto held = LimitAddressSpaceToNewRoom(room);
        const Outcome outcome = command(w);
        if (outcome == kRefused && (w.LastError.empty() || w.Buffer().Samples() != before))
            return int(kFault);
        return StillEdits(w) ? int(outcome) : int(kFault);
    });
}

std::vector<char> FileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(WholeSoundLimit, TheLimitIsTheSmallestOfTheWavSizeMemoryAndAddressSpace)
{
    EXPECT_LE(WholeSoundByteLimit(), 0xFFFFFFFFLL);
    EXPECT_GT(WholeSoundByteLimit(), 0);
    EXPECT_TRUE(WholeSoundRefusal(44100.0 * 60, 2).empty());
    EXPECT_FALSE(WholeSoundRefusal(double(kSixHours) * 2, 2).empty()); // past 4 GiB anywhere
}

// A 3.5 MB FLAC of six hours of silence decodes to more than a 3 GB address
// space holds: the wave editor's open, the accompaniment load and the whole
// file read refuse it with their error, whether its header states its length
// or not. (Under the sanitizers the address space is theirs.)
TEST(WholeSoundLimit, SixHoursOfSilenceAreRefusedUnderAThreeGigabyteLimit)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    const fs::path dir = audiotest::FreshDir("whole-sound-limit");
    WriteSilentFlac(dir / "stated.flac", kSixHours, kSixHours);
    WriteSilentFlac(dir / "unstated.flac", kSixHours, 0);
    ASSERT_LT(fs::file_size(dir / "stated.flac"), 4u << 20);
    for (uint64_t stated : {60 * 44100, 0}) {
        // The stream itself is sound: a minute of it reads, its length stated or not.
        WriteSilentFlac(dir / "minute.flac", 60 * 44100, stated);
        WaveData d;
        std::string error;
        ASSERT_TRUE(LoadWave((dir / "minute.flac").string(), d, error)) << error;
        EXPECT_EQ(d.Frames(), 60 * 44100);
    }
    constexpr rlim_t kThreeGigabytes = rlim_t(3) << 30;
    const std::string stated = (dir / "stated.flac").string();
    EXPECT_EQ(UnderAddressSpaceLimit(kThreeGigabytes,
                                     [&] {
                                         WaveData d;
                                         std::string error;
                                         return !LoadWave(stated, d, error) && !error.empty() ? 0 : 1;
                                     }),
              0);
    EXPECT_EQ(UnderAddressSpaceLimit(kThreeGigabytes,
                                     [&] {
                                         WavePlayer editor;
                                         return !editor.Open(stated) && !editor.LastError.empty() ? 0 : 1;
                                     }),
              0);
    EXPECT_EQ(UnderAddressSpaceLimit(kThreeGigabytes,
                                     [&] {
                                         WaveData d;
                                         std::string error;
                                         return !LoadAccompaniment(stated, "", 44100, 2, d, error) ? 0 : 1;
                                     }),
              0);
    // Without a stated length the decoding runs until it passes the limit or
    // memory runs out; a quarter gigabyte beyond what the process holds keeps
    // that short.
    const std::string unstated = (dir / "unstated.flac").string();
    EXPECT_EQ(UnderAddressSpaceLimit(
                  rlim_t(256) << 20,
                  [&] {
                      WaveData d;
                      std::string error;
                      return !LoadWave(unstated, d, error) && !error.empty() ? 0 : 1;
                  },
                  true),
              0);
}

// A paste and a mix whose result does not fit in what the address space
// has left (room for the wave and its clip, not for the result): the wave
// editor ended with std::bad_alloc, and every open score with it. Each is
// refused with its reason now, and the wave, its selection and its history
// stay as they were; the editor goes on editing.
TEST(WholeSoundLimit, APasteOrAMixThatDoesNotFitLeavesTheWaveAsItWas)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    const auto [dir, file, wave, n, waveBytes] = WriteThirtySeconds("edit-over-limit");

    const struct
    {
        const char *Name;
        int64_t SelStart, SelEnd;
        std::function<bool(WavePlayer &)> Edit;
    } cases[] = {
        {"paste at a point", n / 2, n / 2, [](WavePlayer &w) { return w.Paste(); }},
        {"paste over the first half", 0, n / 2, [](WavePlayer &w) { return w.Paste(); }},
        {"paste from the file", n / 2, n / 2, [&](WavePlayer &w) { return w.PasteFile(file); }},
        {"mix from the file past the end", n - 10, n - 10,
         [&](WavePlayer &w) { return w.MixFile(file, 50, 50); }},
        {"mix the clip past the end", n - 10, n - 10, [](WavePlayer &w) { return w.MixPaste(50, 50); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(InChildProcess([&] {
                      WavePlayer w;
                      if (!w.Open(file))
                          return 3;
                      w.SetSelection(0, n);
                      if (!w.Copy())
                          return 3;
                      const std::vector<int16_t> before = w.Buffer().Samples();
                      w.SetSelection(c.SelStart, c.SelEnd);
                      const auto held = LimitAddressSpaceToNewRoom(waveBytes + waveBytes / 2);
                      if (c.Edit(w))
                          return 4; // the limit left room for the result after all
                      const bool kept = !w.LastError.empty() && w.Buffer().Samples() == before &&
                                        w.SelStart() == c.SelStart && w.SelEnd() == c.SelEnd && !w.CanUndo();
                      // A small edit still goes in and comes out again.
                      const bool goesOn = w.InsertSilence(10) && w.SampleCount() > n && w.Undo() &&
                                          w.Buffer().Samples() == before;
                      return kept && goesOn ? 0 : 1;
                  }),
                  0);
    }
}

// A save near the limit: the wave editor copied the whole wave (for a
// selection too) before writing it, and ended with std::bad_alloc. It
// writes straight from the wave now: with room for less than a copy the
// file holds what a save with room to spare writes, byte for byte; with no
// room at all it does that or fails with its message. A merge to stereo
// without room fails with its message. A save that fails leaves the old
// file whole and no temporary file behind.
TEST(WholeSoundLimit, ASaveNearTheLimitWritesFromTheWaveOrLeavesTheOldFile)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    const auto [dir, file, wave, n, waveBytes] = WriteThirtySeconds("save-near-limit");
    std::string error;
    // What each save writes with room to spare, and the old file.
    WaveData half{wave.Rate, 2, std::vector<int16_t>(wave.Samples.begin() + n, wave.Samples.end())};
    ASSERT_TRUE(SaveWave((dir / "whole.ref").string(), wave, error)) << error;
    ASSERT_TRUE(SaveWave((dir / "half.ref").string(), half, error)) << error;
    ASSERT_TRUE(SaveWave((dir / "old.ref").string(), WaveData{8000, 1, std::vector<int16_t>(800, 5)}, error));

    const fs::path target = dir / "target.wav";
    const struct
    {
        const char *Name;
        rlim_t Room;
        std::function<bool(WavePlayer &)> Save;
        const char *Written; // what a save that is made writes; null: none is made
        bool MayFail;
    } cases[] = {
        {"the wave", waveBytes / 2, [&](WavePlayer &w) { return w.Save(target.string()); }, "whole.ref",
         false},
        {"the selection", waveBytes / 2,
         [&](WavePlayer &w) {
             w.SetSelection(n / 2, n);
             return w.SaveSelection(target.string());
         },
         "half.ref", false},
        {"the wave with no room", 0, [&](WavePlayer &w) { return w.Save(target.string()); }, "whole.ref",
         true},
        {"the selection with no room", 0,
         [&](WavePlayer &w) {
             w.SetSelection(n / 2, n);
             return w.SaveSelection(target.string());
         },
         "half.ref", true},
        {"a merge to stereo", waveBytes * 2 + waveBytes / 5,
         [&](WavePlayer &w) { return w.MergeToStereo(file, file, target.string()); }, nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        fs::copy_file(dir / "old.ref", target, fs::copy_options::overwrite_existing);
        const int status = NearTheLimit(
            file, c.Room, [](WavePlayer &) {}, [&](WavePlayer &w) { return c.Save(w) ? kDone : kRefused; });
        if (c.Written) {
            EXPECT_TRUE(status == kDone || (c.MayFail && status == kRefused)) << status;
        } else {
            EXPECT_EQ(status, kRefused);
        }
        EXPECT_EQ(FileBytes(target), FileBytes(dir / (status == kDone && c.Written ? c.Written : "old.ref")));
        std::vector<std::string> left;
        for (const auto &e : fs::directory_iterator(dir))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left,
                  (std::vector<std::string>{"half.ref", "old.ref", "target.wav", "wave.wav", "whole.ref"}));
    }
}

// A clipboard copy, playback and a recording's accompaniment near the
// limit: the copy to the system clipboard made the clip into a WAV file in
// memory and that into the clipboard's bytes, playback copies what it plays
// (a resumed playback copied the rest again), and a recording brings its
// accompaniment to the wave's rate; each ended the editor with
// std::bad_alloc. A clipboard copy holds one WAV file now and a resumed
// playback no copy; a command without room for what it needs fails with its
// message, and the wave stays as it was.
TEST(WholeSoundLimit, ACopyOrPlaybackNearTheLimitFitsOrFailsWithItsMessage)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    const auto [dir, file, wave, n, waveBytes] = WriteThirtySeconds("copy-near-limit");
    const std::vector<char> wav = EncodeWavBytes(wave);
    const WaveData accompaniment{44100, 2, wave.Samples}; // 15 seconds at twice the wave's rate
    const auto selectAll = [](WavePlayer &w) { w.SetSelection(0, w.SampleCount()); };
    const auto copyToClipboard = [&](WavePlayer &w) {
        QByteArray bytes;
        if (!w.CopyWav(bytes))
            return kRefused;
        return std::equal(wav.begin(), wav.end(), bytes.begin(), bytes.end()) ? kDone : kFault;
    };
    const struct
    {
        const char *Name;
        rlim_t Room;
        std::function<void(WavePlayer &)> Ready;
        std::function<Outcome(WavePlayer &)> Command;
        Outcome Expected;
    } cases[] = {
        {"a clipboard copy with room for the clip and one WAV file", waveBytes * 5 / 2, selectAll,
         copyToClipboard, kDone},
        {"a clipboard copy with room for the clip alone", waveBytes * 3 / 2, selectAll, copyToClipboard,
         kRefused},
        {"playback", waveBytes / 2, [](WavePlayer &) {},
         [](WavePlayer &w) {
             if (w.Play())
                 return kFault; // the limit left room for it after all
             return w.IsPlaying() ? kFault : kRefused;
         },
         kRefused},
        {"a resumed playback", waveBytes / 2,
         [](WavePlayer &w) {
             w.Play();
             w.Backend().Advance(22050);
             w.Pump();
             w.Pause();
         },
         [](WavePlayer &w) {
             const bool resumed = w.Resume();
             w.Backend().Advance(22050);
             w.Pump();
             const bool played = resumed && w.IsPlaying() && w.PlayPosition() == 2 * 22050;
             w.Stop();
             return played ? kDone : kFault;
         },
         kDone},
        {"a recording with an accompaniment, made ready at the wave's rate", waveBytes / 2,
         [](WavePlayer &) {},
         [&](WavePlayer &w) {
             if (w.RecordAlong(accompaniment))
                 return kFault; // the limit left room for it after all
             return w.IsRecording() ? kFault : kRefused;
         },
         kRefused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(NearTheLimit(file, c.Room, c.Ready, c.Command), c.Expected);
    }
}

// A recording near the limit: its appends to the wave asked for memory
// unguarded, and the editor ended with std::bad_alloc when the wave had to
// grow. The recording stops now with what it took as one step to undo, says
// why, and the editor goes on.
TEST(WholeSoundLimit, ARecordingThatRunsOutOfMemoryStopsAndKeepsItsTake)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    const auto [dir, file, wave, n, waveBytes] = WriteThirtySeconds("record-near-limit");
    EXPECT_EQ(InChildProcess([&] {
                  auto device = std::make_unique<NullAudioBackend>();
                  NullAudioBackend &input = *device;
                  input.Generator = [](int64_t frame, int c) { return int16_t(frame % 1000 + c); };
                  WavePlayer w(std::move(device));
                  if (!w.Open(file))
                      return 3;
                  int failed = 0;
                  QObject::connect(&w, &WavePlayer::RecordFailed, [&] { ++failed; });
                  const std::vector<int16_t> before = w.Buffer().Samples();
                  w.Record();
                  input.Advance(22050); // the wave's room doubles while there is memory
                  w.Pump();
                  const auto held = LimitAddressSpaceToNewRoom(waveBytes / 2);
                  for (int second = 0; second < 100 && w.IsRecording(); ++second) {
                      input.Advance(22050);
                      w.Pump();
                  }
                  const auto &s = w.Buffer().Samples();
                  const int64_t took = w.SampleCount() - n;
                  bool kept = !w.IsRecording() && failed == 1 && w.LastError == kRecordOutOfMemory &&
                              took >= 22050 * 2 && std::equal(before.begin(), before.end(), s.begin());
                  for (int64_t i = 0; kept && i < took; i += 997)
                      kept = s[std::size_t((n + i) * 2 + 1)] == int16_t(i % 1000 + 1);
                  if (!kept || !StillEdits(w))
                      return 1;
                  // With room again, the take undoes as one step.
                  LiftAddressSpaceLimit();
                  return w.Undo() && w.Buffer().Samples() == before ? 0 : 1;
              }),
              0);
}

// A take's end near the limit after a long session: the undo step of the
// take was pushed onto a history that had to grow, unguarded, when the user
// stopped and when the pump that found no room for the take stopped it; and
// the device's capture grew a queue of its own on the device's thread while
// nothing took it in. Each ended the editor with std::bad_alloc. The take's
// step is reserved when it begins, and the capture fills a queue of a fixed
// size, dropping and counting what does not fit; the take ends with what it
// took as one step to undo.
TEST(WholeSoundLimit, ATakeEndsNearTheLimitWithoutAskingForMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    const auto [dir, file, wave, n, waveBytes] = WriteThirtySeconds("take-end-near-limit");
    constexpr long kSecond = 22050;
    const struct
    {
        const char *Name;
        std::function<bool(WavePlayer &, NullAudioBackend &)> During; // false: a fault
    } cases[] = {
        {"the user's stop",
         [](WavePlayer &w, NullAudioBackend &) {
             w.Stop();
             return true;
         }},
        {"the pump finding no room for the take",
         [](WavePlayer &w, NullAudioBackend &input) {
             for (int second = 0; second < 200 && w.IsRecording(); ++second) {
                 input.Advance(kSecond);
                 w.Pump();
             }
             return !w.IsRecording() && w.LastError == kRecordOutOfMemory;
         }},
        {"a minute captured while nothing takes it in",
         [](WavePlayer &w, NullAudioBackend &input) {
             for (int second = 0; second < 60; ++second)
                 input.Advance(kSecond);
             const bool counted = w.DroppedFrames() == (60 - WavePlayer::kCaptureQueueSeconds) * kSecond;
             w.Stop();
             return counted;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(InChildProcess([&] {
                      auto device = std::make_unique<NullAudioBackend>();
                      NullAudioBackend &input = *device;
                      input.Generator = [](int64_t frame, int ch) { return int16_t(frame % 1000 + ch); };
                      WavePlayer w(std::move(device));
                      if (!w.Open(file))
                          return 3;
                      // A long session: as many steps as the undo list holds
                      // (2^15), so that one more needs a larger list.
                      for (int take = 0; take < 1 << 15; ++take) {
                          w.Record();
                          input.Advance(1);
                          w.Pump();
                          w.Stop();
                      }
                      const std::vector<int16_t> before = w.Buffer().Samples();
                      w.Record();
                      input.Advance(kSecond);
                      w.Pump();
                      const auto held = LimitAddressSpaceToNewRoom(waveBytes / 4);
                      if (!c.During(w, input) || w.IsRecording())
                          return 1;
                      const auto &s = w.Buffer().Samples();
                      if (w.SampleCount() < int64_t(before.size() / 2) + kSecond ||
                          !std::equal(before.begin(), before.end(), s.begin()) || !StillEdits(w))
                          return 1;
                      LiftAddressSpaceLimit();
                      return w.Undo() && w.Buffer().Samples() == before ? 0 : 1;
                  }),
                  0);
    }
}

// A take asks for its capture queue before it begins: without room for it
// (a queue of a 44.1 kHz stereo take, more than any room the heap keeps) it
// does not begin, says so, and the wave stays as it was.
TEST(WholeSoundLimit, ATakeWithoutRoomForItsQueueDoesNotBegin)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    EXPECT_EQ(InChildProcess([] {
                  WavePlayer w(std::make_unique<NullAudioBackend>());
                  w.NewWave(44100, 2);
                  int failed = 0;
                  QObject::connect(&w, &WavePlayer::RecordFailed, [&] { ++failed; });
                  {
                      const auto held = LimitAddressSpaceToNewRoom(512 << 10);
                      w.Record();
                  }
                  LiftAddressSpaceLimit();
                  if (w.IsRecording() || failed != 1 || w.LastError != kRecordStartOutOfMemory ||
                      w.SampleCount() != 0 || w.CanUndo())
                      return 1;
                  w.Record();
                  w.Backend().Advance(4410);
                  w.Stop();
                  return w.SampleCount() == 4410 && failed == 1 ? 0 : 1;
              }),
              0);
}
