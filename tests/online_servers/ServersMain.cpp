// Test main for the tests against the local servers: the embedded browser
// needs a real display, so the program runs on the X server the fixture
// started (offscreen only when listing the tests without the fixture); the
// process state is reset around each test as in every test program.
#include "common/ProcessReset.h"
#include "online_servers/LocalServers.h"
#include "platform/AppFonts.h"

#include <QApplication>
#include <gtest/gtest.h>

// Under the sanitizers: the browser engine (not built with them) frees some
// objects through a base type of another size, and D-Bus and the engine keep
// buffers until exit (as does the UBSan runtime for the engine's threads).
// None of it is our code.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libubsan.so\n";
}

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
    tavrino::test::InstallProcessReset();
    return RUN_ALL_TESTS();
}
