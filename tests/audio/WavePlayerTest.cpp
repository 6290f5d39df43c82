/*
 * Drives WavePlayer end to end over the silent NullAudioBackend: opening and saving WAVs,
 * clipboard pastes, selection edits, effects, undo and redo, view tracking, recording and
 * playback. Each test builds a NullPlayer, which keeps a raw pointer to the device the player
 * owns. The test can then advance the device clock and feed or read samples while the player acts
 * in Pump, Stop or an edit call. One table of edit cases is run alone, as a chain, and under view
 * checks, each time comparing exact sample vectors. A last test chooses the device through
 * environment variables.
 */
#include "audio/WavePlayer.h"

#include "AudioFixtures.h"
#include "WaveFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace tavrino::audio;
using wavetest::PeakOf;
using wavetest::Sine;

namespace {

// The device pointer stays valid only as long as the player that owns the device.
struct NullPlayer
{
    NullAudioBackend *device = nullptr;
    std::unique_ptr<WavePlayer> player;
    NullPlayer()
    {
        auto d = std::make_unique<NullAudioBackend>();
        // The pointer is taken before the move, because `d` is empty afterwards.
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
    // The wave is encoded in memory and pasted, so it goes through the player's WAV parsing at
    // 22050 Hz.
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
    // At 22050 Hz, 44100 frames are 2.0 s.
    EXPECT_FLOAT_EQ(p.player->SamplesToSeconds(44100), 2.0f);
}

TEST(WavePlayer, SavesAndOpensAWavUnchanged)
{
    const auto dir = audiotest::FreshDir("wave-save");
    NullPlayer p;
    std::string error;
    ASSERT_TRUE(SaveWave((dir / "in.wav").string(), SineWave(22050, 0.5), error)) << error;
    ASSERT_TRUE(p.player->Open((dir / "in.wav").string()));
    // The reopened samples must equal a freshly generated sine, so saving and loading change
    // nothing.
    EXPECT_EQ(p.player->Buffer().Samples(), Sine(22050, 0.5));
    // The selection covers 1000 frames, so the saved part lasts 1000/22050 s.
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
    // Saving into a folder that does not exist must fail.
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
    // Cutting 200 frames collapses the selection to a caret at frame 100.
    w.Cut();
    EXPECT_EQ(w.SampleCount(), n - 200);
    EXPECT_EQ(w.SelStart(), 100);
    EXPECT_EQ(w.SelEnd(), 100);
    // The paste puts the cut frames back at the caret and selects them, ending at 300.
    w.Paste();
    EXPECT_EQ(w.Buffer().Samples(), original);
    EXPECT_EQ(w.SelEnd(), 300);
    w.SetSelection(0, 0);
    w.MixPaste(50, 50);
    // The 200 copied frames mixed at the start at half level each.
    EXPECT_EQ(w.Buffer().Samples()[2 * 150],
              int16_t(std::lrint(original[300] * 0.5 + original[2 * 250] * 0.5)));
    // A single undo removes only the mix paste, and what remains after the cut and paste equals
    // the original.
    w.Undo();
    EXPECT_EQ(w.Buffer().Samples(), original);
}

TEST(WavePlayer, EffectsWithoutSelectionTakeTheWholeWaveAndUndoBitForBit)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(LoadSine(w, 0.2));
    // An empty selection makes each effect below apply to the whole wave.
    w.SetSelection(0, 0);
    const std::vector<int16_t> original = w.Buffer().Samples();
    w.Normalize(100);
    EXPECT_EQ(PeakOf(w.Buffer().Samples()), 32767);
    const std::vector<int16_t> normalized = w.Buffer().Samples();
    w.Reverse();
    w.Echo(75, 50);
    w.Stretch(120);
    w.InsertSilence(100);
    // Stretching by 120 gives lrint(frames × 1.2), and 100 ms of silence at 22050 Hz adds 2205
    // frames. Reversing and echoing keep the length.
    EXPECT_EQ(w.SampleCount(), std::lrint(original.size() / 2 * 1.2) + 2205);
    // The four undos remove the inserted silence, the stretch, the echo and the reverse.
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
    // The levels tried are NaN, both infinities, zero, a negative level and a million percent.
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
    // 101 percent is past Normalize's range and must leave the samples as they were.
    w.Normalize(101);
    EXPECT_EQ(w.Buffer().Samples(), original);
}

// An edit whose result would be over the whole-sound limit (past 4 GiB
// anywhere) asked the system for it and ended the editor; it is refused
// before it starts, with the reason, and the wave and its history stay.
TEST(WavePlayer, EditsWhoseResultIsOverTheWholeSoundLimitAreRefusedFirst)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(LoadSine(w, 0.1));
    w.SetSelection(0, 0);
    // The invert gives the history one step, so the check below can tell that a refused edit added
    // none.
    ASSERT_TRUE(w.Invert());
    const std::vector<int16_t> before = w.Buffer().Samples();
    const std::pair<const char *, std::function<bool()>> edits[] = {
        {"insert a year of silence", [&] { return w.InsertSilence(365.0 * 24 * 3600 * 1000); }},
        {"stretch a billion-fold", [&] { return w.Stretch(1e11); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        w.LastError.clear();
        EXPECT_FALSE(edit());
        EXPECT_NE(w.LastError.find("메모리에 담을 수 없습니다"), std::string::npos) << w.LastError;
        EXPECT_EQ(w.Buffer().Samples(), before);
        // This undo must reach the invert; if the refused edit had left a step, the samples would
        // still equal `before`.
        w.Undo(); // the invert, not a step of the refused edit
        EXPECT_NE(w.Buffer().Samples(), before);
        w.Redo();
    }
}

TEST(WavePlayer, PasteFromFileBringsItToTheWavesFormat)
{
    const auto dir = audiotest::FreshDir("wave-pastefile");
    audiotest::WriteSine(dir / "mono44.wav", 44100, 1);
    NullPlayer p;
    p.player->NewWave(22050, 2);
    ASSERT_TRUE(p.player->PasteFile((dir / "mono44.wav").string()));
    // The pasted file is brought to the wave's 22050 Hz, and the tolerance of 64 frames allows for
    // the conversion's rounding.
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
    // The second file is a quarter second of mono zeros, which is shorter than the half-second
    // sine.
    quiet.Samples.assign(22050 / 4, 0);
    ASSERT_TRUE(SaveWave((dir / "a.wav").string(), loud, error));
    ASSERT_TRUE(SaveWave((dir / "b.wav").string(), quiet, error));
    NullPlayer p;
    ASSERT_TRUE(p.player->MergeToStereo((dir / "a.wav").string(), (dir / "b.wav").string(),
                                        (dir / "ab.wav").string()));
    WaveData ab;
    ASSERT_TRUE(LoadWave((dir / "ab.wav").string(), ab, error));
    EXPECT_EQ(ab.Channels, 2);
    // The merged file takes the first file's length, even though the second is shorter.
    EXPECT_EQ(ab.Frames(), loud.Frames());
    EXPECT_GT(PeakOf(ab.Samples, 2, 0), 4000);
    EXPECT_EQ(PeakOf(ab.Samples, 2, 1), 0);
}

TEST(WavePlayer, RecordsTheGeneratedInputAsOneUndoableTake)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    // The input alternates between +3000 and -3000 from frame to frame.
    p.device->Generator = [](int64_t frame, int) { return int16_t(frame % 2 ? 3000 : -3000); };
    int left = 0;
    // LevelLeft reports the left level after a Pump, which here is the 3000 peak.
    QObject::connect(&w, &WavePlayer::LevelLeft, [&](int v) { left = v; });
    w.Record();
    ASSERT_TRUE(w.IsRecording());
    p.device->Advance(2205);
    w.Pump();
    EXPECT_EQ(left, 3000);
    p.device->Advance(2205);
    // Stop takes in the second advance without a Pump, giving 4410 frames in all.
    w.Stop();
    EXPECT_EQ(w.SampleCount(), 4410);
    EXPECT_EQ(PeakOf(w.Buffer().Samples()), 3000);
    // The whole take undoes as one step, back to the empty wave.
    w.Undo();
    EXPECT_EQ(w.SampleCount(), 0);
}

TEST(WavePlayer, RecordingMixesTheSourceAndCanLeaveTheInputOut)
{
    NullPlayer p;
    WavePlayer &w = *p.player;
    p.device->Generator = [](int64_t, int) { return int16_t(1000); };
    // The mix adds 200 to every sample. With the input left out, 100 stereo frames come to 200
    // samples of 200 each.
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
    // The selection covers 1000 frames, and KeepPlayed makes the device keep every sample it
    // outputs.
    w.SetSelection(200, 1200);
    p.device->KeepPlayed = true;
    int finished = 0;
    QObject::connect(&w, &WavePlayer::Finished, [&] { ++finished; });
    w.Play();
    // After 600 frames playback has not reached the selection's end, so Finished is not yet
    // emitted.
    p.device->Advance(600);
    w.Pump();
    EXPECT_EQ(finished, 0);
    w.Pause();
    w.Resume();
    // The next 600 frames pass the 1000-frame end, so Finished is emitted exactly once.
    p.device->Advance(600);
    w.Pump();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(w.IsPlaying());
    const std::vector<int16_t> &all = w.Buffer().Samples();
    // 2000 samples are the 1000 frames played, and they start at sample 400, which is frame 200.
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
    QByteArray wav;
    ASSERT_TRUE(w.CopyWav(wav));
    // Copying the whole wave must reproduce the pasted bytes exactly.
    EXPECT_EQ(wav, QByteArray(bytes.data(), qsizetype(bytes.size())));
    // A bare header word with nothing after it must be refused.
    EXPECT_FALSE(w.PasteWav("RIFF", 4));
}

namespace {

// The wave the undo tests edit: a stereo sine with full-scale peaks (amplify
// saturates, invert meets -32768) and a long silence (delete silence has
// something to shorten).
WaveData EditableWave()
{
    // 0.5 s is 11025 frames. Zeroing frames 4000 to 8000 leaves 4000 silent frames.
    WaveData d = SineWave(22050, 0.5);
    std::fill(d.Samples.begin() + 2 * 4000, d.Samples.begin() + 2 * 8000, int16_t(0));
    // Full-scale values on both channels make amplify saturate and invert meet -32768.
    d.Samples[2 * 100] = 32767;
    d.Samples[2 * 101 + 1] = -32768;
    d.Samples[2 * 9000] = -32768;
    return d;
}

// The selection is given in frames, a Channel of -1 means both channels, and Edit gets the whole
// NullPlayer so the recording case can drive the device.
struct UndoCase
{
    const char *Name;
    int64_t SelStart, SelEnd;
    int Channel;
    std::function<void(NullPlayer &)> Edit;
};

// Every edit the wave editor offers, with a selection or without (the whole
// wave) and on both channels or one.
std::vector<UndoCase> EditCases(const std::string &otherFile)
{
    // Copies frames [from, to) and then puts the case's own selection back, so the edit under test
    // acts on that selection with a filled clipboard.
    const auto copyThen = [](int64_t from, int64_t to, std::function<void(WavePlayer &)> then) {
        return [=](NullPlayer &p) {
            WavePlayer &w = *p.player;
            const int64_t start = w.SelStart(), end = w.SelEnd();
            w.SetSelection(from, to);
            w.Copy();
            w.SetSelection(start, end);
            then(w);
        };
    };
    return {
        {"cut", 1000, 3000, -1, [](NullPlayer &p) { p.player->Cut(); }},
        {"paste over a selection", 1000, 3000, -1, copyThen(0, 500, [](WavePlayer &w) { w.Paste(); })},
        {"paste at a point", 2000, 2000, -1, copyThen(0, 2500, [](WavePlayer &w) { w.Paste(); })},
        {"mix paste inside", 1000, 1000, -1,
         copyThen(9000, 10000, [](WavePlayer &w) { w.MixPaste(70, 60); })},
        {"mix paste past the end", 10500, 10500, -1,
         copyThen(0, 3000, [](WavePlayer &w) { w.MixPaste(100, 100); })},
        {"paste a file", 1000, 3000, -1, [otherFile](NullPlayer &p) { p.player->PasteFile(otherFile); }},
        {"mix a file", 500, 500, -1, [otherFile](NullPlayer &p) { p.player->MixFile(otherFile, 50, 80); }},
        {"silence a selection", 1000, 3000, -1, [](NullPlayer &p) { p.player->NullAmplitude(); }},
        {"silence one channel", 0, 0, 0, [](NullPlayer &p) { p.player->NullAmplitude(); }},
        {"insert silence", 3000, 3000, -1, [](NullPlayer &p) { p.player->InsertSilence(40); }},
        {"delete silence", 0, 0, -1, [](NullPlayer &p) { p.player->DeleteSilence(10, 100, 20); }},
        {"amplify", 0, 0, -1, [](NullPlayer &p) { p.player->Amplify(180); }},
        {"amplify one channel", 2000, 9000, 1, [](NullPlayer &p) { p.player->Amplify(40); }},
        {"fade in", 0, 0, -1, [](NullPlayer &p) { p.player->Fade(0, 100); }},
        {"fade out a selection", 500, 5000, -1, [](NullPlayer &p) { p.player->Fade(100, 0); }},
        {"invert", 0, 0, -1, [](NullPlayer &p) { p.player->Invert(); }},
        {"reverse a selection", 100, 7000, -1, [](NullPlayer &p) { p.player->Reverse(); }},
        {"reverse one channel", 0, 0, 1, [](NullPlayer &p) { p.player->Reverse(); }},
        {"normalize", 0, 0, -1, [](NullPlayer &p) { p.player->Normalize(90); }},
        {"normalize one channel", 3000, 10000, 1, [](NullPlayer &p) { p.player->Normalize(100); }},
        {"echo", 0, 0, -1, [](NullPlayer &p) { p.player->Echo(20, 60); }},
        {"stretch longer", 0, 0, -1, [](NullPlayer &p) { p.player->Stretch(130); }},
        {"stretch a selection shorter", 1000, 5000, -1, [](NullPlayer &p) { p.player->Stretch(70); }},
        {"record a take", 0, 0, -1,
         [](NullPlayer &p) {
             // Each frame and channel gets a different value, so the recorded take differs from
             // the wave it replaces.
             p.device->Generator = [](int64_t frame, int ch) { return int16_t(frame * 7 + ch * 1000); };
             p.player->Record();
             p.device->Advance(1500);
             p.player->Stop();
         }},
    };
}

} // namespace

TEST(WavePlayer, EveryEditUndoesAndRedoesBitForBit)
{
    const auto dir = audiotest::FreshDir("wave-undo-every-edit");
    audiotest::WriteSine(dir / "other.wav", 11025, 1);
    std::string error;
    ASSERT_TRUE(SaveWave((dir / "wave.wav").string(), EditableWave(), error)) << error;
    for (const UndoCase &c : EditCases((dir / "other.wav").string())) {
        SCOPED_TRACE(c.Name);
        NullPlayer p;
        WavePlayer &w = *p.player;
        // Each case opens the file anew, so no case sees another's history.
        ASSERT_TRUE(w.Open((dir / "wave.wav").string()));
        const std::vector<int16_t> original = w.Buffer().Samples();
        w.SetEditChannel(c.Channel);
        w.SetSelection(c.SelStart, c.SelEnd);
        c.Edit(p);
        const std::vector<int16_t> edited = w.Buffer().Samples();
        ASSERT_NE(edited, original); // an edit that changed nothing would prove nothing
        ASSERT_TRUE(w.CanUndo());
        w.Undo();
        EXPECT_EQ(w.Buffer().Samples(), original);
        // Open starts an empty history, so one undo exhausts it.
        EXPECT_FALSE(w.CanUndo());
        w.Redo();
        EXPECT_EQ(w.Buffer().Samples(), edited);
        w.Undo();
        EXPECT_EQ(w.Buffer().Samples(), original);
    }
}

// The same edits one after another: undoing walks back through every state
// and redoing forward again, each exact.
TEST(WavePlayer, AChainOfEditsUndoesAndRedoesThroughEveryState)
{
    const auto dir = audiotest::FreshDir("wave-undo-chain");
    audiotest::WriteSine(dir / "other.wav", 11025, 1);
    std::string error;
    ASSERT_TRUE(SaveWave((dir / "wave.wav").string(), EditableWave(), error)) << error;
    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(w.Open((dir / "wave.wav").string()));
    // The opened wave is states[0], and each case adds the state after its edit.
    std::vector<std::vector<int16_t>> states{w.Buffer().Samples()};
    for (const UndoCase &c : EditCases((dir / "other.wav").string())) {
        w.SetEditChannel(c.Channel);
        w.SetSelection(c.SelStart, c.SelEnd);
        c.Edit(p);
        ASSERT_NE(w.Buffer().Samples(), states.back()) << c.Name; // one state per undo step
        states.push_back(w.Buffer().Samples());
    }
    // Undo walks back one state at a time, each checked exactly.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        w.Undo();
        ASSERT_EQ(w.Buffer().Samples(), states[i - 1]);
    }
    EXPECT_FALSE(w.CanUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        w.Redo();
        ASSERT_EQ(w.Buffer().Samples(), states[i]);
    }
    EXPECT_FALSE(w.CanRedo());
}

// A view that showed the whole wave shows the whole wave after any edit, its
// undo and its redo, whether the wave grew or shrank (a paste that made it
// longer left its new end outside the view until "전체"); a view zoomed in
// stays where the user put it.
TEST(WavePlayer, AViewOfTheWholeWaveStaysWholeThroughEveryEditUndoAndRedo)
{
    const auto dir = audiotest::FreshDir("wave-view-whole");
    audiotest::WriteSine(dir / "other.wav", 11025, 1);
    std::string error;
    ASSERT_TRUE(SaveWave((dir / "wave.wav").string(), EditableWave(), error)) << error;
    // A whole view starts at 0 and spans every frame of the current wave.
    const auto expectWhole = [](const WavePlayer &w, const char *step) {
        EXPECT_EQ(w.ViewStart(), 0) << step;
        EXPECT_EQ(w.ViewFrames(), w.SampleCount()) << step;
    };
    for (const UndoCase &c : EditCases((dir / "other.wav").string())) {
        SCOPED_TRACE(c.Name);
        NullPlayer p;
        WavePlayer &w = *p.player;
        ASSERT_TRUE(w.Open((dir / "wave.wav").string()));
        w.SetEditChannel(c.Channel);
        w.SetSelection(c.SelStart, c.SelEnd);
        c.Edit(p);
        expectWhole(w, "edit");
        w.Undo();
        expectWhole(w, "undo");
        w.Redo();
        expectWhole(w, "redo");
    }

    NullPlayer p;
    WavePlayer &w = *p.player;
    ASSERT_TRUE(w.Open((dir / "wave.wav").string()));
    // The view starts at frame 2000 and shows 4000 frames; it is zoomed in, not whole.
    w.SetView(2000, 4000);
    w.SetSelection(0, 3000);
    w.Copy();
    w.SetSelection(100, 100);
    // Pasting 3000 frames at frame 100 lengthens the wave, but a zoomed view must keep its start
    // and width.
    w.Paste();
    EXPECT_EQ(w.ViewStart(), 2000);
    EXPECT_EQ(w.ViewFrames(), 4000);
    w.Undo();
    EXPECT_EQ(w.ViewStart(), 2000);
    EXPECT_EQ(w.ViewFrames(), 4000);
}

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv
{
public:
    // The previous value is saved first, and a null value unsets the variable instead of setting
    // it.
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Copying is deleted, so the restore in the destructor runs only once.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *name_;
    std::optional<std::string> old_;
};

// What the silent device records in a second.
std::vector<int16_t> RecordedSecond(AudioBackend &device)
{
    std::vector<int16_t> in;
    std::string error;
    // The input starts as one channel at 22050 Hz, and its callback appends each block it
    // receives.
    EXPECT_TRUE(device.StartInput(
        0, 22050, 1, [&in](const int16_t *s, long n) { in.insert(in.end(), s, s + n); }, error));
    // The vector is returned right after Advance, so the test counts on the samples arriving
    // during that call.
    device.Advance(22050);
    return in;
}

} // namespace

// TAVRINO_AUDIO=null chooses the silent device whatever the system has;
// TAVRINO_NULL_INPUT_HZ makes its input a tone.
TEST(SystemAudioBackend, TheNullSwitchGivesTheSilentDeviceAndTheToneSwitchItsInput)
{
    ScopedEnv null("TAVRINO_AUDIO", "null");
    {
        ScopedEnv tone("TAVRINO_NULL_INPUT_HZ", "441");
        const std::unique_ptr<AudioBackend> device = CreateSystemAudioBackend();
        ASSERT_NE(dynamic_cast<NullAudioBackend *>(device.get()), nullptr);
        const std::vector<int16_t> in = RecordedSecond(*device);
        // One second of mono at 22050 Hz is 22050 samples.
        ASSERT_EQ(in.size(), 22050u);
        // 441 periods of 50 frames: two zero crossings a period.
        int crossings = 0;
        for (std::size_t i = 1; i < in.size(); ++i)
            crossings += (in[i - 1] < 0) != (in[i] < 0);
        // A 441 Hz tone at 22050 Hz has periods of 50 frames, with two sign changes each, about
        // 882 in all.
        EXPECT_NEAR(crossings, 2 * 441, 2);
        EXPECT_NEAR(*std::max_element(in.begin(), in.end()), 8000, 50);
    }
    // With the tone variable unset, the silent device's input must be all zeros.
    ScopedEnv noTone("TAVRINO_NULL_INPUT_HZ", nullptr);
    const std::unique_ptr<AudioBackend> device = CreateSystemAudioBackend();
    ASSERT_NE(dynamic_cast<NullAudioBackend *>(device.get()), nullptr);
    const std::vector<int16_t> in = RecordedSecond(*device);
    EXPECT_TRUE(std::all_of(in.begin(), in.end(), [](int16_t s) { return s == 0; }));
}
