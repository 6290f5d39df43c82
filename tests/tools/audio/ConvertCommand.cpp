// scoretool convert IN OUT [option=value ...]: converts an audio file as the
// conversion window does (its writer set up by the window's own routine for
// the output), the format chosen from OUT's name as the window names its
// outputs, the options named as the window and its two option dialogs name
// them.

#include "AudioCommandCommon.h"
#include "audio/ConvertJob.h"
#include "audio/ConvertOptions.h"
#include "model/FileReplace.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using tavrino::audio::ConvertJob;
using tavrino::audio::Mp3Config;
using tavrino::audio::OggOptions;
using tavrino::audio::OutputKind;

// Each output of the window by the ending of the name it gives it; any other
// ".wav" is plain PCM, as a backward conversion writes it.
struct NamedOutput
{
    // Compared against the end of the lowercased output name.
    const char *Ending;
    // Empty for plain PCM, which is written by a separate branch of RunConvert.
    std::optional<OutputKind> Kind;
};
// OutputOf returns the first matching ending, so the "_xxx.wav" endings must precede ".wav". For
// example, "Take_GSM.WAV" lowercases to "take_gsm.wav" and matches "_gsm.wav" before the plain
// ".wav" is reached.
constexpr NamedOutput kOutputs[] = {
    {"_acm.wav", OutputKind::ACM},     {"_gsm.wav", OutputKind::GSM}, {"_dsp.wav", OutputKind::DSP},
    {"_adpcm.wav", OutputKind::ADPCM}, {".wav", std::nullopt},        {".wma", OutputKind::WMA},
    {".mp3", OutputKind::MP3},         {".mp2", OutputKind::MP2},     {".ogg", OutputKind::Ogg},
    {".vox", OutputKind::VOX},         {".g726", OutputKind::G726},   {".g723", OutputKind::G723},
    {".raw", OutputKind::ULAW},
};

std::string Lower(std::string s)
{
    // Each char is cast to unsigned char before std::tolower, since a negative char value is
    // undefined there.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

const NamedOutput *OutputOf(const std::string &path)
{
    const std::string name = Lower(path);
    for (const NamedOutput &o : kOutputs) {
        const std::string ending = o.Ending;
        // The name must be strictly longer than the ending, so a bare ".wav" matches nothing and
        // OutputOf returns nullptr.
        if (name.size() > ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return &o;
    }
    return nullptr;
}

std::optional<int> ParseInt(const std::string &text)
{
    int v = 0;
    // The whole text must parse, so "12k", an empty string and a leading '+' all fail, as does a
    // value out of int range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// A number option with its allowed values: a range, or a list when given.
struct IntOption
{
    const char *Name;
    int Min;
    int Max;
    // When non-empty, Allowed replaces Min and Max, which such entries leave at 0 and 0.
    std::vector<int> Allowed;
};

bool InRange(const IntOption &o, int v)
{
    if (!o.Allowed.empty())
        return std::find(o.Allowed.begin(), o.Allowed.end(), v) != o.Allowed.end();
    return v >= o.Min && v <= o.Max;
}

const std::vector<int> kMp3Rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
const std::vector<int> kMp3Kbps(std::begin(tavrino::audio::kMp3Bitrates),
                                std::end(tavrino::audio::kMp3Bitrates));
const std::vector<int> kOggKbps = {112, 128, 160, 192, 256, 320};

// The settings object's numbers and switches as the MP3 dialog edits them.
struct Mp3Field
{
    IntOption Option;
    int Mp3Config::*Number = nullptr;
    // Each entry sets exactly one of Number and Switch; switches take 0 or 1 and store any nonzero
    // value as true.
    bool Mp3Config::*Switch = nullptr;
};

// The function-local static lives for the whole program, so the Mp3Field pointers kept in
// Options::Mp3 stay valid until Apply.
const std::vector<Mp3Field> &Mp3Fields()
{
    static const std::vector<Mp3Field> fields = {
        {{"Mp3Settings.SampleRate", 0, 0, kMp3Rates}, &Mp3Config::SampleRate},
        {{"Mp3Settings.Channels", 1, 2, {}}, &Mp3Config::Channels},
        {{"Mp3Settings.ChannelMode", 1, 4, {}}, &Mp3Config::ChannelMode},
        {{"Mp3Settings.Bitrate", 0, 0, kMp3Kbps}, &Mp3Config::Bitrate},
        {{"Mp3Settings.EncoderQuality", 0, 9, {}}, &Mp3Config::EncoderQuality},
        {{"Mp3Settings.VbrMethod", -1, 4, {}}, &Mp3Config::VbrMethod},
        {{"Mp3Settings.MaxVbrBitrate", 0, 0, kMp3Kbps}, &Mp3Config::MaxVbrBitrate},
        {{"Mp3Settings.VbrQuality", 0, 9, {}}, &Mp3Config::VbrQuality},
        {{"Mp3Settings.AbrBitrate", 4, 320, {}}, &Mp3Config::AbrBitrate},
        {{"Mp3Settings.HighpassFrequency", -1, 48000, {}}, &Mp3Config::HighpassFrequency},
        {{"Mp3Settings.HighpassWidth", 0, 48000, {}}, &Mp3Config::HighpassWidth},
        {{"Mp3Settings.LowpassFrequency", -1, 48000, {}}, &Mp3Config::LowpassFrequency},
        {{"Mp3Settings.LowpassWidth", 0, 48000, {}}, &Mp3Config::LowpassWidth},
        {{"Mp3Settings.AthControl", 0, 3, {}}, &Mp3Config::AthControl},
        {{"Mp3Settings.Emphasis", 0, 2, {}}, &Mp3Config::Emphasis},
        {{"Mp3Settings.WriteVbrHeader", 0, 1, {}}, nullptr, &Mp3Config::WriteVbrHeader},
        {{"Mp3Settings.EnforceMinBitrate", 0, 1, {}}, nullptr, &Mp3Config::EnforceMinBitrate},
        {{"Mp3Settings.StrictIso", 0, 1, {}}, nullptr, &Mp3Config::StrictIso},
        {{"Mp3Settings.ShortBlocks", 0, 1, {}}, nullptr, &Mp3Config::ShortBlocks},
        {{"Mp3Settings.BitReservoir", 0, 1, {}}, nullptr, &Mp3Config::BitReservoir},
        {{"Mp3Settings.BlockTypesDiffer", 0, 1, {}}, nullptr, &Mp3Config::BlockTypesDiffer},
        {{"Mp3Settings.CrcProtection", 0, 1, {}}, nullptr, &Mp3Config::CrcProtection},
    };
    return fields;
}

// The options of one conversion, gathered before any is applied so that
// they take effect in the window's order whatever order they came in.
struct Options
{
    // Values are kept as text in arrival order and parsed again in Apply, so a repeated name is
    // applied twice and the later value wins.
    std::vector<std::pair<std::string, std::string>> Window; // Frequency, Channels, ...
    std::optional<int> Preset;
    std::optional<int> AltPreset;
    std::optional<std::string> CommandLine;
    // Appended in arrival order, so a later value for the same field overrides an earlier one.
    std::vector<std::pair<const Mp3Field *, int>> Mp3;
    // Filled as options arrive, so a repeated Ogg option simply overwrites its field.
    std::optional<OggOptions> Ogg;
};

const std::vector<IntOption> &WindowOptions()
{
    static const std::vector<IntOption> options = {
        {"Frequency", 0, 0, {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000}},
        {"Channels", 1, 2, {}},
        {"G726Bits", 1, 4, {}},
        {"G723Bits", 1, 2, {}},
        {"WmaProfile", 1, 33, {}},
    };
    return options;
}

struct OggField
{
    IntOption Option;
    int OggOptions::*Number = nullptr;
    bool OggOptions::*Switch = nullptr;
};

const std::vector<OggField> &OggFields()
{
    static const std::vector<OggField> fields = {
        {{"Bitrate", 0, 0, kOggKbps}, &OggOptions::Bitrate},
        {{"MinBitrate", 0, 0, kOggKbps}, &OggOptions::MinBitrate},
        {{"MaxBitrate", 0, 0, kOggKbps}, &OggOptions::MaxBitrate},
        {{"Quality", 0, 1000, {}}, &OggOptions::Quality},
        {{"VbrEnabled", 0, 1, {}}, nullptr, &OggOptions::VbrEnabled},
        {{"QualityEnabled", 0, 1, {}}, nullptr, &OggOptions::QualityEnabled},
    };
    return fields;
}

// ACMFileName and CommandLine take free text, so they are printed by name only.
void PrintOptionNames(std::ostream &out)
{
    out << "options: ACMFileName";
    for (const IntOption &o : WindowOptions())
        out << ' ' << o.Name;
    out << "\n         Preset AltPreset CommandLine";
    for (const Mp3Field &f : Mp3Fields())
        out << ' ' << f.Option.Name;
    out << "\n        ";
    for (const OggField &f : OggFields())
        out << ' ' << f.Option.Name;
    out << '\n';
}

// A number within the option's values, or a message on stderr.
std::optional<int> Number(const IntOption &o, const std::string &text)
{
    std::optional<int> v = ParseInt(text);
    // Only switches (range 0 to 1 with no list) also accept "true" or "false" in any case; "TRUE"
    // gives 1.
    if (!v && o.Min == 0 && o.Max == 1 && o.Allowed.empty()) {
        const std::string t = Lower(text);
        if (t == "true" || t == "false")
            v = t == "true" ? 1 : 0;
    }
    if (!v || !InRange(o, *v)) {
        std::cerr << "옵션 값이 잘못되었습니다: " << o.Name << '=' << text << '\n';
        return std::nullopt;
    }
    return v;
}

bool ParseOption(const std::string &arg, Options &options)
{
    // The name is split at the first '=', so a value may itself contain '=', while an empty name
    // is refused.
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        std::cerr << "옵션은 이름=값 으로 씁니다: " << arg << '\n';
        return false;
    }
    const std::string name = arg.substr(0, eq);
    const std::string value = arg.substr(eq + 1);
    // Free-text options are matched before the numeric tables and are stored unchecked, even when
    // empty.
    if (name == "ACMFileName") {
        options.Window.emplace_back(name, value);
        return true;
    }
    if (name == "CommandLine") {
        options.CommandLine = value;
        return true;
    }
    for (const IntOption &o : WindowOptions())
        if (name == o.Name) {
            if (!Number(o, value))
                return false;
            options.Window.emplace_back(name, value);
            return true;
        }
    // Preset accepts 1 to 11 and AltPreset 1 to 5; a repeated preset keeps only the last value.
    static const IntOption kPresets[] = {{"Preset", 1, 11, {}}, {"AltPreset", 1, 5, {}}};
    for (const IntOption &o : kPresets)
        if (name == o.Name) {
            const std::optional<int> v = Number(o, value);
            if (v)
                (name == "Preset" ? options.Preset : options.AltPreset) = *v;
            return v.has_value();
        }
    for (const Mp3Field &f : Mp3Fields())
        if (name == f.Option.Name) {
            const std::optional<int> v = Number(f.Option, value);
            if (v)
                options.Mp3.emplace_back(&f, *v);
            return v.has_value();
        }
    for (const OggField &f : OggFields())
        if (name == f.Option.Name) {
            const std::optional<int> v = Number(f.Option, value);
            if (!v)
                return false;
            // The first Ogg option emplaces a default-constructed OggOptions; later ones edit that
            // same object.
            OggOptions &ogg = options.Ogg ? *options.Ogg : options.Ogg.emplace();
            if (f.Number)
                ogg.*f.Number = *v;
            else
                ogg.*f.Switch = *v != 0;
            return true;
        }
    std::cerr << "알 수 없는 옵션입니다: " << name << '\n';
    PrintOptionNames(std::cerr);
    return false;
}

// The window's start, then its own settings (each refreshing the fixed
// formats, MP2 back to 192 kbit/s), then what the MP3 dialog applies (MP2
// following it), then the Ogg dialog's.
bool Apply(const Options &options, ConvertJob &job)
{
    tavrino::audio::AudioFile &w = job.FileW;
    w.SetOggFormat();
    w.SetMp3Format();
    w.SetWmaFormat();
    for (const auto &[name, value] : options.Window) {
        if (name == "ACMFileName") {
            job.ACMFileName = value;
            continue;
        }
        // ParseOption stores a window value only after Number accepted it, so the optional always
        // holds a value here.
        const int v = *ParseInt(value);
        if (name == "Frequency")
            job.Frequency = v;
        else if (name == "Channels")
            job.Channels = v;
        else if (name == "G726Bits")
            job.G726Bits = v;
        else if (name == "G723Bits")
            job.G723Bits = v;
        else if (name == "WmaProfile")
            job.WmaProfile = v;
    }
    // MP2 is set from whatever frequency and channels the window options left, at 192 kbit/s.
    w.SetMp2Format(job.Frequency, 192, job.Channels);

    Mp3Config &mp3 = w.Mp3Settings;
    // The MP3 format is refreshed, and MP2 made to follow it, only when some MP3 option was given;
    // otherwise the formats keep what the window's start set.
    const bool mp3Chosen = options.Preset || options.AltPreset || options.CommandLine || !options.Mp3.empty();
    // Preset, then AltPreset, then the command line, then single fields: each later step can
    // override what an earlier one set.
    if (options.Preset)
        mp3.SetPreset(*options.Preset);
    if (options.AltPreset)
        mp3.SetAltPreset(*options.AltPreset);
    if (options.CommandLine) {
        std::string error;
        // A refused command line stops the conversion before any output is written, printing the
        // setter's error.
        if (!mp3.SetCommandLine(*options.CommandLine, &error)) {
            std::cerr << error << '\n';
            return false;
        }
    }
    for (const auto &[field, v] : options.Mp3) {
        if (field->Number)
            mp3.*field->Number = v;
        else
            mp3.*field->Switch = v != 0;
    }
    if (mp3Chosen) {
        w.SetMp3Format();
        tavrino::audio::Mp2FollowsMp3(w);
    }
    // The Ogg dialog's options are applied last, after all MP3 and MP2 changes.
    if (options.Ogg)
        tavrino::audio::ApplyOggOptions(*options.Ogg, w);
    return true;
}

// args[0] is the input and args[1] the output. The output's format is resolved before options are
// parsed and before the input is checked, and name or option errors exit with kExitUsage, not
// kExitFailed.
int RunConvert(const scoretool::Args &args)
{
    if (args.size() < 2 || args[1].empty())
        return scoretool::audio::Usage("convert", scoretool::audio::kConvertUsage);
    const NamedOutput *output = OutputOf(args[1]);
    if (!output) {
        std::cerr << "출력 파일 이름으로 형식을 알 수 없습니다: " << args[1] << '\n' << "endings:";
        for (const NamedOutput &o : kOutputs)
            std::cerr << ' ' << o.Ending;
        std::cerr << '\n';
        return scoretool::kExitUsage;
    }
    Options options;
    for (std::size_t i = 2; i < args.size(); ++i)
        if (!ParseOption(args[i], options))
            return scoretool::kExitUsage;

    ConvertJob job;
    // Only log entries with icon 3 reach stderr; all other entries are dropped.
    job.Hooks.AddEventLog = [](const std::string &text, int icon) {
        if (icon == 3)
            std::cerr << text << '\n';
    };
    switch (job.SetInput(args[0])) {
    case ConvertJob::InputCheck::Missing:
        std::cerr << job.MissingInputText() << '\n';
        return scoretool::kExitFailed;
    case ConvertJob::InputCheck::NoDot:
        std::cerr << "Invalid input file name: " << args[0] << '\n';
        return scoretool::kExitFailed;
    case ConvertJob::InputCheck::Ok:
        break;
    }
    if (!Apply(options, job))
        return scoretool::kExitFailed;
    // The check comes after Apply, because Apply is what copies ACMFileName into the job.
    if (output->Kind == OutputKind::ACM && job.ACMFileName.empty()) {
        std::cerr << "ACM 형식은 본보기 파일(ACMFileName=...)이 있어야 합니다\n";
        return scoretool::kExitUsage;
    }

    tavrino::audio::CopyResult r;
    if (output->Kind) {
        r = job.ConvertTo(*output->Kind, args[1]);
    } else {
        // Plain PCM, as the window writes a result converted back.
        job.FileW.SetPcmFormat(job.Frequency, job.Channels);
        // flgConvert is raised only for the direct ConvertFile call and lowered again once it
        // returns.
        job.flgConvert = true;
        r = job.ConvertFile(job.FileName, args[1]);
        job.flgConvert = false;
    }
    if (r != tavrino::audio::CopyResult::Done) {
        std::cerr << "변환하지 못했습니다: " << args[1] << '\n';
        return scoretool::kExitFailed;
    }
    return scoretool::kExitOk;
}

} // namespace

// Exported with C linkage under the name that kConvertEntry gives, so the module's loader can find
// it; argv holds only the arguments after the command name.
extern "C" __attribute__((visibility("default"))) int ScoretoolConvert(int argc, const char *const *argv)
{
    // This module holds writers of its own (see scoretool's main).
    tavrino::model::RemoveTemporaryFilesOnStop();
    return RunConvert(scoretool::Args(argv, argv + argc));
}
