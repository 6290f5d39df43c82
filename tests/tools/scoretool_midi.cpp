// scoretool midi FILE.tavr OUT.mid: saves a score as a Standard MIDI File
// through the editor's export, replacing OUT.mid when it exists.

#include "ScoreTool.h"
#include "model/ScoreView.h"
#include "model/SymbolTable.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"

#include <iostream>

namespace {

int RunMidi(const scoretool::Args &args)
{
    if (args.size() != 2 || args[1].empty())
        return scoretool::UsageError("midi");
    tavrino::model::InitSymbolTable();
    tavrino::model::Score score;
    if (!scoretool::LoadScore(args[0], score))
        return scoretool::kExitFailed;
    // The file's bytes do not depend on the page layout (only the play
    // display reads the events' pages), so no pages are flowed.
    const tavrino::model::ScoreView view;
    const tavrino::playback::MidiExportResult r =
        tavrino::playback::SaveMidiFile(score, view, args[1], tavrino::playback::ThePlaybackState());
    if (!r.Ok()) {
        std::cerr << r.Message << '\n';
        return scoretool::kExitFailed;
    }
    // The file is written; what it could not carry is still news.
    if (r.NotesLeftOut > 0)
        std::cerr << "scoretool: " << tavrino::playback::LeftOutNotice(r.NotesLeftOut) << '\n';
    return scoretool::kExitOk;
}

} // namespace

SCORETOOL_COMMAND({"midi", "FILE.tavr OUT.mid",
                   "saves a score as a Standard MIDI File through the editor's export", &RunMidi});
