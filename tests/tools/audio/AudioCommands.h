#pragma once

// The audio commands (play, convert, effect) of scoretool live in a module of their own
// (scoretool_audio.so beside the program), loaded only when one of them
// runs: the synthesizer and the codec libraries they need would otherwise
// load, and slow, every other command.

namespace scoretool::audio {

inline constexpr const char *kModuleName = "scoretool_audio.so";

inline constexpr const char *kPlayUsage = "IN.tavr OUT.wav [FROM_MEASURE]";
inline constexpr const char *kConvertUsage = "IN OUT [option=value ...]";
inline constexpr const char *kEffectUsage = "IN.wav OUT.wav NAME [ARG]";

// Entry points: the arguments after the command's name; the result is the
// process's exit code.
using Entry = int (*)(int argc, const char *const *argv);
inline constexpr const char *kPlayEntry = "ScoretoolPlay";
inline constexpr const char *kConvertEntry = "ScoretoolConvert";
inline constexpr const char *kEffectEntry = "ScoretoolEffect";

} // namespace scoretool::audio
