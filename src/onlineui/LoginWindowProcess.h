#pragma once

#include "online/LoginChannel.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class QWidget;

namespace tavrino::shell {

// The member login window as the editor sees it. The window, its browser
// engine and the score registration window it opens run in the login
// program (tavrino-login), started the first time the window is shown and
// kept while the editor runs, so that the site's session lasts as long as
// the window did in the editor. The program reports each login, which the
// editor takes as its own.
class LoginWindowProcess : public QObject
{
    Q_OBJECT
public:
    // owner: the main window, which the login window is centred over.
    explicit LoginWindowProcess(QWidget *owner = nullptr);
    // Ends the program (Close).
    ~LoginWindowProcess() override;

    // The settings file the login program reads the member site and the
    // accounts from; set before Show. Only its name is sent.
    void SetSettingsFile(const QString &path) { settingsFile_ = path; }
    const QString &SettingsFile() const { return settingsFile_; }
    // The login program and its arguments: by default tavrino-login beside
    // the editor, with none.
    void SetProgram(const QString &program, const QStringList &arguments = {})
    {
        program_ = program;
        arguments_ = arguments;
    }
    const QString &Program() const { return program_; }

    // Shows the login window and opens the member site, starting the program
    // when it is not running; false (and nothing shown) while the database
    // server is unknown or when the program cannot start (said in a message).
    // A program that ends unasked, at start-up or later, is said in a message
    // with its reason: what it reported, its exit status or its signal. One
    // that writes a line longer than online::kMaxLineBytes is ended as broken.
    bool Show();
    // Closes the program's input, on which it ends (with its database
    // connection); waits a moment for that. An end asked for is not reported.
    void Close();
    bool Running() const;

    // Takes a reported login: the user id becomes the login and the member
    // name, the reported address the web server's.
    void TakeLogin(const online::LoginReport &login);

signals:
    // After a login was taken.
    void LoggedIn(const QString &userId);

private:
    void ReadReports();
    // Ends a program that broke the channel's rules.
    void EndBroken(const QString &reason);
    void Ended(int exitCode, QProcess::ExitStatus status);

    QWidget *owner_;
    QString settingsFile_;
    QString program_;
    QStringList arguments_;
    QProcess *process_ = nullptr;
    QByteArray pending_;
    // The editor asked the program to end.
    bool closing_ = false;
    // Why the program ends, as it reported or as the editor found.
    QString failure_;
};

} // namespace tavrino::shell
