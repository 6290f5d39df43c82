#include "platform/SystemMidiDevices.h"

#include "platform/DataFolder.h"
#include "platform/MidiOut.h"
#include "platform/RtMidiPortOut.h"

#include <filesystem>

namespace tavrino::platform {

QString SoundFontPath()
{
    return ProgramSetting(QStringLiteral("Midi/SoundFont"), QString::fromUtf8(kDefaultSoundFont)).toString();
}

void InstallSystemMidiDevices()
{
    FluidSynthOptions options;
    options.soundFont = SoundFontPath().toStdString();
    InstallMidiDevices(options);
}

void InstallMidiDevices(const FluidSynthOptions &synth)
{
    // The synthesizer is made and its font read on a worker thread; only a
    // font that is not there at all is known at once.
    std::error_code error;
    if (!synth.soundFont.empty() && std::filesystem::is_regular_file(synth.soundFont, error))
        SetMidiMapperDevice(FluidSynthMidiOut::CreateInBackground(synth));
    else
        SetMidiMapperDevice(nullptr);
    ClearMidiOutDevices();
    for (auto &port : RtMidiPortOut::ListPorts())
        AddMidiOutDevice(std::move(port));
}

void StartMidiMapperLoading()
{
    if (auto *synth = dynamic_cast<FluidSynthMidiOut *>(MidiMapperDevice().get()))
        synth->StartLoading();
}

void RemoveSystemMidiDevices()
{
    ClearMidiOutDevices();
    SetMidiMapperDevice(nullptr);
}

} // namespace tavrino::platform
