// The messages a page render leaves for the window, shown after the render.
#include "scorewin/OutputMessages.h"

#include "platform/MessageBox.h"
#include "render/PageSymbols.h"

#include <gtest/gtest.h>

// Two of the three pending messages share text and title, yet only two boxes appear: one per
// distinct message, in list order. The list is emptied, so a second call with nothing pending adds
// no box.
TEST(OutputMessages, EachRenderMessageIsShownOnceAndTheListEmptied)
{
    tavrino::platform::MsgRecorder boxes;
    tavrino::render::PageSymbolsWindow window;
    window.PendingRenderMessages = {{"bad graphic", "확인"}, {"bad graphic", "확인"}, {"other", "t"}};
    tavrino::shell::ShowRenderMessages(window);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("bad graphic"));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("확인"));
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("other"));
    EXPECT_TRUE(window.PendingRenderMessages.empty());
    tavrino::shell::ShowRenderMessages(window);
    EXPECT_EQ(boxes.boxes().size(), 2);
}
