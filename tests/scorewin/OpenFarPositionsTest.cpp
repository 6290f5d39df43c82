// A score holding a note far off its staff or a measure width out of range,
// opened in the editor: the window drew the note's stem a piece per step on
// its own thread and froze. The open refuses such a file with the reader's
// reason and the window keeps its score; a note at the edge of the range
// opens and draws.

#include "ScoreWindowFixture.h"
#include "platform/MessageBox.h"
#include "uibase/FileDialogHook.h"
#include "uibase/OpenFileState.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace tavrino {
namespace {

class OpenFarPositionsTest : public scorewintest::ScoreWindowTest
{
protected:
    // The two-quarter score with one float replaced: the first note's step
    // (section 5, field 17) or measure 1's width (section 6, record 1, field 1).
    QString ScoreWith(const QString &name, int section, int recordSize, int record, int field, float value)
    {
        QFile in(QStringLiteral(TAVRINO_TEST_DATA "/two-quarters.tavr"));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        std::int32_t start = 0;
        std::memcpy(&start, bytes.constData() + 4 * section, 4);
        std::memcpy(bytes.data() + (start - 1) + recordSize * record + field, &value, 4);
        const QString path = Path(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
};

TEST_F(OpenFarPositionsTest, ANumberBeyondItsRangeIsRefusedWithTheReadersReason)
{
    struct Case
    {
        const char *name;
        int section, recordSize, record, field;
        float value;
        const char *said; // empty: opens
    } cases[] = {
        // Beyond the range, yet near enough that drawing it without the
        // refusal ends (a piece every 7 steps).
        {"far-note.tavr", 5, 156, 0, 17, 40000.0f,
         "악보 파일을 읽을 수 없습니다: 음표 1의 Y 값 40000이(가) -32767..32767 밖에 있습니다"},
        {"negative-width.tavr", 6, 78, 1, 1, -4.25f,
         "악보 파일을 읽을 수 없습니다: 마디 1의 Width 값 -4.25이(가) 0..32767 밖에 있습니다"},
        {"wide-measure.tavr", 6, 78, 1, 1, 1e6f,
         "악보 파일을 읽을 수 없습니다: 마디 1의 Width 값 1e+06이(가) 0..32767 밖에 있습니다"},
        {"edge-note.tavr", 5, 156, 0, 17, 32767.0f, ""},
    };
    for (const Case &c : cases) {
        const QString path =
            ScoreWith(QString::fromLatin1(c.name), c.section, c.recordSize, c.record, c.field, c.value);
        shell::SetFileDialogHook([path](const shell::FileDialogRequest &) { return path; });
        shell::TheOpenFileState().OpenPath = path.toStdString();
        for (int16_t index : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (index == 0 ? " from the open dialog" : " from a path"));
            test::SetNewScoreValues(1, 10);
            shell::ScoreForm *form = AddNewScoreWindow();
            const model::Score before = form->Score();
            const qsizetype shown = boxes.boxes().size();
            int16_t from = index;
            if (*c.said == '\0') {
                EXPECT_TRUE(form->OpenFile(from));
                EXPECT_EQ(form->Score().NoteData[1].Y, c.value);
                EXPECT_EQ(boxes.boxes().size(), shown);
            } else {
                EXPECT_FALSE(form->OpenFile(from));
                ASSERT_EQ(boxes.boxes().size(), shown + 1);
                EXPECT_EQ(boxes.boxes().last().text, QString::fromUtf8(c.said));
                // The window keeps its score.
                EXPECT_TRUE(form->Score().NoteData == before.NoteData);
                EXPECT_TRUE(form->Score().MeasureData == before.MeasureData);
            }
            form->parentWidget()->close();
        }
    }
}

} // namespace
} // namespace tavrino
