#include "audio/Mp3Settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace tavrino::audio {

namespace {

// One named setting: what differs from the defaults.
struct PresetRow
{
    int Rate;
    int Channels;
    int Mode;
    int Bitrate;
    int VbrMethod;
    int VbrQuality;
    int MaxVbr;
    int Lowpass;
    int Highpass;
    int Quality;
};

// Speech presets run mono at low rates with narrow filters; the music ones
// widen the band and raise the bitrate step by step.
constexpr PresetRow kPresets[] = {
    {8000, 1, 1, 16, -1, 4, 320, 3200, 260, 5},   // Phone
    {11025, 1, 1, 24, -1, 4, 320, 4800, 200, 5},  // SW
    {16000, 1, 1, 40, -1, 4, 320, 7200, 120, 5},  // AM
    {22050, 2, 2, 80, -1, 4, 320, 10000, -1, 5},  // FM
    {32000, 1, 1, 56, -1, 4, 320, 12000, 100, 5}, // Voice
    {32000, 2, 2, 112, -1, 4, 320, 15000, -1, 5}, // Radio
    {44100, 2, 2, 128, -1, 4, 320, 16000, -1, 5}, // Tape
    {44100, 2, 2, 160, -1, 4, 320, 17000, -1, 2}, // HiFi
    {44100, 2, 1, 192, -1, 4, 320, -1, -1, 2},    // CD
    {44100, 2, 1, 256, -1, 4, 320, -1, -1, 2},    // Studio
    {44100, 2, 2, 96, 3, 3, 224, 19500, -1, 2},   // R3Mix
};

constexpr PresetRow kAltPresets[] = {
    {44100, 2, 2, 32, 2, 2, 320, -1, -1, 3},   // Fast Standard
    {44100, 2, 2, 32, 1, 2, 320, -1, -1, 2},   // Standard
    {44100, 2, 2, 32, 2, 0, 320, -1, -1, 3},   // Fast Extreme
    {44100, 2, 2, 32, 1, 0, 320, -1, -1, 2},   // Extreme
    {44100, 2, 2, 320, -1, 0, 320, -1, -1, 2}, // Insane
};

Mp3Config FromRow(const PresetRow &r)
{
    Mp3Config s;
    s.SampleRate = r.Rate;
    s.Channels = r.Channels;
    s.ChannelMode = r.Mode;
    s.Bitrate = r.Bitrate;
    s.VbrMethod = r.VbrMethod;
    s.VbrQuality = r.VbrQuality;
    s.MaxVbrBitrate = r.MaxVbr;
    s.LowpassFrequency = r.Lowpass;
    s.HighpassFrequency = r.Highpass;
    s.EncoderQuality = r.Quality;
    return s;
}

bool ParseInt(const std::string &t, int lo, int hi, int &out)
{
    int v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// A frequency in kHz ("44.1", "16") as whole Hz.
bool ParseKHz(const std::string &t, double lo, double hi, int &hz)
{
    double v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || !(v >= lo && v <= hi))
        return false;
    hz = int(std::nearbyint(v * 1000.0));
    return true;
}

bool ValidBitrate(int kbps)
{
    return std::find(std::begin(kMp3Bitrates), std::end(kMp3Bitrates), kbps) != std::end(kMp3Bitrates);
}

int PresetByName(const std::string &name)
{
    static const char *const names[] = {"phone", "sw",   "am", "fm",     "voice", "radio",
                                        "tape",  "hifi", "cd", "studio", "r3mix"};
    for (int i = 0; i < 11; ++i)
        if (name == names[i])
            return i + 1;
    return 0;
}

} // namespace

void Mp3Config::SetPreset(int preset)
{
    if (preset >= 1 && preset <= 11)
        *this = FromRow(kPresets[preset - 1]);
}

void Mp3Config::SetAltPreset(int altPreset)
{
    if (altPreset >= 1 && altPreset <= 5)
        *this = FromRow(kAltPresets[altPreset - 1]);
}

bool Mp3Config::SetCommandLine(const std::string &line, std::string *error)
{
    std::vector<std::string> tokens;
    {
        std::istringstream in(line);
        for (std::string t; in >> t;)
            tokens.push_back(t);
    }
    Mp3Config s = *this;
    std::string bad;
    auto fail = [&](const std::string &what) {
        bad = what;
        return false;
    };
    auto run = [&]() {
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string &o = tokens[i];
            auto value = [&](std::string &v) {
                if (i + 1 >= tokens.size())
                    return false;
                v = tokens[++i];
                return true;
            };
            std::string v;
            if (o == "-b" || o == "-B") {
                int kbps = 0;
                if (!value(v) || !ParseInt(v, 8, 320, kbps) || !ValidBitrate(kbps))
                    return fail(o + " " + v);
                (o == "-b" ? s.Bitrate : s.MaxVbrBitrate) = kbps;
            } else if (o == "-m") {
                static const std::string modes = "msjfd"; // mono, stereo, joint, forced, dual
                if (!value(v) || v.size() != 1 || modes.find(v[0]) == std::string::npos)
                    return fail(o + " " + v);
                const int m = int(modes.find(v[0]));
                s.Channels = m == 0 ? 1 : 2;
                if (m > 0)
                    s.ChannelMode = m;
            } else if (o == "-q") {
                if (!value(v) || !ParseInt(v, 0, 9, s.EncoderQuality))
                    return fail(o + " " + v);
            } else if (o == "-h") {
                s.EncoderQuality = 2;
            } else if (o == "-f") {
                s.EncoderQuality = 7;
            } else if (o == "-V") {
                if (!value(v) || !ParseInt(v, 0, 9, s.VbrQuality))
                    return fail(o + " " + v);
                if (s.VbrMethod < 0)
                    s.VbrMethod = 0;
            } else if (o == "-v") {
                s.VbrMethod = 0;
            } else if (o == "--vbr-old") {
                s.VbrMethod = 1;
            } else if (o == "--vbr-new") {
                s.VbrMethod = 2;
            } else if (o == "--vbr-mtrh") {
                s.VbrMethod = 3;
            } else if (o == "--abr") {
                if (!value(v) || !ParseInt(v, 4, 320, s.AbrBitrate))
                    return fail(o + " " + v);
                s.VbrMethod = 4;
            } else if (o == "--cbr") {
                s.VbrMethod = -1;
            } else if (o == "-t") {
                s.WriteVbrHeader = false;
            } else if (o == "-F") {
                s.EnforceMinBitrate = true;
            } else if (o == "--resample") {
                static const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
                int hz = 0;
                if (!value(v) || !ParseKHz(v, 8, 48, hz))
                    return fail(o + " " + v);
                // 11.025 and 22.05 kHz come out as 11025 and 22050 only when written in full.
                const int *r = std::find_if(std::begin(rates), std::end(rates),
                                            [&](int rate) { return std::abs(rate - hz) <= 50; });
                if (r == std::end(rates))
                    return fail(o + " " + v);
                s.SampleRate = *r;
            } else if (o == "--highpass" || o == "--lowpass" || o == "--highpass-width" ||
                       o == "--lowpass-width") {
                int hz = 0;
                if (!value(v) || !ParseKHz(v, 0, 48, hz))
                    return fail(o + " " + v);
                if (o == "--highpass")
                    s.HighpassFrequency = hz;
                else if (o == "--lowpass")
                    s.LowpassFrequency = hz;
                else if (o == "--highpass-width")
                    s.HighpassWidth = hz;
                else
                    s.LowpassWidth = hz;
            } else if (o == "--strictly-enforce-ISO") {
                s.StrictIso = true;
            } else if (o == "-p") {
                s.CrcProtection = true;
            } else if (o == "--nores") {
                s.BitReservoir = false;
            } else if (o == "--noshort") {
                s.ShortBlocks = false;
            } else if (o == "-d") {
                s.BlockTypesDiffer = true;
            } else if (o == "-e") {
                static const std::string kinds = "n5c";
                if (!value(v) || v.size() != 1 || kinds.find(v[0]) == std::string::npos)
                    return fail(o + " " + v);
                s.Emphasis = int(kinds.find(v[0]));
            } else if (o == "--athonly") {
                s.AthControl = 1;
            } else if (o == "--noath") {
                s.AthControl = 2;
            } else if (o == "--athshort") {
                s.AthControl = 3;
            } else if (o == "--preset") {
                const int p = value(v) ? PresetByName(v) : 0;
                if (p == 0)
                    return fail(o + " " + v);
                s.SetPreset(p);
            } else if (o == "--alt-preset") {
                if (!value(v))
                    return fail(o);
                bool fast = false;
                if (v == "fast") {
                    fast = true;
                    if (!value(v))
                        return fail(o + " fast");
                }
                int alt = 0;
                if (v == "standard")
                    alt = fast ? 1 : 2;
                else if (v == "extreme")
                    alt = fast ? 3 : 4;
                else if (v == "insane" && !fast)
                    alt = 5;
                if (alt == 0)
                    return fail(o + " " + v);
                s.SetAltPreset(alt);
            } else {
                return fail(o);
            }
        }
        return true;
    };
    if (!run()) {
        if (error)
            *error = "MP3 명령행에서 쓸 수 없는 옵션입니다: " + bad;
        return false;
    }
    *this = s;
    if (error)
        error->clear();
    return true;
}

std::string DescribeMp3(const Mp3Config &s)
{
    static const char *const modes[] = {"Mono", "Stereo", "Joint Stereo", "Forced Joint Stereo",
                                        "Dual Channels"};
    std::ostringstream out;
    out << "MP3 " << s.SampleRate << " Hz, " << modes[s.Channels == 1 ? 0 : std::clamp(s.ChannelMode, 1, 4)]
        << ", ";
    switch (s.VbrMethod) {
    case -1:
        out << s.Bitrate << " kbit/s CBR";
        break;
    case 4:
        out << "ABR " << s.AbrBitrate << " kbit/s";
        break;
    default: {
        static const char *const methods[] = {"default", "old", "new", "mtrh"};
        out << "VBR " << methods[std::clamp(s.VbrMethod, 0, 3)] << " V" << s.VbrQuality << ", " << s.Bitrate
            << "-" << s.MaxVbrBitrate << " kbit/s";
    }
    }
    out << ", quality " << s.EncoderQuality;
    return out.str();
}

} // namespace tavrino::audio
