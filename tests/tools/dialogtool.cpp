// dialogtool show|grab NAME [ARG]: one of the main window's small dialogs on
// its own, for trying it by hand (show: modal, then the hand-over values are
// printed) or for a picture of it (grab: written to the PNG file ARG).
// NAME: repeat, controller (ARG: the preset controller number), dynamics, key.

#include "dialogs/ControlEffectForm.h"
#include "dialogs/FastSymbolForm.h"
#include "dialogs/KeyChangeForm.h"
#include "dialogs/RepeatForm.h"
#include "model/DialogHandOver.h"
#include "platform/AppFonts.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <iostream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<QDialog> Make(const std::string &name, const char *arg)
{
    using namespace tavrino::shell;
    auto &dialogs = tavrino::model::TheDialogHandOver();
    if (name == "repeat")
        return std::make_unique<RepeatForm>();
    if (name == "controller") {
        auto form = std::make_unique<ControlEffectForm>();
        dialogs.DialogResult = int16_t(arg ? std::atoi(arg) : -1);
        form->SetData();
        return form;
    }
    if (name == "dynamics") {
        dialogs.DynamicsResult = 0;
        return std::make_unique<FastSymbolForm>();
    }
    if (name == "key")
        return std::make_unique<KeyChangeForm>();
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || (std::string(argv[1]) != "show" && std::string(argv[1]) != "grab")) {
        std::cerr << "usage: dialogtool show|grab repeat|controller|dynamics|key [ARG]\n";
        return 2;
    }
    QApplication qapp(argc, argv);
    tavrino::platform::InstallAppFonts();
    const std::string mode = argv[1];
    const char *arg = argc > 3 ? argv[3] : nullptr;
    std::unique_ptr<QDialog> dialog = Make(argv[2], mode == "show" ? arg : nullptr);
    if (!dialog) {
        std::cerr << "dialogtool: unknown dialog '" << argv[2] << "'\n";
        return 2;
    }
    if (mode == "grab") {
        if (!arg)
            return 2;
        dialog->adjustSize();
        return dialog->grab().save(QString::fromLocal8Bit(arg)) ? 0 : 1;
    }
    dialog->exec();
    const auto &dialogs = tavrino::model::TheDialogHandOver();
    const auto &palette = tavrino::shell::ThePaletteState();
    std::cout << "DialogResult=" << dialogs.DialogResult << " DialogParam1=" << dialogs.DialogParam1
              << " DialogParam2=" << dialogs.DialogParam2 << " DynamicsResult=" << dialogs.DynamicsResult
              << " KeyChangeKey=" << dialogs.KeyChangeKey
              << " CurrentInputSymbol=" << palette.CurrentInputSymbol << '\n';
    return 0;
}
