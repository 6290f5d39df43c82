// convertwindow [INPUT]: the audio conversion window on its own, as the
// editor's menu opens it, for trying conversions by hand.

#include "audioui/ConvertForm.h"
#include "model/FileReplace.h"
#include "model/ProgramSignals.h"
#include "platform/AppFonts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // As in the editor: a write past a file-size limit fails with its
    // message, a conversion stopped half-way leaves no temporary file
    // behind, and a FIFO that nobody reads is refused.
    tavrino::model::SetUpProgramSignals();
    tavrino::model::WaitForFifoReaders(false);
    QApplication app(argc, argv);
    tavrino::platform::InstallAppFonts();
    tavrino::shell::ConvertForm *form = tavrino::shell::ShowConvertForm();
    if (argc > 1)
        form->SetInputFile(QString::fromLocal8Bit(argv[1]));
    QObject::connect(form, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
