// A score named to be opened that is a FIFO: through the open dialog the
// window said nothing, from a path it said the file was not there. Both say
// what it is, and nothing waits for a writer; a path the system refuses is
// said with its reason.

#include "ScoreWindowFixture.h"
#include "common/UnreadablePaths.h"
#include "model/WriteErrors.h"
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
protected:
    // Opening `path` through the open dialog and from a path says `said`.
    void ExpectRefused(const QString &path, const QString &said)
    {
        shell::SetFileDialogHook([path](const shell::FileDialogRequest &) { return path; });
        shell::TheOpenFileState().OpenPath = path.toStdString();
        for (int16_t index : {0, 1}) {
            SCOPED_TRACE(index == 0 ? "the open dialog" : "a path");
            test::SetNewScoreValues(1, 10);
            shell::ScoreForm *form = AddNewScoreWindow();
            const qsizetype before = boxes.boxes().size();
            int16_t from = index;
            EXPECT_FALSE(form->OpenFile(from));
            ASSERT_EQ(boxes.boxes().size(), before + 1);
            EXPECT_EQ(boxes.boxes().last().text.toStdString(), said.toStdString());
            form->parentWidget()->close();
        }
    }
};

TEST_F(OpenFifoTest, AFifoIsRefusedAsAFifoFromTheDialogAndFromAPath)
{
    const QString fifo = Path(QStringLiteral("live.tavr"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ExpectRefused(fifo, fifo + QStringLiteral(": 일반 파일이 아니라 FIFO(이)라서 열지 않습니다"));
}

// A link that leads to itself was said to be a file not there: it is
// refused with the system's reason.
TEST_F(OpenFifoTest, ALinkLoopIsRefusedWithTheSystemsReason)
{
    const QString loop =
        QString::fromStdString(test::LinkLoop(dir.path().toStdString(), "loop.tavr").string());
    ExpectRefused(loop, loop + QStringLiteral(": 파일을 읽을 수 없습니다: ") +
                            QString::fromStdString(model::SystemErrorText(ELOOP)));
}

} // namespace
} // namespace tavrino
