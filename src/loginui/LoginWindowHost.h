#pragma once

#include "loginui/DataBaseForm.h"

#include <QByteArray>
#include <functional>

namespace tavrino::shell {

// The login program's side of its channel to the editor
// (online/LoginChannel.h): shows the login window when the editor asks, with
// the editor's server values and the settings file it names, and sends back
// each login.
class LoginWindowHost
{
public:
    // send gets each line for the editor, line feed included.
    explicit LoginWindowHost(std::function<void(const QByteArray &)> send);
    LoginWindowHost(const LoginWindowHost &) = delete;
    LoginWindowHost &operator=(const LoginWindowHost &) = delete;

    // One line from the editor; lines that are no request are skipped.
    void Receive(const QByteArray &line);

    DataBaseForm &Form() { return form_; }

private:
    std::function<void(const QByteArray &)> send_;
    DataBaseForm form_;
};

} // namespace tavrino::shell
