#include "platform/FluidSynthMidiOut.h"
#include "platform/MidiOut.h"
#include "platform/ShortMessage.h"
#include "platform/SystemMidiDevices.h"

#include <benchmark/benchmark.h>

using namespace tavrino::platform;

namespace {

// 10,000 short messages through the MIDI Mapper's synthesizer, as a dense
// piece sends them: Note On and Note Off pairs over 16 channels and four
// octaves, with a controller change every tenth message. No audio driver, so
// only the cost of taking the messages is measured.
void BM_MapperShortMessages(benchmark::State &state)
{
    FluidSynthOptions options;
    options.soundFont = kDefaultSoundFont;
    options.audioDrivers.clear();
    std::shared_ptr<FluidSynthMidiOut> synth = FluidSynthMidiOut::Create(options);
    if (!synth) {
        state.SkipWithError("sound font missing");
        return;
    }
    SetMidiMapperDevice(synth);
    MidiHandle h = 0;
    MidiOutOpen(h, MidiMapperId);
    constexpr int kMessages = 10000;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            const int channel = (i / 2) % 16;
            const int key = 36 + (i / 2) % 48;
            std::uint32_t m = i % 2 == 0 ? PackShortMessage(kNoteOn, channel, key, 100)
                                         : PackShortMessage(kNoteOff, channel, key);
            if (i % 10 == 9)
                m = PackShortMessage(kControlChange, channel, 64, i % 20 == 9 ? 127 : 0);
            MidiOutShortMsg(h, m);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    MidiOutClose(h);
    SetMidiMapperDevice(nullptr);
}
BENCHMARK(BM_MapperShortMessages)->Unit(benchmark::kMillisecond);

} // namespace
