#pragma once

// Saving a score as a Standard MIDI File: the performance built from measure
// 1 with repeats expanded, the notes the overlap rule drops left out, the
// bytes of MidiFile.h written through a temporary file that replaces the
// target only once it is complete. The window asks for the name and about
// replacing an existing file; this layer shows nothing.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "playback/PlaybackState.h"

#include <string>

namespace tavrino::playback {

inline constexpr const char *kMidiSaveTitle = "미디 파일로 저장";
inline constexpr const char *kMidiSaveFilter = "*.mid";

enum class MidiExportError {
    None,
    BuildFailed, // the score cannot be played (tempo, time signature, repeats)
    CannotWrite,
};

struct MidiExportResult
{
    MidiExportError Error = MidiExportError::None;
    std::string Message; // Korean, for the window to show; empty on success
    // Notes of a written file that it could not carry: their key lies
    // outside 0..127. LeftOutNotice says so.
    int NotesLeftOut = 0;

    bool Ok() const { return Error == MidiExportError::None; }
    explicit operator bool() const { return Ok(); }
};

// The save dialog's suggestion: the score's path without the extension of
// its file name (dots in folder names and a leading dot stay); a score that
// has no folder yet ("NewSong") is suggested in `programFolder`. No ".mid" is
// added: the name is used as the user enters it.
std::string SuggestedMidiPath(const std::string &scoreFileName, const std::string &programFolder);

// What the window says after a file was written without some notes
// (NotesLeftOut); "" when none was left out.
std::string LeftOutNotice(int notesLeftOut);

// Builds the performance and writes the file at `path`, also while a score
// plays (the build only reads the score); holds play.PlayingFlag during the
// build and gives it back as it was. A failure leaves any existing file as
// it was.
MidiExportResult SaveMidiFile(model::Score &score, const model::ScoreView &view, const std::string &path,
                              PlaybackState &play);

} // namespace tavrino::playback
