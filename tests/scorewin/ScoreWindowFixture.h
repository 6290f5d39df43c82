#pragma once

// Score windows on their own: shown in a document area of the test's, with
// a stand-in main window (common/FakeMainWindow.h) whose dialogs the test
// drives instead of running them modal, message boxes answered by a
// recorder and the program folder in a temporary folder.

#include "common/FakeMainWindow.h"
#include "common/NewScoreValues.h"
#include "model/InstrumentNames.h"
#include "model/PitchTables.h"
#include "model/SymbolTable.h"
#include "platform/MessageBox.h"
#include "scorewin/ScoreForm.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace scorewintest {

using tavrino::test::SetNewScoreValues;

class ScoreWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The tables the main window builds at start-up.
        tavrino::model::InitSymbolTable();
        tavrino::model::InitInstrumentNames();
        tavrino::model::InitNaturalNoteTables();
        main.programFolder = dir.path() + QStringLiteral("/");
        main.runModal = [this](QDialog &d) {
            if (driveDialog)
                driveDialog(d);
            return d.result();
        };
        // About the main window's document area on the screen.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            area.resize(screen->availableGeometry().size() * 0.9);
        area.show();
    }

    // A new score window from the hand-over values, active in the area,
    // made as the main window's New command makes it.
    tavrino::shell::ScoreForm *AddNewScoreWindow()
    {
        auto *form = new tavrino::shell::ScoreForm(&main);
        QMdiSubWindow *sw = area.addSubWindow(form);
        sw->setAttribute(Qt::WA_DeleteOnClose);
        sw->show();
        area.setActiveSubWindow(sw);
        form->SetStaffInformation(tavrino::model::TheScoreInfoHandOver());
        return form;
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    tavrino::platform::MsgRecorder boxes;
    tavrino::test::FakeMainWindow main;
    std::function<void(QDialog &)> driveDialog;
    // Last: its windows go before the stand-in they use.
    QMdiArea area;
};

} // namespace scorewintest
