#pragma once

#include <QString>
#include <vector>

namespace tavrino::online {

// One FTP server and account. TLS (explicit, "AUTH TLS") is required unless
// plain is set; the peer's certificate and host name are always checked.
struct FtpEndpoint
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool plain = false;
    QString caFile;
    int timeoutMs = 30000;
};

struct FtpResult
{
    bool ok = false;
    QString error; // the transfer library's message; holds no password
};

// The transfer address of name in folder (a relative path ending in "/"),
// every character of the name outside the unreserved set percent-encoded.
QString FtpFileUrl(const FtpEndpoint &server, const QString &folder, const QString &name);

// Sends a local file; succeeds only when the server confirmed the whole file.
FtpResult FtpUpload(const FtpEndpoint &server, const QString &localPath, const QString &folder,
                    const QString &name);

// Deletes a file on the server (used to take back a partial upload).
FtpResult FtpDelete(const FtpEndpoint &server, const QString &folder, const QString &name);

struct FtpItem
{
    QString localPath;
    QString folder;
    QString name;
};

struct FtpBatchResult
{
    bool ok = false;
    QString failedName; // the file whose transfer failed
    QString error;
};

// Sends the items in order and stops at the first failure, deleting the
// items already sent, so the server holds all of them or none.
FtpBatchResult FtpUploadAll(const FtpEndpoint &server, const std::vector<FtpItem> &items);

// Deletes every item, errors ignored.
void FtpDeleteAll(const FtpEndpoint &server, const std::vector<FtpItem> &items);

} // namespace tavrino::online
