#include "audio/WaveEffects.h"

#include "WaveFixtures.h"
#include "audio/WaveBuffer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavrino::audio;
using wavetest::PeakOf;
using wavetest::Sine;

namespace {
FrameSpan Whole(std::vector<int16_t> &s, int channel = -1)
{
    return FrameSpan{s.data(), int64_t(s.size()) / 2, 2, channel};
}
} // namespace

TEST(WaveEffects, AmplifyScalesThePeakAndSaturates)
{
    std::vector<int16_t> s = Sine(22050, 0.1);
    Amplify(Whole(s), 125);
    EXPECT_EQ(PeakOf(s), 10000);
    Amplify(Whole(s), 80);
    EXPECT_EQ(PeakOf(s), 8000);
    Amplify(Whole(s), 1000);
    EXPECT_EQ(PeakOf(s), 32768); // clipped at full scale, not wrapped
}

TEST(WaveEffects, ReverseTwiceIsTheIdentityAndReversesOrder)
{
    std::vector<int16_t> s = Sine(22050, 0.1);
    const std::vector<int16_t> original = s;
    Reverse(Whole(s));
    EXPECT_EQ(s[0], original[original.size() - 2]);
    EXPECT_EQ(s[1], original[original.size() - 1]);
    Reverse(Whole(s));
    EXPECT_EQ(s, original);
}

TEST(WaveEffects, NormalizeReachesTheAskedShareOfFullScale)
{
    std::vector<int16_t> s = Sine(22050, 0.1);
    Normalize(Whole(s), 100);
    EXPECT_EQ(PeakOf(s), 32767);
    Normalize(Whole(s), 75);
    EXPECT_EQ(PeakOf(s), 24575);
    std::vector<int16_t> silent(200, 0);
    Normalize(Whole(silent), 100);
    EXPECT_EQ(PeakOf(silent), 0);
}

// Long spans take a faster path than short ones; every 16-bit value, on both
// channels and on one, must come out as the per-sample formula gives it:
// v x gain, saturated, rounded halves to even.
TEST(WaveEffects, LongSpansScaleEverySampleValueAsTheFormulaGives)
{
    std::vector<int16_t> every(2 * 65536 * 2);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = int16_t(int(i * 7919 % 65536) - 32768); // each value, shuffled
    const auto expect = [](int16_t v, double g) {
        return int16_t(std::nearbyint(std::clamp(double(v) * g, -32768.0, 32767.0)));
    };
    const auto check = [&](const std::vector<int16_t> &in, const std::vector<int16_t> &out, double g,
                           int channel) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            const bool scaled = channel < 0 || int(i % 2) == channel;
            ASSERT_EQ(out[i], scaled ? expect(in[i], g) : in[i]) << "sample " << i << " gain " << g;
        }
    };
    for (const double percent : {80.0, 125.0, 37.3, 0.5, 250.0}) {
        for (const int channel : {-1, 1}) {
            std::vector<int16_t> s = every;
            Amplify(Whole(s, channel), percent);
            check(every, s, percent / 100.0, channel);
        }
    }
    std::vector<int16_t> quiet = every;
    for (int16_t &v : quiet)
        v = int16_t(v / 3); // peak 10922
    std::vector<int16_t> s = quiet;
    Normalize(Whole(s), 75);
    check(quiet, s, 32767.0 * 75 / 100.0 / 10922.0, -1);
    EXPECT_EQ(PeakOf(s), 24575);
}

TEST(WaveEffects, OneChannelLeavesTheOtherUntouched)
{
    std::vector<int16_t> s = Sine(22050, 0.1);
    const std::vector<int16_t> original = s;
    Invert(Whole(s, 0));
    for (std::size_t i = 0; i < s.size(); i += 2) {
        ASSERT_EQ(s[i], int16_t(-original[i]));
        ASSERT_EQ(s[i + 1], original[i + 1]);
    }
    NullAmplitude(Whole(s, 1));
    EXPECT_EQ(PeakOf(s, 2, 1), 0);
    EXPECT_EQ(PeakOf(s, 2, 0), 8000);
}

TEST(WaveEffects, FadesRampFromStartToEnd)
{
    std::vector<int16_t> s(2000, 10000);
    Fade(Whole(s), 0, 100);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[s.size() - 1], 10000);
    EXPECT_NEAR(s[1000], 5000, 10);
    std::vector<int16_t> t(2000, 10000);
    Fade(Whole(t), 100, 0);
    EXPECT_EQ(t[0], 10000);
    EXPECT_EQ(t[t.size() - 1], 0);
}

TEST(WaveEffects, EchoRepeatsAnImpulseAfterTheDelayAtTheDecay)
{
    const int rate = 1000; // one frame per millisecond
    std::vector<int16_t> s(2 * 400, 0);
    s[0] = 16000;
    Echo(Whole(s), rate, 100, 50);
    EXPECT_EQ(s[2 * 100], 8000);
    EXPECT_EQ(s[2 * 200], 4000); // the echo echoes again
    EXPECT_EQ(s[2 * 50], 0);
}

TEST(WaveEffects, StretchChangesTheLengthByThePercent)
{
    std::vector<int16_t> s = Sine(22050, 0.1);
    const std::vector<int16_t> out = Stretch(s.data(), int64_t(s.size()) / 2, 2, 120);
    EXPECT_EQ(out.size() / 2, std::size_t(std::lrint(s.size() / 2 * 1.2)));
    EXPECT_EQ(out[0], s[0]);
    EXPECT_NEAR(out[out.size() - 2], s[s.size() - 2], 1);
}

TEST(WaveEffects, DeleteSilenceShortensLongQuietRunsOnly)
{
    const int rate = 1000;
    std::vector<int16_t> s;
    auto add = [&](int frames, int16_t v) { s.insert(s.end(), std::size_t(frames * 2), v); };
    add(100, 5000);
    add(500, 0); // long: cut to 100
    add(100, 5000);
    add(50, 3); // short and under the threshold: kept
    add(100, 5000);
    const std::vector<int16_t> out = DeleteSilence(s.data(), int64_t(s.size()) / 2, 2, rate, 10, 300, 100);
    EXPECT_EQ(out.size() / 2, std::size_t(100 + 100 + 100 + 50 + 100));
}

TEST(WaveBuffer, UndoRestoresBitForBitAndRedoReapplies)
{
    WaveBuffer b;
    b.Reset(22050, 2, Sine(22050, 0.2));
    const std::vector<int16_t> original = b.Samples();
    b.Modify(100, 1000, [](int16_t *f, int64_t n) { Normalize(FrameSpan{f, n, 2, -1}, 100); });
    const std::vector<int16_t> normalized = b.Samples();
    b.Replace(50, 200, {});                        // a cut
    b.Replace(10, 0, std::vector<int16_t>(60, 7)); // an insertion
    ASSERT_TRUE(b.CanUndo());
    b.Undo();
    b.Undo();
    EXPECT_EQ(b.Samples(), normalized);
    b.Undo();
    EXPECT_EQ(b.Samples(), original);
    EXPECT_FALSE(b.CanUndo());
    b.Redo();
    EXPECT_EQ(b.Samples(), normalized);
    b.Redo();
    b.Redo();
    EXPECT_EQ(b.Frames(), original.size() / 2 - 200 + 30);
    EXPECT_FALSE(b.CanRedo());
    b.Undo();
    b.Modify(0, 10, [](int16_t *f, int64_t) { f[0] = 1; }); // a new edit drops the redo
    EXPECT_FALSE(b.CanRedo());
}

// Undo and redo of a same-length edit trade the data in place, and a new edit
// after an undo reuses the dropped redo data's room: the wave and the history
// stay exact through repeated rounds.
TEST(WaveBuffer, RepeatedEditUndoRoundsStayExact)
{
    WaveBuffer b;
    b.Reset(22050, 2, Sine(22050, 0.5));
    const std::vector<int16_t> original = b.Samples();
    const auto normalize = [](int16_t *f, int64_t n) { Normalize(FrameSpan{f, n, 2, -1}, 100); };
    b.Modify(0, b.Frames(), normalize);
    const std::vector<int16_t> normalized = b.Samples();
    for (int round = 0; round < 3; ++round) {
        b.Undo();
        ASSERT_EQ(b.Samples(), original);
        b.Modify(0, b.Frames(), normalize); // takes the redo step's room
        ASSERT_EQ(b.Samples(), normalized);
        EXPECT_FALSE(b.CanRedo());
    }
    b.Undo();
    b.Redo();
    EXPECT_EQ(b.Samples(), normalized);
    b.Undo();
    b.Modify(10, 20, [](int16_t *f, int64_t) { f[0] = 1; }); // far smaller: gets its own room
    b.Undo();
    EXPECT_EQ(b.Samples(), original);
    EXPECT_FALSE(b.CanUndo());
}

// A long wave's undo data takes blocks of many megabytes, which come from
// memory mapped for them alone: several side by side, of sizes that are no
// whole number of pages, stay exact through undo and redo and through a new
// edit that takes a dropped redo block over.
TEST(WaveBuffer, LongWavesUndoDataStaysExact)
{
    std::vector<int16_t> wave(std::size_t(2'200'001) * 2);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = int16_t(uint32_t(i * 2654435761u) >> 16);
    WaveBuffer b;
    b.Reset(44100, 2, wave);
    const auto reverse = [](int16_t *f, int64_t n) { Reverse(FrameSpan{f, n, 2, -1}); };
    const auto invert = [](int16_t *f, int64_t n) { Invert(FrameSpan{f, n, 2, -1}); };
    std::vector<std::vector<int16_t>> states{wave};
    b.Modify(0, b.Frames(), reverse);
    states.push_back(b.Samples());
    b.Modify(1, 2'199'999, invert);
    states.push_back(b.Samples());
    b.Replace(3, 2'100'001, std::vector<int16_t>(6, 5));
    states.push_back(b.Samples());
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        b.Undo();
        ASSERT_EQ(b.Samples(), states[i - 1]);
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        b.Redo();
        ASSERT_EQ(b.Samples(), states[i]);
    }
    b.Undo();
    b.Modify(2, 2'000'000, reverse); // takes the undone cut's block
    const std::vector<int16_t> reversed = b.Samples();
    EXPECT_FALSE(b.CanRedo());
    b.Undo();
    EXPECT_EQ(b.Samples(), states[2]);
    b.Redo();
    EXPECT_EQ(b.Samples(), reversed);
}

// Over the history limit the oldest steps go, and an edit takes over the room
// of a step it pushes out, never of one that stays: what is left undoes and
// redoes exactly.
TEST(WaveBuffer, TheOldestStepsGiveWayToTheHistoryLimit)
{
    WaveBuffer b(1300);
    b.Reset(22050, 2, Sine(22050, 300.0 / 22050)); // 600 samples
    const auto invert = [](int16_t *f, int64_t n) { Invert(FrameSpan{f, n, 2, -1}); };
    const auto reverse = [](int16_t *f, int64_t n) { Reverse(FrameSpan{f, n, 2, -1}); };
    b.Modify(0, 300, invert); // 600 kept
    const std::vector<int16_t> first = b.Samples();
    b.Modify(10, 100, reverse); // 800 kept
    std::vector<std::vector<int16_t>> states{b.Samples()};
    b.Modify(0, 300, reverse); // 1400: the first step goes, its room fits
    states.push_back(b.Samples());
    b.Undo();
    b.Undo();
    EXPECT_EQ(b.Samples(), first);
    EXPECT_FALSE(b.CanUndo());
    b.Redo();
    b.Redo();
    b.Modify(0, 300, invert); // 1400: the second step goes, too small; the third stays
    states.push_back(b.Samples());
    b.Modify(20, 50, invert); // 1300: all stay
    states.push_back(b.Samples());
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        b.Undo();
        EXPECT_EQ(b.Samples(), states[i - 1]);
    }
    EXPECT_FALSE(b.CanUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        b.Redo();
        EXPECT_EQ(b.Samples(), states[i]);
    }
}

TEST(WaveBuffer, AppendedTakeIsOneUndoStep)
{
    WaveBuffer b;
    b.Reset(22050, 2, std::vector<int16_t>(20, 1));
    b.BeginAppend();
    const std::vector<int16_t> block(100, 5);
    b.Append(block.data(), 50);
    b.Append(block.data(), 50);
    b.EndAppend();
    EXPECT_EQ(b.Frames(), 110);
    b.Undo();
    EXPECT_EQ(b.Samples(), std::vector<int16_t>(20, 1));
}
