#pragma once

#include "platform/FluidSynthMidiOut.h"

#include <QString>

namespace tavrino::platform {

// The sound font of the MIDI Mapper: the setting "Midi/SoundFont", by default
// the General MIDI font that the Debian package timgm6mb-soundfont installs.
QString SoundFontPath();
inline constexpr const char *kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Puts the system's MIDI outputs into the device registry before the main
// window lists them: the synthesizer as the MIDI Mapper and the sequencer's
// output ports as devices 0..n-1. What is missing (sound font, sound card,
// sequencer) is left out without a message: a mapper without its sound font
// is the silent null device. The synthesizer is made and loads its sound font
// on a worker thread (StartMidiMapperLoading); a message sent before then
// waits for it.
void InstallSystemMidiDevices();
// The same with the synthesizer's options given (tests leave out the audio).
void InstallMidiDevices(const FluidSynthOptions &synth);

// Starts making the mapper's synthesizer on its worker thread, when the
// mapper is one and has not started yet. The editor calls it once its window
// is up, so that the loading shares nothing with the start (the library
// loader's lock, the cores).
void StartMidiMapperLoading();

// Releases them (and the audio output) while the program can still do so
// in order, before its static objects go.
void RemoveSystemMidiDevices();

} // namespace tavrino::platform
