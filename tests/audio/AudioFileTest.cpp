#include "audio/AudioFile.h"

#include "AudioFixtures.h"
#include "audio/WaveFiles.h"
#include "common/LinkedFile.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrino::audio;
namespace fs = std::filesystem;

namespace {

// Copies input into out with the writer as configured, as a conversion does.
bool Copy(AudioFile &w, const fs::path &input, const fs::path &out)
{
    AudioFile r;
    r.OpenRead(input.string());
    if (r.FileStatus() < 0)
        return false;
    w.CreateWrite(out.string());
    if (w.FileStatus() < 0)
        return false;
    w.SetInputFormat(r.DecodedRate, r.DecodedFormat);
    for (auto b = r.ReadBlock(BlockFrames(r.DecodedRate)); !b.empty();
         b = r.ReadBlock(BlockFrames(r.DecodedRate)))
        w.WriteBlock(b);
    w.CloseAudioFile();
    return w.FileStatus() >= 0;
}

} // namespace

// MP3, MP2 and Ogg follow the output's name, with their own last
// parameters, whatever format was set last.
TEST(AudioFile, CompressedFormatsAreChosenByTheOutputsName)
{
    const fs::path dir = audiotest::FreshDir("byname");
    audiotest::WriteSine(dir / "in.wav", 44100, 2);
    AudioFile w;
    w.Mp3Settings.SampleRate = 22050;
    w.Mp3Settings.Channels = 1;
    w.SetMp2Format(32000, 128, 1);
    w.SetOggFormat(44100, 2, 128, -1, -1, 500);
    w.SetG726Format(8000, 2);
    ASSERT_TRUE(Copy(w, dir / "in.wav", dir / "out.mp3"));
    ASSERT_TRUE(Copy(w, dir / "in.wav", dir / "out.mp2"));
    ASSERT_TRUE(Copy(w, dir / "in.wav", dir / "out.ogg"));
    const auto mp3 = audiotest::Measure(dir / "out.mp3");
    EXPECT_EQ(mp3.Rate, 22050);
    EXPECT_EQ(mp3.Channels, 1);
    const auto mp2 = audiotest::Measure(dir / "out.mp2");
    EXPECT_EQ(mp2.Rate, 32000);
    EXPECT_EQ(mp2.Channels, 1);
    EXPECT_EQ(audiotest::Measure(dir / "out.ogg").Channels, 2);
}

// Layer 2 has no 8, 11.025 or 12 kHz: such a rate is doubled, and a mono
// input is spread over two channels for a stereo mode.
TEST(AudioFile, Mp2AtLowRatesIsResampledToARateTheEncoderTakes)
{
    const fs::path dir = audiotest::FreshDir("mp2low");
    audiotest::WriteSine(dir / "in.wav", 8000, 1);
    for (int rate : {8000, 11025, 12000}) {
        SCOPED_TRACE(rate);
        AudioFile w;
        w.SetMp2Format(rate, 192, 2);
        EXPECT_EQ(TargetRate(w.Mp2Format()), rate * 2);
        ASSERT_TRUE(Copy(w, dir / "in.wav", dir / "out.mp2"));
        const auto p = audiotest::Measure(dir / "out.mp2");
        EXPECT_EQ(p.Rate, rate * 2);
        EXPECT_EQ(p.Channels, 2);
        EXPECT_NEAR(p.Seconds, 1.0, 0.08);
        EXPECT_NEAR(p.Rms, audiotest::SineRms(), audiotest::SineRms() * 0.25);
    }
}

TEST(AudioFile, WmaProfilesBelowTheEncodersMinimumAreRefusedTheOthersWrite)
{
    const fs::path dir = audiotest::FreshDir("wma");
    audiotest::WriteSine(dir / "in.wav", 44100, 1);
    for (int profile = 1; profile <= kWmaProfileCount; ++profile) {
        SCOPED_TRACE(profile);
        AudioFile w;
        w.SetWmaFormat(profile);
        const bool refused = WmaProfileAt(profile).Kbps < kWmaMinKbps;
        EXPECT_EQ(!w.CurrentFormat().Refusal.empty(), refused);
        EXPECT_EQ(Copy(w, dir / "in.wav", dir / "out.wma"), !refused) << w.LastReason;
        if (!refused) {
            const auto p = audiotest::Measure(dir / "out.wma");
            EXPECT_EQ(p.Rate, WmaProfileAt(profile).Rate);
            EXPECT_NEAR(p.Seconds, 1.0, 0.1);
        }
        fs::remove(dir / "out.wma");
    }
}

TEST(AudioFile, ReaderErrorsAndWriterErrorsRaiseTheirOwnEvents)
{
    const fs::path dir = audiotest::FreshDir("events");
    AudioFile f;
    std::vector<AudioError> codes;
    f.Error = [&](AudioError code, const std::string &) { codes.push_back(code); };
    f.OpenRead((dir / "missing.wav").string());
    EXPECT_LT(f.FileStatus(), 0);
    EXPECT_TRUE(codes.empty()); // events are raised only once they are switched on
    f.EventsEnabled = true;
    f.OpenRead((dir / "missing.wav").string());
    f.SetDspFormat();
    f.CreateWrite((dir / "out_DSP.wav").string());
    f.SetPcmFormat(8000, 1);
    f.CreateWrite((dir / "no-such-folder" / "out.wav").string());
    EXPECT_EQ(codes, (std::vector<AudioError>{AudioError::OpenFailed, AudioError::Unsupported,
                                              AudioError::CreateFailed}));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(AudioFile, ADiscardedOutputLeavesTheOldFileWhole)
{
    const fs::path dir = audiotest::FreshDir("discard");
    audiotest::WriteSine(dir / "out.wav", 8000, 1);
    const auto before = fs::file_size(dir / "out.wav");
    AudioFile w;
    w.SetPcmFormat(8000, 1);
    w.CreateWrite((dir / "out.wav").string());
    w.WriteBlock(std::vector<int16_t>(800, 1000));
    w.DiscardAudioFile();
    EXPECT_EQ(fs::file_size(dir / "out.wav"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(AudioFile, FormatStringsDescribeTheCurrentFormat)
{
    AudioFile w;
    w.SetMp2Format(44100, 128, 3);
    EXPECT_EQ(w.FormatString(), "MPEG Layer 2 44100 Hz, 128 kbit/s, Joint Stereo");
    w.SetG726Format(8000, 3);
    EXPECT_EQ(w.FormatString(), "G.726 ADPCM 8000 Hz, 4 bit, Mono (raw)");
    w.SetOggFormat(44100, 2, 128, -1, -1, 255);
    EXPECT_EQ(w.FormatString(), "Ogg Vorbis 44100 Hz, Stereo, quality 2.55");
    w.SetMp3Format();
    EXPECT_EQ(w.FormatString(), "MP3 44100 Hz, Joint Stereo, 128 kbit/s CBR, quality 5");
    w.SetWmaFormat();
    EXPECT_EQ(w.FormatString(), "Windows Media Audio 128 kbps, 44100 Hz, Stereo");
}

// A file written over keeps who may read it, as the score files do; a new
// one gets the usual mode.
TEST(AudioFile, AFileWrittenOverKeepsItsMode)
{
    const fs::path dir = audiotest::FreshDir("mode");
    audiotest::WriteSine(dir / "in.wav", 8000, 1);
    for (const char *name : {"private.wav", "private.mp3"}) {
        SCOPED_TRACE(name);
        audiotest::WriteSine(dir / name, 8000, 1);
        fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
        AudioFile w;
        w.SetPcmFormat(8000, 1);
        ASSERT_TRUE(Copy(w, dir / "in.wav", dir / name)) << w.LastReason;
        EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string error; // the wave editor's save
    WaveData d;
    d.Rate = 8000;
    d.Channels = 1;
    d.Samples.assign(800, 100);
    ASSERT_TRUE(SaveWave((dir / "private.wav").string(), d, error)) << error;
    EXPECT_EQ(fs::status(dir / "private.wav").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    AudioFile w;
    w.SetPcmFormat(8000, 1);
    ASSERT_TRUE(Copy(w, dir / "in.wav", dir / "new.wav"));
    EXPECT_NE(fs::status(dir / "new.wav").permissions() & fs::perms::owner_read, fs::perms::none);
}

// Every audio output written through a symbolic link reaches the file the
// link leads to, keeping its permissions; a link to a missing file makes it.
TEST(AudioFile, OutputsAreWrittenThroughSymbolicLinks)
{
    namespace test = tavrino::test;
    const fs::path input = audiotest::FreshDir("link-input") / "in.wav";
    audiotest::WriteSine(input, 8000, 1);
    for (const char *name : {"song.wav", "song.mp3", "song.ogg"})
        for (const test::LinkKind kind : test::kLinkKinds) {
            SCOPED_TRACE(std::string(name) + " " + test::LinkKindName(kind));
            const test::LinkedFile f = test::MakeLinkedFile(audiotest::FreshDir("link"), name, kind);
            AudioFile w;
            w.SetPcmFormat(8000, 1);
            ASSERT_TRUE(Copy(w, input, f.Link)) << w.LastReason;
            EXPECT_TRUE(test::LinksKeptAndNothingLeft(f, kind));
            AudioFile r;
            r.OpenRead(f.Target.string());
            EXPECT_GE(r.FileStatus(), 0) << r.LastReason;
            if (kind != test::LinkKind::Dangling) {
                EXPECT_EQ(fs::status(f.Target).permissions(), test::kLinkedFilePerms);
            }
        }
    // The wave editor's save.
    const test::LinkedFile f =
        test::MakeLinkedFile(audiotest::FreshDir("link"), "take.wav", test::LinkKind::Chain);
    WaveData d;
    d.Rate = 8000;
    d.Channels = 1;
    d.Samples.assign(800, 100);
    std::string error;
    ASSERT_TRUE(SaveWave(f.Link.string(), d, error)) << error;
    EXPECT_TRUE(test::LinksKeptAndNothingLeft(f, test::LinkKind::Chain));
    EXPECT_GT(fs::file_size(f.Target), 1600u);
}

// Output names as long as the file system allows are written: the hidden
// temporary file's name is shortened to fit beside them.
TEST(AudioFile, OutputsOfTheLongestFileNameAreWritten)
{
    const fs::path dir = audiotest::FreshDir("long-name");
    const fs::path input = audiotest::FreshDir("long-name-input") / "in.wav";
    audiotest::WriteSine(input, 8000, 1);
    for (const char *ext : {".wav", ".mp3"}) {
        const std::string name = std::string(255 - std::strlen(ext), 'w') + ext;
        SCOPED_TRACE(ext);
        AudioFile w;
        w.SetPcmFormat(8000, 1);
        ASSERT_TRUE(Copy(w, input, dir / name)) << w.LastReason;
        ASSERT_TRUE(Copy(w, input, dir / name)) << w.LastReason; // over the old one
        EXPECT_EQ(tavrino::test::NamesIn(dir), std::vector<std::string>{name});
        fs::remove(dir / name);
    }
}

// Someone who may write in the folder replaces the growing output by a link
// to a file elsewhere: every kind of writer (libsndfile's, the encoders'
// own, FFmpeg's) writes on into its own file, and the conversion fails
// rather than reporting a sound that went nowhere; the file elsewhere and
// the old output stay as they were.
TEST(AudioFile, AnOutputSwappedForALinkIsNeverWrittenThrough)
{
    namespace test = tavrino::test;
    const fs::path input = audiotest::FreshDir("swap-input") / "in.wav";
    audiotest::WriteSine(input, 8000, 1);
    const fs::path outside = audiotest::FreshDir("swap-outside") / "elsewhere";
    std::ofstream(outside) << "elsewhere";
    test::SwapLinkForTemporaryFiles(outside);
    for (const char *name : {"song.wav", "song.mp3", "song.wma"}) {
        SCOPED_TRACE(name);
        const fs::path dir = audiotest::FreshDir("swap");
        std::ofstream(dir / name) << "old";
        AudioFile w;
        w.SetPcmFormat(8000, 1);
        EXPECT_FALSE(Copy(w, input, dir / name));
        EXPECT_EQ(test::ContentOf(outside), "elsewhere");
        EXPECT_EQ(test::ContentOf(dir / name), "old");
    }
}

// A FIFO or a device is written into, as the system's own tools write them,
// never replaced by a file.
TEST(AudioFile, AFifoOrADeviceIsWrittenIntoNotReplaced)
{
    const fs::path dir = audiotest::FreshDir("special");
    const fs::path input = audiotest::FreshDir("special-input") / "in.wav";
    audiotest::WriteSine(input, 8000, 1);
    const fs::path fifo = dir / "live.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    tavrino::test::FifoReader reader(fifo);
    AudioFile w;
    w.SetPcmFormat(8000, 1);
    EXPECT_TRUE(Copy(w, input, fifo)) << w.LastReason;
    EXPECT_GT(reader.Finish().size(), 1000u);
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);

    const fs::path device = dir / "null.wav";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_TRUE(Copy(w, input, device)) << w.LastReason;
        EXPECT_EQ(fs::symlink_status(device).type(), fs::file_type::character);
    }
    EXPECT_EQ(tavrino::test::NamesIn(dir).size(), fs::exists(device) ? 2u : 1u);
}

// A format whose header states the length of its sound (a WAV of any codec,
// the ASF of a WMA) reaches a FIFO as it reaches a file, its length filled
// in: written straight, the FIFO got a header stating no sound, then the
// sound and two more headers, and the conversion said it was done (a VOX
// file was refused). The formats that stream reach it as they are.
TEST(AudioFile, AFormatThatStatesItsLengthReachesAFifoAsItReachesAFile)
{
    const fs::path dir = audiotest::FreshDir("fifo-length");
    const fs::path input = audiotest::FreshDir("fifo-length-input") / "in.wav";
    audiotest::WriteSine(input, 8000, 1);
    const struct
    {
        const char *name;
        std::function<void(AudioFile &)> set;
    } cases[] = {
        {"pcm.wav", [](AudioFile &w) { w.SetPcmFormat(8000, 1); }},
        {"adpcm.wav", [](AudioFile &w) { w.SetAdpcmFormat(8000, 1); }},
        {"gsm.wav", [](AudioFile &w) { w.SetGsmFormat(8000); }},
        {"song.wma", [](AudioFile &w) { w.SetWmaFormat(); }},
        {"song.vox", [](AudioFile &w) { w.SetVoxFormat(8000); }},
        {"song.raw", [](AudioFile &w) { w.SetUlawFormat(0, 8000, 1); }},
        {"song.g726", [](AudioFile &w) { w.SetG726Format(8000, 2); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AudioFile w;
        c.set(w);
        const fs::path file = dir / (std::string("file-") + c.name);
        ASSERT_TRUE(Copy(w, input, file)) << w.LastReason;
        const fs::path fifo = dir / c.name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        tavrino::test::FifoReader reader(fifo);
        EXPECT_TRUE(Copy(w, input, fifo)) << w.LastReason;
        const std::string &got = reader.Finish();
        const std::string whole = tavrino::test::ContentOf(file);
        EXPECT_EQ(got.size(), whole.size());
        if (fs::path(c.name).extension() != ".wma") { // the ASF header holds the time it was written
            EXPECT_TRUE(got == whole);
        }
        EXPECT_EQ(got.substr(0, 16), whole.substr(0, 16));
    }
}

// A conversion stopped half-way leaves its hidden file (gigabytes for a long
// WAV); the next conversion to the same output removes it once its process
// is gone, and leaves a running one's.
TEST(AudioFile, AConversionRemovesWhatStoppedConversionsOfItsOutputLeft)
{
    const fs::path dir = audiotest::FreshDir("stale");
    const fs::path input = audiotest::FreshDir("stale-input") / "in.wav";
    audiotest::WriteSine(input, 8000, 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string stale = ".out.wav.part" + std::to_string(child) + "-7";
    const std::string running = ".out.wav.part" + std::to_string(::getppid()) + "-1";
    std::ofstream(dir / stale) << "half";
    std::ofstream(dir / running) << "half";
    AudioFile w;
    w.SetPcmFormat(8000, 1);
    ASSERT_TRUE(Copy(w, input, dir / "out.wav")) << w.LastReason;
    EXPECT_EQ(tavrino::test::NamesIn(dir), (std::vector<std::string>{running, "out.wav"}));
}
