#include "platform/RtMidiPortOut.h"

#include "platform/ShortMessage.h"

#include <filesystem>
#include <rtmidi/RtMidi.h>

namespace tavrino::platform {

namespace {

constexpr const char *kClientName = "Tavrino";

// Failures after construction are read from the port state; without this the
// library would print them and throw.
void IgnoreError(RtMidiError::Type, const std::string &, void *) {}

// Only the ALSA sequencer is asked: the library's default could be a JACK
// client, which must not be made without a running server. Throws when the
// system has no sequencer.
std::unique_ptr<RtMidiOut> NewClient()
{
    auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
    out->setErrorCallback(&IgnoreError, nullptr);
    return out;
}

} // namespace

std::vector<std::shared_ptr<RtMidiPortOut>> RtMidiPortOut::ListPorts()
{
    std::vector<std::shared_ptr<RtMidiPortOut>> ports;
    // Without the sequencer's device the client cannot be made; asking would
    // only print the library's complaint.
    std::error_code ec;
    if (!std::filesystem::exists("/dev/snd/seq", ec))
        return ports;
    try {
        const auto client = NewClient();
        const unsigned n = client->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            std::string name = client->getPortName(i);
            if (!name.empty())
                ports.push_back(std::make_shared<RtMidiPortOut>(std::move(name)));
        }
    } catch (const RtMidiError &) {
        // No sequencer: the synthesizer is the only device.
    }
    return ports;
}

RtMidiPortOut::RtMidiPortOut(std::string portName) : portName_(std::move(portName)) {}

RtMidiPortOut::~RtMidiPortOut() = default;

bool RtMidiPortOut::Open()
{
    if (out_) {
        ++opens_;
        return true;
    }
    try {
        auto client = NewClient();
        const unsigned n = client->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            if (client->getPortName(i) != portName_)
                continue;
            client->openPort(i, kClientName);
            if (!client->isPortOpen())
                return false;
            out_ = std::move(client);
            opens_ = 1;
            return true;
        }
    } catch (const RtMidiError &) {
    }
    return false;
}

void RtMidiPortOut::ShortMessage(std::uint32_t message)
{
    const std::size_t length = ShortMessageLength(message);
    if (!out_ || length == 0)
        return;
    const unsigned char bytes[3] = {ShortMessageStatus(message), (unsigned char)ShortMessageData1(message),
                                    (unsigned char)ShortMessageData2(message)};
    out_->sendMessage(bytes, length);
}

void RtMidiPortOut::Close()
{
    if (out_ && --opens_ <= 0) {
        out_.reset();
        opens_ = 0;
    }
}

} // namespace tavrino::platform
