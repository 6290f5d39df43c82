#include "scorewin/ScoreForm.h"

#include "ShellFixture.h"
#include "common/LinkedFile.h"
#include "common/NotAFile.h"
#include "common/ScoreFixtures.h"
#include "common/VirtualClock.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/DialogHandOver.h"
#include "model/FileReplace.h"
#include "model/ScoreFile.h"
#include "model/ScoreInfoHandOver.h"
#include "playback/PlaybackState.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"
#include "uibase/UpDown.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <filesystem>
#include <stdexcept>

using namespace shelltest;
using tavrino::model::ScoreFileError;
using tavrino::model::ScoreFileResult;
using tavrino::platform::MsgAnswer;
using tavrino::platform::MsgButtons;
using tavrino::shell::FileDialogRequest;
using tavrino::shell::ScoreForm;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The 16 directory positions at the start of a score file (d0..d15).
std::vector<uint32_t> Directory(const QByteArray &bytes)
{
    std::vector<uint32_t> d(16, 0);
    for (int i = 0; i < 16 && bytes.size() >= 64; ++i) {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + 4 * i;
        d[std::size_t(i)] =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return d;
}

class ScoreFormTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        tavrino::shell::SetFileDialogHook([this](const FileDialogRequest &r) {
            dialogs.push_back(r);
            return dialogAnswer;
        });
    }

    // A new score window inside the main window, made as the New command makes it.
    ScoreForm *NewScore(int staves = 1, uint8_t space = 10)
    {
        SetNewScoreValues(staves, space);
        return AddNewScoreWindow();
    }

    QString History() const { return QString::fromUtf8(ReadAll(Path(QStringLiteral("history.txt")))); }

    std::vector<FileDialogRequest> dialogs;
    QString dialogAnswer;
};

} // namespace

TEST_F(ScoreFormTest, NewScoreSavedThroughSaveAsWritesItsSectionsWhereTheDirectorySays)
{
    StartMain();
    ScoreForm *form = NewScore();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("NewSong"));
    EXPECT_EQ(form->Score().ScoreModified, 0);

    dialogAnswer = Path(QStringLiteral("first.tavr"));
    main->RunCommand(QStringLiteral("mnu_saveAs_Click"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("Tavrino 파일 (*.tavr)"));
    EXPECT_EQ(dialogs[0].title, QStringLiteral("저장할 파일명을 입력 해 주세요~~"));

    const std::vector<uint32_t> d = Directory(ReadAll(dialogAnswer));
    EXPECT_EQ(d[3], 798u);
    EXPECT_EQ(d[4], 1182u);
    EXPECT_EQ(d[5], 1314u);
    EXPECT_EQ(d[6], 1314u);
    EXPECT_EQ(d[7], 1470u);
    EXPECT_EQ(d[8], 1968u);
    EXPECT_EQ(d[9], 1968u);
    EXPECT_EQ(d[10], 2032u);
    tavrino::model::Score reread;
    ASSERT_TRUE(tavrino::model::ReadScoreFile(dialogAnswer.toStdString(), reread).Ok());
    EXPECT_EQ(tavrino::model::UpperBound(reread.ScoreData), 6);

    EXPECT_EQ(form->windowTitle(), QStringLiteral("first.tavr"));
    EXPECT_EQ(form->Score().파일명, dialogAnswer.toStdString());
    EXPECT_EQ(tavrino::shell::TheOpenFileState().RecentFiles[0], dialogAnswer.toStdString());
    EXPECT_EQ(History(), dialogAnswer + QStringLiteral("\r\n\r\n\r\n\r\n\r\n"));
    ASSERT_NE(main->mnu_history(0), nullptr);
    EXPECT_TRUE(main->mnu_history(0)->isVisible());
    EXPECT_FALSE(main->mnu_history(1)->isVisible());

    // The next Save writes to the same file without a dialog.
    main->RunCommand(QStringLiteral("mnu_save_Click"));
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(ScoreFormTest, SavingANeverSavedScoreAsksForANameAndWritesNoNewSong)
{
    StartMain();
    ScoreForm *form = NewScore();
    const QString cwdFile = QFileInfo(QStringLiteral("NewSong")).absoluteFilePath();
    const bool existedBefore = QFileInfo::exists(cwdFile);

    dialogAnswer.clear(); // cancelled
    main->RunCommand(QStringLiteral("mnu_save_Click"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(QFileInfo::exists(cwdFile), existedBefore);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("history.txt"))));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("NewSong"));
}

TEST_F(ScoreFormTest, AFailedWriteKeepsTheOldFileAndTheUnsavedState)
{
    StartMain();
    ScoreForm *form = NewScore();
    dialogAnswer = Path(QStringLiteral("kept.tavr"));
    form->SaveFile();
    const QByteArray before = ReadAll(dialogAnswer);
    ASSERT_FALSE(before.isEmpty());

    form->CallOperation(QStringLiteral("마디추가"), {});
    ASSERT_EQ(form->Score().ScoreModified, -1);
    form->Document().SetScoreWriter([](const tavrino::model::Score &, const std::string &) {
        return ScoreFileResult{ScoreFileError::CannotWrite, "임시 파일에 쓰지 못했습니다"};
    });
    const int boxesBefore = int(boxes.boxes().size());
    form->SaveFile();
    EXPECT_EQ(ReadAll(dialogAnswer), before);
    EXPECT_EQ(form->Score().ScoreModified, -1);
    ASSERT_EQ(int(boxes.boxes().size()), boxesBefore + 1);
    EXPECT_TRUE(boxes.boxes().back().text.startsWith(QStringLiteral("임시 파일에 쓰지 못했습니다")));

    // Save As onto an existing file: No keeps it, Yes replaces it whole.
    form->Document().SetScoreWriter([](const tavrino::model::Score &s, const std::string &p) {
        return tavrino::model::WriteScoreFile(s, p);
    });
    form->CallOperation(QStringLiteral("파일명"), {});
    boxes.setAnswer(MsgAnswer::No);
    form->SaveFile();
    EXPECT_EQ(boxes.boxes().back().title, QStringLiteral("화일저장 중복 확인"));
    EXPECT_EQ(boxes.boxes().back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(ReadAll(dialogAnswer), before);
    EXPECT_EQ(form->Score().ScoreModified, -1);
    boxes.setAnswer(MsgAnswer::Yes);
    form->SaveFile();
    EXPECT_NE(ReadAll(dialogAnswer), before);
    EXPECT_EQ(form->Score().ScoreModified, 0);
}

TEST_F(ScoreFormTest, ASaveAsThatCannotWriteKeepsTheNameTheScoreHad)
{
    StartMain();
    ScoreForm *form = NewScore();
    const QString saved = Path(QStringLiteral("saved.tavr"));
    dialogAnswer = saved;
    main->RunCommand(QStringLiteral("mnu_save_Click"));
    ASSERT_EQ(dialogs.size(), 1u);
    form->CallOperation(QStringLiteral("마디추가"), {});

    // A folder that is a plain file: no user, root neither, can write there.
    WriteFile(QStringLiteral("plain"), "not a folder");
    dialogAnswer = Path(QStringLiteral("plain/other.tavr"));
    const int boxesBefore = int(boxes.boxes().size());
    main->RunCommand(QStringLiteral("mnu_saveAs_Click"));
    ASSERT_EQ(dialogs.size(), 2u);
    ASSERT_EQ(int(boxes.boxes().size()), boxesBefore + 1);
    EXPECT_EQ(boxes.boxes().back().title, QStringLiteral("저장 실패"));
    EXPECT_EQ(form->Score().ScoreModified, -1);
    EXPECT_EQ(form->Score().파일명, saved.toStdString());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("saved.tavr"));

    // Save writes to the file the score had, without asking.
    main->RunCommand(QStringLiteral("mnu_save_Click"));
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(form->Score().ScoreModified, 0);
    tavrino::model::Score reread;
    ASSERT_TRUE(tavrino::model::ReadScoreFile(saved.toStdString(), reread).Ok());
    EXPECT_EQ(reread.MeasureCount, form->Score().MeasureCount);

    // A cancelled Save As leaves the name cleared: the next Save asks.
    dialogAnswer.clear();
    main->RunCommand(QStringLiteral("mnu_saveAs_Click"));
    main->RunCommand(QStringLiteral("mnu_save_Click"));
    EXPECT_EQ(dialogs.size(), 4u);
}

TEST_F(ScoreFormTest, ARecentFileListThatCannotBeWrittenIsReportedAndTheMenuStillFollows)
{
    StartMain();
    ScoreForm *form = NewScore();
    // A list nobody may write: nothing replaces it.
    WriteFile(QStringLiteral("history.txt"), "\r\n\r\n\r\n\r\n\r\n");
    ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("history.txt")), QFileDevice::ReadOwner |
                                                                               QFileDevice::ReadGroup |
                                                                               QFileDevice::ReadOther));
    dialogAnswer = Path(QStringLiteral("listed.tavr"));
    const int boxesBefore = int(boxes.boxes().size());
    form->SaveFile();
    EXPECT_EQ(form->Score().ScoreModified, 0);
    ASSERT_EQ(int(boxes.boxes().size()), boxesBefore + 1);
    EXPECT_TRUE(boxes.boxes().back().text.startsWith(QStringLiteral("최근 파일 목록을 저장하지 못했습니다")));
    EXPECT_TRUE(boxes.boxes().back().text.contains(QStringLiteral("history.txt")));
    EXPECT_EQ(boxes.boxes().back().icon, tavrino::platform::MsgIcon::Warning);
    EXPECT_TRUE(main->mnu_history(0)->isVisible());
    EXPECT_EQ(main->mnu_history(0)->data().toString(), dialogAnswer);
}

// Something else in the place of the recent-file list when a score is saved
// (a FIFO held the window for good, a device took the list): the list is
// not written, as if there were none, and the menu follows; the message log
// says which.
TEST_F(ScoreFormTest, SomethingElseInPlaceOfTheRecentFileListIsLeftAlone)
{
    StartMain();
    ScoreForm *form = NewScore();
    int saved = 0;
    for (const tavrino::test::NotAFileKind kind : tavrino::test::kNotAFileKinds) {
        const QString what = QString::fromUtf8(tavrino::test::NotAFileName(kind));
        SCOPED_TRACE(what.toStdString());
        const QString list = Path(QStringLiteral("history.txt"));
        const tavrino::test::NotAFile thing(list.toStdString(), kind);
        if (!thing.Made())
            continue;
        const auto type = thing.Type();
        const int boxesBefore = int(boxes.boxes().size());
        dialogAnswer = Path(QStringLiteral("saved-%1.tavr").arg(++saved));
        form->CallOperation(QStringLiteral("파일명"), {});
        form->SaveFile();
        EXPECT_EQ(form->Score().ScoreModified, 0);
        EXPECT_FALSE(thing.Released()) << "the save waited on it";
        EXPECT_EQ(thing.Type(), type);
        EXPECT_EQ(int(boxes.boxes().size()), boxesBefore);
        EXPECT_EQ(main->mnu_history(0)->data().toString(), dialogAnswer);
        QString said;
        for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*Tavrino 메시지.txt")})) {
            said += QString::fromUtf8(ReadAll(Path(name)));
            QFile::remove(Path(name));
        }
        EXPECT_TRUE(said.contains(list + QStringLiteral(": 일반 파일이 아니라(") + what + u')'))
            << said.toStdString();
    }
}

// A save into a FIFO that no program reads froze the window for good. The
// editor (which opens FIFOs without waiting, as its start sets it) refuses
// it at once, saying why, and the score stays unsaved; with a reader there
// the score goes into the FIFO.
TEST_F(ScoreFormTest, ASaveIntoAFifoThatNobodyReadsIsRefusedAtOnce)
{
    tavrino::model::WaitForFifoReaders(false);
    StartMain();
    ScoreForm *form = NewScore();
    form->Score().ScoreModified = -1;
    const QString fifo = Path(QStringLiteral("nobody.tavr"));
    {
        const tavrino::test::NotAFile thing(fifo.toStdString(), tavrino::test::NotAFileKind::Fifo);
        ASSERT_TRUE(thing.Made());
        dialogAnswer = fifo;
        boxes.setAnswer(MsgAnswer::Yes); // the name is taken: write into it
        form->SaveFile();
        EXPECT_FALSE(thing.Released()) << "the save waited for a reader";
        ASSERT_FALSE(boxes.boxes().isEmpty());
        EXPECT_TRUE(boxes.boxes().back().text.contains(
            QStringLiteral("읽는 프로그램이 없는 FIFO라서 쓸 수 없습니다")))
            << boxes.boxes().back().text.toStdString();
        EXPECT_EQ(form->Score().ScoreModified, -1);
    }
    ASSERT_TRUE(QFile::remove(fifo));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    tavrino::test::FifoReader reader(fifo.toStdString());
    form->SaveFile();
    EXPECT_EQ(form->Score().ScoreModified, 0);
    EXPECT_GT(reader.Finish().size(), 1000u);
}

TEST_F(ScoreFormTest, DeletingMeasureOneIsRefusedWithAMessage)
{
    StartMain();
    ScoreForm *form = NewScore();
    main->RunCommand(QStringLiteral("RelayDeleteMeasure"));
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().back().text, QStringLiteral("1 번 마디는 삭제 할 수 없습니다"));
    EXPECT_EQ(form->Score().MeasureCount, 1);
    EXPECT_EQ(form->Score().ScoreModified, 0);
    // The busy state of the deletion never stays on.
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScoreFormTest, ReopeningAListedFileLeavesTheListAlone)
{
    StartMain();
    ScoreForm *form = NewScore();
    dialogAnswer = Path(QStringLiteral("song.tavr"));
    form->SaveFile();
    const QString listed = dialogAnswer;
    WriteFile(QStringLiteral("history.txt"),
              (Path(QStringLiteral("a.tavr")) + "\r\n" + listed + "\r\n\r\n\r\n\r\n").toUtf8());
    main->ReadRecentFiles();
    const QString before = History();
    // Closed first: a file open already would only bring its window forward.
    ASSERT_TRUE(qobject_cast<QMdiSubWindow *>(form->parentWidget())->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    tavrino::shell::TheOpenFileState().OpenPath = dialogAnswer.toStdString();
    main->OpenFromPath();
    EXPECT_EQ(History(), before);
    EXPECT_EQ(tavrino::shell::TheOpenFileState().RecentFiles[1], listed.toStdString());
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);

    // A new path goes on top and pushes the others down.
    ScoreForm *opened = qobject_cast<ScoreForm *>(main->ActiveScoreWindow());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("song.tavr"));
    EXPECT_EQ(opened->Score().ScoreModified, 0);
    EXPECT_EQ(opened->View().CurrentPage, 1);
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
    dialogAnswer = Path(QStringLiteral("other.tavr"));
    opened->CallOperation(QStringLiteral("파일명"), {});
    opened->SaveFile();
    EXPECT_EQ(History(),
              dialogAnswer + "\r\n" + Path(QStringLiteral("a.tavr")) + "\r\n" + listed + "\r\n\r\n\r\n");
}

// The title block of a new score, saved and opened again, stands where it
// stood: the title area follows one rule, every text keeps its place, and
// the first line begins below the lowest text of the block (the author's
// line included).
TEST_F(ScoreFormTest, AReopenedScoreKeepsItsTitleAreaAndTheBlockClearOfTheFirstLine)
{
    StartMain();
    SetNewScoreValues(2);
    auto &setup = tavrino::model::TheScoreInfoHandOver();
    setup.InfoSubtitle = "Subtitle";
    setup.InfoComposer = "Composer";
    setup.InfoAuthor = "Author";
    ScoreForm *made = AddNewScoreWindow();
    dialogAnswer = Path(QStringLiteral("titled.tavr"));
    made->SaveFile();
    const float areaBefore = made->View().TitleAreaSteps;
    const std::vector<tavrino::model::ScoreText> textsBefore = made->Score().StringData;

    // A copy: the saved file itself would bring its window forward.
    const QString reopened = Path(QStringLiteral("titled-copy.tavr"));
    ASSERT_TRUE(QFile::copy(dialogAnswer, reopened));
    tavrino::shell::TheOpenFileState().OpenPath = reopened.toStdString();
    main->OpenFromPath();
    ScoreForm *opened = qobject_cast<ScoreForm *>(main->ActiveScoreWindow());
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, made);
    EXPECT_EQ(opened->View().TitleAreaSteps, areaBefore);
    EXPECT_EQ(opened->Score().StringData, textsBefore);
    EXPECT_EQ(opened->View().LineStaffY.Cell(1, 1) ? *opened->View().LineStaffY.Cell(1, 1) : -1.0f,
              made->View().LineStaffY.Cell(1, 1) ? *made->View().LineStaffY.Cell(1, 1) : -2.0f);

    const float lineTop = opened->View().TitleAreaSteps * opened->View().StepHeight;
    int blockTexts = 0;
    for (const tavrino::model::ScoreElement &e : opened->Score().ScoreData)
        if (e.Kind == tavrino::model::kKindText && e.TitleRole >= 1) {
            const tavrino::model::ScoreText &t = opened->Score().StringData[std::size_t(e.TextIndex)];
            ++blockTexts;
            EXPECT_GT(t.Height, 0.0f) << t.Text;
            EXPECT_LE(t.Y + t.Height, lineTop) << t.Text;
        }
    EXPECT_EQ(blockTexts, 4);
}

// A score open already is not opened a second time: the window that holds
// it comes forward with its unsaved edit, whether the recent-file list or
// the open dialog names the file, by its own path, a link to it or a path
// through "..".
TEST_F(ScoreFormTest, OpeningAScoreOpenAlreadyBringsItsWindowForward)
{
    StartMain();
    ScoreForm *held = NewScore();
    const QString path = Path(QStringLiteral("song.tavr"));
    dialogAnswer = path;
    held->SaveFile();
    held->CallOperation(QStringLiteral("마디추가"), {});
    ASSERT_EQ(held->Score().ScoreModified, -1);
    const int16_t measures = held->Score().MeasureCount;
    ASSERT_TRUE(QFile::link(path, Path(QStringLiteral("link.tavr"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    struct Way
    {
        const char *name;
        bool dialog;
        QString path;
    };
    const std::vector<Way> ways{
        {"recent-file list", false, path},
        {"open dialog", true, path},
        {"a link to it", false, Path(QStringLiteral("link.tavr"))},
        {"a path through ..", true, Path(QStringLiteral("sub/../song.tavr"))},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ScoreForm *other = NewScore();
        ASSERT_EQ(main->ActiveScoreWindow(), other);
        const qsizetype windows = main->mdiArea()->subWindowList().size();
        if (way.dialog) {
            dialogAnswer = way.path;
            main->mnu_Open_Click();
        } else {
            tavrino::shell::TheOpenFileState().OpenPath = way.path.toStdString();
            main->OpenFromPath();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), windows);
        EXPECT_EQ(main->ActiveScoreWindow(), held);
        EXPECT_EQ(held->Score().MeasureCount, measures);
        EXPECT_EQ(held->Score().ScoreModified, -1);
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }

    // Another file still opens a window of its own.
    const QString copy = Path(QStringLiteral("copy.tavr"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const qsizetype windows = main->mdiArea()->subWindowList().size();
    tavrino::shell::TheOpenFileState().OpenPath = copy.toStdString();
    main->OpenFromPath();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), windows + 1);
    EXPECT_NE(main->ActiveScoreWindow(), held);
}

TEST_F(ScoreFormTest, AFileThatCannotBeReadLeavesNoWindow)
{
    StartMain();
    WriteFile(QStringLiteral("broken.tavr"), QByteArray(100, '\x7f'));
    tavrino::shell::TheOpenFileState().OpenPath = Path(QStringLiteral("broken.tavr")).toStdString();
    main->OpenFromPath();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_FALSE(boxes.boxes().back().text.isEmpty());
    EXPECT_EQ(tavrino::shell::TheOpenFileState().OpeningFileFlag, 0);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("history.txt"))));

    // The open dialog cancelled: no window, no message.
    const int boxesBefore = int(boxes.boxes().size());
    dialogAnswer.clear();
    main->mnu_Open_Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("읽을 파일명을 입력 해 주세요~~"));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(int(boxes.boxes().size()), boxesBefore);
}

// The open dialog starts in the library folder with its name box empty,
// whether or not the folder is there yet.
TEST_F(ScoreFormTest, OpenDialogStartsInTheLibraryWithNoFileName)
{
    StartMain();
    for (bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "library there" : "no library yet");
        dialogs.clear();
        dialogAnswer.clear();
        main->mnu_Open_Click();
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs.size(), 1u);
        const FileDialogRequest &r = dialogs[0];
        EXPECT_EQ(QFileInfo(QDir::cleanPath(r.folder)).fileName(), QStringLiteral("자료실"));
        if (!folderThere) {
            ASSERT_FALSE(QFileInfo::exists(QDir::cleanPath(r.folder)));
        }
        // The dialog as the request opens it.
        QFileDialog shown(nullptr, r.title, r.folder, r.filter);
        shown.setOption(QFileDialog::DontUseNativeDialog);
        auto *name = shown.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString());
        if (!folderThere) {
            ASSERT_TRUE(QDir().mkpath(QDir::cleanPath(r.folder)));
        }
    }
}

TEST_F(ScoreFormTest, CloseGuardAsksOnlyForUnsavedChangesOrPlayback)
{
    StartMain();
    QPointer<ScoreForm> form = NewScore();
    QPointer<QMdiSubWindow> sw = qobject_cast<QMdiSubWindow *>(form->parentWidget());

    // A measure added is a change: closing asks, No keeps the window.
    main->RunCommand(QStringLiteral("RelayAddMeasure"));
    EXPECT_EQ(form->Score().MeasureCount, 2);
    boxes.setAnswer(MsgAnswer::No);
    EXPECT_FALSE(sw->close());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("확인"));
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("변경된 내용을 저장 하지 않았습니다\r\n그냥 끝내시겠습니까?"));
    EXPECT_TRUE(form);

    // Yes closes it after one question.
    boxes.setAnswer(MsgAnswer::Yes);
    const int before = int(boxes.boxes().size());
    EXPECT_TRUE(sw->close());
    EXPECT_EQ(int(boxes.boxes().size()), before + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);

    // Unchanged and not playing: closes without a question.
    QPointer<ScoreForm> quiet = NewScore();
    const int asked = int(boxes.boxes().size());
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(quiet->parentWidget())->close());
    EXPECT_EQ(int(boxes.boxes().size()), asked);
}

TEST_F(ScoreFormTest, CloseWhilePlayingAsksAndClearsThePlayingState)
{
    StartMain();
    ScoreForm *form = NewScore();
    auto *sw = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    tavrino::playback::ThePlaybackState().PlayingFlag = 1;
    boxes.setAnswer(MsgAnswer::No);
    EXPECT_FALSE(sw->close());
    EXPECT_EQ(boxes.boxes().back().text, QStringLiteral("현재 연주중입니다\r\n강제로 끝내시겠습니까?"));
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 1);
    boxes.setAnswer(MsgAnswer::Yes);
    const int before = int(boxes.boxes().size());
    // The forced close still waits its three seconds, on a clock that only
    // moves while the program waits.
    tavrino::test::VirtualClock clock;
    tavrino::platform::ScopedClock useClock(clock);
    EXPECT_TRUE(sw->close());
    EXPECT_GE(clock.Now(), 3000u);
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);
    // The Yes cleared the playing state: nothing more is asked.
    EXPECT_EQ(int(boxes.boxes().size()), before + 1);
}

TEST_F(ScoreFormTest, StaffSetUpAgainShowsTheWizardTempoInTheTempoBox)
{
    StartMain();
    ScoreForm *form = NewScore();
    tavrino::model::TheScoreInfoHandOver().InfoTempo = 96;
    form->SetStaffInformation(tavrino::model::TheScoreInfoHandOver());
    EXPECT_EQ(form->TempoText()->text(), QStringLiteral("96"));
    EXPECT_EQ(form->UpDown1()->value(), 96);
    EXPECT_EQ(form->Score().FileInfo.Tempo, 96);

    // No wizard tempo: the box keeps what it shows.
    tavrino::model::TheScoreInfoHandOver().InfoTempo = 0;
    form->SetStaffInformation(tavrino::model::TheScoreInfoHandOver());
    EXPECT_EQ(form->TempoText()->text(), QStringLiteral("96"));
}

TEST_F(ScoreFormTest, TempoFromTheScoreInformationDialogShowsInTheTempoBox)
{
    StartMain();
    ScoreForm *form = NewScore();
    auto &info = tavrino::model::TheScoreInfoHandOver();
    info.InfoSpaceAbove = 10;
    info.InfoSpaceBelow = 10;
    info.InfoTempo = 150;
    tavrino::model::TheDialogHandOver().DialogResult = 1;
    form->SetFileInfoRestore();
    EXPECT_EQ(form->Score().FileInfo.Tempo, 150);
    EXPECT_EQ(form->TempoText()->text(), QStringLiteral("150"));
    EXPECT_EQ(form->UpDown1()->value(), 150);
}

TEST_F(ScoreFormTest, CloseDuringALoopIsPutOffUntilTheLoopEnds)
{
    StartMain();
    QPointer<ScoreForm> form = NewScore();
    QPointer<QMdiSubWindow> sw = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    {
        tavrino::shell::LoopScope loop(form);
        form->SetPlayActive(-1);
        EXPECT_FALSE(sw->close());
        EXPECT_EQ(form->PlayActive(), 0); // the loop is asked to end
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form);
    }
    for (int i = 0; i < 5 && sw; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(sw);
}

TEST_F(ScoreFormTest, NewScoreWindowDrawsItsFirstPage)
{
    StartMain();
    ScoreForm *form = NewScore();
    const QImage &image = form->bgPic()->Image();
    ASSERT_EQ(image.size(), QSize(form->View().CanvasWidth, form->View().CanvasHeight));
    EXPECT_EQ(form->bgPic()->size(), image.size());
    // Dark pixels: the title block at the top and the staff below it.
    auto darkRows = [&](int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 80) {
                    ++n;
                    break;
                }
        return n;
    };
    const int staffTop = int(form->View().TitleAreaSteps * form->View().StepHeight);
    EXPECT_GT(darkRows(0, staffTop), 0);
    EXPECT_GE(darkRows(staffTop, staffTop + 100), 5); // five staff lines at least
    EXPECT_EQ(form->Text1(0)->text(), QStringLiteral("총페이지=1"));
    EXPECT_EQ(form->Page(1)->text(), QStringLiteral("1"));
    EXPECT_TRUE(form->Page(1)->isChecked());
    EXPECT_FALSE(form->Page(2)->isEnabled());
    EXPECT_EQ(form->View().CursorTag.substr(0, 4), "1,1,");

    // The window fills 95 % of the document area, at its left edge.
    auto *sw = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    const QSize area = main->mdiArea()->viewport()->size();
    EXPECT_EQ(sw->x(), 0);
    EXPECT_EQ(sw->width(), std::max(int(area.width() * 0.95), form->minimumWidth()));
}

TEST_F(ScoreFormTest, PageStripMovesThroughTwentyFivePages)
{
    StartMain();
    ScoreForm *form = NewScore(1, 40);
    while (form->Score().MeasureCount < 80)
        form->CallOperation(QStringLiteral("AddMeasure"), {});
    // Measures wider than a line: one measure per line.
    for (auto &m : form->Score().MeasureData)
        m.Width = 40.0f;
    tavrino::layout::LayoutPages(form->Score(), form->View());
    form->RefreshPageButtons();
    ASSERT_GE(form->View().PageCount, 25);
    while (form->View().PageCount > 25)
        form->CallOperation(QStringLiteral("DeleteMeasure"), {1, 0, form->Score().MeasureCount, 0});
    ASSERT_EQ(form->View().PageCount, 25);
    form->MoveCMD_Click(0);

    // The strip at 11..20 with page 14 shown.
    form->MoveCMD_Click(2);
    form->Page(4)->click();
    EXPECT_EQ(form->View().CurrentPage, 14);
    EXPECT_EQ(form->Page(1)->text(), QStringLiteral("11"));
    EXPECT_EQ(form->bgPic()->pos(), QPoint(-1, -1));
    EXPECT_EQ(form->View().CurrentMeasure, form->View().PageData[14].LineFirstMeasure[1]);

    form->MoveCMD_Click(2); // next ten
    EXPECT_EQ(form->View().CurrentPage, 21);
    EXPECT_EQ(form->Page(5)->text(), QStringLiteral("25"));
    EXPECT_FALSE(form->Page(6)->isEnabled());
    EXPECT_TRUE(form->Page(1)->isChecked());

    form->MoveCMD_Click(1); // previous ten: the last page of the block
    EXPECT_EQ(form->View().CurrentPage, 20);
    EXPECT_EQ(form->Page(1)->text(), QStringLiteral("11"));
    EXPECT_TRUE(form->Page(10)->isChecked());

    form->MoveCMD_Click(3); // last page
    EXPECT_EQ(form->View().CurrentPage, 25);
    EXPECT_EQ(form->Page(1)->text(), QStringLiteral("25"));
    EXPECT_FALSE(form->Page(2)->isEnabled());

    form->MoveCMD_Click(0); // first page
    EXPECT_EQ(form->View().CurrentPage, 1);
    EXPECT_EQ(form->Page(10)->text(), QStringLiteral("10"));
    EXPECT_TRUE(form->Page(1)->isChecked());

    // The Go box: a page in range starts the strip there, else the box is reset.
    form->Text2()->setText(QStringLiteral("17"));
    form->Text2_KeyPress(13);
    EXPECT_EQ(form->View().CurrentPage, 17);
    EXPECT_EQ(form->Page(1)->text(), QStringLiteral("17"));
    EXPECT_EQ(form->Page(9)->text(), QStringLiteral("25"));
    form->Text2()->setText(QStringLiteral("26"));
    form->Command2_Click();
    EXPECT_EQ(form->Text2()->text(), QStringLiteral("17"));
    EXPECT_EQ(form->View().CurrentPage, 17);
    // A disabled (empty) button stands for no page.
    form->Page_Click(10);
    EXPECT_EQ(form->View().CurrentPage, 17);
}

TEST_F(ScoreFormTest, OnePageScoreIgnoresNextAndLast)
{
    StartMain();
    ScoreForm *form = NewScore();
    form->MoveCMD_Click(2);
    form->MoveCMD_Click(3);
    EXPECT_EQ(form->View().CurrentPage, 1);
    EXPECT_EQ(form->View().FirstPageButton, 1);
    EXPECT_EQ(form->Page(1)->text(), QStringLiteral("1"));
}

// ---------------------------------------------------------------- dispatch

namespace {

// A window whose every operation fails.
class FailingWindow : public FakeScoreWindow
{
public:
    bool CallOperation(const QString &name, const QList<int> &args) override
    {
        FakeScoreWindow::CallOperation(name, args);
        throw std::runtime_error("operation failed");
    }
};

} // namespace

TEST_F(ScoreFormTest, CommandsWithoutAScoreWindowDoNothing)
{
    StartMain();
    for (const QString &handler : tavrino::shell::CadrelleMain::CommandNames())
        EXPECT_TRUE(main->RunCommand(handler)) << handler.toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(main->RunCommand(QStringLiteral("NoSuchHandler")));
    EXPECT_FALSE(main->Dispatch(QStringLiteral("SaveFile")));
}

TEST_F(ScoreFormTest, EachCallOfACommandFailsOnItsOwnAndIsReported)
{
    StartMain();
    auto *w = new FailingWindow;
    QMdiSubWindow *sw = main->mdiArea()->addSubWindow(w);
    sw->show();
    main->mdiArea()->setActiveSubWindow(sw);
    EXPECT_FALSE(main->Dispatch(QStringLiteral("Undo")));
    main->RunCommand(QStringLiteral("mnu_Paste_Click"));
    main->RunCommand(QStringLiteral("RelayTuplet"));
    EXPECT_EQ(w->calls, (QStringList{QStringLiteral("Undo"), QStringLiteral("PasteData"),
                                     QStringLiteral("잇단음처리 0"), QStringLiteral("RedrawScore")}));
    // Each failure is told, with the operation and the error.
    ASSERT_EQ(boxes.boxes().size(), 4);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Undo")));
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("operation failed")));
    EXPECT_TRUE(boxes.boxes()[2].text.contains(QStringLiteral("잇단음처리")));
    // The hairpin relays stop at the first failure.
    w->calls.clear();
    main->RunCommand(QStringLiteral("RelayCrescendo"));
    EXPECT_EQ(w->calls, QStringList{QStringLiteral("점점세게")});
}

TEST_F(ScoreFormTest, ScoreWindowServesTheMainWindowsScoreOperations)
{
    StartMain();
    ScoreForm *form = NewScore();
    for (const char *op : {"SaveFile",           "파일명",        "Undo",
                           "CopyData",           "PasteData",     "CopyFromNote",
                           "PasteDataFromNote",  "CopyReady",     "마디추가",
                           "InsertMeasure",      "DeleteMeasure", "ControlMeasureWidth",
                           "ReCalcMeasureWidth", "RedrawScore",   "SetGridline",
                           "PrintVoidScore",     "IngON",         "IngOff",
                           "ArrowPress",         "bgPic.SetFocus"})
        EXPECT_TRUE(form->HasOperation(QString::fromUtf8(op))) << op;

    // Undo after a measure was added puts the score back.
    main->RunCommand(QStringLiteral("mnu_Paste_Click")); // takes the snapshot; nothing marked to paste
    main->RunCommand(QStringLiteral("RelayAddMeasure"));
    ASSERT_EQ(form->Score().MeasureCount, 2);
    main->RunCommand(QStringLiteral("mnu_Undo_Click"));
    EXPECT_EQ(form->Score().MeasureCount, 1);

    form->IngON();
    EXPECT_FALSE(form->isEnabled());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    form->IngON(); // does not nest: one IngOff ends it
    form->IngOff();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScoreFormTest, CopyBetweenWindowsGoesThroughTheMainWindowsBuffers)
{
    StartMain();
    ScoreForm *source = NewScore();
    const int32_t marked = tavrino::test::AppendNote(source->Score(), 1, 1, 1.0f);
    tavrino::test::AppendNote(source->Score(), 1, 1, 2.0f);
    source->Score().ScoreData[std::size_t(marked)].Mark = tavrino::model::kMarkSelected;
    main->RunCommand(QStringLiteral("mnu_MusicCOpy_Click"));
    // The buffers stay with the main window after the call.
    const auto &buffers = main->CopyBuffers.Copy;
    ASSERT_EQ(buffers.ScoreData, source->Score().ScoreData);
    EXPECT_EQ(buffers.NoteData, source->Score().NoteData);
    EXPECT_EQ(buffers.ScoreData[std::size_t(marked)].Mark, tavrino::model::kMarkCopy);

    // Pasted into two other windows, one after the other.
    for (int round = 0; round < 2; ++round) {
        ScoreForm *target = NewScore();
        const std::size_t elements = target->Score().ScoreData.size();
        const std::size_t notes = target->Score().NoteData.size();
        target->View().CursorTag = tavrino::model::MakeCursorTag(1, 1, 0.5f, 1);
        main->RunCommand(QStringLiteral("mnu_MusicPaste_Click"));
        // Only the marked note.
        EXPECT_EQ(target->Score().ScoreData.size(), elements + 1) << round;
        EXPECT_EQ(target->Score().NoteData.size(), notes + 1) << round;
        EXPECT_EQ(buffers.ScoreData, source->Score().ScoreData);
    }
}

TEST_F(ScoreFormTest, OpeningSetsTheTempoBoxAndTheLeastStaffSpaces)
{
    StartMain();
    ScoreForm *form = NewScore(2);
    tavrino::model::Score score = form->Score();
    score.FileInfo.Tempo = 0;
    score.StaffData[1].SpaceAbove = 8;
    score.StaffData[2].SpaceAbove = 6;
    const QString path = Path(QStringLiteral("spaces.tavr"));
    ASSERT_TRUE(tavrino::model::WriteScoreFile(score, path.toStdString()).Ok());

    tavrino::shell::TheOpenFileState().OpenPath = path.toStdString();
    main->OpenFromPath();
    auto *opened = qobject_cast<ScoreForm *>(main->ActiveScoreWindow());
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, form);
    EXPECT_EQ(opened->TempoText()->text(), QStringLiteral("120"));
    EXPECT_EQ(opened->Score().StaffData[1].SpaceAbove, 10);
    EXPECT_EQ(opened->Score().StaffData[1].SpaceBelow, 10);
    EXPECT_EQ(opened->Score().StaffData[2].SpaceAbove, 6);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoSpaceAbove, 10);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoSpaceBelow, 10);
    EXPECT_FALSE(opened->View().MouseFlag);
    EXPECT_EQ(opened->View().CursorTag.substr(0, 4), "1,1,");
}

// A file enters the recent-file list by its absolute path however it was
// named: on the command line relative to the folder the editor started in,
// through the open dialog by another spelling, saved under a relative name.
// Each file is listed once and opens from the list in any folder.
TEST_F(ScoreFormTest, RecentFilesHoldEachFileOnceByItsAbsolutePath)
{
    struct BackToFolder
    {
        QString folder = QDir::currentPath();
        ~BackToFolder() { QDir::setCurrent(folder); }
    } back;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("songs")));
    const QString song = Path(QStringLiteral("songs/song1.tavr"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRINO_TEST_DATA "/four-staves.tavr"), song));
    const auto &recent = tavrino::shell::TheOpenFileState().RecentFiles;
    const auto sameFile = [](const std::string &entry, const QString &file) {
        const QFileInfo listed(QString::fromStdString(entry));
        return listed.isAbsolute() && listed.canonicalFilePath() == QFileInfo(file).canonicalFilePath();
    };

    ASSERT_TRUE(QDir::setCurrent(Path(QStringLiteral("songs"))));
    StartMain(QStringLiteral("song1.tavr"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(sameFile(recent[0], song)) << recent[0];
    main->mdiArea()->closeAllSubWindows();

    dialogAnswer = QStringLiteral("../songs/./song1.tavr");
    main->mnu_Open_Click();
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(recent[1], "") << "the file is listed once";
    main->mdiArea()->closeAllSubWindows();

    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    main->mnu_history_Click(0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(qobject_cast<ScoreForm *>(main->ActiveScoreWindow())->ScoreFilePath(),
              QString::fromStdString(recent[0]));

    dialogAnswer = QStringLiteral("hymn.tavr");
    ScoreForm *form = NewScore();
    form->SaveFile();
    EXPECT_TRUE(sameFile(recent[0], Path(QStringLiteral("hymn.tavr")))) << recent[0];
    EXPECT_TRUE(sameFile(recent[1], song)) << recent[1];
    EXPECT_EQ(recent[2], "");
    EXPECT_EQ(History().split(QStringLiteral("\r\n"))[0].toStdString(), recent[0]);
}

// Names are compared as the file system compares them: here "G.tavr" and
// "g.tavr" are two files, and each is listed. Two names of one file (as a
// file system that ignores letter case gives them) are one entry.
TEST_F(ScoreFormTest, RecentFilesCompareNamesAsTheFileSystemDoes)
{
    const QString upper = Path(QStringLiteral("G.tavr")), lower = Path(QStringLiteral("g.tavr"));
    for (const QString &name : {upper, lower})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRINO_TEST_DATA "/four-staves.tavr"), name));
    StartMain();
    const auto open = [&](const QString &path) {
        tavrino::shell::TheOpenFileState().OpenPath = path.toStdString();
        main->OpenFromPath();
        main->mdiArea()->closeAllSubWindows();
    };
    open(upper);
    open(lower);
    EXPECT_EQ(History(), lower + "\r\n" + upper + "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(main->mnu_history(1)->data().toString(), upper);

    const QString second = Path(QStringLiteral("second name.tavr"));
    ASSERT_NO_THROW(std::filesystem::create_hard_link(lower.toStdString(), second.toStdString()));
    open(second);
    EXPECT_EQ(History(), lower + "\r\n" + upper + "\r\n\r\n\r\n\r\n");
}

// A name the list cannot give back as it was (a line break would make two
// false entries of it on the next start, blanks at its end are trimmed) is
// opened and saved, but kept out of the list.
TEST_F(ScoreFormTest, ANameTheListCannotHoldIsOpenedAndSavedButNotListed)
{
    const QString listed = Path(QStringLiteral("a.tavr"));
    WriteFile(QStringLiteral("history.txt"), (listed + "\r\n\r\n\r\n\r\n\r\n").toUtf8());
    StartMain();
    const QString before = History();
    for (const char *name : {"new\nline.tavr", "carriage\rreturn.tavr", "blank at its end.tavr "}) {
        SCOPED_TRACE(name);
        const QString path = Path(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRINO_TEST_DATA "/four-staves.tavr"), path));
        tavrino::shell::TheOpenFileState().OpenPath = path.toStdString();
        main->OpenFromPath();
        auto *opened = qobject_cast<ScoreForm *>(main->ActiveScoreWindow());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->ScoreFilePath(), path);
        opened->SaveFile();
        EXPECT_EQ(opened->Score().ScoreModified, 0);
        EXPECT_EQ(History(), before);
        EXPECT_FALSE(main->mnu_history(1)->isVisible());
        main->mdiArea()->closeAllSubWindows();
    }
    main.reset();
    StartMain();
    EXPECT_EQ(main->mnu_history(0)->data().toString(), listed);
    EXPECT_FALSE(main->mnu_history(1)->isVisible());
}

TEST_F(ScoreFormTest, AScoreOnTheCommandLineJoinsTheRecentFileListInsteadOfReplacingIt)
{
    QStringList listed;
    for (const char *name : {"a.tavr", "b.tavr", "c.tavr", "d.tavr", "e.tavr"})
        listed << Path(QString::fromLatin1(name));
    WriteFile(QStringLiteral("history.txt"), (listed.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    const QString score = Path(QStringLiteral("started.tavr"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRINO_TEST_DATA "/four-staves.tavr"), score));

    StartMain(score);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(History(), score + "\r\n" + listed.mid(0, 4).join(QStringLiteral("\r\n")) + "\r\n");
    for (int i = 0; i < 5; ++i) {
        const QString expected = i == 0 ? score : listed[i - 1];
        EXPECT_TRUE(main->mnu_history(i)->isVisible()) << i;
        EXPECT_EQ(main->mnu_history(i)->data().toString(), expected) << i;
    }

    // A listed score on the command line leaves the list as it was.
    main.reset();
    const QString before = History();
    StartMain(score);
    EXPECT_EQ(History(), before);
    EXPECT_EQ(main->mnu_history(4)->data().toString(), listed[3]);
}
