// scoretool convert IN OUT [option=value ...]: converts an audio file as the
// conversion window does (audio/ConvertCommand.cpp).

#include "ScoreTool.h"
#include "audio/AudioCommands.h"

namespace {

int RunConvert(const scoretool::Args &args)
{
    return scoretool::RunAudioCommand(scoretool::audio::kConvertEntry, args);
}

} // namespace

SCORETOOL_COMMAND({"convert", scoretool::audio::kConvertUsage,
                   "converts an audio file as the conversion window does; OUT's name chooses the format "
                   "(Frequency=, Channels=, Mp3Settings.Bitrate=, Quality=, ...)",
                   &RunConvert});
