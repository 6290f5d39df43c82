// A score file whose stored staff-by-measure key table lags behind its key
// changes (a change to three flats stored without the table showing it):
// the page draws the key change's header from the key changes themselves,
// and the measure is made room for by the same key, so its first note
// stands clear of the header and of the start-repeat sign after it.

#include "ScoreWindowFixture.h"
#include "common/GlyphInk.h"
#include "common/ScoreFixtures.h"
#include "model/ScoreFile.h"
#include "model/SymbolCodes.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "uibase/OpenFileState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;

namespace {

class StoredKeyTableTest : public scorewintest::ScoreWindowTest
{
};

} // namespace

TEST_F(StoredKeyTableTest, AKeyChangeTheStoredTableLacksIsMadeRoomForAsItIsDrawn)
{
    for (const bool startRepeat : {true, false}) {
        SCOPED_TRACE(startRepeat ? "with a start repeat" : "without a start repeat");
        Score stored = test::MakeScore(1, 8);
        stored.StaffData[1].SpaceAbove = stored.StaffData[1].SpaceBelow = 10;
        for (int16_t m = 1; m <= 8; ++m) {
            if (m == 3)
                test::AppendNote(stored, 1, m, 0.0f, SymTranspose, 10); // to three flats
            test::NoteAt(stored, test::AppendNote(stored, 1, m, 0.25f, SymNoteWhole, 72)).Y = -6.0f;
        }
        if (startRepeat)
            stored.MeasureData[3].BarType = 11;
        // The table as stored: still in C at measure 3.
        ASSERT_EQ(stored.GridCell(1, 3)->KeySignature, 0);
        const QString path = Path(QStringLiteral("lagging.tavr"));
        ASSERT_TRUE(WriteScoreFile(stored, path.toStdString()).Ok());

        test::SetNewScoreValues(1, 10);
        shell::ScoreForm *form = AddNewScoreWindow();
        shell::TheOpenFileState().OpenPath = path.toStdString();
        int16_t fromPath = 1;
        ASSERT_TRUE(form->OpenFile(fromPath));
        ASSERT_EQ(form->Score().MeasureData[3].LineNo, form->Score().MeasureData[2].LineNo)
            << "the change stands inside the line";

        render::RecordingTarget target(float(form->View().CanvasWidth), float(form->View().CanvasHeight));
        render::PageSymbolsWindow window;
        render::DrawScorePage(form->Score(), form->View(), render::kRenderScreen, target, 1, window);
        const std::vector<test::GlyphInk> before =
            test::InkOf(target, {SymFlat, SymClefTreble, SymDigit4, SymRepeatBarB});
        const std::vector<test::GlyphInk> notes = test::InkOf(target, {SymNoteWhole});
        ASSERT_EQ(notes.size(), 8u);
        ASSERT_GE(test::InkOf(target, {SymFlat}).size(), 3u) << "the header inside the line";
        EXPECT_EQ(test::Overlaps(before, notes), std::vector<std::string>{});
        EXPECT_EQ(test::CloserThan(before, notes, 0.25 * form->View().XUnit - 1e-3),
                  std::vector<std::string>{});
        form->parentWidget()->close();
    }
}
