// convertwindow [INPUT]: the audio conversion window on its own, as the
// editor's menu opens it, for trying conversions by hand.

#include "audioui/ConvertForm.h"
#include "model/FileReplace.h"
#include "platform/AppFonts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A conversion stopped half-way leaves no temporary file behind.
    tavrino::model::RemoveTemporaryFilesOnStop();
    QApplication app(argc, argv);
    tavrino::platform::InstallAppFonts();
    tavrino::shell::ConvertForm *form = tavrino::shell::ShowConvertForm();
    if (argc > 1)
        form->SetInputFile(QString::fromLocal8Bit(argv[1]));
    QObject::connect(form, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
