// The member login window, and the score registration window it opens, as a
// program of their own. The editor starts it the first time the login window
// is shown and talks to it over standard input and output
// (online/LoginChannel.h); it ends when its input closes, that is when the
// editor ends. Only this program loads the browser engine.
#include "loginui/BrowserEngineCheck.h"
#include "loginui/LoginWindowHost.h"
#include "model/FileReplace.h"
#include "model/ProgramSignals.h"
#include "online/LoginChannel.h"
#include "online/ScoreDatabase.h"
#include "platform/AppTranslations.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>

namespace {

void WriteAll(const QByteArray &line)
{
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, line.constData() + done, std::size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the editor is gone; its closed input ends this program too
        done += n;
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: the browser engine (not built with it) frees some
// objects through a base type of another size when its page goes, which is
// not our code and would end this program with a report instead of an exit.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char *argv[])
{
    // As the editor: a write past a file-size limit, or to an editor that
    // has gone, fails instead of ending the program unheard.
    tavrino::model::SetUpProgramSignals();
    tavrino::model::WaitForFifoReaders(false);
    // The engine would end this program at its first window, unheard: say why
    // to the editor instead. Its sandbox stays on, for it shows pages of the
    // network.
    if (const auto refusal = tavrino::shell::BrowserEngineRefusal(
            tavrino::shell::CurrentProcessIds(), qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))) {
        WriteAll(tavrino::online::EncodeProgramFailure(*refusal));
        return 2;
    }
    // The browser's pages share the GL context; the attribute must be set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavrino"));
    QApplication::setApplicationName(QStringLiteral("Tavrino"));
    tavrino::platform::InstallQtTranslations();
    // Closing the window hides it; the editor may show it again.
    QApplication::setQuitOnLastWindowClosed(false);

    tavrino::shell::LoginWindowHost host(WriteAll);
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        pending.append(buffer, n);
        for (const QByteArray &line : tavrino::online::TakeLines(pending))
            host.Receive(line);
    });
    const int result = QApplication::exec();
    tavrino::online::CloseDbConnection();
    return result;
}
