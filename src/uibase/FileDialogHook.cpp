/*
 * Shows the open and save dialogs, or hands the request to a hook that is set in their place.
 */
#include "uibase/FileDialogHook.h"

#include <QFileDialog>
#include <utility>

namespace tavrino::shell {

namespace {

FileDialogHook &DialogHook()
{
    static FileDialogHook hook;
    return hook;
}

} // namespace

QString AskFileDialog(const FileDialogRequest &request, QWidget *parent)
{
    // An empty std::function tests false, so the real dialogs run.
    if (DialogHook())
        return DialogHook()(request);
    if (request.kind == FileDialogRequest::Kind::Open)
        return QFileDialog::getOpenFileName(parent, request.title, request.folder, request.filter);
    // The dialog does not ask about an existing file; the caller gets the chosen path as it is.
    return QFileDialog::getSaveFileName(parent, request.title, request.folder, request.filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

FileDialogHook SetFileDialogHook(FileDialogHook hook)
{
    // The old hook is returned so a caller can restore it later.
    FileDialogHook previous = std::move(DialogHook());
    DialogHook() = std::move(hook);
    return previous;
}

} // namespace tavrino::shell
