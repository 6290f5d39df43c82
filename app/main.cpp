#include "model/AddressRoom.h"
#include "model/FileReplace.h"
#include "model/ProgramSignals.h"
#include "model/WriteErrors.h"
#include "platform/AppFonts.h"
#include "platform/AppTranslations.h"
#include "platform/SystemMidiDevices.h"
#include "shell/CadrelleMain.h"
#include "shell/StartupChecks.h"

#include <QApplication>
#include <cerrno>
#include <new>
#include <system_error>

int main(int argc, char *argv[])
{
    // Before any library starts a thread: a write past a file-size limit or
    // into a pipe whose reader left fails with its message instead of ending
    // the editor with every open score, and a stop removes what was being
    // written.
    tavrino::model::SetUpProgramSignals();
    // A FIFO that nobody reads is refused rather than frozen on.
    tavrino::model::WaitForFifoReaders(false);
    // Under an address-space limit: one heap for every thread, and a start
    // that would meet the limit refused in words before the toolkit runs.
    tavrino::model::ShareOneHeapUnderAddressLimit();
    const tavrino::shell::StartRoom room = tavrino::shell::RoomToStart();
    if (room.kind == tavrino::shell::StartRoom::None) {
        tavrino::shell::SayNoRoomToStart(room, false);
        return 1;
    }
    // No GL context is shared (nor made at start-up): the login window's
    // browser runs in a program of its own, tavrino-login.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavrino"));
    QApplication::setApplicationName(QStringLiteral("Tavrino"));
    // Without the file the toolkit's dialogs stay in English; the program runs.
    tavrino::platform::InstallQtTranslations();
    if (room.kind == tavrino::shell::StartRoom::ForAMessage) {
        tavrino::shell::SayNoRoomToStart(room, true);
        return 1;
    }
    if (!tavrino::shell::MusicFontReady(tavrino::platform::InstallAppFonts()))
        return 1;

    // The one optional argument is the path of a score, as the system hands it
    // over (quotes already removed by the shell).
    const QStringList args = QApplication::arguments();
    const QString openPath = args.size() > 1 ? args.at(1) : QString();

    // Before the main window lists the devices and opens the MIDI Mapper.
    tavrino::platform::InstallSystemMidiDevices();
    int result = 0;
    tavrino::shell::MemoryWatch memory;
    try {
        tavrino::shell::CadrelleMain main(openPath);
        memory.SetMainWindow(&main);
        main.MDIForm_Load();
        if (!memory.Ended()) {
            // The window is up: the synthesizer loads while it is drawn.
            tavrino::platform::StartMidiMapperLoading();
            result = app.exec();
        }
        if (memory.Ended())
            result = 1;
    } catch (const std::bad_alloc &) {
        result = memory.EndFor(QString::fromStdString(tavrino::model::SystemErrorText(ENOMEM)));
    } catch (const std::system_error &e) {
        // No thread to be had: its stack does not fit under the limit.
        if (e.code() != std::errc::resource_unavailable_try_again)
            throw;
        result = memory.EndFor(QString::fromStdString(tavrino::model::SystemErrorText(ENOMEM)) +
                               QStringLiteral(": ") + QString::fromLocal8Bit(e.code().message()));
    }
    tavrino::platform::RemoveSystemMidiDevices();
    return result;
}
