#pragma once

// How a window shows its modal dialogs: through a runner that tests replace
// to drive a dialog without a modal loop, else exec().

#include <QDialog>
#include <functional>

namespace tavrino::shell {

// Shows the dialog modal and returns its result once it has closed.
using ModalRunner = std::function<int(QDialog &)>;

// Runs the dialog through `run`, or exec() when there is none.
inline int RunModalDialog(const ModalRunner &run, QDialog &dialog)
{
    return run ? run(dialog) : dialog.exec();
}

} // namespace tavrino::shell
