#pragma once

#include <string>

namespace tavrino::audio {

// The MP3 encoder's settings as the MP3 options dialog edits them. Presets,
// alternative presets and an encoder command line set the same fields.
struct Mp3Config
{
    int SampleRate = 44100;
    int Channels = 2;       // 1 mono, 2 two channels
    int ChannelMode = 2;    // 1 stereo, 2 joint stereo, 3 forced joint stereo, 4 dual channels
    int Bitrate = 128;      // kbit/s; the minimum with variable bitrate
    int EncoderQuality = 5; // 0 best .. 9 fastest
    int VbrMethod = -1;     // -1 none (constant), 0 default, 1 old, 2 new, 3 mtrh, 4 average (ABR)
    int MaxVbrBitrate = 320;
    int VbrQuality = 4; // 0 best .. 9
    int AbrBitrate = 128;
    bool WriteVbrHeader = true;
    bool EnforceMinBitrate = false;
    int HighpassFrequency = -1; // Hz, -1 = the encoder's choice
    int HighpassWidth = 0;
    int LowpassFrequency = -1;
    int LowpassWidth = 0;
    int AthControl = 0; // 0 default, 1 only, 2 disabled, 3 only for short blocks
    int Emphasis = 0;   // 0 none, 1 50/15 microseconds, 2 CCITT J.17
    bool StrictIso = false;
    bool ShortBlocks = true;
    bool BitReservoir = true;
    bool BlockTypesDiffer = false;
    bool CrcProtection = false;

    // Presets 1..11: "Phone", "SW", "AM", "FM", "Voice", "Radio", "Tape",
    // "HiFi", "CD", "Studio", "R3Mix"; alternative presets 1..5: "Fast
    // Standard", "Standard", "Fast Extreme", "Extreme", "Insane". Each starts
    // from the defaults. Another number changes nothing.
    void SetPreset(int preset);
    void SetAltPreset(int altPreset);

    // Applies an encoder command line ("-b 192 -m j --vbr-new -V 2").
    // Only the known options are taken; anything else refuses the whole line
    // with a message and leaves the settings as they were.
    bool SetCommandLine(const std::string &line, std::string *error = nullptr);

    bool operator==(const Mp3Config &) const = default;
};

// The constant bitrates the encoder offers, in kbit/s.
inline constexpr int kMp3Bitrates[] = {8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320};

// "MP3 44100 Hz, Joint Stereo, 128 kbit/s" and the like.
std::string DescribeMp3(const Mp3Config &s);

} // namespace tavrino::audio
