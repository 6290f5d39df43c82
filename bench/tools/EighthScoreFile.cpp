// Writes the print benchmark's 25,600-note score into a score file, so whole
// processes (`scoretool print`, `/usr/bin/time -v`) can be measured on it:
//   tavrino_eighth_score OUT.tavr

#include "EighthScore.h"
#include "model/ScoreFile.h"

#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: tavrino_eighth_score OUT.tavr\n";
        return 2;
    }
    const tavrino::model::ScoreFileResult r =
        tavrino::model::WriteScoreFile(tavrino::bench::EighthScoreForPrint(), argv[1]);
    if (!r.Ok()) {
        std::cerr << r.Message << '\n';
        return 1;
    }
    return 0;
}
