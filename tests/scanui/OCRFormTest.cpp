/*
 * Drives the scan-input window through its public slots and a fake main window. The tests cover
 * opening and hiding it with ScanInputToggle, measuring unit and spacing from a dragged path,
 * setting and wiping the reference lines, and turning clicks into rows. They also cover handing
 * rows to the main window, correcting typed values, remembering the image folder, and refusing
 * unreadable or oversized images. The fixture saves a 600 x 400 page in a temporary folder, and a
 * file-dialog hook answers every open with imagePath, so each new window loads that page. Message
 * boxes go to a recorder read through Messages().
 */
#include "scanui/OCRForm.h"

#include "common/Controls.h"
#include "common/FakeMainWindow.h"
#include "common/NotAFile.h"
#include "common/UnreadablePaths.h"
#include "model/CursorTag.h"
#include "model/SymbolCodes.h"
#include "model/WriteErrors.h"
#include "platform/MessageBox.h"
#include "scan/ScanNotes.h"
#include "scanui/ScanCanvas.h"
#include "uibase/FileDialogHook.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using tavrino::shell::OCRForm;
using tavrino::shell::ScanCanvas;
using tavrino::test::Control;
namespace scan = tavrino::scan;

namespace {

// Records the notes handed over at the moment the main window is asked to
// pass them on to the score window.
class ScanReceiver : public tavrino::test::FakeMainWindow
{
public:
    // Entries 1 to ScanNoteCount of the hand-over list, skipping entry 0 because the list is
    // numbered from 1.
    std::vector<scan::ScanNote> received;
    void TransferScanNotes() override
    {
        // The list is copied here, before the base call, because once the transfer is done its
        // count reads 0.
        const auto &list = scan::TheScanNotes();
        received.assign(list.ScanNotes.begin() + 1, list.ScanNotes.begin() + 1 + list.ScanNoteCount);
        // The base call keeps the fake window's own bookkeeping, which the transfer test reads as
        // scanTransfers.
        FakeMainWindow::TransferScanNotes();
    }
};

class OCRFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A white page with a black column at x 100..102 and one at 130, and
        // black rows at y 50 and 56.
        QImage page(600, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        // The column group starting at 100 and the column at 130 start 30 apart, and the rows at
        // 50 and 56 are 6 apart. The drag test reads these back as unit 30 and spacing 6.
        for (int y = 0; y < 400; ++y)
            for (int x : {100, 101, 102, 130})
                page.setPixel(x, y, qRgb(0, 0, 0));
        for (int x = 300; x < 600; ++x)
            for (int y : {50, 56})
                page.setPixel(x, y, qRgb(0, 0, 0));
        imagePath = Path(QStringLiteral("page.bmp"));
        ASSERT_TRUE(page.save(imagePath));
        // The lambda returns imagePath as it stands when the dialog is asked, so a test that
        // changes imagePath chooses what the next open loads.
        tavrino::shell::SetFileDialogHook(
            [this](const tavrino::shell::FileDialogRequest &) { return imagePath; });
    }

    // Deletes whatever window is left; a test that already closed it leaves a null pointer, and
    // deleting null does nothing.
    void TearDown() override { delete OCRForm::Instance(&main, false); }

    OCRForm &Form()
    {
        // Goes through the toggle as the menu item does, so the window exists and its load-time
        // open has run before it is returned.
        tavrino::shell::ScanInputToggle(&main);
        return *OCRForm::Instance(&main, false);
    }

    // Sets the reference at (x, y) as a click in set-reference mode does.
    static void SetReference(OCRForm &f, float x, float y)
    {
        f.SelectMode(2);
        f.Picture1_MouseMove(0, x, y);
        // The mouse-up fixes the reference at the point; after it the form has moved on to
        // Option1_3, as the reference test checks.
        f.Picture1_MouseUp(1, x, y);
    }

    QStringList Messages() const
    {
        QStringList l;
        // The texts of every box recorded so far, oldest first, so last() is the newest.
        for (const auto &b : boxes.boxes())
            l << b.text;
        return l;
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        // WriteOnly creates the file or truncates it, so the bytes written are the whole file.
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Members are destroyed in reverse order, so the window and the recorder go before the
    // temporary folder is removed.
    QTemporaryDir dir;
    tavrino::platform::MsgRecorder boxes;
    ScanReceiver main;
    QString imagePath;
};

} // namespace

TEST_F(OCRFormTest, FirstPressShowsTheWindowItStartedMinimisedAndTheNextHidesIt)
{
    QPushButton button;
    // With a button passed in, the first press shows the window and switches the button to its
    // hide label.
    tavrino::shell::ScanInputToggle(&main, &button);
    OCRForm *f = OCRForm::Instance(&main, false);
    ASSERT_NE(f, nullptr);
    // The window starts minimised, yet after the first press it must not be.
    EXPECT_FALSE(f->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(button.text(), QStringLiteral("스캔 악보 숨기기"));
    EXPECT_EQ(Control<ScanCanvas>(*f, "Picture1")->Picture().size(),
              QSize(600, 400)); // the open dialog ran at load
    // The second press minimises the window instead of closing it, so the same window is shown
    // again by the menu item below.
    tavrino::shell::ScanInputToggle(&main, &button);
    EXPECT_TRUE(f->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(button.text(), QStringLiteral("스캔 악보 보이기"));
    // The menu item does the same with the one window.
    tavrino::shell::ScanInputToggle(&main);
    EXPECT_FALSE(f->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(OCRForm::Instance(&main, false), f);
}

// Closed with 종료 the window is gone: the button no longer offers to hide
// it, whether the button or the menu item made it, and its next press
// brings up a new one.
TEST_F(OCRFormTest, ScanButtonNoLongerOffersToHideAClosedWindow)
{
    QPushButton button;
    // Runs once with the window made by the button, and once made by the menu item and then
    // toggled twice by the button so it ends up shown. In both cases the button must go back to
    // its show label after the close.
    for (const bool menuFirst : {false, true}) {
        SCOPED_TRACE(menuFirst ? "made by the menu item" : "made by the button");
        if (menuFirst) {
            tavrino::shell::ScanInputToggle(&main);
            tavrino::shell::ScanInputToggle(&main, &button); // minimised
            tavrino::shell::ScanInputToggle(&main, &button); // shown again
        } else {
            tavrino::shell::ScanInputToggle(&main, &button);
        }
        QPointer<OCRForm> f = OCRForm::Instance(&main, false);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(button.text(), QStringLiteral("스캔 악보 숨기기"));
        // Command2 is the close button named in the comment above the test.
        Control<QPushButton>(*f, "Command2")->click();
        // The window is deleted later, so the posted deferred deletions are delivered here before
        // the QPointer is checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(f.isNull());
        EXPECT_EQ(button.text(), QStringLiteral("스캔 악보 보이기"));
    }
    // After both rounds, a press makes a new window and the button offers to hide it again.
    tavrino::shell::ScanInputToggle(&main, &button);
    ASSERT_NE(OCRForm::Instance(&main, false), nullptr);
    EXPECT_EQ(button.text(), QStringLiteral("스캔 악보 숨기기"));
}

TEST_F(OCRFormTest, DraggedScanSetsUnitAndSpacingWithAnyButton)
{
    OCRForm &f = Form();
    // The checkbox arms one horizontal measurement, and the unit option is checked by default.
    Control<QCheckBox>(f, "CalcCheckX")->click();
    EXPECT_TRUE(Control<QRadioButton>(f, "Option1_0")->isChecked());
    f.Picture1_MouseDown(1, 140.0f, 200.0f);
    // The drag runs right to left, from 140 to 90 on row 200, pressed with button 1 and released
    // with button 2. It crosses the mark at 100..102 and the one at 130, which start 30 apart, so
    // the unit becomes 30 and the checkbox clears after the measurement.
    f.Picture1_MouseUp(2, 90.0f, 200.0f);
    EXPECT_EQ(Control<QLineEdit>(f, "Text2")->text(), QStringLiteral("30"));
    EXPECT_EQ(f.UnitWidth(), 30.0f);
    EXPECT_FALSE(Control<QCheckBox>(f, "CalcCheckX")->isChecked());

    Control<QCheckBox>(f, "CalcCheckY")->click();
    // A vertical drag from 40 to 70 at x 400 crosses the rows at 50 and 56, so the spacing becomes
    // 6.
    f.Picture1_MouseDown(1, 400.0f, 40.0f);
    f.Picture1_MouseUp(1, 400.0f, 70.0f);
    EXPECT_EQ(Control<QLineEdit>(f, "Text1")->text(), QStringLiteral("6"));
    EXPECT_EQ(f.LineSpacing(), 6.0f);

    // A single mark gives nothing and leaves the box as it was.
    Control<QCheckBox>(f, "CalcCheckX")->click();
    // From 90 to 120 only the 100..102 mark is met, which gives no gap.
    f.Picture1_MouseDown(1, 90.0f, 200.0f);
    f.Picture1_MouseUp(1, 120.0f, 200.0f);
    EXPECT_EQ(Control<QLineEdit>(f, "Text2")->text(), QStringLiteral("30"));
    // The scanned path shows red on the white page.
    EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Displayed().pixel(95, 200), qRgb(255, 0, 0));
}

TEST_F(OCRFormTest, ReferenceMessagesAndTheXorWipeOfTheReferenceLines)
{
    OCRForm &f = Form();
    const QImage before = Control<ScanCanvas>(f, "Picture1")->Picture();
    // Note-input mode before any reference is refused with the not-set message.
    f.SelectMode(3);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("기준선을 설정하지 않았습니다")});

    SetReference(f, 200.0f, 100.0f);
    EXPECT_TRUE(Control<QRadioButton>(f, "Option1_3")->isChecked());
    // ReferenceSet reads -1 once a reference is set, and 0 again after a transfer.
    EXPECT_EQ(f.ReferenceSet(), -1);
    // The five lines are part of the image, drawn in XOR (blue over white).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Picture().pixel(250, 100 + 20 * i), qRgb(255, 255, 0))
            << i;
    // The lines fall 20 pixels apart from the reference y, at 100 to 180. Blue XORed over white
    // gives (255, 255, 0) on them, and the row at 110 between them stays white.
    EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Picture().pixel(250, 110), qRgb(255, 255, 255));

    // Choosing set-reference mode again removes them pixel for pixel.
    f.SelectMode(2);
    // XOR drawn a second time over the same lines restores every pixel, so the picture equals the
    // copy taken before.
    EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Picture(), before);
    f.SelectMode(3);
    // The second note-input attempt after the wipe records another message with different wording;
    // last() picks it because the first is still recorded.
    EXPECT_EQ(Messages().last(), QStringLiteral("기준선이 설정되지 않았습니다"));
}

TEST_F(OCRFormTest, PreviewWithAUnitBelowOnePixelDrawsNoGrid)
{
    OCRForm &f = Form();
    Control<QLineEdit>(f, "Text2")->setText(QStringLiteral("0.4"));
    // A move in set-reference mode draws the preview at the pointer onto the displayed image, not
    // into the picture.
    f.SelectMode(2);
    f.Picture1_MouseMove(0, 50.0f, 60.0f);
    const QImage shown = Control<ScanCanvas>(f, "Picture1")->Displayed();
    EXPECT_EQ(shown.pixel(50, 60), qRgb(0, 0, 255));     // top reference line
    EXPECT_EQ(shown.pixel(51, 10), qRgb(255, 255, 255)); // no grid line
    // With unit 30 a grid line shows at x 80, 30 pixels right of the pointer.
    Control<QLineEdit>(f, "Text2")->setText(QStringLiteral("30"));
    f.Picture1_MouseMove(0, 50.0f, 60.0f);
    EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Displayed().pixel(80, 10), qRgb(0, 0, 255));
}

TEST_F(OCRFormTest, ClicksBecomeSortedRowsAndAreRefusedWithoutAScale)
{
    OCRForm &f = Form();
    // Before a reference is set the form is not in note-input mode, so this click adds no row.
    f.Picture1_MouseUp(1, 10.0f, 10.0f); // not in note-input mode: nothing
    SetReference(f, 100.0f, 100.0f);
    // Against the reference (100, 100), this click is dx 52.5 and dy 35: a quarter at step 6 and x
    // "00200".
    f.Picture1_MouseUp(1, 152.5f, 135.0f);
    f.ClickToolbar(0, 14); // sharp
    // The sharp chosen on the toolbar is clicked at dx 11.25, which gives "00050". It is stored as
    // kind "15" and sorts ahead of the earlier note.
    f.Picture1_MouseUp(1, 111.25f, 125.0f);
    ASSERT_EQ(f.Rows().size(), 2u);
    EXPECT_EQ(f.Rows()[0].Kind, "15");
    EXPECT_EQ(f.Rows()[0].X, "00050");
    EXPECT_EQ(f.Rows()[1].Kind, "22");
    EXPECT_EQ(f.Rows()[1].Step, "6");
    EXPECT_EQ(f.Rows()[1].X, "00200");
    // Column 2 of the list view shows each row's X text.
    EXPECT_EQ(Control<QTreeWidget>(f, "ListView1")->topLevelItem(1)->text(2), QStringLiteral("00200"));

    // With spacing 0 the next click is refused: no row is added and exactly one box is recorded.
    Control<QLineEdit>(f, "Text1")->setText(QStringLiteral("0"));
    f.Picture1_MouseUp(1, 130.0f, 130.0f);
    EXPECT_EQ(f.Rows().size(), 2u);
    EXPECT_EQ(boxes.boxes().size(), 1);

    // Deleting the ticked first row keeps the other.
    Control<QTreeWidget>(f, "ListView1")->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // The ticked first item, the sharp, is removed and the note is kept.
    f.Command3_Click();
    ASSERT_EQ(f.Rows().size(), 1u);
    EXPECT_EQ(f.Rows()[0].Kind, "22");
}

TEST_F(OCRFormTest, KindClickResetsDotAndArticulationButKeepsTheStem)
{
    OCRForm &f = Form();
    // Toolbars 1, 2 and 3 set the dot, stem and articulation that DotChoice, StemChoice and
    // ArticulationChoice read below.
    f.ClickToolbar(1, 2);
    f.ClickToolbar(2, 2);
    f.ClickToolbar(3, 3);
    // Choosing the eighth kind sets the dot and articulation back to 0, while the stem choice of 1
    // stays.
    f.ClickToolbar(0, 5);
    EXPECT_EQ(f.KindChoice(), tavrino::model::SymNoteEighth);
    EXPECT_EQ(f.DotChoice(), 0);
    EXPECT_EQ(f.StemChoice(), 1);
    EXPECT_EQ(f.ArticulationChoice(), 0);
}

TEST_F(OCRFormTest, TransferHandsTheNotesToTheActiveScoreWindowAndStartsOver)
{
    ScanReceiver *receiver = &main;
    OCRForm &f = Form();
    SetReference(f, 100.0f, 100.0f);
    // With the reference at (100, 100), these clicks are dx 15, 45, 45 and 105, which is 0.5, 1.5,
    // 1.5 and 3.5 units at dy 20, step 8. These are the same rows as the automatic-x transfer
    // test, so the result is 0, 100, 100, 300.
    for (float x : {115.0f, 145.0f, 145.0f, 205.0f})
        f.Picture1_MouseUp(1, x, 120.0f);
    // Automatic x is read when Command4 hands the rows over, so it is set just before.
    Control<QCheckBox>(f, "AutoXCheck")->setChecked(true);
    f.Command4_Click();

    ASSERT_EQ(receiver->received.size(), 4u);
    const float expected[] = {0, 100, 100, 300};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(receiver->received[i].XPos, expected[i]) << i;
        EXPECT_EQ(receiver->received[i].Step, 8.0f);
        EXPECT_EQ(receiver->received[i].Kind, tavrino::model::SymNoteQuarter);
    }
    // After the hand-over the rows, the list view and the shared list are emptied. The reference
    // is cleared, the first option is checked again, and the window is minimised.
    EXPECT_EQ(receiver->scanTransfers, 1);
    EXPECT_TRUE(f.Rows().empty());
    EXPECT_EQ(Control<QTreeWidget>(f, "ListView1")->topLevelItemCount(), 0);
    EXPECT_EQ(scan::TheScanNotes().ScanNoteCount, 0);
    EXPECT_EQ(f.ReferenceSet(), 0);
    EXPECT_TRUE(Control<QRadioButton>(f, "Option1_1")->isChecked());
    EXPECT_TRUE(f.windowState() & Qt::WindowMinimized);
    // The next measure needs a new reference.
    f.Picture1_MouseUp(1, 150.0f, 120.0f);
    EXPECT_TRUE(f.Rows().empty());
}

TEST_F(OCRFormTest, BoxesTakeTypedValuesAtOnceAndCorrectThemOnLeaving)
{
    OCRForm &f = Form();
    // A typed value is taken at once even when out of range; the correction comes only when focus
    // leaves the box.
    Control<QLineEdit>(f, "Text1")->setText(QStringLiteral("70"));
    EXPECT_EQ(f.LineSpacing(), 70.0f);
    // Leaving the box corrects 70 to 10, both in the box and in LineSpacing.
    f.Text1_LostFocus();
    EXPECT_EQ(Control<QLineEdit>(f, "Text1")->text(), QStringLiteral("10"));
    EXPECT_EQ(f.LineSpacing(), 10.0f);
    // A unit of 4001 is corrected to 20 when focus leaves.
    Control<QLineEdit>(f, "Text2")->setText(QStringLiteral("4001"));
    f.Text2_LostFocus();
    EXPECT_EQ(f.UnitWidth(), 20.0f);
    // 3.5 lies outside the automatic step's range and becomes 2, as CorrectedAutoStep does.
    Control<QLineEdit>(f, "AccXText")->setText(QStringLiteral("3.5"));
    f.AccXText_LostFocus();
    EXPECT_EQ(Control<QLineEdit>(f, "AccXText")->text(), QStringLiteral("2"));
}

TEST_F(OCRFormTest, ImageDialogStartsInTheDocumentsThenInTheLastFolderUsed)
{
    // The documents folder of a home of the test's own.
    const QString fakeHome = Path(QStringLiteral("home"));
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the Documents folder and any
    // stored settings belong to this test alone.
    ASSERT_TRUE(QDir().mkpath(fakeHome + QStringLiteral("/Documents")));
    // Puts both variables back when the test ends, unsetting the config variable if it was not set
    // before.
    struct RestoreEnv
    {
        QByteArray home = qgetenv("HOME");
        QByteArray config = qgetenv("XDG_CONFIG_HOME");
        bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        ~RestoreEnv()
        {
            qputenv("HOME", home);
            hadConfig ? qputenv("XDG_CONFIG_HOME", config) : qunsetenv("XDG_CONFIG_HOME");
        }
    } restore;
    qputenv("HOME", fakeHome.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (fakeHome + QStringLiteral("/.config")).toLocal8Bit());
    QStringList folders;
    const QString pictures = Path(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(QFile::copy(imagePath, pictures + QStringLiteral("/page.bmp")));
    // Each dialog's starting folder is recorded, and every open returns the copied page.
    tavrino::shell::SetFileDialogHook([&](const tavrino::shell::FileDialogRequest &r) {
        folders << r.folder;
        return pictures + QStringLiteral("/page.bmp");
    });

    // The load-time open starts in Documents, and this explicit open starts in the pictures folder
    // where the previous file came from.
    OCRForm &f = Form();
    f.OpenImageCommand_Click();
    // Closed and opened again within the session, it still knows the folder.
    delete &f;
    // The new window's load-time open still starts in pictures, so the folder outlives the deleted
    // window.
    Form();
    EXPECT_EQ(folders, QStringList({fakeHome + QStringLiteral("/Documents"), pictures, pictures}));
}

TEST_F(OCRFormTest, LargeScansOpenAndTooLargeOnesAreRefusedAsSuch)
{
    OCRForm &f = Form();
    // A 7000 x 7000 greyscale scan: beyond Qt's default reader limit.
    QImage scan(7000, 7000, QImage::Format_Grayscale8);
    scan.fill(200);
    imagePath = Path(QStringLiteral("large.jpg"));
    ASSERT_TRUE(scan.save(imagePath));
    // Frees the 7000 x 7000 image before the form loads its own copy.
    scan = QImage();
    f.OpenImageCommand_Click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Picture().size(), QSize(7000, 7000));

    // A small JPEG whose header says 20000 x 20000: refused by its size, not
    // as an unreadable file; the open picture stays.
    QImage small(16, 16, QImage::Format_Grayscale8);
    small.fill(0);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "JPG"));
    QByteArray bytes = buffer.data();
    // JPEG segments after the two-byte start marker are 0xFF, a marker byte, then a big-endian
    // length that counts itself but not the marker. The next segment is therefore 2 + length
    // further on. Frame headers 0xC0 to 0xC2 keep height and width as big-endian 16-bit values at
    // offsets 5 and 7; both are set to 20000.
    for (int at = 2; at + 9 < bytes.size();) { // walk the markers to the frame header
        ASSERT_EQ(uchar(bytes[at]), 0xFF);
        const int marker = uchar(bytes[at + 1]);
        const int length = uchar(bytes[at + 2]) << 8 | uchar(bytes[at + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            for (int k : {5, 7}) { // height, width
                bytes[at + k] = char(20000 >> 8);
                bytes[at + k + 1] = char(20000 & 0xFF);
            }
            break;
        }
        at += 2 + length;
    }
    WriteFile(QStringLiteral("huge.jpg"), bytes);
    imagePath = Path(QStringLiteral("huge.jpg"));
    f.OpenImageCommand_Click();
    // Only the size message is recorded, no unreadable-file message, and the 7000 x 7000 picture
    // stays open.
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("그림이 너무 큽니다 (20000 x 20000 화소)")))
        << Messages()[0].toStdString();
    EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Picture().size(), QSize(7000, 7000));
}

// A scan named by a link that leads to itself was said to be unreadable
// without a reason, and a FIFO was passed over in silence (or, had it held
// bytes, waited on): each is refused with what it is or the system's
// reason, and the open picture stays.
TEST_F(OCRFormTest, AScanPathTheSystemRefusesIsSaidWithItsReason)
{
    OCRForm &f = Form();
    // Loads the 600 x 400 page again so there is a known open picture to compare against.
    f.OpenImageCommand_Click();
    const QSize open = Control<ScanCanvas>(f, "Picture1")->Picture().size();
    ASSERT_EQ(open, QSize(600, 400));
    const std::filesystem::path folder = dir.path().toStdString();
    // live.bmp is made a FIFO and loop.bmp a link to itself, so neither is a regular readable
    // file.
    const tavrino::test::NotAFile fifo(folder / "live.bmp", tavrino::test::NotAFileKind::Fifo);
    const QString loop = QString::fromStdString(tavrino::test::LinkLoop(folder, "loop.bmp").string());
    const QString live = Path(QStringLiteral("live.bmp"));
    const struct
    {
        QString Path;
        QString Said;
    } cases[] = {
        {loop, loop + QStringLiteral(": 파일을 읽을 수 없습니다: ") +
                   QString::fromStdString(tavrino::model::SystemErrorText(ELOOP))},
        {live, live + QStringLiteral(": 일반 파일이 아니라 FIFO(이)라서 열지 않습니다")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        imagePath = c.Path;
        // The count is taken first, so each path must add exactly one message, with the common
        // first line and then the path and its reason.
        const qsizetype before = Messages().size();
        f.OpenImageCommand_Click();
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Messages().last().toStdString(),
                  (QStringLiteral("그림 파일을 읽을 수 없습니다.\n") + c.Said).toStdString());
        EXPECT_EQ(Control<ScanCanvas>(f, "Picture1")->Picture().size(), open);
    }
    EXPECT_FALSE(fifo.Released()) << "the FIFO was waited on";
}
