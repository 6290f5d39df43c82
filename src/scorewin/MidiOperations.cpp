// The score window's MIDI file command.
#include "output/ImageExport.h"
#include "platform/MessageBox.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"

#include <QFileInfo>

namespace tavrino::shell {

namespace {

// Asks for the file name (suggested from the score's path, no extension
// added), refuses while another score plays, asks before replacing a file
// and saves the score as a MIDI file with the wait pointer; a failure is
// shown with its reason.
void SaveAsMidiFile(ScoreForm &w)
{
    // One output at a time; the busy state does not nest.
    if (w.Busy())
        return;
    playback::PlaybackState &play = playback::ThePlaybackState();
    // Refused before any question: nothing can be built while a score plays.
    if (play.PlayingFlag == 1) {
        platform::MsgBox(QString::fromUtf8(playback::kOtherScorePlaying), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::Information, &w);
        return;
    }

    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.folder =
        QString::fromStdString(playback::SuggestedMidiPath(w.Score.파일명, w.ProgramFolder().toStdString()));
    request.filter = QString::fromUtf8(playback::kMidiSaveFilter);
    request.title = QString::fromUtf8(playback::kMidiSaveTitle);
    const QString path = AskFileDialog(request, &w);
    if (path.trimmed().isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        platform::MsgBox(QString::fromUtf8(output::kOverwriteQuestion), platform::MsgButtons::YesNo,
                         QString::fromUtf8(output::kOverwriteTitle), platform::MsgIcon::Warning,
                         &w) != platform::MsgAnswer::Yes)
        return;

    playback::MidiExportResult result;
    {
        BusyScope busy(&w);
        result = playback::SaveMidiFile(w.Score, w.View, path.toStdString(), play);
    }
    if (!result)
        platform::MsgBox(QString::fromStdString(result.Message), platform::MsgButtons::Ok,
                         QString::fromUtf8(playback::kMidiSaveTitle), platform::MsgIcon::Warning, &w);
    else if (result.NotesLeftOut > 0)
        platform::MsgBox(QString::fromStdString(playback::LeftOutNotice(result.NotesLeftOut)),
                         platform::MsgButtons::Ok, QString::fromUtf8(playback::kMidiSaveTitle),
                         platform::MsgIcon::Warning, &w);
}

} // namespace

void RegisterMidiOperations(OperationRegistry &r)
{
    r.Add(QStringLiteral("SaveAsMidiFile"), [](ScoreForm &w, const OperationArgs &) { SaveAsMidiFile(w); });
}

} // namespace tavrino::shell
