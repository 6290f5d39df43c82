#pragma once

// Output ports of the ALSA sequencer (hardware synthesizers, MIDI interfaces,
// software synthesizers that register a port) as MIDI output devices.

#include "platform/MidiOut.h"

#include <memory>
#include <string>
#include <vector>

class RtMidiOut;

namespace tavrino::platform {

class RtMidiPortOut final : public MidiOutDevice
{
public:
    // One device per output port; none when the system has no sequencer.
    static std::vector<std::shared_ptr<RtMidiPortOut>> ListPorts();

    explicit RtMidiPortOut(std::string portName);
    ~RtMidiPortOut() override;

    std::string Name() const override { return portName_; }
    // Connects to the port by its name, which stays right when ports came or
    // went since they were listed; false when the port is gone or busy.
    bool Open() override;
    void ShortMessage(std::uint32_t message) override;
    void Close() override;

private:
    std::string portName_;
    std::unique_ptr<RtMidiOut> out_;
    int opens_ = 0;
};

} // namespace tavrino::platform
