#pragma once

// A main window run through its start-up with everything outside the process
// replaced: the server text is handed in, dialogs are driven instead of run
// modal, message boxes are answered by a recorder, the member file and the
// recent-file list live in a temporary folder and the MIDI devices record.

#include "common/NewScoreValues.h"
#include "platform/MessageBox.h"
#include "platform/MidiOut.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ScoreWindow.h"
#include "shell/CadrelleMain.h"
#include "uibase/OpenFileState.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace shelltest {

using tavrino::test::SetNewScoreValues;

// Stands in for the score window: records what the main window asks of it.
class FakeScoreWindow : public tavrino::shell::ScoreWindow
{
public:
    bool loads = true;
    bool unsaved = false; // the close guard asks, as a score with changes does
    int16_t openIndex = -99;
    std::string openPathSeen;
    int16_t openingFlagSeen = 0;
    bool staffInformationSet = false;
    tavrino::model::ScoreInfoHandOver staffInformation; // as handed to SetStaffInformation
    QStringList calls;

    bool OpenFile(int16_t &index) override
    {
        openIndex = index;
        openPathSeen = tavrino::shell::TheOpenFileState().OpenPath;
        openingFlagSeen = tavrino::shell::TheOpenFileState().OpeningFileFlag;
        return loads;
    }
    QString ScoreFilePath() const override { return filePath; }
    QString filePath;
    void SetStaffInformation(const tavrino::model::ScoreInfoHandOver &setup) override
    {
        staffInformationSet = true;
        staffInformation = setup;
    }
    bool CallOperation(const QString &name, const QList<int> &args) override
    {
        QString call = name;
        for (int a : args)
            call += QLatin1Char(' ') + QString::number(a);
        calls << call;
        return true;
    }
    bool RefusedWhilePlaying(const QStringList &) override { return false; }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (unsaved && tavrino::platform::MsgBox(
                           QStringLiteral("변경된 내용을 저장 하지 않았습니다\n그냥 끝내시겠습니까?"),
                           tavrino::platform::MsgButtons::YesNo,
                           QStringLiteral("확인")) == tavrino::platform::MsgAnswer::No) {
            e->ignore();
            return;
        }
        e->accept();
    }
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mapper = std::make_shared<tavrino::platform::RecordingMidiOutDevice>("MIDI Mapper");
        tavrino::platform::SetMidiMapperDevice(mapper);
    }

    void TearDown() override { main.reset(); }

    // A main window with its hooks set, not yet started.
    tavrino::shell::CadrelleMain &Make(const QString &openPath = QString())
    {
        main = std::make_unique<tavrino::shell::CadrelleMain>(openPath);
        main->ProgramFolderOverride = dir.path();
        main->ShutdownDelayMs = 0;
        main->FetchServerText = [this] {
            return tavrino::shell::FetchedServerText{serverText, serverTextVerified};
        };
        main->ShowLoginWindow = [this] { ++loginShown; };
        main->CloseDbConnection = [this] { ++dbClosed; };
        main->RunModal = [this](QDialog &d) {
            if (driveDialog)
                driveDialog(d);
            return d.result();
        };
        main->CreateScoreWindow = [this] {
            auto *w = new FakeScoreWindow;
            w->loads = windowsLoad;
            windows.push_back(w);
            return w;
        };
        return *main;
    }

    tavrino::shell::CadrelleMain &Start(const QString &openPath = QString())
    {
        Make(openPath).MDIForm_Load();
        return *main;
    }

    // A started main window whose new windows are real score windows; a
    // path opens as one named on the command line.
    tavrino::shell::CadrelleMain &StartMain(const QString &openPath = QString())
    {
        Make(openPath);
        main->CreateScoreWindow = [this] { return new tavrino::shell::ScoreForm(main.get()); };
        main->MDIForm_Load();
        return *main;
    }

    // A new score window from the hand-over values, active in the started
    // main window, made as the New command makes it.
    tavrino::shell::ScoreForm *AddNewScoreWindow()
    {
        auto *form = new tavrino::shell::ScoreForm(main.get());
        QMdiSubWindow *sw = main->mdiArea()->addSubWindow(form);
        sw->setAttribute(Qt::WA_DeleteOnClose);
        sw->show();
        main->mdiArea()->setActiveSubWindow(sw);
        form->SetStaffInformation(tavrino::model::TheScoreInfoHandOver());
        return form;
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString serverText = QStringLiteral("WELCOME DBIP=db.example WEBIP=web.example");
    bool serverTextVerified = false;
    int loginShown = 0;
    int dbClosed = 0;
    bool windowsLoad = true;
    std::function<void(QDialog &)> driveDialog;
    std::vector<QPointer<FakeScoreWindow>> windows;
    std::shared_ptr<tavrino::platform::RecordingMidiOutDevice> mapper;
    tavrino::platform::MsgRecorder boxes;
    std::unique_ptr<tavrino::shell::CadrelleMain> main;
};

} // namespace shelltest
