// scoretool effect IN.wav OUT.wav NAME [ARG]: one wave-editor operation on a
// whole file (audio/EffectCommand.cpp).

#include "ScoreTool.h"
#include "audio/AudioCommands.h"

namespace {

int RunEffect(const scoretool::Args &args)
{
    return scoretool::RunAudioCommand(scoretool::audio::kEffectEntry, args);
}

} // namespace

SCORETOOL_COMMAND({"effect", scoretool::audio::kEffectUsage,
                   "apply a wave-editor effect to a whole file: normalize [percent], reverse, echo [ms], "
                   "fadein, fadeout, amplify [percent], invert, silence",
                   &RunEffect});
