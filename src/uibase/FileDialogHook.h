#pragma once

// The open and save dialogs of the score and scan windows. They go through
// a hook so tests answer them without a modal loop; the answer is the
// chosen path, "" when cancelled.

#include <QString>
#include <functional>

class QWidget;

namespace tavrino::shell {

struct FileDialogRequest
{
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString folder; // may end in a suggested file name
    QString filter;
    QString title;
};
using FileDialogHook = std::function<QString(const FileDialogRequest &)>;
// Sets the hook (an empty one restores the real dialogs); returns the previous one.
FileDialogHook SetFileDialogHook(FileDialogHook hook);
// Asks through the hook, or the real dialog when no hook is set.
QString AskFileDialog(const FileDialogRequest &request, QWidget *parent);

} // namespace tavrino::shell
