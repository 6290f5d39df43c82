// scoretool effect IN.wav OUT.wav NAME [ARG]: one wave-editor operation on a
// whole file, through the editor's own wave player. Without ARG an effect
// takes the value the editor's command uses.

#include "AudioCommandCommon.h"
#include "audio/WavePlayer.h"
#include "model/FileReplace.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

namespace {

// The values an effect's argument may take.
struct Range
{
    double Min;
    bool TakesMin; // Min itself is allowed
    double Max;
    const char *Text;
    bool Holds(double v) const { return v <= Max && (v > Min || (TakesMin && v == Min)); }
};

Range RangeOf(const std::string &effect)
{
    if (effect == "normalize")
        return {0, false, 100, "0보다 크고 100 이하인 백분율"};
    if (effect == "amplify")
        return {0, false, 1000, "0보다 크고 1000 이하인 백분율"};
    if (effect == "echo")
        return {10, true, 200, "10~200 밀리초"}; // as the editor's echo dialog
    return {0, false, 1e9, "0보다 큰 수"};
}

int ApplyEffect(const scoretool::Args &args, const std::string &name, bool hasArg, double arg);

int RunEffect(const scoretool::Args &args)
{
    if (args.size() < 3 || args.size() > 4)
        return scoretool::audio::Usage("effect", scoretool::audio::kEffectUsage);
    std::string name = args[2];
    std::erase_if(name, [](char c) { return c == '-' || c == '_' || c == ' '; });
    for (char &c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    double arg = 0;
    const bool hasArg = args.size() == 4;
    if (hasArg) {
        // A finite number within what the effect can do: "nan" or "inf"
        // would scale every sample to nothing.
        const Range range = RangeOf(name);
        char *end = nullptr;
        arg = std::strtod(args[3].c_str(), &end);
        if (end == args[3].c_str() || *end || !std::isfinite(arg) || !range.Holds(arg)) {
            std::cerr << "효과의 값이 올바르지 않습니다: " << args[3] << " (" << range.Text << ")\n";
            return scoretool::kExitUsage;
        }
    }
    // An effect on a wave that fills the memory fails as the file's error.
    try {
        return ApplyEffect(args, name, hasArg, arg);
    } catch (const std::bad_alloc &) {
        std::cerr << "메모리가 부족해 효과를 적용할 수 없습니다: " << args[0] << '\n';
        return scoretool::kExitFailed;
    }
}

int ApplyEffect(const scoretool::Args &args, const std::string &name, bool hasArg, double arg)
{
    auto value = [&](double editorValue) { return hasArg ? arg : editorValue; };
    tavrino::audio::WavePlayer player;
    if (!player.Open(args[0])) {
        std::cerr << "파일을 열 수 없습니다: " << player.LastError << '\n';
        return scoretool::kExitFailed;
    }
    player.SetSelection(0, 0); // nothing selected: the whole wave
    bool done = true;
    if (name == "normalize")
        done = player.Normalize(value(75));
    else if (name == "reverse")
        done = player.Reverse();
    else if (name == "echo")
        done = player.Echo(int(value(50)), 50);
    else if (name == "fadein")
        done = player.Fade(0, 100);
    else if (name == "fadeout")
        done = player.Fade(100, 0);
    else if (name == "amplify")
        done = player.Amplify(value(125));
    else if (name == "invert")
        done = player.Invert();
    else if (name == "silence")
        done = player.NullAmplitude();
    else {
        std::cerr << "알 수 없는 효과입니다: " << args[2] << '\n';
        return scoretool::audio::Usage("effect", scoretool::audio::kEffectUsage);
    }
    // An effect the player could not make is not saved as if it were made.
    if (!done) {
        std::cerr << "효과를 적용할 수 없습니다: " << player.LastError << '\n';
        return scoretool::kExitFailed;
    }
    if (!player.Save(args[1])) {
        std::cerr << "저장되지 않았습니다: " << player.LastError << '\n';
        return scoretool::kExitFailed;
    }
    return scoretool::kExitOk;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ScoretoolEffect(int argc, const char *const *argv)
{
    // This module holds writers of its own (see scoretool's main).
    tavrino::model::RemoveTemporaryFilesOnStop();
    return RunEffect(scoretool::Args(argv, argv + argc));
}
