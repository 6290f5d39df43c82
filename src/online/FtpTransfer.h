#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tavrino::online {

// What a window and the transfers it runs on a worker share: the window's
// cancel, and what the transfers tell of their progress.
struct FtpWatch
{
    // Asked by the window: the step running ends at once, wherever the
    // server holds it, and no later step speaks to the server. What the
    // batch stored is left to the caller to take back.
    std::atomic<bool> cancel{false};
    // Set by the first step that found the server silent: no later step
    // speaks to it (each would wait as long again).
    std::atomic<bool> stalled{false};
    // The files of the batch: their bytes, those the server took so far
    // (acknowledged; a file counts whole only once the server confirmed it),
    // and which of them is being sent (-1 before the first).
    std::atomic<std::int64_t> totalBytes{0};
    std::atomic<std::int64_t> sentBytes{0};
    std::atomic<int> file{-1};
};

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
    // A server that sends and takes nothing for this long fails the step; a
    // slow transfer that moves is never cut.
    int stallMs = 30000;
    // Shared with the window that runs the transfers, if any.
    FtpWatch *watch = nullptr;
};

struct FtpResult
{
    bool ok = false;
    QString error; // the transfer library's message; holds no password
    // An upload only: the server accepted the store command (or never
    // answered it), so the name may hold part of the file.
    bool nameTouched = false;
};

// The transfer address of name in folder (a relative path ending in "/"),
// every character of the name outside the unreserved set percent-encoded.
QString FtpFileUrl(const FtpEndpoint &server, const QString &folder, const QString &name);

// Sends a local file; succeeds only when the server confirmed the whole file.
FtpResult FtpUpload(const FtpEndpoint &server, const QString &localPath, const QString &folder,
                    const QString &name);

// Deletes a file on the server (used to take back a partial upload).
FtpResult FtpDelete(const FtpEndpoint &server, const QString &folder, const QString &name);

enum class FtpNameState {
    Free,
    Taken,
    Unknown, // the server could not be asked or gave no clear answer; error says why
};

struct FtpNameCheck
{
    FtpNameState state = FtpNameState::Unknown;
    QString error;
};

// Whether a file of that name is in folder on the server.
FtpNameCheck FtpCheckName(const FtpEndpoint &server, const QString &folder, const QString &name);

struct FtpItem
{
    QString localPath;
    QString folder;
    QString name;
};

struct FtpBatchResult
{
    bool ok = false;
    bool nameTaken = false; // failedName is already on the server (and was left alone)
    bool cancelled = false; // the watch's cancel ended the batch (at failedName)
    QString failedName;     // the file whose check or transfer failed
    QString error;
    // Files this batch stored (a partial copy included) that its clean-up
    // could not delete: they may still be on the server.
    std::vector<FtpItem> left;
};

// Sends the items in order, never over a file already on the server: every
// name is checked before anything is sent and again right before its own
// transfer, and a taken name stops the batch. At the first failure the files
// this batch stored, a partial copy of the failing one included, are deleted,
// so the server holds all of them or none, and nothing that was there before.
// A cancel ends the batch at once: what it stored is returned in left, for
// the caller to take back when the user no longer waits for it.
// FTP has no store that refuses an existing name, so check and store are two
// commands: a file another client stores under the name in between is
// replaced, unless the server itself refuses to overwrite (a refused store is
// never followed by a delete).
FtpBatchResult FtpUploadAll(const FtpEndpoint &server, const std::vector<FtpItem> &items);

// Deletes every item; only for items this process stored. Returns those that
// may still be on the server: the delete failed and the server does not say
// the name is free (a name it never held counts as deleted), or a server
// found silent before, or one the watch's cancel came for, was not asked
// again.
std::vector<FtpItem> FtpDeleteAll(const FtpEndpoint &server, const std::vector<FtpItem> &items);

} // namespace tavrino::online
