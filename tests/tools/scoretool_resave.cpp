// scoretool resave IN OUT: reads a score file and writes it back; a file the
// writer made comes out byte for byte the same.

#include "ScoreTool.h"
#include "model/ScoreFile.h"

#include <algorithm>
#include <iostream>

namespace {

int RunResave(const scoretool::Args &args);

} // namespace

SCORETOOL_COMMAND({"resave", "IN.tavr OUT.tavr", "read a score file and write it back", &RunResave})

namespace {

int RunResave(const scoretool::Args &args)
{
    if (args.size() != 2)
        return scoretool::UsageError("resave");
    tavrino::model::Score score;
    if (!scoretool::LoadScore(args[0], score))
        return scoretool::kExitFailed;
    const tavrino::model::ScoreFileResult r = tavrino::model::WriteScoreFile(score, args[1]);
    if (!r.Ok()) {
        std::cerr << r.Message << '\n';
        return scoretool::kExitFailed;
    }
    return scoretool::kExitOk;
}

} // namespace
