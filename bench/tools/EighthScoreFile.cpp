// Writes the print benchmark's 25,600-note score into a score file, so whole
// processes (`scoretool print`, `/usr/bin/time -v`) can be measured on it:
//   tavrino_eighth_score OUT.tavr [MEASURES [EIGHTHS]]
// MEASURES (default 200, five a page) makes a longer or shorter score and
// EIGHTHS (default 8) a sparser one: a file holds at most 32,767 notes, so
// 200 pages are 1000 measures of 2 eighths.

#include "EighthScore.h"
#include "model/ScoreFile.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    int measures = tavrino::bench::kEighthMeasures;
    int eighths = 8;
    try {
        if (argc >= 3)
            measures = std::stoi(argv[2]);
        if (argc >= 4)
            eighths = std::stoi(argv[3]);
    } catch (const std::exception &) {
        measures = 0;
    }
    if (argc < 2 || argc > 4 || measures < 1 || measures > 32000 || eighths < 1 || eighths > 8) {
        std::cerr << "usage: tavrino_eighth_score OUT.tavr [MEASURES (1..32000) [EIGHTHS (1..8)]]\n";
        return 2;
    }
    const tavrino::model::ScoreFileResult r =
        tavrino::model::WriteScoreFile(tavrino::bench::EighthScoreForPrint(measures, eighths), argv[1]);
    if (!r.Ok()) {
        std::cerr << r.Message << '\n';
        return 1;
    }
    return 0;
}
