/*
 * Tests the FluidSynth mapper by rendering audio offline and measuring its loudness. Notes sent
 * through MIDI handles sound, and they fade once released or once the handle closes. Messages sent
 * while the font loads in the background give the same samples as a synthesizer made with its font
 * loaded. A broken font leaves a silent synthesizer as the mapper, and a missing one leaves a null
 * device. Start-up device installation and the packing of short messages are checked too.
 */
#include "platform/FluidSynthMidiOut.h"
#include "platform/MidiOut.h"
#include "platform/ShortMessage.h"
#include "platform/SystemMidiDevices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

using namespace tavrino::platform;

namespace {

// Frame counts follow from this rate: 100 ms is 4410 frames.
constexpr int kRate = 44100;

// An empty driver list leaves AudioDriver() empty, so samples come only from calls to Render.
FluidSynthOptions RenderOnly(std::string soundFont = kDefaultSoundFont)
{
    FluidSynthOptions o;
    o.soundFont = std::move(soundFont);
    o.audioDrivers.clear();
    o.sampleRate = kRate;
    return o;
}

// Root mean square of both channels over ms of output.
double RenderRms(FluidSynthMidiOut &synth, int ms)
{
    // Integer division, e.g. 44100 x 100 / 1000 = 4410 frames.
    const int frames = kRate * ms / 1000;
    const auto n = static_cast<std::size_t>(frames);
    std::vector<float> left(n), right(n);
    synth.Render(left.data(), right.data(), frames);
    double sum = 0;
    for (int i = 0; i < frames; ++i)
        sum += double(left[std::size_t(i)]) * left[std::size_t(i)] +
               double(right[std::size_t(i)]) * right[std::size_t(i)];
    // Divides by the samples of both channels together, 2 x 4410 for 100 ms.
    return std::sqrt(sum / (2.0 * frames));
}

} // namespace

TEST(Synthesizer, PlayedNotesThroughTheMapperAreHeardAndEndWhenReleased)
{
    std::shared_ptr<FluidSynthMidiOut> synth = FluidSynthMidiOut::Create(RenderOnly());
    ASSERT_NE(synth, nullptr) << "sound font " << kDefaultSoundFont << " missing: run scripts/setup.sh";
    EXPECT_EQ(synth->AudioDriver(), "");
    SetMidiMapperDevice(synth);
    MidiHandle h = 0;
    ASSERT_EQ(MidiOutOpen(h, MidiMapperId), MidiNoError);

    // Before any note-on the output is silence, below 1e-6.
    EXPECT_LT(RenderRms(*synth, 100), 1e-6);

    MidiOutShortMsg(h, PackShortMessage(kProgramChange, 0, 0));
    for (int key : {60, 64, 67})
        MidiOutShortMsg(h, PackShortMessage(kNoteOn, 0, key, 100));
    // The chord's loudness is the reference that a released note must fall a hundredfold below.
    const double sounding = RenderRms(*synth, 400);
    EXPECT_GT(sounding, 0.01);

    for (int key : {60, 64, 67})
        MidiOutShortMsg(h, PackShortMessage(kNoteOff, 0, key));
    // Three seconds are rendered and thrown away so the release tails can fade before the level is
    // measured.
    RenderRms(*synth, 3000);
    EXPECT_LT(RenderRms(*synth, 100), sounding / 100);

    // A note left sounding is let go when the handle closes.
    MidiOutShortMsg(h, PackShortMessage(kNoteOn, 9, 38, 127)); // a drum on channel 10
    MidiOutShortMsg(h, PackShortMessage(kNoteOn, 1, 72, 110));
    EXPECT_GT(RenderRms(*synth, 200), 0.005);
    // No note-off is sent here, so only the close can end the drum and the channel 2 note.
    EXPECT_EQ(MidiOutClose(h), MidiNoError);
    RenderRms(*synth, 3000);
    EXPECT_LT(RenderRms(*synth, 100), sounding / 100);
}

TEST(Synthesizer, NoteOnWithVelocityZeroEndsTheNote)
{
    auto synth = FluidSynthMidiOut::Create(RenderOnly());
    ASSERT_NE(synth, nullptr);
    synth->ShortMessage(PackShortMessage(kNoteOn, 0, 60, 100));
    const double sounding = RenderRms(*synth, 300);
    // A note-on with velocity 0 acts as a note-off for key 60.
    synth->ShortMessage(PackShortMessage(kNoteOn, 0, 60, 0));
    RenderRms(*synth, 3000);
    EXPECT_LT(RenderRms(*synth, 100), sounding / 100);
}

TEST(Synthesizer, NotesSentWhileTheFontLoadsSoundAsOnceItIsIn)
{
    // The start-up's mapper: made at once, its font read on a worker thread.
    // Messages sent right away wait for the font; none is lost and the sound
    // is the one a synthesizer made with its font loaded makes.
    const auto early = FluidSynthMidiOut::CreateInBackground(RenderOnly());
    // Loading starts only here, so the messages below may arrive before the font is in.
    early->StartLoading();
    const auto loaded = FluidSynthMidiOut::Create(RenderOnly());
    ASSERT_NE(loaded, nullptr);
    for (FluidSynthMidiOut *synth : {early.get(), loaded.get()}) {
        synth->ShortMessage(PackShortMessage(kProgramChange, 0, 40));
        synth->ShortMessage(PackShortMessage(kNoteOn, 0, 67, 100));
        synth->ShortMessage(PackShortMessage(kNoteOn, 9, 38, 110));
    }
    // By this point the font is expected to be in, after the messages were handed over.
    EXPECT_TRUE(early->Ready());
    const int frames = kRate / 4;
    std::vector<float> earlyLeft(frames), earlyRight(frames), left(frames), right(frames);
    early->Render(earlyLeft.data(), earlyRight.data(), frames);
    loaded->Render(left.data(), right.data(), frames);
    // The samples must match exactly, so the early synthesizer must have applied the same messages
    // in the same order.
    EXPECT_EQ(earlyLeft, left);
    EXPECT_EQ(earlyRight, right);
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.05f);
}

TEST(Synthesizer, AFontThatDoesNotLoadLeavesTheMapperSilent)
{
    const std::string path = std::string(TAVRINO_TEST_OUTPUT) + "/not-a-sound-font.sf2";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file exists but holds only a header-like string, so it fails to load as a font.
    std::fputs("RIFF....sfbk but nothing more", f);
    std::fclose(f);
    InstallMidiDevices(RenderOnly(path));
    // A font that fails to load still leaves a FluidSynthMidiOut as the mapper, unlike the missing
    // file below, which installs a NullMidiOutDevice.
    auto *synth = dynamic_cast<FluidSynthMidiOut *>(MidiMapperDevice().get());
    ASSERT_NE(synth, nullptr);
    MidiHandle h = 0;
    ASSERT_EQ(MidiOutOpen(h, MidiMapperId), MidiNoError);
    // Messages are still accepted without error; the synthesizer renders exact zeros.
    EXPECT_EQ(MidiOutShortMsg(h, PackShortMessage(kNoteOn, 0, 60, 100)), MidiNoError);
    EXPECT_FALSE(synth->Ready());
    EXPECT_EQ(RenderRms(*synth, 100), 0.0);
    EXPECT_EQ(MidiOutClose(h), MidiNoError);
}

TEST(Synthesizer, AMissingSoundFontLeavesTheSilentMapper)
{
    // Create returns null both for a path that does not exist and for an empty path.
    EXPECT_EQ(FluidSynthMidiOut::Create(RenderOnly("/nonexistent/none.sf2")), nullptr);
    EXPECT_EQ(FluidSynthMidiOut::Create(RenderOnly("")), nullptr);

    InstallMidiDevices(RenderOnly("/nonexistent/none.sf2"));
    EXPECT_NE(dynamic_cast<NullMidiOutDevice *>(MidiMapperDevice().get()), nullptr);
    MidiOutCaps caps;
    EXPECT_EQ(MidiOutGetDevCaps(MidiMapperId, caps), MidiNoError);
    EXPECT_EQ(caps.ProductName, "MIDI Mapper");
    MidiHandle h = 0;
    EXPECT_EQ(MidiOutOpen(h, MidiMapperId), MidiNoError);
    // A raw note-on: status 0x90, key 60 times 256, velocity 100 times 65536.
    EXPECT_EQ(MidiOutShortMsg(h, 0x90 + 60 * 256 + 100 * 65536), MidiNoError);
}

TEST(Synthesizer, StartUpDevicesOpenWithoutASoundCardOrSequencer)
{
    // Whatever this machine has, the mapper is the synthesizer and opens; the
    // sequencer's ports, if any, are listed after it.
    FluidSynthOptions o = RenderOnly();
    // These drivers may be absent on the test machine; the mapper must open all the same.
    o.audioDrivers = {"pulseaudio", "alsa"};
    InstallMidiDevices(o);
    auto *synth = dynamic_cast<FluidSynthMidiOut *>(MidiMapperDevice().get());
    ASSERT_NE(synth, nullptr);
    MidiHandle h = 0;
    EXPECT_EQ(MidiOutOpen(h, MidiMapperId), MidiNoError);
    for (unsigned d = 0; d < MidiOutGetNumDevs(); ++d) {
        MidiOutCaps caps;
        EXPECT_EQ(MidiOutGetDevCaps(int(d), caps), MidiNoError);
        EXPECT_FALSE(caps.ProductName.empty());
    }
}

TEST(ShortMessage, PacksAndMeasuresEachKind)
{
    // Status is kind plus channel, then key x 256 and velocity x 65536.
    EXPECT_EQ(PackShortMessage(kNoteOn, 0, 60, 127), 0x90u + 60 * 256 + 127 * 65536);
    EXPECT_EQ(PackShortMessage(kProgramChange, 15, 5), 0xCFu + 5 * 256);
    // Out-of-range parts stay in their own fields.
    EXPECT_EQ(PackShortMessage(kControlChange, 17, 200, -4), 0xB1u + 127 * 256);
    // Note-on and pitch bend take three bytes, program change and channel pressure two; a data
    // byte such as 0x3C, and 0xF8, give 0.
    EXPECT_EQ(ShortMessageLength(0x90), 3u);
    EXPECT_EQ(ShortMessageLength(0xC3), 2u);
    EXPECT_EQ(ShortMessageLength(0xD0), 2u);
    EXPECT_EQ(ShortMessageLength(0xE0), 3u);
    EXPECT_EQ(ShortMessageLength(0x3C), 0u);
    EXPECT_EQ(ShortMessageLength(0xF8), 0u);
}
