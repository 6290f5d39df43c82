// The lines between the editor and the login program: what one side writes
// the other reads back whole, and text from a web page or a path cannot end a
// line or make up a field.
#include "online/LoginChannel.h"

#include <gtest/gtest.h>

using namespace tavrino::online;

TEST(LoginChannel, RequestsAndReportsComeBackWholeWhateverTheyHold)
{
    LoginShowRequest request;
    request.settingsFile = QStringLiteral("/home/u/내 폴더/online.cfg");
    request.memberFile = QStringLiteral("/tmp/a\tb\nshow\tsettings=/etc/x/member.cfg");
    request.serverHelloOk = true;
    request.dbServerOk = true;
    request.dbServerAddress = QStringLiteral("db.example");
    request.webServerAddress = QStringLiteral("10.0.0.%1=2&x");
    request.startupWebServer = QStringLiteral("web.example");
    request.serverTextVerified = true;
    request.ownerFrame = QRect(-4, 20, 1267, 990);
    const QByteArray line = EncodeShowRequest(request);
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(DecodeShowRequest(line), request);
    // Decoding also accepts the line with its line feed already removed, which is how TakeLines
    // hands lines over.
    EXPECT_EQ(DecodeShowRequest(line.chopped(1)), request) << "a line read without its line feed";
    // A default request survives the round trip too, so empty fields decode as empty and not as
    // something else.
    EXPECT_EQ(DecodeShowRequest(EncodeShowRequest({})), LoginShowRequest{});

    const LoginReport login{QStringLiteral("회원\t1\nlogin\tuser=evil"), QStringLiteral("1.2.3.4")};
    const QByteArray report = EncodeLoginReport(login);
    EXPECT_EQ(report.count('\n'), 1);
    EXPECT_EQ(DecodeLoginReport(report), login);
    // Each decoder rejects the other kinds of line, so a report is never taken for a show request
    // or a failure, nor the reverse.
    EXPECT_FALSE(DecodeShowRequest(report));
    EXPECT_FALSE(DecodeLoginReport(line));

    const QString reason = QStringLiteral("엔진이 거부했습니다\nlogin\tuser=evil");
    const QByteArray failure = EncodeProgramFailure(reason);
    EXPECT_EQ(failure.count('\n'), 1);
    EXPECT_EQ(DecodeProgramFailure(failure), reason);
    EXPECT_FALSE(DecodeLoginReport(failure));
    EXPECT_FALSE(DecodeProgramFailure(report));
}

TEST(LoginChannel, LinesThatAreNoLoginAreSkipped)
{
    // These all fail: empty input, no user, an empty user, a repeated user, a field without '=',
    // an empty key, a near-miss or indented tag, and unrelated program output.
    for (const char *line :
         {"", "\n", "login", "login\tuser=", "login\taccess=1.2.3.4", "login\tuser=a\tuser=b", "login\tuser",
          "login\t=abc", "logins\tuser=abc", " login\tuser=abc", "Qt WebEngine: user=abc"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(DecodeLoginReport(line));
    }
    // Unknown fields and a trailing carriage return are tolerated; an absent access field decodes
    // as an empty string.
    const auto login = DecodeLoginReport("login\tuser=abc\tnew-field=1\r\n");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userId, QStringLiteral("abc"));
    EXPECT_EQ(login->accessAddress, QString());
}

// TakeLines returns only lines ended by a line feed, without the feed, and leaves the unfinished
// tail in the buffer; a bare line feed yields an empty entry.
TEST(LoginChannel, LinesAreTakenWhenComplete)
{
    QByteArray buffer("login\tuser=a\nlog");
    EXPECT_EQ(TakeLines(buffer), QList<QByteArray>{"login\tuser=a"});
    EXPECT_EQ(buffer, "log");
    buffer += "in\tuser=b\n\nshow";
    EXPECT_EQ(TakeLines(buffer), (QList<QByteArray>{"login\tuser=b", ""}));
    EXPECT_EQ(buffer, "show");
    EXPECT_TRUE(TakeLines(buffer).isEmpty());
}
