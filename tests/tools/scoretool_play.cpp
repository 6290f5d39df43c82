// scoretool play IN.tavr OUT.wav [FROM_MEASURE]: renders the score's playback
// through the built-in synthesizer into a WAV file (audio/PlayCommand.cpp).

#include "ScoreTool.h"
#include "audio/AudioCommands.h"

namespace {

int RunPlay(const scoretool::Args &args)
{
    return scoretool::RunAudioCommand(scoretool::audio::kPlayEntry, args);
}

} // namespace

SCORETOOL_COMMAND({"play", scoretool::audio::kPlayUsage,
                   "renders the score's playback through the built-in synthesizer into a WAV file, faster "
                   "than real time",
                   &RunPlay});
