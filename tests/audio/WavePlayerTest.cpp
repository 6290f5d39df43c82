#include "audio/WavePlayer.h"

#include "AudioFixtures.h"
#include "WaveFixtures.h"

#include <gtest/gtest.h>

using namespace tavrino::audio;
using wavetest::PeakOf;
using wavetest::Sine;

namespace {

struct NullPlayer
{
    NullAudioBackend *device = nullptr;
    std::unique_ptr<WavePlayer> player;
    NullPlayer()
    {
        auto d = std::make_unique<NullAudioBackend>();
        device = d.get();
        player = std::make_unique<WavePlayer>(std::move(d));
    }
};

WaveData SineWave(int rate, double seconds)
{
    WaveData d;
    d.Rate = rate;
    d.Channels = 2;
    d.Samples = Sine(rate, seconds);
    return d;
}

// Puts a stereo sine of the given length into the player through its clipboard.
bool LoadSine(WavePlayer &w, double seconds)
{
    const std::vector<char> bytes = EncodeWavBytes(SineWave(22050, seconds));
    return w.PasteWav(bytes.data(), bytes.size());
}

} // namespace

TEST(WavePlayer, NewWaveIsEmptyAtItsRateAndReportsItsFormat)
{
    NullPlayer p;
    p.player->NewWave(22050, 2);
    EXPECT_EQ(p.player->SampleCount(), 0);
    EXPECT_EQ(p.player->FormatText(), "PCM 22050 Hz, 16 bit, Stereo");
    EXPECT_FLOAT_EQ(p.player->SamplesToSeconds(44100), 2.0f);
}

TEST(WavePlayer, SavesAndOpensAWavUnchanged)
{
    const auto dir = audiotest::FreshDir("wave-save");
    NullPlayer p;
    std::string error;
    ASSERT_TRUE(SaveWave((dir / "in.wav").string(), SineWave(22050, 0.5), error)) << error;
    ASSERT_TRUE(p.player->Open((dir / "in.wav").string()));
    EXPECT_EQ(p.player->Buffer().Samples(), Sine(22050, 0.5));
    p.player->SetSelection(100, 1100);
    ASSERT_TRUE(p.player->SaveSelection((dir / "part.wav").string()));
    const audiotest::Playback part = audiotest::Measure(dir / "part.wav");
    EXPECT_EQ(part.Rate, 22050);
    EXPECT_NEAR(part.Seconds, 1000.0 / 22050, 1e-9);
}

TEST(WavePlayer, AFailedOpenOrSaveKeepsTheWaveAndTheOldFile)
{
    const auto dir = audiotest::FreshDir("wave-fail");
    NullPlayer p;
    LoadSine(*p.player, 0.1);
    const std::vector<int16_t> before = p.player->Buffer().Samples();
    EXPECT_FALSE(p.player->Open((dir / "missing.wav").string()));
    EXPECT_FALSE(p.player->LastError.empty());
    EXPECT_EQ(p.player->Buffer().Samples(), before);
    EXPECT_FALSE(p.player->Save((dir / "no-such-folder" / "x.wav").string()));
}

TEST(WavePlayer, CutCopyPasteAndMixWorkOnTheSelection)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(LoadSine(w, 0.1));
    const std::vector<int16_t> original = w.Buffer().Samples();
    const int64_t n = w.SampleCount();
    w.SetSelection(100, 300);
    w.Cut();
    EXPECT_EQ(w.SampleCount(), n - 200);
    EXPECT_EQ(w.SelStart(), 100);
    EXPECT_EQ(w.SelEnd(), 100);
    w.Paste();
    EXPECT_EQ(w.Buffer().Samples(), original);
    EXPECT_EQ(w.SelEnd(), 300);
    w.SetSelection(0, 0);
    w.MixPaste(50, 50);
    // The 200 copied frames mixed at the start at half level each.
    EXPECT_EQ(w.Buffer().Samples()[2 * 150],
              int16_t(std::lrint(original[300] * 0.5 + original[2 * 250] * 0.5)));
    w.Undo();
    EXPECT_EQ(w.Buffer().Samples(), original);
}

TEST(WavePlayer, EffectsWithoutSelectionTakeTheWholeWaveAndUndoBitForBit)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(LoadSine(w, 0.2));
    w.SetSelection(0, 0);
    const std::vector<int16_t> original = w.Buffer().Samples();
    w.Normalize(100);
    EXPECT_EQ(PeakOf(w.Buffer().Samples()), 32767);
    const std::vector<int16_t> normalized = w.Buffer().Samples();
    w.Reverse();
    w.Echo(75, 50);
    w.Stretch(120);
    w.InsertSilence(100);
    EXPECT_EQ(w.SampleCount(), std::lrint(original.size() / 2 * 1.2) + 2205);
    for (int i = 0; i < 4; ++i)
        w.Undo();
    EXPECT_EQ(w.Buffer().Samples(), normalized);
    w.Undo();
    EXPECT_EQ(w.Buffer().Samples(), original);
    w.Redo();
    EXPECT_EQ(w.Buffer().Samples(), normalized);
}

// "nan" made every sample silent: a level that is not a finite percentage
// within the effect's range changes nothing and says why.
TEST(WavePlayer, AmplifyAndNormalizeRefuseLevelsThatAreNotFinitePercentages)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(LoadSine(w, 0.1));
    const std::vector<int16_t> original = w.Buffer().Samples();
    for (double v : {std::nan(""), double(INFINITY), -double(INFINITY), 0.0, -50.0, 1e6}) {
        SCOPED_TRACE(v);
        w.LastError.clear();
        w.Amplify(v);
        EXPECT_EQ(w.Buffer().Samples(), original);
        EXPECT_FALSE(w.LastError.empty());
        w.LastError.clear();
        w.Normalize(v);
        EXPECT_EQ(w.Buffer().Samples(), original);
        EXPECT_FALSE(w.LastError.empty());
    }
    w.Normalize(101);
    EXPECT_EQ(w.Buffer().Samples(), original);
}

TEST(WavePlayer, PasteFromFileBringsItToTheWavesFormat)
{
    const auto dir = audiotest::FreshDir("wave-pastefile");
    audiotest::WriteSine(dir / "mono44.wav", 44100, 1);
    NullPlayer p;
    p.player->NewWave(22050, 2);
    ASSERT_TRUE(p.player->PasteFile((dir / "mono44.wav").string()));
    EXPECT_NEAR(double(p.player->SampleCount()), 22050.0, 64.0);
    EXPECT_EQ(p.player->Buffer().Channels(), 2);
}

TEST(WavePlayer, MergeToStereoPutsTheFilesLeftAndRight)
{
    const auto dir = audiotest::FreshDir("wave-merge");
    std::string error;
    WaveData loud = SineWave(22050, 0.5);
    WaveData quiet;
    quiet.Rate = 22050;
    quiet.Channels = 1;
    quiet.Samples.assign(22050 / 4, 0);
    ASSERT_TRUE(SaveWave((dir / "a.wav").string(), loud, error));
    ASSERT_TRUE(SaveWave((dir / "b.wav").string(), quiet, error));
    NullPlayer p;
    ASSERT_TRUE(p.player->MergeToStereo((dir / "a.wav").string(), (dir / "b.wav").string(),
                                        (dir / "ab.wav").string()));
    WaveData ab;
    ASSERT_TRUE(LoadWave((dir / "ab.wav").string(), ab, error));
    EXPECT_EQ(ab.Channels, 2);
    EXPECT_EQ(ab.Frames(), loud.Frames());
    EXPECT_GT(PeakOf(ab.Samples, 2, 0), 4000);
    EXPECT_EQ(PeakOf(ab.Samples, 2, 1), 0);
}

TEST(WavePlayer, RecordsTheGeneratedInputAsOneUndoableTake)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    p.device->Generator = [](int64_t frame, int) { return int16_t(frame % 2 ? 3000 : -3000); };
    int left = 0;
    QObject::connect(&w, &WavePlayer::LevelLeft, [&](int v) { left = v; });
    w.Record();
    ASSERT_TRUE(w.IsRecording());
    p.device->Advance(2205);
    w.Pump();
    EXPECT_EQ(left, 3000);
    p.device->Advance(2205);
    w.Stop();
    EXPECT_EQ(w.SampleCount(), 4410);
    EXPECT_EQ(PeakOf(w.Buffer().Samples()), 3000);
    w.Undo();
    EXPECT_EQ(w.SampleCount(), 0);
}

TEST(WavePlayer, RecordingMixesTheSourceAndCanLeaveTheInputOut)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    p.device->Generator = [](int64_t, int) { return int16_t(1000); };
    w.RecordMix = [](int16_t *f, long n, int, int ch) {
        for (long i = 0; i < n * ch; ++i)
            f[i] = int16_t(f[i] + 200);
    };
    w.RecordInput = false;
    w.Record();
    p.device->Advance(100);
    w.Stop();
    EXPECT_EQ(w.Buffer().Samples(), std::vector<int16_t>(200, 200));
}

TEST(WavePlayer, PlaybackPlaysTheSelectionAndEndsWithFinished)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(LoadSine(w, 0.1));
    w.SetSelection(200, 1200);
    p.device->KeepPlayed = true;
    int finished = 0;
    QObject::connect(&w, &WavePlayer::Finished, [&] { ++finished; });
    w.Play();
    p.device->Advance(600);
    w.Pump();
    EXPECT_EQ(finished, 0);
    w.Pause();
    w.Resume();
    p.device->Advance(600);
    w.Pump();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(w.IsPlaying());
    const std::vector<int16_t> &all = w.Buffer().Samples();
    const std::vector<int16_t> played(p.device->Played.begin(), p.device->Played.begin() + 2000);
    EXPECT_EQ(played, std::vector<int16_t>(all.begin() + 400, all.begin() + 2400));
}

TEST(WavePlayer, ClipboardWavRoundTrips)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    const std::vector<char> bytes = EncodeWavBytes(SineWave(22050, 0.05));
    ASSERT_TRUE(w.PasteWav(bytes.data(), bytes.size()));
    w.SetSelection(0, w.SampleCount());
    w.Copy();
    EXPECT_EQ(w.ClipboardWav(), bytes);
    EXPECT_FALSE(w.PasteWav("RIFF", 4));
}
