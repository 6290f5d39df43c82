// How loud the built-in synthesizer plays a score, measured on its rendered
// 16-bit sound as "scoretool play" writes it and live playback hears it.

#include "common/ScoreFixtures.h"
#include "model/ElementOrder.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/SystemMidiDevices.h"
#include "playback/PlayRender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace tavrino;

namespace {

constexpr int kRate = 44100;

struct Level
{
    double PeakDb = -200;
    double RmsDb = -200; // over the stretch that sounds
    int FullScale = 0;   // samples at the 16-bit limits
};

double Db(double v)
{
    return 20.0 * std::log10(std::max(v, 1e-10) / 32768.0);
}

// The score's playback as "scoretool play" renders it: 16-bit stereo.
std::vector<int16_t> RenderSound(model::Score &score)
{
    platform::FluidSynthOptions o;
    o.soundFont = platform::kDefaultSoundFont;
    o.audioDrivers.clear();
    o.sampleRate = kRate;
    const auto synth = platform::FluidSynthMidiOut::Create(o);
    EXPECT_NE(synth, nullptr) << "sound font " << o.soundFont << " missing: run scripts/setup.sh";
    if (!synth)
        return {};
    std::vector<int16_t> sound;
    std::int64_t elapsed = 0;
    const playback::PerformBuildResult r = playback::RenderPlayback(
        score, model::ScoreView(), 1, [&](std::uint32_t m) { synth->ShortMessage(m); },
        [&](std::uint32_t ms) {
            elapsed += ms;
            const std::size_t at = sound.size();
            const auto frames = int(elapsed * kRate / 1000 - std::int64_t(at / 2));
            sound.resize(at + std::size_t(frames) * 2);
            synth->RenderInterleaved(sound.data() + at, frames);
        });
    EXPECT_TRUE(r) << r.Message;
    return sound;
}

Level Render(model::Score &score)
{
    const std::vector<int16_t> sound = RenderSound(score);
    Level l;
    int peak = 0;
    double sum = 0;
    std::size_t counted = 0;
    for (int16_t s : sound) {
        peak = std::max(peak, std::abs(int(s)));
        l.FullScale += s == 32767 || s == -32768;
    }
    // The level while the notes sound: samples above -60 dBFS.
    for (int16_t s : sound)
        if (std::abs(int(s)) > 32)
            sum += double(s) * s, ++counted;
    l.PeakDb = Db(peak);
    l.RmsDb = Db(counted ? std::sqrt(sum / double(counted)) : 0.0);
    return l;
}

// Staves playing eighth notes through measures 1..measures, each staff on
// its own channel and program, at one velocity.
model::Score Music(int staves, int measures, uint8_t velocity)
{
    model::Score score = test::MakeScore(staves, measures);
    static const uint8_t kPrograms[] = {0, 48, 40, 42, 56, 60, 68, 71, 73, 19, 32, 24, 52, 57, 61, 70};
    static const int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int s = 1; s <= staves; ++s) {
        const auto channel = uint8_t(s <= 9 ? s - 1 : s); // channel 10 is the drums
        score.StaffData[std::size_t(s)].Channel = channel;
        score.StaffData[std::size_t(s)].Program = kPrograms[(s - 1) % 16];
        // The staves spread over four octaves, each on a tone of the chord.
        const int base = 36 + 12 * ((s - 1) % 4) + (s - 1) / 4 % 3 * 4;
        for (int m = 1; m <= measures; ++m)
            for (int q = 0; q < 8; ++q) {
                const int key = staves == 1 ? 60 + kScale[(q + m) % 8] : base + kScale[q % 3 * 2];
                const int32_t e = test::AppendNote(score, int16_t(s), int16_t(m), float(q) / 2,
                                                   model::SymNoteEighth, uint8_t(key));
                score.ScoreData[std::size_t(e)].Channel = channel;
                score.NoteData.back().Velocity = velocity;
                score.NoteData.back().Duration = 60;
                score.NoteData.back().Program = kPrograms[(s - 1) % 16];
                model::PlaceElementInOrder(score, e);
            }
    }
    model::SetMeasureFirstElements(score);
    return score;
}

// Root mean square of the stereo sound from `from` to `to` seconds, in dBFS.
double RmsDbOf(const std::vector<int16_t> &sound, double from, double to)
{
    const auto first = std::size_t(from * kRate) * 2;
    const auto last = std::min(sound.size(), std::size_t(to * kRate) * 2);
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += double(sound[i]) * sound[i];
    return Db(last > first ? std::sqrt(sum / double(last - first)) : 0.0);
}

} // namespace

// A melody at mezzo-forte is heard at a working level, and a full orchestra
// at the top velocity still fits in 16 bits without clipping.
TEST(SynthLevel, AMelodyIsClearlyHeardAndATuttiDoesNotClip)
{
    model::Score melody = Music(1, 2, 80);
    const Level m = Render(melody);
    EXPECT_NEAR(m.PeakDb, -12, 3) << "rms " << m.RmsDb;
    EXPECT_EQ(m.FullScale, 0);

    model::Score tutti = Music(16, 2, 127);
    const Level t = Render(tutti);
    EXPECT_LT(t.PeakDb, -0.1) << "rms " << t.RmsDb;
    EXPECT_EQ(t.FullScale, 0);
    EXPECT_GT(t.RmsDb, m.RmsDb); // louder, not squeezed below the melody
}

// The rendered sound holds the last note to its end and then dies away: an
// organ's whole note at 60 a minute sounds at full level to its fourth
// second, and the file ends a second later, quiet.
TEST(RenderedSound, AFinalWholeNoteSoundsItsLengthAndFadesBeforeTheEnd)
{
    model::Score score = test::MakeScore(1, 1);
    score.FileInfo.Tempo = 60;
    score.StaffData[1].Program = 19; // church organ
    const int32_t e = test::AppendNote(score, 1, 1, 0.0f, model::SymNoteWhole, 60);
    score.NoteData.back().Duration = 480;
    score.NoteData.back().Program = 19;
    model::PlaceElementInOrder(score, e);
    model::SetMeasureFirstElements(score);
    const std::vector<int16_t> sound = RenderSound(score);
    EXPECT_EQ(sound.size(), std::size_t(5 * kRate) * 2) << "four seconds and the release";
    const double held = RmsDbOf(sound, 0.5, 1.0);
    EXPECT_GT(held, -40.0);
    EXPECT_NEAR(RmsDbOf(sound, 3.8, 3.95), held, 3.0) << "still held near its end";
    EXPECT_LT(RmsDbOf(sound, 4.95, 5.0), held - 40.0) << "silent where the file ends";
}
