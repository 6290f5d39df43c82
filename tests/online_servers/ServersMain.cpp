// Test main for the tests against the local servers: the embedded browser
// needs a real display, so the program runs on the X server the fixture
// started (offscreen only when listing the tests without the fixture).
#include "online_servers/LocalServers.h"
#include "platform/AppFonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const auto servers = onlinetest::ReadLocalServers();
    if (servers) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The browser's sandbox refuses to start as root, as CI runs.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("DISPLAY", servers->value(QStringLiteral("DISPLAY_FOR_TESTS")).toUtf8());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tavrino::platform::InstallAppFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
