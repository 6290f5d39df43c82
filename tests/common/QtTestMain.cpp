// Test main for folders whose code needs a running Qt application: one
// QApplication for the whole run, with the program's fonts installed, and the
// process reset before each test.
#include "common/ProcessReset.h"
#include "platform/AppFonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrino::platform::InstallAppFonts();
    ::testing::InitGoogleTest(&argc, argv);
    tavrino::test::InstallProcessReset();
    return RUN_ALL_TESTS();
}
