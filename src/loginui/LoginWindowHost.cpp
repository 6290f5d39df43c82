/*
 * Connects the editor's line channel to the login window. Each show request is copied into the
 * shared server state and the online session. The settings file it names is then reloaded and the
 * form is shown. Each login the form reports goes back to the editor as one encoded line.
 */
#include "loginui/LoginWindowHost.h"

#include "online/LoginChannel.h"
#include "online/OnlineSession.h"
#include "online/OnlineSettings.h"
#include "uibase/ServerState.h"

namespace tavrino::shell {

LoginWindowHost::LoginWindowHost(std::function<void(const QByteArray &)> send) : send_(std::move(send))
{
    // Only the login's user id and access address go back to the editor.
    form_.SetLoggedInHandler([this](const online::LoginResult &login) {
        send_(online::EncodeLoginReport({login.userId, login.accessAddress}));
    });
}

void LoginWindowHost::Receive(const QByteArray &line)
{
    // A line that does not decode as a show request is dropped without any reply.
    const auto request = online::DecodeShowRequest(line);
    if (!request)
        return;
    ServerState &server = TheServerState();
    // The flags are stored as 1 or 0; UploadForm::Form_Load refuses while ServerHelloOk is 0.
    server.ServerHelloOk = request->serverHelloOk ? 1 : 0;
    server.DbServerOk = request->dbServerOk ? 1 : 0;
    server.DbServerAddress = request->dbServerAddress.toStdString();
    server.WebServerAddress = request->webServerAddress.toStdString();
    server.MemberConfigPath = request->memberFile.toStdString();
    online::TheOnlineSession().StartupWebServer = request->startupWebServer;
    online::TheOnlineSession().ServerTextVerified = request->serverTextVerified;
    // Read at each showing, as the editor did, so that a changed file counts.
    form_.SetSettings(online::LoadOnlineSettings(request->settingsFile));
    form_.SetOwnerFrame(request->ownerFrame);
    // When Form_Load refuses, the window is neither shown nor raised.
    if (!form_.Form_Load())
        return;
    form_.show();
    form_.raise();
    form_.activateWindow();
}

} // namespace tavrino::shell
