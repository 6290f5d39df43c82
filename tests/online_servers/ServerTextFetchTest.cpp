// The start-up's fetch of the server text from the local site: only a text
// that came over https from a server whose certificate checks out counts as
// verified, and so may name the servers the passwords go to.
#include "online_servers/LocalServers.h"
#include "shell/CadrelleMain.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <gtest/gtest.h>

TEST(ServerTextFetch, OnlyVerifiedHttpsCounts)
{
    const auto servers = onlinetest::ReadLocalServers();
    ASSERT_TRUE(servers) << "the online test servers were not started";
    const QString text = QStringLiteral("WELCOME\nDBIP=127.0.0.1\nWEBIP=127.0.0.1\n");
    const QString http =
        QStringLiteral("http://127.0.0.1:%1/server.txt").arg(servers->value(QStringLiteral("HTTP_PORT")));
    const QString https =
        QStringLiteral("https://127.0.0.1:%1/server.txt").arg(servers->value(QStringLiteral("HTTPS_PORT")));
    const QSslConfiguration systemOnly = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = systemOnly;
    trusting.addCaCertificates(servers->value(QStringLiteral("SERVER_CA")));
    struct Case
    {
        const char *what;
        QString address;
        bool trustTheServer;
        QString text;
        bool verified;
    };
    const Case cases[] = {
        {"plain http", http, true, text, false},
        {"https with a trusted certificate", https, true, text, true},
        {"https with a certificate no authority vouches for", https, false, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QSslConfiguration::setDefaultConfiguration(c.trustTheServer ? trusting : systemOnly);
        const auto fetched = tavrino::shell::FetchTextOverHttp(c.address, 4000);
        EXPECT_EQ(fetched.text, c.text);
        EXPECT_EQ(fetched.verified, c.verified);
    }
    QSslConfiguration::setDefaultConfiguration(systemOnly);
}
