#include "platform/SystemMidiDevices.h"

#include "platform/MidiOut.h"
#include "platform/RtMidiPortOut.h"

#include <QSettings>

namespace tavrino::platform {

QString SoundFontPath()
{
    return QSettings()
        .value(QStringLiteral("Midi/SoundFont"), QString::fromUtf8(kDefaultSoundFont))
        .toString();
}

void InstallSystemMidiDevices()
{
    FluidSynthOptions options;
    options.soundFont = SoundFontPath().toStdString();
    InstallMidiDevices(options);
}

void InstallMidiDevices(const FluidSynthOptions &synth)
{
    SetMidiMapperDevice(FluidSynthMidiOut::Create(synth));
    ClearMidiOutDevices();
    for (auto &port : RtMidiPortOut::ListPorts())
        AddMidiOutDevice(std::move(port));
}

void RemoveSystemMidiDevices()
{
    ClearMidiOutDevices();
    SetMidiMapperDevice(nullptr);
}

} // namespace tavrino::platform
