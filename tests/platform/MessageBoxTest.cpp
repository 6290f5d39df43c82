/*
 * Checks that a MsgRecorder answers each box with its own set answer and records the box's title,
 * and that when it is destroyed the recorder made before it answers again.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace tavrino::platform;

TEST(MessageBox, RecorderAnswersAndRestoresThePreviousHook)
{
    MsgRecorder outer(MsgAnswer::No);
    {
        MsgRecorder inner(MsgAnswer::Yes);
        EXPECT_EQ(MsgBox(QStringLiteral("저장할까요?"), MsgButtons::YesNo), MsgAnswer::Yes);
        ASSERT_EQ(inner.boxes().size(), 1);
        // With no title passed, the box gets the default title Tavrino.
        EXPECT_EQ(inner.boxes()[0].title, QStringLiteral("Tavrino"));
    }
    EXPECT_EQ(MsgBox(QStringLiteral("x"), MsgButtons::YesNo, QStringLiteral("확인")), MsgAnswer::No);
    ASSERT_EQ(outer.boxes().size(), 1);
    EXPECT_EQ(outer.boxes()[0].title, QStringLiteral("확인"));
}
