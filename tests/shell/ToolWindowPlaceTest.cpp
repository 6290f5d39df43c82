// The main window's tool windows open inside its work area, below its menus
// and palettes: none covers them, and the scan window leaves the button that
// hides it free.
#include "ShellFixture.h"
#include "audioui/ConvertForm.h"
#include "audioui/ToolWindows.h"
#include "scanui/OCRForm.h"
#include "uibase/FileDialogHook.h"

#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

using namespace shelltest;

namespace {

// A started main window, shown at a fixed size and place, so its tool windows can be compared with
// its menus and palettes in screen coordinates.
class ToolWindowPlaceTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Any file dialog a tool window asks for returns an empty path at once, so none blocks the
        // test.
        tavrino::shell::SetFileDialogHook(
            [](const tavrino::shell::FileDialogRequest &) { return QString(); });
        Start();
        main->resize(1300, 1200);
        main->move(40, 30);
        // The window must be shown so that mapToGlobal and frameGeometry report real on-screen
        // positions.
        main->show();
    }

    void TearDown() override
    {
        // The scan and conversion windows are deleted before ShellTest::TearDown destroys the main
        // window; deleting a null pointer does nothing.
        delete tavrino::shell::OCRForm::Instance(main.get(), false);
        delete tavrino::shell::ConvertForm::Current();
        ShellTest::TearDown();
    }

    // A widget's rectangle in global coordinates: its top-left corner mapped to the screen, with
    // its own size.
    static QRect OnScreen(const QWidget &w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }

    // The window stands inside the main window's work area, below the menu
    // bar and every palette, and covers none of them.
    void ExpectInWorkArea(const QWidget &tool)
    {
        const QRect frame = tool.frameGeometry();
        const QRect work = OnScreen(*main->centralWidget());
        EXPECT_TRUE(work.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " work " << work.x() << "," << work.y() << " " << work.width() << "x" << work.height();
        EXPECT_FALSE(frame.intersects(OnScreen(*main->menuBar())));
        // Only visible palettes that belong to the main window itself count; hidden or floating
        // ones are skipped.
        for (const QToolBar *bar : main->findChildren<QToolBar *>())
            if (bar->isVisible() && bar->window() == main.get()) {
                EXPECT_FALSE(frame.intersects(OnScreen(*bar))) << bar->objectName().toStdString();
            }
    }
};

} // namespace

TEST_F(ToolWindowPlaceTest, ToolWindowsOpenInTheWorkAreaBelowMenusAndPalettes)
{
    {
        SCOPED_TRACE("scan input");
        // The button is found by its object name so its screen rectangle can be checked after the
        // scan window opens.
        auto *show = main->findChild<QPushButton *>(QStringLiteral("Command1"));
        ASSERT_NE(show, nullptr);
        main->Command1_Click();
        tavrino::shell::OCRForm *scan = tavrino::shell::OCRForm::Instance(main.get(), false);
        ASSERT_NE(scan, nullptr);
        ExpectInWorkArea(*scan);
        // The scan window must leave this button uncovered so it can still be pressed.
        EXPECT_FALSE(scan->frameGeometry().intersects(OnScreen(*show))) << "the button that hides it is free";
    }
    {
        SCOPED_TRACE("conversion");
        main->mnu_ConvertFile_Click();
        tavrino::shell::ConvertForm *convert = tavrino::shell::ConvertForm::Current();
        ASSERT_NE(convert, nullptr);
        ExpectInWorkArea(*convert);
    }
    {
        SCOPED_TRACE("wave editor");
        // The wave editor is shown directly rather than through a menu command.
        tavrino::shell::DUVUruvIzezov *editor = main->WaveEditor();
        editor->show();
        ExpectInWorkArea(*editor);
    }
    {
        SCOPED_TRACE("recording");
        main->mnu_Record_MR_mix_Click();
        ExpectInWorkArea(*main->TheRecordForm());
    }
}
