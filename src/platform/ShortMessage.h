#pragma once

// MIDI short messages packed into one 32-bit value: status in the low byte,
// first data byte in the second, second data byte in the third.

#include <cstddef>
#include <cstdint>

namespace tavrino::platform {

inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kKeyPressure = 0xA0;
inline constexpr std::uint8_t kControlChange = 0xB0;
inline constexpr std::uint8_t kProgramChange = 0xC0;
inline constexpr std::uint8_t kChannelPressure = 0xD0;
inline constexpr std::uint8_t kPitchBend = 0xE0;

// Channel and data are kept inside their fields (0-15, 0-127), so that a
// value out of range cannot spill into the status or the other data byte.
constexpr std::uint32_t PackShortMessage(std::uint8_t kind, int channel, int data1, int data2 = 0)
{
    auto data = [](int v) { return std::uint32_t(v < 0 ? 0 : v > 127 ? 127 : v); };
    return std::uint32_t(kind & 0xF0) | std::uint32_t(channel & 0x0F) | data(data1) << 8 | data(data2) << 16;
}

constexpr std::uint8_t ShortMessageStatus(std::uint32_t m)
{
    return std::uint8_t(m & 0xFF);
}
constexpr int ShortMessageData1(std::uint32_t m)
{
    return int(m >> 8 & 0x7F);
}
constexpr int ShortMessageData2(std::uint32_t m)
{
    return int(m >> 16 & 0x7F);
}

// Bytes the message takes on the wire: 3, 2 for program change and channel
// pressure, 0 for what a short message cannot carry (running status, system
// messages).
constexpr std::size_t ShortMessageLength(std::uint32_t m)
{
    const std::uint8_t status = ShortMessageStatus(m);
    if (status < 0x80 || status >= 0xF0)
        return 0;
    const std::uint8_t kind = status & 0xF0;
    return kind == kProgramChange || kind == kChannelPressure ? 2 : 3;
}

} // namespace tavrino::platform
