#include "scorewin/OperationRegistry.h"

#include "ShellFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QSet>

using namespace shelltest;
using tavrino::shell::CadrelleMain;
using tavrino::shell::Operations;
TEST(OperationRegistry, EveryDispatchedNameIsRegisteredAndNothingElseIsLeftOver)
{
    const QStringList dispatched = CadrelleMain::DispatchedOperationNames();
    for (const QString &name : dispatched)
        EXPECT_TRUE(Operations().Has(name)) << name.toStdString() << " is dispatched but not registered";
    // Registered without a row in the command table: the staff dialog's
    // velocity reset, and the names the window's own tests call.
    const QSet<QString> calledOtherwise = {QStringLiteral("재설정_스태프_벨로서티"),
                                           QStringLiteral("AddMeasure"), QStringLiteral("ArrowPress"),
                                           QStringLiteral("IngON"), QStringLiteral("IngOff")};
    for (const QString &name : Operations().Names())
        EXPECT_TRUE(dispatched.contains(name) || calledOtherwise.contains(name))
            << name.toStdString() << " is registered but nothing calls it";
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
