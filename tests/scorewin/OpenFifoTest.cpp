// A score named to be opened that is a FIFO: through the open dialog the
// window said nothing, from a path it said the file was not there. Both say
// what it is, and nothing waits for a writer.

#include "ScoreWindowFixture.h"
#include "platform/MessageBox.h"
#include "uibase/FileDialogHook.h"
#include "uibase/OpenFileState.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavrino {
namespace {

class OpenFifoTest : public scorewintest::ScoreWindowTest
{
};

TEST_F(OpenFifoTest, AFifoIsRefusedAsAFifoFromTheDialogAndFromAPath)
{
    const QString fifo = Path(QStringLiteral("live.tavr"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString said = fifo + QStringLiteral(": 일반 파일이 아니라 FIFO(이)라서 열지 않습니다");
    shell::SetFileDialogHook([fifo](const shell::FileDialogRequest &) { return fifo; });
    shell::TheOpenFileState().OpenPath = fifo.toStdString();
    for (int16_t index : {0, 1}) {
        SCOPED_TRACE(index == 0 ? "the open dialog" : "a path");
        test::SetNewScoreValues(1, 10);
        shell::ScoreForm *form = AddNewScoreWindow();
        const qsizetype before = boxes.boxes().size();
        int16_t from = index;
        EXPECT_FALSE(form->OpenFile(from));
        ASSERT_EQ(boxes.boxes().size(), before + 1);
        EXPECT_EQ(boxes.boxes().last().text, said);
        form->parentWidget()->close();
    }
}

} // namespace
} // namespace tavrino
