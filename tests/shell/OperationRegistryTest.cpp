#include "scorewin/OperationRegistry.h"

#include "ShellFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QSet>

using namespace shelltest;
using tavrino::shell::CadrelleMain;
using tavrino::shell::Operations;
using tavrino::shell::PendingOperations;

TEST(OperationRegistry, EveryDispatchedNameIsRegisteredOrPendingAndThePendingListIsHonest)
{
    const QStringList dispatched = CadrelleMain::DispatchedOperationNames();
    const QStringList &pending = PendingOperations();
    for (const QString &name : dispatched)
        EXPECT_TRUE(Operations().Has(name) || pending.contains(name))
            << name.toStdString() << " is dispatched but neither registered nor pending";
    for (const QString &name : pending) {
        EXPECT_FALSE(Operations().Has(name))
            << name.toStdString() << " is registered: take it off the pending list";
        EXPECT_TRUE(dispatched.contains(name))
            << name.toStdString() << " is pending but nobody dispatches it";
        EXPECT_EQ(pending.count(name), 1) << name.toStdString();
    }
}

class MenuDispatchTest : public ShellTest
{
};

// Every menu item that reaches the score window does so through the command
// table, so the registry test above sees every name it sends.
TEST_F(MenuDispatchTest, MenuItemsSendOnlyNamesOfTheCommandTable)
{
    Start();
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    windows[0]->calls.clear();
    const QSet<QString> skipped = {QStringLiteral("새 파일(&New)"), QStringLiteral("열기(&Open)"),
                                   QStringLiteral("종료(E&xit)"),
                                   // The scan window loads itself; its own tests drive it.
                                   QStringLiteral("스캔악보 입력")};
    int triggered = 0;
    for (QAction *a : main->menuBar()->findChildren<QAction *>()) {
        if (a->menu() || a->isSeparator() || !a->isVisible() || skipped.contains(a->text()))
            continue;
        a->trigger();
        ++triggered;
    }
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(windows[0]);
    EXPECT_GT(triggered, 60);
    const QStringList dispatched = CadrelleMain::DispatchedOperationNames();
    QSet<QString> seen;
    for (const QString &call : windows[0]->calls) {
        const QString name = call.section(QLatin1Char(' '), 0, 0);
        seen.insert(name);
        EXPECT_TRUE(dispatched.contains(name)) << name.toStdString();
    }
    // The measure menu among them.
    EXPECT_TRUE(seen.contains(QStringLiteral("DeleteMeasure")));
    EXPECT_TRUE(seen.contains(QStringLiteral("ControlMeasureWidth")));
}
