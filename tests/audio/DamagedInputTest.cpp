// Inputs that once crashed, aborted or quietly came out empty: each is read
// whole or refused the way its caller reports a failed read.

#include "AudioFixtures.h"
#include "audio/ConvertJob.h"
#include "audio/SampleAdapter.h"
#include "audio/WavePlayer.h"
#include "common/UnreadablePaths.h"
#include "model/WriteErrors.h"

#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tavrino::audio;
namespace fs = std::filesystem;

namespace {

fs::path Data(const std::string &name)
{
    return fs::path(TAVRINO_TEST_DATA) / "audio" / name;
}

// A 44-byte PCM WAV header and dataBytes of silence.
std::vector<char> Wav(uint32_t channels, uint32_t rate, uint32_t dataBytes)
{
    std::vector<char> b;
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(char(v >> (8 * i)));
    };
    const auto tag = [&](const char *t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    b.resize(b.size() + dataBytes, 0);
    return b;
}

void Write(const fs::path &path, const std::vector<char> &bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A conversion of input to 16-bit PCM WAV at 44100 Hz stereo, as the window
// converts a result back; its log rows.
struct Conversion
{
    CopyResult Result = CopyResult::Failed;
    std::vector<std::string> Rows;
};

Conversion ConvertToWav(const fs::path &input, const fs::path &output,
                        const std::function<void(AudioFile &)> &writer = nullptr)
{
    Conversion c;
    ConvertJob job;
    job.Hooks.AddEventLog = [&](const std::string &text, int) { c.Rows.push_back(text); };
    EXPECT_EQ(job.SetInput(input.string()), ConvertJob::InputCheck::Ok);
    job.FileW.SetPcmFormat(44100, 2);
    if (writer)
        writer(job.FileW);
    job.flgConvert = true;
    c.Result = job.ConvertFile(input.string(), output.string());
    return c;
}

} // namespace

// An MP3 stream whose channel layout changes between frames, read through
// FFmpeg (any name it takes): the joined stereo and mono halves, and one
// frame header turned to mono.
TEST(DamagedInput, AStreamThatChangesItsLayoutIsConvertedWhole)
{
    const fs::path dir = audiotest::FreshDir("layout-change");
    struct Case
    {
        const char *file;
        long leastFrames; // what both parts decode to
    };
    for (const Case c :
         {Case{"crash-stereo-then-mono-mp3.ogg", 13000}, Case{"crash-mp3-frame-turns-mono.mka", 7000}})
        for (const char *ending : {".ogg", ".mka", ".m4a"}) {
            SCOPED_TRACE(std::string(c.file) + " as " + ending);
            const fs::path in = dir / (std::string("in") + ending);
            fs::copy_file(Data(c.file), in, fs::copy_options::overwrite_existing);

            const Conversion conv = ConvertToWav(in, dir / "out.wav");
            ASSERT_EQ(conv.Result, CopyResult::Done) << testing::PrintToString(conv.Rows);
            const audiotest::Playback p = audiotest::Measure(dir / "out.wav");
            EXPECT_EQ(p.Channels, 2);
            EXPECT_GT(p.Seconds * p.Rate, double(c.leastFrames));
            EXPECT_GT(p.Rms, 1000);

            // The wave editor opens it through the same reader.
            WavePlayer editor;
            ASSERT_TRUE(editor.Open(in.string())) << editor.LastError;
            EXPECT_GT(editor.SampleCount(), c.leastFrames);
        }
}

// Headers claiming rates or channel counts no reader takes are refused before
// their first block is set aside (1,024 channels at 2 GHz asked for 440 GB),
// by every reader, as a failed read; the limits themselves still read.
TEST(DamagedInput, HeadersOutsideTheReadLimitsAreRefusedAsAFailedRead)
{
    const fs::path dir = audiotest::FreshDir("limits");
    const Conversion abort = ConvertToWav(Data("abort-1024-channels-2147483647-hz.wav"), dir / "out.wav");
    EXPECT_EQ(abort.Result, CopyResult::Failed);
    EXPECT_THAT(abort.Rows,
                testing::Contains(testing::StartsWith("파일 읽기 오류1 - 표본 빈도 2147483647 Hz")));
    EXPECT_FALSE(fs::exists(dir / "out.wav"));

    struct Case
    {
        uint32_t channels;
        uint32_t rate;
        bool reads;
    };
    for (const Case c : {Case{1024, 2147483647, false}, Case{1024, 20000000, false}, Case{1, 999, false},
                         Case{2, 384001, false}, Case{9, 44100, false}, Case{1, 1000, true},
                         Case{2, 384000, true}, Case{8, 8000, true}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz");
        const std::vector<char> wav = Wav(c.channels, c.rate, 2 * c.channels * 100);
        for (const char *name : {"in.wav", "in.aiff", "in.m4a"}) { // libsndfile, then FFmpeg
            SCOPED_TRACE(name);
            Write(dir / name, wav);
            AudioFile r;
            r.OpenRead((dir / name).string());
            EXPECT_EQ(r.FileStatus() >= 0, c.reads) << r.LastReason;
            if (!c.reads && std::string(name) == "in.wav") {
                EXPECT_THAT(r.LastReason, testing::HasSubstr("의 오디오는 읽을 수 없습니다"));
            }
            WavePlayer editor;
            EXPECT_EQ(editor.Open((dir / name).string()), c.reads);
        }
        AudioFile sample; // a format sample of the conversion window sets the writer
        sample.SetFormatLikeFile((dir / "in.wav").string());
        EXPECT_EQ(sample.CurrentFormat().Refusal.empty(), c.reads && c.channels <= 2);
        WaveData clip; // the clipboard's own WAV reader
        EXPECT_EQ(DecodeWavBytes(wav.data(), wav.size(), clip), c.reads && c.channels <= 2);
    }
    // A headerless input is read at the rate it is given.
    Write(dir / "in.g726", std::vector<char>(100, 0x55));
    AudioFile raw;
    raw.SetG726Format(2000000, 2);
    raw.OpenRead((dir / "in.g726").string());
    EXPECT_LT(raw.FileStatus(), 0);
}

// Rates the resampler cannot reach in one step were written as files of no
// frames and reported as done; now they are refused (below 1,000 Hz and
// above 384,000 Hz) or resampled in stages, and an empty result is a failure.
TEST(DamagedInput, FarRatesAreRefusedOrResampledNeverWrittenEmpty)
{
    const fs::path dir = audiotest::FreshDir("far-rates");
    for (uint32_t rate : {150u, 1u, 100u, 12000000u}) {
        SCOPED_TRACE(rate);
        Write(dir / "in.wav", Wav(1, rate, std::min(2 * rate, 4000u)));
        const Conversion c = ConvertToWav(dir / "in.wav", dir / "out.wav");
        EXPECT_EQ(c.Result, CopyResult::Failed);
        EXPECT_THAT(c.Rows, testing::Contains(testing::HasSubstr("Hz의 오디오는 읽을 수 없습니다")));
        EXPECT_FALSE(fs::exists(dir / "out.wav"));
    }

    // 1,000 Hz to 384,000 Hz and back: 384 times, past the resampler's 256.
    for (const auto &[from, to] : {std::pair{1000, 384000}, std::pair{384000, 1000}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        SampleAdapter a(from, 1, to, 2);
        std::vector<int16_t> in(size_t(from) / 2); // half a second
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = int16_t(8000 * std::sin(2 * M_PI * 100.0 * double(i) / from));
        size_t frames = a.Process(in.data(), long(in.size())).size() / 2;
        frames += a.Flush().size() / 2;
        EXPECT_FALSE(a.Failed()) << a.Error();
        EXPECT_NEAR(double(frames), to / 2.0, to / 100.0);
    }

    // A writer at 384,000 Hz (a format sample's rate) takes a 1,000 Hz input.
    audiotest::WriteSine(dir / "sample.wav", 384000, 1);
    audiotest::WriteSine(dir / "low.wav", 1000, 1);
    const Conversion like = ConvertToWav(dir / "low.wav", dir / "like.wav", [&](AudioFile &w) {
        w.SetFormatLikeFile((dir / "sample.wav").string());
    });
    ASSERT_EQ(like.Result, CopyResult::Done) << testing::PrintToString(like.Rows);
    const audiotest::Playback p = audiotest::Measure(dir / "like.wav");
    EXPECT_EQ(p.Rate, 384000);
    EXPECT_NEAR(p.Seconds, 1.0, 0.01);
}

// A WAV file's header holds its sizes in 32 bits: an output that would pass
// 4 GiB is refused before it starts when its length is known, and stopped
// before the limit when it is not, never written with sizes that wrapped.
// (The limit is lowered here; the arithmetic is the same.)
TEST(DamagedInput, OutputsPastWhatTheirHeaderCanHoldAreRefused)
{
    const fs::path dir = audiotest::FreshDir("too-large");
    audiotest::WriteSine(dir / "in.wav", 44100, 2); // 176,444 bytes as 16-bit stereo
    const auto limited = [](AudioFile &w) { w.MaxSizedFileBytes = 150000; };

    const Conversion c = ConvertToWav(dir / "in.wav", dir / "out.wav", limited);
    EXPECT_EQ(c.Result, CopyResult::Failed);
    EXPECT_THAT(c.Rows, testing::Contains(testing::StartsWith("파일 쓰기 오류4 - 결과가")));
    EXPECT_FALSE(fs::exists(dir / "out.wav"));

    // The same length at 4 bits a sample fits.
    EXPECT_EQ(ConvertToWav(dir / "in.wav", dir / "out_ADPCM.wav",
                           [&](AudioFile &w) {
                               limited(w);
                               w.SetAdpcmFormat(44100, 2);
                           })
                  .Result,
              CopyResult::Done);

    // Blocks of unknown total length stop at the limit.
    for (const char *name : {"stream.wav", "stream.vox"}) {
        SCOPED_TRACE(name);
        AudioFile w;
        limited(w);
        if (std::string(name) == "stream.vox")
            w.SetVoxFormat(44100); // headerless: no limit
        else
            w.SetPcmFormat(44100, 2);
        w.CreateWrite((dir / name).string());
        w.SetInputFormat(44100, 2);
        for (int i = 0; i < 20 && w.FileStatus() >= 0; ++i)
            w.WriteBlock(std::vector<int16_t>(8820, 1000));
        if (w.FileStatus() >= 0)
            w.CloseAudioFile();
        const bool vox = std::string(name) == "stream.vox";
        EXPECT_EQ(w.FileStatus() >= 0, vox) << w.LastReason;
        EXPECT_EQ(fs::exists(dir / name), vox);
    }
}

// Files that state sound data but decode to no frame came out as an empty
// WAV reported as done, and opened as an empty wave: an IMA ADPCM WAV whose
// block alignment is 0 (FFmpeg drops its one packet) and an AU whose data
// would start past the end (libsndfile finds no frame). They are refused as
// a failed read by the conversion and the wave editor alike; a file that
// states no sound stays an empty sound.
TEST(DamagedInput, FilesThatStateSoundButDecodeToNoneAreRefused)
{
    const fs::path dir = audiotest::FreshDir("no-sound");
    for (const char *name : {"empty-ima-adpcm-block-align-0.wav", "empty-au-data-offset-past-the-end.au"}) {
        SCOPED_TRACE(name);
        const Conversion c = ConvertToWav(Data(name), dir / "out.wav");
        EXPECT_EQ(c.Result, CopyResult::Failed);
        EXPECT_THAT(c.Rows, testing::Contains(std::string("파일 읽기 오류1 - ") + kNoSoundDecoded));
        EXPECT_FALSE(fs::exists(dir / "out.wav"));

        WavePlayer editor;
        EXPECT_FALSE(editor.Open(Data(name).string()));
        EXPECT_EQ(editor.LastError, kNoSoundDecoded);
    }

    // A WAV whose data chunk is empty, and an AU that states no data.
    Write(dir / "empty.wav", Wav(1, 8000, 0));
    Write(dir / "empty.au",
          {'.', 's', 'n', 'd', 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x1f, 0x40, 0, 0, 0, 1});
    for (const char *name : {"empty.wav", "empty.au"}) {
        SCOPED_TRACE(name);
        const Conversion c = ConvertToWav(dir / name, dir / "out.wav");
        EXPECT_EQ(c.Result, CopyResult::Done) << testing::PrintToString(c.Rows);
        EXPECT_EQ(fs::file_size(dir / "out.wav"), 44u);
        WavePlayer editor;
        ASSERT_TRUE(editor.Open((dir / name).string())) << editor.LastError;
        EXPECT_EQ(editor.SampleCount(), 0);
    }
}

// An AU of unknown length (0xFFFFFFFF) whose data would start past the end,
// in either byte order and coding, and a WAV whose data chunk is cut off
// after 300 other chunks: each states sound it does not hold and is refused
// as a failed read, never converted to an empty WAV or opened as an empty
// wave. An AU of unknown length whose data starts at its end is empty.
TEST(DamagedInput, HeadersPointingPastTheirDataAreRefusedHoweverTheyStateIt)
{
    const fs::path dir = audiotest::FreshDir("past-the-end");
    const auto au = [](bool bigEndian, uint32_t coding, uint32_t pastTheEnd) {
        std::vector<char> b;
        const auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(char(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
        };
        b.insert(b.end(), bigEndian ? ".snd" : "dns.", (bigEndian ? ".snd" : "dns.") + 4);
        const uint32_t fileBytes = 24; // the header alone
        put(fileBytes + pastTheEnd);   // data offset
        put(0xFFFFFFFFu);              // data size unknown
        put(coding);
        put(8000);
        put(1);
        return b;
    };
    std::vector<std::pair<std::string, std::vector<char>>> refused;
    for (bool bigEndian : {true, false})
        for (uint32_t coding : {1u, 3u}) // u-law, 16-bit linear
            for (uint32_t past : {2u, 0x80000000u})
                refused.emplace_back(std::string(bigEndian ? "be" : "le") + "-" + std::to_string(coding) +
                                         "-" + std::to_string(past) + ".au",
                                     au(bigEndian, coding, past));
    std::vector<char> wav = Wav(1, 8000, 0);
    wav.resize(36); // up to the data chunk
    for (int i = 0; i < 300; ++i)
        wav.insert(wav.end(), {'n', 'o', 't', 'e', 2, 0, 0, 0, 'a', 'b'});
    wav.insert(wav.end(), {'d', 'a', 't', 'a', 0x40, 0x1f, 0, 0}); // 8,000 bytes, none there
    refused.emplace_back("many-chunks.wav", wav);
    for (const auto &[name, bytes] : refused) {
        SCOPED_TRACE(name);
        Write(dir / name, bytes);
        fs::remove(dir / "out.wav");
        const Conversion c = ConvertToWav(dir / name, dir / "out.wav");
        // (A little-endian AU 2 GB past its end is left to FFmpeg, which
        // refuses it with its own reason.)
        EXPECT_EQ(c.Result, CopyResult::Failed);
        EXPECT_THAT(c.Rows, testing::Contains(testing::StartsWith("파일 읽기 오류1 - ")));
        EXPECT_FALSE(fs::exists(dir / "out.wav"));
        WavePlayer editor;
        EXPECT_FALSE(editor.Open((dir / name).string()));
        EXPECT_FALSE(editor.LastError.empty());
    }

    Write(dir / "empty.au", au(true, 3, 0));
    const Conversion c = ConvertToWav(dir / "empty.au", dir / "out.wav");
    EXPECT_EQ(c.Result, CopyResult::Done) << testing::PrintToString(c.Rows);
    WavePlayer editor;
    ASSERT_TRUE(editor.Open((dir / "empty.au").string())) << editor.LastError;
    EXPECT_EQ(editor.SampleCount(), 0);
}

// An AU whose header states more data than the file holds reads the sound
// that is there, in either byte order, as a WAV or AIFF that states too much
// does. From just under 2 GiB up to 0xFFFFFFFE the stated size was taken as
// negative and one second of sound was refused as holding none.
TEST(DamagedInput, AnAuThatStatesMoreDataThanItHoldsReadsTheSoundThatIsThere)
{
    const fs::path dir = audiotest::FreshDir("au-oversized");
    std::vector<int16_t> second(8000);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = int16_t(int(i * 37 % 4000) - 2000);
    const auto au = [&](bool bigEndian, uint32_t dataSize) {
        std::vector<char> b;
        const auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b.push_back(char(v >> (bigEndian ? 8 * (bytes - 1 - i) : 8 * i)));
        };
        b.insert(b.end(), bigEndian ? ".snd" : "dns.", (bigEndian ? ".snd" : "dns.") + 4);
        for (uint32_t v : {24u, dataSize, 3u, 8000u, 1u}) // offset, size, 16-bit linear, rate, mono
            put(v, 4);
        for (int16_t v : second)
            put(uint16_t(v), 2);
        return b;
    };
    // The stated sizes around the turn past 2 GiB (24 bytes of header
    // before the data), the largest, and two that always read: too large by
    // little, and not known.
    for (uint32_t size :
         {0x7FFFFFE7u, 0x7FFFFFE8u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0x10000u, 0xFFFFFFFFu})
        for (bool bigEndian : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << size << (bigEndian ? " big-endian" : " little-endian"));
            Write(dir / "in.au", au(bigEndian, size));
            WavePlayer editor;
            ASSERT_TRUE(editor.Open((dir / "in.au").string())) << editor.LastError;
            EXPECT_EQ(editor.Buffer().Samples(), second);
            fs::remove(dir / "out.wav");
            const Conversion c = ConvertToWav(dir / "in.au", dir / "out.wav");
            EXPECT_EQ(c.Result, CopyResult::Done) << testing::PrintToString(c.Rows);
            EXPECT_NEAR(audiotest::Measure(dir / "out.wav").Seconds, 1.0, 1e-3);
        }
}

// A file of random bytes named as a sound gave the decoder's words alone
// ("Invalid argument", "Format not recognised"). Each reader says first that
// it is no sound this program reads, then the decoder's words; a file the
// system will not let it read says the system's reason instead.
TEST(DamagedInput, AFileOfNoSoundSaysSoBeforeTheDecodersWords)
{
    const fs::path dir = audiotest::FreshDir("no-sound");
    std::vector<char> noise(4096);
    uint32_t seed = 12345;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    const std::string notASound = "이 프로그램이 읽을 수 있는 소리 파일이 아닙니다 (";
    // libsndfile, then FFmpeg; mpg123; FFmpeg.
    for (const char *name :
         {"noise.wav", "noise.flac", "noise.aiff", "noise.mp3", "noise.ogg", "noise.m4a"}) {
        SCOPED_TRACE(name);
        Write(dir / name, noise);
        AudioFile r;
        r.OpenRead((dir / name).string());
        EXPECT_LT(r.FileStatus(), 0);
        EXPECT_THAT(r.LastReason, testing::StartsWith(notASound));
        EXPECT_GT(r.LastReason.size(), notASound.size() + 1) << "the decoder's words follow";
        EXPECT_THAT(r.LastReason, testing::EndsWith(")"));
    }
    if (::geteuid() != 0) { // the superuser reads any file
        const fs::path locked = dir / "locked.wav";
        Write(locked, Wav(2, 22050, 400));
        fs::permissions(locked, fs::perms::none);
        AudioFile r;
        r.OpenRead(locked.string());
        EXPECT_EQ(r.LastReason,
                  "파일을 읽을 수 없습니다: 권한이 없습니다 (" + std::string(std::strerror(EACCES)) + ")");
    }
}

// A link loop ended the program with the file system's exception, and so
// did a file in a folder the user may not enter: the reader looked at the
// path with a call that throws. Each is refused with the system's reason,
// as is a file the user may not read; a dangling link is a file not there.
TEST(DamagedInput, APathTheSystemWillNotLetBeLookedAtIsRefusedWithItsReason)
{
    namespace test = tavrino::test;
    const fs::path dir = audiotest::FreshDir("unreadable-paths");
    fs::create_symlink("nothere.wav", dir / "dangling.wav");
    const auto said = [](const fs::path &path) {
        AudioFile r;
        r.OpenRead(path.string());
        return r.FileStatus() < 0 ? r.LastReason : std::string("read");
    };
    const std::string words = "파일을 읽을 수 없습니다: ";
    EXPECT_EQ(said(test::LinkLoop(dir, "loop.wav")), words + tavrino::model::SystemErrorText(ELOOP));
    EXPECT_EQ(said(dir / "dangling.wav"), "파일이 없습니다: " + (dir / "dangling.wav").string());
    const std::vector<char> wav = Wav(1, 8000, 800);
    const test::FileInLockedFolder locked(dir, "take.wav", std::string(wav.begin(), wav.end()));
    const std::optional<std::string> lockedSaid =
        test::AsUserBoundByPermissions([&] { return said(locked.Path()); });
    if (!lockedSaid)
        GTEST_SKIP() << "no user bound by permissions to try the locked folder as";
    EXPECT_EQ(*lockedSaid, words + tavrino::model::SystemErrorText(EACCES));
}
