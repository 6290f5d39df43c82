// The score window's MIDI file command.
#include "output/ImageExport.h"
#include "platform/MessageBox.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreDocument.h"

#include <QFileInfo>

namespace tavrino::shell {

namespace {

// Asks for the file name (suggested from the score's path, no extension
// added), asks before replacing a file and saves the score as a MIDI file
// with the wait pointer, also while a score plays; a failure is shown with
// its reason.
void SaveAsMidiFile(ScoreDocument &d, DocumentWindow &w)
{
    // One output at a time; the busy state does not nest.
    if (w.Busy())
        return;
    playback::PlaybackState &play = playback::ThePlaybackState();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.folder = QString::fromStdString(
        playback::SuggestedMidiPath(d.Score().파일명, w.ProgramFolder().toStdString()));
    request.filter = QString::fromUtf8(playback::kMidiSaveFilter);
    request.title = QString::fromUtf8(playback::kMidiSaveTitle);
    const QString path = w.AskFile(request);
    if (path.trimmed().isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        w.Say({QString::fromUtf8(output::kOverwriteQuestion), QString::fromUtf8(output::kOverwriteTitle),
               platform::MsgButtons::YesNo, platform::MsgIcon::Warning}) != platform::MsgAnswer::Yes)
        return;

    playback::MidiExportResult result;
    {
        const auto busy = w.HoldBusy();
        result = playback::SaveMidiFile(d.Score(), d.View(), path.toStdString(), play);
    }
    if (!result)
        w.Say({QString::fromStdString(result.Message), QString::fromUtf8(playback::kMidiSaveTitle),
               platform::MsgButtons::Ok, platform::MsgIcon::Warning});
    else if (result.NotesLeftOut > 0)
        w.Say({QString::fromStdString(playback::LeftOutNotice(result.NotesLeftOut)),
               QString::fromUtf8(playback::kMidiSaveTitle), platform::MsgButtons::Ok,
               platform::MsgIcon::Warning});
}

} // namespace

void RegisterMidiOperations(OperationRegistry &r)
{
    r.AddCall(QStringLiteral("SaveAsMidiFile"), &SaveAsMidiFile);
}

} // namespace tavrino::shell
