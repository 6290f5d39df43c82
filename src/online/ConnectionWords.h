#pragma once

#include <QString>

namespace tavrino::online {

// Why a secure connection was not made because the server's certificate did
// not check (no trusted authority vouches for it, or it names another host):
// the same words for the FTP server and the database server.
inline QString CertificateNotVerifiedWords()
{
    return QStringLiteral("서버의 인증서를 확인할 수 없어 보안 연결을 맺지 않았습니다");
}

} // namespace tavrino::online
