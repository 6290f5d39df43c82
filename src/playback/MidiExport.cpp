#include "playback/MidiExport.h"

#include "model/PathNames.h"
#include "model/WriteErrors.h"
#include "platform/JpegFile.h"
#include "playback/MidiFile.h"
#include "playback/PerformBuild.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <new>

namespace tavrino::playback {

namespace {

constexpr const char *kFailedPrefix = "미디 파일로 저장할 수 없습니다: ";

MidiExportResult Fail(MidiExportError e, std::string message)
{
    return {e, kFailedPrefix + std::move(message)};
}

// Holds PlayingFlag for the build, as a playback does, so no play command
// starts meanwhile; a playback that runs keeps it afterwards.
class PlayingFlagScope
{
public:
    explicit PlayingFlagScope(PlaybackState &play) : play_(play), was_(play.PlayingFlag)
    {
        play_.PlayingFlag = 1;
    }
    ~PlayingFlagScope() { play_.PlayingFlag = was_; }
    PlayingFlagScope(const PlayingFlagScope &) = delete;
    PlayingFlagScope &operator=(const PlayingFlagScope &) = delete;

private:
    PlaybackState &play_;
    int16_t was_;
};

// The built events without those the overlap rule marked.
void RemoveSkipped(PerformList &events)
{
    if (events.size() < 2)
        return;
    events.erase(
        std::remove_if(events.begin() + 1, events.end(), [](const PerformEvent &e) { return e.Skip == -1; }),
        events.end());
}

// Every write and the flush are checked before the file takes the name: a
// buffered save file takes it although its last flush failed.
bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes, std::string &why)
{
    QString error;
    const QByteArray data(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    if (platform::SaveBytesAsFile(data, QString::fromStdString(path), &error))
        return true;
    why = error.toStdString();
    return false;
}

} // namespace

std::string SuggestedMidiPath(const std::string &scoreFileName, const std::string &programFolder)
{
    return model::InFolderWhenBare(model::WithoutExtension(scoreFileName), programFolder);
}

std::string LeftOutNotice(int notesLeftOut)
{
    if (notesLeftOut <= 0)
        return {};
    return "건반 번호가 0~127을 벗어난 음표 " + std::to_string(notesLeftOut) +
           "개는 미디 파일에 넣지 못했습니다";
}

namespace {

MidiExportResult SaveMidiFileOrThrow(model::Score &score, const model::ScoreView &view,
                                     const std::string &path, PlaybackState &play)
{
    if (path.empty())
        return Fail(MidiExportError::CannotWrite, "파일 이름이 없습니다");

    PerformBuild build;
    {
        PlayingFlagScope playing(play);
        const PerformBuildResult r = BuildPerformance(score, view, PlayMode::Export, 1, build);
        if (!r)
            return Fail(MidiExportError::BuildFailed, r.Message);
    }
    RemoveSkipped(build.PerformData);
    int leftOut = 0;
    const std::vector<uint8_t> bytes = EncodeMidiFile(score.StaffData, build.PerformData, &leftOut);
    if (std::string why; !WriteFile(path, bytes, why))
        return Fail(MidiExportError::CannotWrite, "'" + path + "' " + why);
    MidiExportResult done;
    done.NotesLeftOut = leftOut;
    return done;
}

} // namespace

MidiExportResult SaveMidiFile(model::Score &score, const model::ScoreView &view, const std::string &path,
                              PlaybackState &play)
{
    // Memory that runs out (the performance, the file's bytes) fails the
    // export with its words; the file being written is dropped on the way out.
    try {
        return SaveMidiFileOrThrow(score, view, path, play);
    } catch (const std::bad_alloc &) {
        return Fail(MidiExportError::CannotWrite, "'" + path + "' " + model::SystemErrorText(ENOMEM));
    }
}

} // namespace tavrino::playback
