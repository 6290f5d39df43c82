/*
 * Tests the sources that a recording takes its accompaniment from: a MIDI file rendered to a wave,
 * a live synthesizer mixed into each recorded block, and a loaded wave mixed from its start. Tests
 * that need the default sound font skip when it is absent. MIDI files are written byte by byte
 * into a fresh directory and judged by their rendered length and by RMS levels over time windows.
 * The synthesizer tests send note messages straight to a synth that has no audio driver, and then
 * pull blocks through MixInto.
 */
#include "audio/RecordSources.h"

#include "AudioFixtures.h"
#include "WaveFixtures.h"
#include "audio/WavePlayer.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/SystemMidiDevices.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::audio;

namespace {

std::shared_ptr<platform::FluidSynthMidiOut> QuietSynth()
{
    // The audio driver list is emptied, so no driver renders the synthesizer on its own; only the
    // callers that pull blocks do.
    platform::FluidSynthOptions o;
    o.soundFont = platform::kDefaultSoundFont;
    o.audioDrivers.clear();
    // A null result is what the tests take to mean that no sound font could be loaded.
    return platform::FluidSynthMidiOut::Create(o);
}

// One track, 480 ticks a quarter at 120 bpm: middle C for one quarter.
void WriteOneNoteMidi(const std::filesystem::path &path)
{
    const unsigned char bytes[] = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,
                                   0,    1,    0x01, 0xe0, 'M',  'T',  'r',  'k',  0,    0,
                                   0,    19,   0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, // tempo 500000
                                   0x00, 0x90, 60,   100,                                // note on
                                   0x83, 0x60, 0x80, 60,   0, // 480 ticks later: off
                                   0x00, 0xff, 0x2f, 0x00};
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is rendered.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// Seconds become sample indexes as frames times channels. For example, 0.45 s at 22050 Hz stereo
// is frame 9922 and index 19844. The end is clamped to the sample count, and an empty or inverted
// window gives 0.
double RmsBetween(const WaveData &d, double from, double to)
{
    const auto a = std::size_t(from * d.Rate) * std::size_t(d.Channels);
    const auto b = std::min(d.Samples.size(), std::size_t(to * d.Rate) * std::size_t(d.Channels));
    return b > a ? wavetest::Rms(d.Samples.data() + a, b - a) : 0.0;
}

} // namespace

TEST(RecordSources, MidiAccompanimentRendersItsNotesInTime)
{
    if (!std::filesystem::exists(platform::kDefaultSoundFont))
        GTEST_SKIP() << "no sound font";
    const auto dir = audiotest::FreshDir("midi-render");
    WriteOneNoteMidi(dir / "one.mid");
    WaveData d;
    std::string error;
    ASSERT_TRUE(RenderMidiFile((dir / "one.mid").string(), platform::kDefaultSoundFont, 22050, d, error))
        << error;
    // A quarter note at 120 bpm lasts 0.5 s, so about 2 s of the expected 2.5 s come after the
    // note-off.
    EXPECT_NEAR(double(d.Frames()) / 22050, 2.5, 0.01); // the note and the release tail
    // This window lies wholly inside the sounding note.
    EXPECT_GT(RmsBetween(d, 0.0, 0.45), 100.0);
    // The window from 1.5 s to 2.5 s must be at least twenty times quieter than the note, which
    // shows the note-off took effect at its time.
    EXPECT_LT(RmsBetween(d, 1.5, 2.5), RmsBetween(d, 0.0, 0.45) / 20);
    std::ofstream(dir / "bad.mid") << "not a midi file";
    // The same WaveData and error string are reused, and a text file must make rendering fail with
    // a message.
    EXPECT_FALSE(RenderMidiFile((dir / "bad.mid").string(), platform::kDefaultSoundFont, 22050, d, error));
    EXPECT_FALSE(error.empty());
}

TEST(RecordSources, ScoreSoundFollowsTheRecordingClockWithoutADriver)
{
    std::shared_ptr<platform::FluidSynthMidiOut> synth = QuietSynth();
    if (!synth)
        GTEST_SKIP() << "no sound font";
    ScoreSoundSource source(synth);
    std::vector<int16_t> block(2205 * 2, 0);
    source.MixInto(block.data(), 2205, 22050, 2);
    // The synthesizer has received no note, so the first block stays at its zeros.
    EXPECT_EQ(wavetest::PeakOf(block), 0) << "nothing plays yet";
    // The message packs the status in the low byte, the key in the next byte and the velocity in
    // the third: a note-on for key 60 at velocity 110.
    synth->ShortMessage(0x90 | 60 << 8 | 110 << 16);
    // There are three blocks of 0.1 s each, and only the last one is measured. This gives the note
    // time to sound after its attack.
    for (int i = 0; i < 3; ++i) {
        std::fill(block.begin(), block.end(), int16_t(0));
        source.MixInto(block.data(), 2205, 22050, 2);
    }
    EXPECT_GT(wavetest::Rms(block.data(), block.size()), 50.0);
}

// Without a driver nothing renders the synthesizer between recordings: the
// notes of earlier playbacks, never heard, must not all sound at once at the
// start of the next take.
TEST(RecordSources, ScoreSoundStartsWithoutTheUnheardNotesOfEarlierPlaybacks)
{
    std::shared_ptr<platform::FluidSynthMidiOut> synth = QuietSynth();
    if (!synth)
        GTEST_SKIP() << "no sound font";
    // Forty keys are struck and every second one is released, so both held and released notes are
    // waiting while nothing renders.
    for (int key = 40; key < 80; ++key)
        synth->ShortMessage(std::uint32_t(0x90 | key << 8 | 120 << 16));
    for (int key = 40; key < 80; key += 2)
        synth->ShortMessage(std::uint32_t(0x80 | key << 8));
    ScoreSoundSource source(synth);
    std::vector<int16_t> block(2205 * 2, 0);
    source.MixInto(block.data(), 2205, 22050, 2);
    // A source made after those notes must start silent: neither the held nor the released ones
    // may sound in its first block.
    EXPECT_EQ(wavetest::PeakOf(block), 0);
    synth->ShortMessage(0x90 | 60 << 8 | 110 << 16);
    for (int i = 0; i < 3; ++i) {
        std::fill(block.begin(), block.end(), int16_t(0));
        source.MixInto(block.data(), 2205, 22050, 2);
    }
    EXPECT_GT(wavetest::Rms(block.data(), block.size()), 50.0) << "the take's own notes sound";
}

TEST(RecordSources, RecordingOverTheScoreTakesTheSynthesizerWithTheMicrophoneOff)
{
    std::shared_ptr<platform::FluidSynthMidiOut> synth = QuietSynth();
    if (!synth)
        GTEST_SKIP() << "no sound font";
    auto device = std::make_unique<NullAudioBackend>();
    NullAudioBackend *input = device.get();
    // Every input sample is 20000, so any input that reached the take would show in its peak.
    input->Generator = [](int64_t, int) { return int16_t(20000); }; // a loud microphone
    WavePlayer player(std::move(device));
    auto source = std::make_shared<ScoreSoundSource>(synth);
    // The lambda holds its own shared_ptr, so the source lives as long as the player keeps the
    // callback.
    player.RecordMix = [source](int16_t *f, long n, int rate, int ch) { source->MixInto(f, n, rate, ch); };
    player.RecordInput = false;
    player.Record();
    synth->ShortMessage(0x90 | 64 << 8 | 110 << 16);
    // Ten advances of 2205 frames add up to the 22050 frames checked below.
    for (int i = 0; i < 10; ++i) {
        input->Advance(2205);
        player.Pump();
    }
    player.Stop();
    EXPECT_EQ(player.SampleCount(), 22050);
    const std::vector<int16_t> &s = player.Buffer().Samples();
    // The note is measured in the second half of the take, well after it was struck.
    EXPECT_GT(wavetest::Rms(s.data() + s.size() / 2, s.size() / 2), 50.0);
    // A peak below the microphone's constant 20000 shows that the input samples were left out of
    // the mix.
    EXPECT_LT(wavetest::PeakOf(s), 20000);
}

TEST(RecordSources, AccompanimentIsMixedFromItsStartAndStopsAtItsEnd)
{
    WaveData a;
    a.Rate = 22050;
    a.Channels = 2;
    // The 200 samples are 100 stereo frames, each at 1000.
    a.Samples.assign(200, 1000);
    BufferSource source(a);
    std::vector<int16_t> block(160, 500);
    source.MixInto(block.data(), 80, 22050, 2);
    // Mixing adds to the block rather than replacing it: 500 plus 1000 gives 1500.
    EXPECT_EQ(block, std::vector<int16_t>(160, 1500));
    std::vector<int16_t> rest(160, 0);
    // The second call continues at frame 80. Only 20 frames (40 samples) remain, so rest[39] is
    // the last one filled and rest[40] keeps its zero.
    source.MixInto(rest.data(), 80, 22050, 2);
    EXPECT_EQ(rest[39], 1000);
    EXPECT_EQ(rest[40], 0);
}

// A MIDI accompaniment of a few bytes whose timing states days of sound (one
// huge delta time; a slow tempo over a long gap) ended the editor with
// std::bad_alloc: its length is now refused before anything is rendered,
// past the 4 GiB a WAV of the take could hold, as that file's error.
TEST(RecordSources, AMidiFileStatingDaysOfSoundIsRefusedBeforeItIsRendered)
{
    if (!std::filesystem::exists(platform::kDefaultSoundFont))
        GTEST_SKIP() << "no sound font";
    const auto dir = audiotest::FreshDir("midi-too-long");
    struct Case
    {
        const char *name;
        std::vector<unsigned char> track;
    };
    const Case cases[] = {
        {"huge-delta.mid",
         {0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 100, 0x00, 0xff, 0x2f,
          0x00}}, // tempo 500000, then 268,435,455 ticks later a note
        {"slow-tempo.mid",
         {0x00, 0xff, 0x51, 0x03, 0xff, 0xff, 0xff, 0x88, 0x80, 0x80, 0x00, 0x90, 60, 100, 0x00, 0xff, 0x2f,
          0x00}}, // 16.7 s a quarter, then 2,097,152 ticks later a note
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The track length is stored as the last header byte alone, which holds because each
        // case's track is only 18 bytes.
        std::vector<unsigned char> bytes = {
            'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
            1,   0x01, 0xe0, 'M', 'T', 'r', 'k', 0, 0, 0, (unsigned char)c.track.size()};
        bytes.insert(bytes.end(), c.track.begin(), c.track.end());
        // The 22 header bytes plus the 18 track bytes give 40.
        EXPECT_EQ(bytes.size(), 40u);
        std::ofstream(dir / c.name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        WaveData d;
        std::string error;
        EXPECT_FALSE(
            LoadAccompaniment((dir / c.name).string(), platform::kDefaultSoundFont, 44100, 2, d, error));
        // The error must carry the length refusal's wording and not a generic failure.
        EXPECT_NE(error.find("너무 깁니다"), std::string::npos) << error;
        // The output stays empty, which shows the refusal came before any rendering.
        EXPECT_TRUE(d.Samples.empty());
    }
}
