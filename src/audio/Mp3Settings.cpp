/*
 * Turns named presets and encoder command lines into Mp3Config values, and describes a config as
 * one line of text. Presets are table rows copied over a default-constructed config.
 * SetCommandLine splits the line into words with OptionReader and hands each option to
 * ApplyOption. ApplyOption looks the word up first in the switch table, then in the value-option
 * table, and a value option takes its argument from the same reader. The work is done on a copy,
 * so a refused option leaves the caller's settings untouched. DescribeMp3 reads the same fields
 * back for display.
 */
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
    // VbrMethod -1 means constant bitrate, and Lowpass or Highpass -1 leaves that filter to the
    // encoder, as in Mp3Config.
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

// Rows follow SetAltPreset's numbers 1..5. The VBR rows carry 32 as their bitrate, which is the
// VBR minimum, and "fast" rows use method 2 where the others use 1. Insane is constant 320 kbit/s.
constexpr PresetRow kAltPresets[] = {
    {44100, 2, 2, 32, 2, 2, 320, -1, -1, 3},   // Fast Standard
    {44100, 2, 2, 32, 1, 2, 320, -1, -1, 2},   // Standard
    {44100, 2, 2, 32, 2, 0, 320, -1, -1, 3},   // Fast Extreme
    {44100, 2, 2, 32, 1, 0, 320, -1, -1, 2},   // Extreme
    {44100, 2, 2, 320, -1, 0, 320, -1, -1, 2}, // Insane
};

// Starts from a default-constructed config, so every field the row does not carry (AbrBitrate,
// WriteVbrHeader, the switches, filter widths, emphasis) goes back to its default when a preset is
// applied.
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
    // from_chars must consume the whole word and takes no leading '+', so "12x", "+5" and "" are
    // refused. out is written only on success, so callers may pass a live field.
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
    // The negated range test also rejects NaN, which from_chars can parse from "nan".
    if (ec != std::errc() || p != t.data() + t.size() || !(v >= lo && v <= hi))
        return false;
    // "44.1" gives 44100.0, so 44100 Hz. "11.025" gives 11025 Hz. "16" gives 16000 Hz.
    hz = int(std::nearbyint(v * 1000.0));
    return true;
}

bool ValidBitrate(int kbps)
{
    // Only the exact listed rates pass. For example, 100 is inside the 8..320 range that
    // BitrateOption checks, but it fails here.
    return std::find(std::begin(kMp3Bitrates), std::end(kMp3Bitrates), kbps) != std::end(kMp3Bitrates);
}

// Returns the 1-based number SetPreset expects, or 0 for an unknown name. The match is
// case-sensitive, so "CD" is refused.
int PresetByName(const std::string &name)
{
    static const char *const names[] = {"phone", "sw",   "am", "fm",     "voice", "radio",
                                        "tape",  "hifi", "cd", "studio", "r3mix"};
    for (int i = 0; i < 11; ++i)
        if (name == names[i])
            return i + 1;
    return 0;
}

// The words of an encoder command line, taken in order: each option, then
// its value where it takes one.
class OptionReader
{
public:
    // Splits on whitespace with no quoting, so an empty or blank line gives no words.
    explicit OptionReader(const std::string &line)
    {
        std::istringstream in(line);
        for (std::string t; in >> t;)
            tokens_.push_back(t);
    }
    // The next word; false (word untouched) at the end of the line.
    bool Take(std::string &word)
    {
        if (next_ >= tokens_.size())
            return false;
        // A value option takes the next word whatever it looks like. For example, "-b -h" tries to
        // read "-h" as a bitrate and refuses "-b -h".
        word = tokens_[next_++];
        return true;
    }

private:
    std::vector<std::string> tokens_;
    std::size_t next_ = 0;
};

// An option that takes no value sets one field.
struct SwitchOption
{
    const char *Name;
    void (*Apply)(Mp3Config &);
};

// Switches apply in line order, so of two conflicting switches the later one wins. For example,
// "--vbr-new --cbr" leaves constant bitrate.
constexpr SwitchOption kSwitches[] = {
    {"-h", [](Mp3Config &s) { s.EncoderQuality = 2; }},
    {"-f", [](Mp3Config &s) { s.EncoderQuality = 7; }},
    {"-v", [](Mp3Config &s) { s.VbrMethod = 0; }},
    {"--vbr-old", [](Mp3Config &s) { s.VbrMethod = 1; }},
    {"--vbr-new", [](Mp3Config &s) { s.VbrMethod = 2; }},
    {"--vbr-mtrh", [](Mp3Config &s) { s.VbrMethod = 3; }},
    {"--cbr", [](Mp3Config &s) { s.VbrMethod = -1; }},
    {"-t", [](Mp3Config &s) { s.WriteVbrHeader = false; }},
    {"-F", [](Mp3Config &s) { s.EnforceMinBitrate = true; }},
    {"--strictly-enforce-ISO", [](Mp3Config &s) { s.StrictIso = true; }},
    {"-p", [](Mp3Config &s) { s.CrcProtection = true; }},
    {"--nores", [](Mp3Config &s) { s.BitReservoir = false; }},
    {"--noshort", [](Mp3Config &s) { s.ShortBlocks = false; }},
    {"-d", [](Mp3Config &s) { s.BlockTypesDiffer = true; }},
    {"--athonly", [](Mp3Config &s) { s.AthControl = 1; }},
    {"--noath", [](Mp3Config &s) { s.AthControl = 2; }},
    {"--athshort", [](Mp3Config &s) { s.AthControl = 3; }},
};

// An option with a value reads it from `in` and sets its fields; on a bad or
// missing value it leaves what to show in `bad` and returns false.
using ValueOption = bool (*)(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad);

bool Refuse(std::string &bad, const std::string &what)
{
    bad = what;
    return false;
}

bool BitrateOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    std::string v;
    int kbps = 0;
    // When the line ends after the option, v stays empty, so the refusal reads "-b " with only the
    // option name.
    if (!in.Take(v) || !ParseInt(v, 8, 320, kbps) || !ValidBitrate(kbps))
        return Refuse(bad, o + " " + v);
    (o == "-b" ? s.Bitrate : s.MaxVbrBitrate) = kbps;
    return true;
}

bool ChannelModeOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    static const std::string modes = "msjfd"; // mono, stereo, joint, forced, dual
    std::string v;
    if (!in.Take(v) || v.size() != 1 || modes.find(v[0]) == std::string::npos)
        return Refuse(bad, o + " " + v);
    // The letter's position in "msjfd" is the ChannelMode number. 'm' at 0 gives mono and keeps
    // the old ChannelMode. 's', 'j', 'f' and 'd' give two channels with modes 1..4.
    const int m = int(modes.find(v[0]));
    s.Channels = m == 0 ? 1 : 2;
    if (m > 0)
        s.ChannelMode = m;
    return true;
}

bool QualityOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    std::string v;
    // The value is parsed straight into the field. On failure the field is untouched, and the copy
    // is discarded anyway.
    if (!in.Take(v) || !ParseInt(v, 0, 9, s.EncoderQuality))
        return Refuse(bad, o + " " + v);
    return true;
}

bool VbrQualityOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    std::string v;
    if (!in.Take(v) || !ParseInt(v, 0, 9, s.VbrQuality))
        return Refuse(bad, o + " " + v);
    // -V implies VBR: constant bitrate (-1) becomes the default method 0, while a method already
    // chosen, ABR included, stays. For example, "-V 2" alone gives method 0, and "--vbr-new -V 2"
    // keeps 2.
    if (s.VbrMethod < 0)
        s.VbrMethod = 0;
    return true;
}

bool AbrOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    std::string v;
    // The average rate may be any whole number from 4 to 320 and is not held to kMp3Bitrates.
    if (!in.Take(v) || !ParseInt(v, 4, 320, s.AbrBitrate))
        return Refuse(bad, o + " " + v);
    s.VbrMethod = 4;
    return true;
}

bool ResampleOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    static const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    std::string v;
    int hz = 0;
    if (!in.Take(v) || !ParseKHz(v, 8, 48, hz))
        return Refuse(bad, o + " " + v);
    // 11.025 and 22.05 kHz come out as 11025 and 22050 only when written in full.
    const int *r =
        std::find_if(std::begin(rates), std::end(rates), [&](int rate) { return std::abs(rate - hz) <= 50; });
    // The first listed rate within 50 Hz is taken. "22.05" gives 22050 exactly. "22" gives 22000,
    // which is within 50 of 22050, so 22050 is taken. "23" gives 23000, which matches no rate and
    // is refused.
    if (r == std::end(rates))
        return Refuse(bad, o + " " + v);
    s.SampleRate = *r;
    return true;
}

bool FilterOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    std::string v;
    int hz = 0;
    if (!in.Take(v) || !ParseKHz(v, 0, 48, hz))
        return Refuse(bad, o + " " + v);
    // Only the four filter names in kValueOptions reach here, so the last branch is
    // "--lowpass-width". Frequency and width are both in kHz, from 0 to 48.
    if (o == "--highpass")
        s.HighpassFrequency = hz;
    else if (o == "--lowpass")
        s.LowpassFrequency = hz;
    else if (o == "--highpass-width")
        s.HighpassWidth = hz;
    else
        s.LowpassWidth = hz;
    return true;
}

bool EmphasisOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    static const std::string kinds = "n5c";
    std::string v;
    if (!in.Take(v) || v.size() != 1 || kinds.find(v[0]) == std::string::npos)
        return Refuse(bad, o + " " + v);
    // The letter's position in "n5c" is the Emphasis value: 'n' is 0, '5' is 1, 'c' is 2.
    s.Emphasis = int(kinds.find(v[0]));
    return true;
}

bool PresetOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    std::string v;
    // A missing word counts as an unknown name and gives the same refusal.
    const int p = in.Take(v) ? PresetByName(v) : 0;
    if (p == 0)
        return Refuse(bad, o + " " + v);
    // The preset replaces the whole config, so options before "--preset" on the line are lost and
    // only those after it change the preset. For example, "-q 0 --preset cd" ends with quality 2.
    s.SetPreset(p);
    return true;
}

// "--alt-preset [fast] standard|extreme", or "--alt-preset insane".
bool AltPresetOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    std::string v;
    if (!in.Take(v))
        return Refuse(bad, o);
    bool fast = false;
    if (v == "fast") {
        fast = true;
        if (!in.Take(v))
            return Refuse(bad, o + " fast");
    }
    // The numbers follow kAltPresets' order. "fast insane" is refused with "insane" in the
    // message.
    int alt = 0;
    if (v == "standard")
        alt = fast ? 1 : 2;
    else if (v == "extreme")
        alt = fast ? 3 : 4;
    else if (v == "insane" && !fast)
        alt = 5;
    if (alt == 0)
        return Refuse(bad, o + " " + v);
    s.SetAltPreset(alt);
    return true;
}

struct NamedValueOption
{
    const char *Name;
    ValueOption Apply;
};

// "-b" and "-B" share a handler, and so do the four filter options; each handler tells them apart
// by the option name it is given.
constexpr NamedValueOption kValueOptions[] = {
    {"-b", BitrateOption},
    {"-B", BitrateOption},
    {"-m", ChannelModeOption},
    {"-q", QualityOption},
    {"-V", VbrQualityOption},
    {"--abr", AbrOption},
    {"--resample", ResampleOption},
    {"--highpass", FilterOption},
    {"--lowpass", FilterOption},
    {"--highpass-width", FilterOption},
    {"--lowpass-width", FilterOption},
    {"-e", EmphasisOption},
    {"--preset", PresetOption},
    {"--alt-preset", AltPresetOption},
};

// Applies one option of the line to `s`; an unknown one is refused whole.
bool ApplyOption(Mp3Config &s, const std::string &o, OptionReader &in, std::string &bad)
{
    // Names match exactly and case-sensitively, so the "-v" switch and the "-V" value option stay
    // distinct.
    for (const SwitchOption &sw : kSwitches)
        if (o == sw.Name) {
            sw.Apply(s);
            return true;
        }
    for (const NamedValueOption &vo : kValueOptions)
        if (o == vo.Name)
            return vo.Apply(s, o, in, bad);
    return Refuse(bad, o);
}
} // namespace

void Mp3Config::SetPreset(int preset)
{
    // A number outside 1..11 leaves the config as it was.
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
    // Options are applied to a copy and committed only when every word is accepted. An empty line
    // returns true, changes nothing and clears error.
    Mp3Config s = *this;
    OptionReader in(line);
    std::string bad;
    for (std::string option; in.Take(option);)
        if (!ApplyOption(s, option, in, bad)) {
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
    // Mono always shows "Mono". Otherwise ChannelMode is clamped to 1..4, so any stored value
    // picks one of the remaining labels.
    out << "MP3 " << s.SampleRate << " Hz, " << modes[s.Channels == 1 ? 0 : std::clamp(s.ChannelMode, 1, 4)]
        << ", ";
    // -1 shows the constant rate, and 4 shows the ABR mean. Anything else shows the VBR method
    // (clamped to 0..3), its quality and the min-max range. For example, the defaults switched to
    // VBR read "VBR default V4, 128-320 kbit/s".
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
