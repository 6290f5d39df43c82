// The registration window's refusals: each one ends the click before
// anything is inserted or sent (no server is reachable here, so a click that
// went on would end in a connection error instead).
#include "common/Controls.h"
#include "loginui/UploadForm.h"
#include "online/OnlineSession.h"
#include "platform/MessageBox.h"
#include "uibase/ServerState.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tavrino::online::TheOnlineSession;
using namespace tavrino::platform;
using tavrino::test::Control;

namespace {

// The fixture sets the shared server state and online session to greeted and logged in, and routes
// every message box into boxes through a hook. It points the form's database host at a path in the
// temporary directory where no socket exists, and FTP at port 1. A click that passes every check
// therefore fails to connect instead of reaching a server.
class UploadRefusals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrino::shell::TheServerState().ServerHelloOk = 1;
        tavrino::shell::TheServerState().DbServerAddress = "localhost";
        TheOnlineSession() = {QStringLiteral("abc"), QStringLiteral("127.0.0.1"), true};
        // The hook records each box in order. A box whose text holds the matched fragment is
        // answered with companionAnswer, and every other box with Yes. The old hook is kept in
        // previous and put back in TearDown.
        previous = SetMsgHook([this](const MsgRequest &r) {
            boxes.append(r);
            return r.text.contains(QStringLiteral("제외하고")) ? companionAnswer : MsgAnswer::Yes;
        });
        // The settings are copied, changed and written back through SetSettings, since the form
        // reads them from there.
        tavrino::online::OnlineSettings settings = form.Settings();
        settings.dbHost = dir.filePath(QStringLiteral("no-socket-here"));
        settings.ftpPort = 1;
        form.SetSettings(settings);
    }
    void TearDown() override { SetMsgHook(previous); }
    // Writes a small file with the given name into the temporary directory and returns its path;
    // the case table builds its files with this.
    QString Score(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("score");
        return path;
    }
    // Lists the box texts in the order shown, so a test can compare the whole sequence at once.
    QStringList Texts() const
    {
        QStringList out;
        for (const MsgRequest &r : boxes)
            out << r.text;
        return out;
    }

    // Declared before form, so the directory exists before the form is built and is still there
    // when SetUp uses it.
    QTemporaryDir dir;
    tavrino::shell::UploadForm form;
    QList<MsgRequest> boxes;
    // Defaults to No, so the matched question is declined and the click cancels, unless a test
    // sets Yes.
    MsgAnswer companionAnswer = MsgAnswer::No;
    MsgHook previous;
};

} // namespace

TEST_F(UploadRefusals, WindowClosesWithoutGreetingOrLogin)
{
    // With no greeting, Form_Load fails after one box. It fails again when the login id is only
    // spaces, and succeeds once the id is real, filling IDText from it.
    tavrino::shell::TheServerState().ServerHelloOk = 0;
    EXPECT_FALSE(form.Form_Load());
    tavrino::shell::TheServerState().ServerHelloOk = 1;
    TheOnlineSession().LoginUserId = QStringLiteral("  ");
    EXPECT_FALSE(form.Form_Load());
    TheOnlineSession().LoginUserId = QStringLiteral("abc");
    EXPECT_TRUE(form.Form_Load());
    EXPECT_EQ(Control<QLineEdit>(form, "IDText")->text(), QStringLiteral("abc"));
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("서버에 연결 되지 않았습니다"),
                                    QStringLiteral("로그인 하신 후 이용 하시기 바랍니다 ^^")}));
}

TEST_F(UploadRefusals, EachFailedCheckEndsTheClickWithItsMessage)
{
    ASSERT_TRUE(form.Form_Load());
    struct Case
    {
        QString file;
        QString startupWeb;
        QStringList texts;
    };
    const QString ask = QStringLiteral("정보를 등록하시겠습니까?");
    // With an empty start-up server, or one that is not a plain host, only the connection-error
    // box appears. Otherwise the ask box comes first, then the refusal for a missing file, a blank
    // in the name, a wrong extension or, when declined, the matched question and the cancel
    // notice.
    const Case cases[] = {
        {Score(QStringLiteral("a.tavr")), QString(), {QStringLiteral("서버 접속 오류")}},
        // The start-up's server must be a plain host, or nothing is sent.
        {Score(QStringLiteral("a.tavr")), QStringLiteral("h/x"), {QStringLiteral("서버 접속 오류")}},
        {dir.filePath(QStringLiteral("gone.tavr")),
         QStringLiteral("127.0.0.1"),
         {ask, QStringLiteral("전송할 악보 파일이 없습니다")}},
        {Score(QStringLiteral("with blank.tavr")),
         QStringLiteral("127.0.0.1"),
         {ask, QStringLiteral("파일명에 공백문자가 있으면 안됩니다")}},
        {Score(QStringLiteral("score.txt")),
         QStringLiteral("127.0.0.1"),
         {ask, QStringLiteral("악보 파일명이 정확하지 않습니다")}},
        {Score(QStringLiteral("a.tavr")),
         QStringLiteral("127.0.0.1"),
         {ask, QStringLiteral("전송할 미디파일이 없습니다\r\n미디 파일을 제외하고 전송 할까요?"),
          QStringLiteral("등록이 취소 되었습니다")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        boxes.clear();
        TheOnlineSession().StartupWebServer = c.startupWeb;
        Control<QLineEdit>(form, "FileNameText")->setText(c.file);
        // Checked again before every click, because the check after the loop shows the clicks
        // leave it cleared.
        Control<QCheckBox>(form, "MidiCheck")->setChecked(true);
        form.Command1_Click();
        EXPECT_EQ(Texts(), c.texts);
    }
    EXPECT_FALSE(Control<QCheckBox>(form, "MidiCheck")->isChecked());
}

TEST_F(UploadRefusals, AnUnreachableDatabaseSendsNothing)
{
    ASSERT_TRUE(form.Form_Load());
    // Answering Yes carries the click past the matched question to the database, which cannot be
    // reached. That gives three boxes: the ask box, the question with its title, and the error
    // box.
    companionAnswer = MsgAnswer::Yes;
    Control<QLineEdit>(form, "FileNameText")->setText(Score(QStringLiteral("a.tavr")));
    Control<QCheckBox>(form, "MidiCheck")->setChecked(true);
    form.Command1_Click();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[1].title, QStringLiteral("확인"));
    EXPECT_TRUE(boxes[2].text.startsWith(QStringLiteral("오류가 생겨서 등록 할 수 없습니다 \r\n")));
    // The error text has no file-transfer failure in it, showing that the click stopped before
    // anything was sent.
    EXPECT_FALSE(boxes[2].text.contains(QStringLiteral("파일 전송실패")));
}

TEST_F(UploadRefusals, AnEmptyHostIsTakenOnlyFromAServerTextOverVerifiedHttps)
{
    ASSERT_TRUE(form.Form_Load());
    // The unreachable socket path set in SetUp, used here as a non-empty database host.
    const QString socket = form.Settings().dbHost;
    const QString refusal =
        QStringLiteral("서버 정보를 인증된 https로 받지 못해 서버 주소를 믿을 수 없습니다\r\nonline.cfg의 ");
    const QString ending = QStringLiteral(" 항목에 host를 적어 주시기 바랍니다");
    const QString ask = QStringLiteral("정보를 등록하시겠습니까?");
    struct Case
    {
        const char *what;
        QString dbHost;
        QString ftpHost;
        bool verified;
        QString first;
    };
    // Empty hosts are refused unless ServerTextVerified is true, and the refusal names each empty
    // section. Once both hosts are named, or the server text is verified, the click reaches the
    // ask box.
    const Case cases[] = {
        {"both empty", QString(), QString(), false, refusal + QStringLiteral("[database], [ftp]") + ending},
        {"database empty", QString(), QStringLiteral("127.0.0.1"), false,
         refusal + QStringLiteral("[database]") + ending},
        {"ftp empty", socket, QString(), false, refusal + QStringLiteral("[ftp]") + ending},
        {"both named", socket, QStringLiteral("127.0.0.1"), false, ask},
        {"a verified server text", QString(), QString(), true, ask},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tavrino::online::OnlineSettings settings = form.Settings();
        settings.dbHost = c.dbHost;
        settings.ftpHost = c.ftpHost;
        form.SetSettings(settings);
        TheOnlineSession().ServerTextVerified = c.verified;
        boxes.clear();
        form.Command1_Click();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes[0].text, c.first);
        // A refusal is then the only box shown.
        if (c.first != ask) {
            EXPECT_EQ(boxes.size(), 1);
        }
    }
}
