#pragma once

// What the audio module's commands share with the rest of scoretool.

#include "AudioCommands.h"
#include "ScoreTool.h"
#include "model/ScoreFile.h"

#include <iostream>

namespace scoretool::audio {

inline int Usage(const char *name, const char *usage)
{
    std::cerr << "usage: scoretool " << name << ' ' << usage << '\n';
    return kExitUsage;
}

inline bool LoadScore(const std::string &path, tavrino::model::Score &score)
{
    const tavrino::model::ScoreFileResult r = tavrino::model::ReadScoreFile(path, score);
    if (!r.Ok())
        std::cerr << r.Message << '\n';
    return r.Ok();
}

} // namespace scoretool::audio
