#include "model/FileReplace.h"
#include "model/ProgramSignals.h"
#include "platform/AppFonts.h"
#include "platform/AppTranslations.h"
#include "platform/SystemMidiDevices.h"
#include "shell/CadrelleMain.h"
#include "shell/StartupChecks.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before any library starts a thread: a write past a file-size limit or
    // into a pipe whose reader left fails with its message instead of ending
    // the editor with every open score, and a stop removes what was being
    // written.
    tavrino::model::SetUpProgramSignals();
    // A FIFO that nobody reads is refused rather than frozen on.
    tavrino::model::WaitForFifoReaders(false);
    // No GL context is shared (nor made at start-up): the login window's
    // browser runs in a program of its own, tavrino-login.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavrino"));
    QApplication::setApplicationName(QStringLiteral("Tavrino"));
    // Without the file the toolkit's dialogs stay in English; the program runs.
    tavrino::platform::InstallQtTranslations();
    if (!tavrino::shell::MusicFontReady(tavrino::platform::InstallAppFonts()))
        return 1;

    // The one optional argument is the path of a score, as the system hands it
    // over (quotes already removed by the shell).
    const QStringList args = QApplication::arguments();
    const QString openPath = args.size() > 1 ? args.at(1) : QString();

    // Before the main window lists the devices and opens the MIDI Mapper.
    tavrino::platform::InstallSystemMidiDevices();
    int result = 0;
    {
        tavrino::shell::CadrelleMain main(openPath);
        main.MDIForm_Load();
        // The window is up: the synthesizer loads while it is drawn.
        tavrino::platform::StartMidiMapperLoading();
        result = app.exec();
    }
    tavrino::platform::RemoveSystemMidiDevices();
    return result;
}
