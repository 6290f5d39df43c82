// Opening and saving a score window's file, and the recent-file list.
#include "edit/EditScope.h"
#include "edit/InputCursor.h"
#include "edit/MeasureCommands.h"
#include "edit/NewScore.h"
#include "edit/TextObjects.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/OwnFiles.h"
#include "model/Rounding.h"
#include "model/ScoreInfoHandOver.h"
#include "model/StaffMeasureGrid.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "render/RiseFlow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ScoreOperations.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"
#include "uibase/UpDown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <sys/stat.h>
#include <utility>

namespace tavrino::shell {

namespace {

constexpr int kRecentFiles = 5;
constexpr uint8_t kLeastStaffSpace = 10;

// The program's file filters as the Qt dialogs write them.
const QString kOpenFilter = QStringLiteral("Tavrino 파일 (*.tavr)");
const QString kSaveFilter = QStringLiteral("Tavrino 파일 (*.tavr)");

} // namespace

void RegisterFileOperations(OperationRegistry &r)
{
    r.AddCall(QStringLiteral("SaveFile"), &ops::SaveFile);
    // Save As forgets the file name (the property 파일명 set to ""), so
    // SaveFile asks for one.
    r.Add(QStringLiteral("파일명"),
          [](ScoreDocument &d, DocumentWindow &, const OperationArgs &) { d.ClearFileName(); });
}

QString ScoreForm::ProgramFolder() const
{
    QString folder = main_ && !main_->ProgramFolderPath().isEmpty() ? main_->ProgramFolderPath()
                                                                    : platform::UserDataFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void ScoreForm::ShowFileName(const QString &path)
{
    setWindowTitle(QFileInfo(path).fileName());
}

// ---------------------------------------------------------------- opening

void ScoreForm::SayNotOpened(const QString &path)
{
    const std::string refusal = model::OpenRefusalText(path.toStdString());
    platform::MsgBox(refusal.empty() ? path + QStringLiteral(" 파일이 없습니다")
                                     : QString::fromStdString(refusal),
                     platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, this);
}

bool ScoreForm::OpenFile(int16_t &index)
{
    OpenFileState &files = TheOpenFileState();
    View().MouseFlag = false;
    View().FirstPageButton = 1;
    View().PageStrip.CheckedButton = 1;
    RefreshPageButtons();

    QString path;
    if (index == 0) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Open;
        // The library folder is where the dialog starts, never a file name:
        // the closing separator leaves the name box empty even while the
        // folder is not there yet.
        request.folder = ProgramFolder() + QStringLiteral("자료실/");
        request.filter = kOpenFilter;
        request.title = QStringLiteral("읽을 파일명을 입력 해 주세요~~");
        path = AskFileDialog(request, this);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            files.OpeningFileFlag = 0;
            if (!path.isEmpty())
                SayNotOpened(path);
            return false;
        }
    }
    View().MouseFlag = false;
    ArrowPress();
    files.OpeningFileFlag = 0;
    if (index != 0) {
        path = QString::fromStdString(files.OpenPath);
        if (!QFileInfo(path).isFile()) {
            SayNotOpened(path);
            return false;
        }
    }
    // A score open already is not read a second time: two windows on one
    // file would each save over the other's edits.
    if (main_ && main_->ShowWindowOfFile(path))
        return false;
    return LoadScoreFile(path);
}

QString ScoreForm::ScoreFilePath() const
{
    return doc_.HasFile() ? QString::fromStdString(Score().파일명) : QString();
}

bool ScoreForm::LoadScoreFile(const QString &path)
{
    PaletteState &palette = ThePaletteState();
    model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    // Read into a fresh score: a damaged file leaves the window as it was.
    model::Score loaded;
    const model::ScoreFileResult result = model::ReadScoreFile(path.toStdString(), loaded);
    if (!result.Ok()) {
        platform::MsgBox(QString::fromStdString(result.Message), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::Warning, this);
        return false;
    }
    Score() = std::move(loaded);
    doc_.SetFile(path.toStdString());
    Score().ScoreModified = 0;
    ShowFileName(path);

    ShowScoreTempo();

    // Staff spaces of at least 10 steps on staff 1.
    if (model::ScoreStaff *first = model::ItemAt(Score().StaffData, 1)) {
        if (first->SpaceAbove >= kLeastStaffSpace && first->SpaceBelow >= kLeastStaffSpace) {
            setup.InfoSpaceAbove = model::Saturate<uint8_t>(first->SpaceAbove);
            setup.InfoSpaceBelow = model::Saturate<uint8_t>(first->SpaceBelow);
        } else {
            setup.InfoSpaceAbove = kLeastStaffSpace;
            setup.InfoSpaceBelow = kLeastStaffSpace;
            first->SpaceAbove = kLeastStaffSpace;
            first->SpaceBelow = kLeastStaffSpace;
        }
    }

    // Staff 1, measure 1, page 1.
    View().CurrentStaff = 1;
    View().SpareStaffIndex = 1;
    Score().MeasureCount = 1;
    View().CurrentMeasure = 1;
    View().FirstVisibleMeasure = 1;
    View().LastVisibleMeasure = 1;
    View().PageData.assign(2, model::ScorePage{});
    View().PageData[1].LineCount = 1;
    View().PageData[1].LineFirstMeasure[1] = 1;
    View().CurrentPage = 1;

    // Where the staves stand.
    layout::CalcStaffY(Score(), View());

    // The title area by the rule of a new score, from the title block as
    // stored, so a reopened score stands where it stood before saving.
    edit::SetTitleArea(Score(), View());

    // The canvas grows when one line of the file's staves would not fit.
    ResizeBgPic();

    // Lines of the first page, from its first line.
    View().LinesPerPage =
        model::Saturate<uint8_t>(layout::CalcLinesPerPage(Score(), View(), View().CurrentPage));
    View().CurrentLine = 1;
    ApplyMeasureScroll(edit::ResetMeasureInfo(Score(), View()));

    // The arrow tool, grace-note input off.
    if (main_) {
        main_->ReleasePalette(MainWindowLink::Palette::Main);
        main_->ShowKeyPressed(MainWindowLink::Palette::Main, QStringLiteral("화살표"));
        main_->ShowGraceNote(false);
    }
    palette.GraceNoteChecked = false;

    // No header objects or marks left from before; the pages laid out and
    // drawn, the key table first rebuilt from the key changes as the page
    // draws them (a file may store it behind them).
    model::ResetToSpare(View().HeaderObj);
    model::ClearMarks(Score());
    model::RebuildStaffMeasureData(Score());
    render::FlowPages(Score(), View());
    MirrorPageStrip();
    DrawCurrentPage();

    // The input cursor on the current staff of measure 1.
    float y = 0.0f;
    if (const model::ScoreStaff *st = model::ItemAt(Score().StaffData, View().CurrentStaff))
        y = float(st->SpaceAbove) * View().StepHeight;
    if (const float *top = View().LineStaffY.Cell(View().CurrentLine, View().CurrentStaff))
        y += *top;
    edit::SetInputCursor(Score(), View(), View().CurrentStaff, View().CurrentMeasure, 0.5f, y, 0.5f,
                         View().CurrentLine);
    ShowInputCursor();

    // The file goes to the top of the recent-file list.
    UpdateRecentFiles(path);
    return true;
}

// ---------------------------------------------------------------- saving

void ops::SaveFile(ScoreDocument &doc, DocumentWindow &window)
{
    // A cancelled dialog leaves the name cleared; only a failed write
    // brings it back.
    const std::optional<ScoreDocument::FileName> before = doc.TakeNameBeforeSaveAs();
    QString path = QString::fromStdString(doc.Score().파일명);
    // A score that never had a file (still "NewSong", or a name cleared by
    // Save As) asks for one instead of writing into the current folder.
    if (path.isEmpty() || !doc.HasFile()) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.folder = window.ProgramFolder();
        request.filter = kSaveFilter;
        request.title = QStringLiteral("저장할 파일명을 입력 해 주세요~~");
        const QString chosen = window.AskFile(request);
        if (chosen.isEmpty())
            return;
        // The old file is replaced only once the new one is written whole.
        if (QFileInfo::exists(chosen) &&
            window.Say({QStringLiteral("같은 이름의 파일이 존재합니다\r\n덮어 씌울까요?"),
                        QStringLiteral("화일저장 중복 확인"), platform::MsgButtons::YesNo,
                        platform::MsgIcon::Question}) != platform::MsgAnswer::Yes)
            return;
        path = chosen;
    }

    const model::ScoreFileResult result = doc.WriteScore(path.toStdString());
    if (!result.Ok()) {
        QString message = QString::fromStdString(result.Message);
        if (message.isEmpty())
            message = QStringLiteral("파일을 저장하지 못했습니다");
        window.Say({message + QStringLiteral("\r\n") + path, QStringLiteral("저장 실패"),
                    platform::MsgButtons::Ok, platform::MsgIcon::Warning});
        // The score still belongs to the file it was saved to before.
        if (before)
            doc.RestoreFileName(*before);
        return;
    }
    doc.SetFile(path.toStdString());
    doc.Score().ScoreModified = 0;
    window.ShowFileName(path);
    window.UpdateRecentFiles(path);
}

void ScoreForm::SaveFile()
{
    ops::SaveFile(doc_, *this);
}

// ---------------------------------------------------------------- recent files

namespace {

// Whether the list, a line a name, gives `key` back as it was: a line break
// in it would make two entries of it, the blanks at its end would be
// trimmed on reading, and a line of two characters is no entry.
bool Listable(const QString &key)
{
    return !key.contains(u'\n') && !key.contains(u'\r') && key == key.trimmed() && key.size() > 2;
}

// Whether two names name one file as the file system compares them: the
// same name, or (where both are there) the same file, which a file system
// that ignores letter case gives for names that differ only in it.
bool SameRecentFile(const QString &listed, const QString &key)
{
    if (listed == key)
        return true;
    struct stat a
    {
    }, b{};
    return !listed.isEmpty() && ::stat(QFile::encodeName(listed).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(key).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

void ScoreForm::UpdateRecentFiles(const QString &file)
{
    OpenFileState &files = TheOpenFileState();
    auto &recent = files.RecentFiles;
    // Listed by its absolute path, however the file was named (a command
    // line relative to the folder the editor started in, a dialog): the list
    // names one file in any folder, and names it once.
    const QString key = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // A name the list cannot hold is opened and saved, but not listed.
    if (!Listable(key))
        return;
    for (int i = 0; i < kRecentFiles; ++i)
        if (SameRecentFile(QString::fromStdString(recent[std::size_t(i)]), key))
            return;
    for (int i = kRecentFiles - 1; i > 0; --i)
        recent[std::size_t(i)] = recent[std::size_t(i - 1)];
    recent[0] = key.toStdString();

    // A failed write keeps the old list on disk and is reported; the menu
    // still follows. Every write and the flush are checked before the list
    // takes its name (a full disk must not leave it empty). A list that is
    // no regular file is left alone, as if there were none (the message log
    // says so).
    const QString path = ProgramFolder() + QStringLiteral("history.txt");
    std::string bytes;
    for (const std::string &entry : recent)
        bytes += entry + "\r\n";
    std::string why;
    if (model::WriteOwnFile(QFile::encodeName(path).toStdString(), bytes, &why) ==
        model::OwnFileWrite::Failed)
        platform::MsgBox(QStringLiteral("최근 파일 목록을 저장하지 못했습니다.\r\n") + path +
                             QStringLiteral("\r\n") + QString::fromStdString(why),
                         platform::MsgButtons::Ok, QStringLiteral("최근 파일 목록"),
                         platform::MsgIcon::Warning, this);

    if (main_)
        main_->ShowRecentFiles();
}

} // namespace tavrino::shell
