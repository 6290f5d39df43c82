// The scan window's notes reach the active score window through the main
// window: its mouse-up path armed, the notes entered from the input cursor.
#include "ShellFixture.h"
#include "common/Controls.h"
#include "model/CursorTag.h"
#include "model/SymbolCodes.h"
#include "scan/ScanNotes.h"
#include "scanui/OCRForm.h"

#include <QCheckBox>
#include <QImage>
#include <map>

using namespace shelltest;
using tavrino::shell::OCRForm;
using tavrino::test::Control;
namespace scan = tavrino::scan;

namespace {

// SetUp writes the page image and sets the dialog hook before Start, so both are in place for
// everything the window does.
class OCRFormTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A white page with a black column at x 100..102 and one at 130, and
        // black rows at y 50 and 56.
        QImage page(600, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int y = 0; y < 400; ++y)
            for (int x : {100, 101, 102, 130})
                page.setPixel(x, y, qRgb(0, 0, 0));
        // The rows begin at x 300, so they cross neither column.
        for (int x = 300; x < 600; ++x)
            for (int y : {50, 56})
                page.setPixel(x, y, qRgb(0, 0, 0));
        imagePath = Path(QStringLiteral("page.bmp"));
        // ASSERT stops the test here if the image cannot be saved.
        ASSERT_TRUE(page.save(imagePath));
        // Every file dialog from here on answers with the page image path, so loading the scan
        // needs no user.
        tavrino::shell::SetFileDialogHook(
            [this](const tavrino::shell::FileDialogRequest &) { return imagePath; });
        Start();
    }

    void TearDown() override
    {
        // The form is deleted before ShellTest::TearDown, so it goes before the main window it was
        // made for.
        delete OCRForm::Instance(main.get(), false);
        ShellTest::TearDown();
    }

    OCRForm &Form()
    {
        // Goes through the main window's own toggle; Instance then returns the form that the
        // toggle showed.
        tavrino::shell::ScanInputToggle(main.get());
        return *OCRForm::Instance(main.get(), false);
    }

    // Sets the reference at (x, y) as a click in set-reference mode does.
    static void SetReference(OCRForm &f, float x, float y)
    {
        f.SelectMode(2);
        f.Picture1_MouseMove(0, x, y);
        f.Picture1_MouseUp(1, x, y);
    }

    // Set in SetUp and read by the dialog hook, which holds this fixture's pointer.
    QString imagePath;
};

} // namespace

TEST_F(OCRFormTest, TransferArmsTheScoreWindowsMouseUp)
{
    SetNewScoreValues();
    tavrino::shell::ScoreForm *score = AddNewScoreWindow();
    // Cleared first, so the check afterwards sees the flag the transfer set and not one left from
    // creating the window.
    score->View().MouseFlag = false;
    OCRForm &f = Form();
    f.Command4_Click();
    EXPECT_TRUE(score->View().MouseFlag);
}

TEST_F(OCRFormTest, TransferredNotesEndUpInTheScoreFromTheInputCursor)
{
    SetNewScoreValues();
    tavrino::shell::ScoreForm *score = AddNewScoreWindow();
    // Read before the transfer, so the expected measure and X are the ones the notes start from.
    const tavrino::model::CursorTagFields cursor = tavrino::model::ParseCursorTag(score->View().CursorTag);
    const int16_t measure = int16_t(cursor.Measure);
    // The element count before the transfer, so exactly the four new elements can be counted
    // afterwards.
    const int before = tavrino::model::UpperBound(score->Score().ScoreData);

    OCRForm &f = Form();
    SetReference(f, 100.0f, 100.0f);
    // Four note clicks 30 apart, right of the reference at x 100, all at y 120.
    for (float x : {115.0f, 145.0f, 175.0f, 205.0f})
        f.Picture1_MouseUp(1, x, 120.0f);
    // With AutoXCheck on, the expected X positions come from the cursor, x0 to x0 + 3 one apart,
    // and not from the click positions.
    Control<QCheckBox>(f, "AutoXCheck")->setChecked(true);
    f.Command4_Click();

    std::vector<float> xs;
    for (const tavrino::model::ScoreElement &e : score->Score().ScoreData)
        if (e.Kind == tavrino::model::kKindNote && e.Measure == measure && e.Staff == 1) {
            const tavrino::model::ScoreNote &n = score->Score().NoteData[std::size_t(e.NoteIndex)];
            EXPECT_EQ(n.Code, tavrino::model::SymNoteQuarter);
            EXPECT_EQ(n.Key, 74); // step 8: the second line of a treble staff, D
            EXPECT_EQ(n.Velocity, 96);
            xs.push_back(e.X);
        }
    const float x0 = float(cursor.X);
    EXPECT_EQ(xs, (std::vector<float>{x0, x0 + 1.0f, x0 + 2.0f, x0 + 3.0f}));
    EXPECT_EQ(tavrino::model::UpperBound(score->Score().ScoreData), before + 4);
    // -1 is the same value the other shell tests see after an edit that is not yet saved.
    EXPECT_EQ(score->Score().ScoreModified, -1);
    EXPECT_FALSE(score->Busy());
    // The transfer must also clear the scan notes' stored position.
    EXPECT_FALSE(scan::TheScanNotes().HasPosition());
}

TEST_F(OCRFormTest, DottedNotesGoInWithTheirDottedLength)
{
    SetNewScoreValues();
    tavrino::shell::ScoreForm *score = AddNewScoreWindow();
    const int16_t measure = int16_t(tavrino::model::ParseCursorTag(score->View().CursorTag).Measure);

    // "사분음표" with "점", "팔분음표" with "두점", "사분쉼표" with "점".
    OCRForm &f = Form();
    SetReference(f, 100.0f, 100.0f);
    // kindButton is a button number on toolbar 0 and dotButton one on toolbar 1.
    const struct
    {
        int kindButton, dotButton;
        float x;
    } clicks[] = {{4, 2, 115.0f}, {5, 3, 175.0f}, {10, 2, 235.0f}};
    // Kind and dot are set before each click, so each note takes the settings current at its own
    // click.
    for (const auto &c : clicks) {
        f.ClickToolbar(0, c.kindButton);
        f.ClickToolbar(1, c.dotButton);
        f.Picture1_MouseUp(1, c.x, 120.0f);
    }
    f.Command4_Click();

    // Keyed by code: each of the three codes has to be entered once, since a second note with the
    // same code would overwrite the first.
    std::map<int, std::pair<int, int>> entered; // code: dots, duration
    for (const tavrino::model::ScoreElement &e : score->Score().ScoreData)
        if (e.Kind == tavrino::model::kKindNote && e.Measure == measure && e.Staff == 1) {
            const tavrino::model::ScoreNote &n = score->Score().NoteData[std::size_t(e.NoteIndex)];
            entered[n.Code] = {n.Dots, n.Duration};
        }
    // The lengths fit 120 units to the quarter: 120 × 1.5 = 180 for one dot and 60 × 1.75 = 105
    // for the doubly dotted eighth.
    const std::map<int, std::pair<int, int>> want{{tavrino::model::SymNoteQuarter, {1, 180}},
                                                  {tavrino::model::SymNoteEighth, {2, 105}},
                                                  {tavrino::model::SymRestQuarter, {1, 180}}};
    EXPECT_EQ(entered, want);
}
