#include <gtest/gtest.h>

#include <QMdiArea>

#include "shell/CadrelleMain.h"

TEST(MainWindow, OpensWithItsCaptionAndAnEmptyDocumentArea)
{
    tavrino::shell::CadrelleMain w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" Tavrino v1.0"));
    ASSERT_NE(w.mdiArea(), nullptr);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}
