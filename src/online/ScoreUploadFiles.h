#pragma once

#include <QString>

namespace tavrino::online {

// Server folders of the three kinds of file, relative to the FTP login folder.
inline constexpr const char *kScoreFolder = "wwwroot/musicdata/kvt/";
inline constexpr const char *kMidiFolder = "wwwroot/musicdata/midi/";
inline constexpr const char *kMp3Folder = "wwwroot/musicdata/mp3/";

// A score file and its companions of the same name, all in the score's folder.
struct ScoreUploadFiles
{
    QString folder;    // the score's folder, ending in "/"
    QString scoreName; // names without folder
    QString midiName;
    QString mp3Name;

    QString scorePath() const { return folder + scoreName; }
    QString midiPath() const { return folder + midiName; }
    QString mp3Path() const { return folder + mp3Name; }
};

enum class ScoreFileCheck {
    Ok,
    Missing,  // no such file
    HasBlank, // a blank in the name
    BadName,  // no extension, not the score extension, or a control character
};

// Checks the score file at path and derives the MIDI and MP3 names ("x.tavr"
// gives "x.mid" and "x.mp3"). out is filled only when the result is Ok.
ScoreFileCheck CheckScoreFile(const QString &path, ScoreUploadFiles *out);

} // namespace tavrino::online
