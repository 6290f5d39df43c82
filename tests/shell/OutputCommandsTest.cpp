/*
 * Drives the main window's output commands against a three-staff score window: the information and
 * font dialogs, printing (without a printer, to a PDF named in the save dialog or in printer
 * set-up), page images, MIDI export, and writes onto a full disk. The fixture swaps the file
 * dialog for a hook that records each request and answers with dialogAnswer, and swaps the printer
 * probe for one that reports a fixed page unless printerThere is false. Message boxes go to the
 * fixture's boxes, whose preset answer picks Yes or No. Each test runs commands by name through
 * RunCommand and checks the files written, the boxes shown and the score state.
 */
#include "ShellFixture.h"
#include "common/Controls.h"
#include "common/FileSizeLimit.h"
#include "common/ScoreFixtures.h"
#include "dialogs/FileInfoForm.h"
#include "dialogs/FontForm.h"
#include "dialogs/MsgForm.h"
#include "layout/ScaleUnits.h"
#include "model/DialogHandOver.h"
#include "model/ElementOrder.h"
#include "model/ScoreInfoHandOver.h"
#include "model/WriteErrors.h"
#include "online/MemberFile.h"
#include "output/PrintMusic.h"
#include "playback/PerformBuild.h"
#include "playback/PlaybackState.h"
#include "scorewin/OutputMessages.h"
#include "scorewin/ScoreForm.h"
#include "uibase/UpDown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>

using namespace shelltest;
using tavrino::platform::MsgAnswer;
using tavrino::shell::FileDialogRequest;
using tavrino::shell::FileInfoForm;
using tavrino::shell::FontForm;
using tavrino::shell::ScoreForm;
using tavrino::test::Control;

namespace {

// Points the home folder (and with it the documents folder) somewhere else
// for one test.
class ScopedHome
{
public:
    // Saves HOME, XDG_CONFIG_HOME and whether the latter was set before changing them, so the
    // destructor can put back exactly what was there.
    explicit ScopedHome(const QString &home)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")),
          hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        // Makes the home folder itself but not Documents, so the print test starts without a
        // documents folder.
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~ScopedHome()
    {
        qputenv("HOME", home_);
        // Unsets XDG_CONFIG_HOME if it was absent before, rather than leaving an empty value
        // behind for later tests.
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", config_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Copying is deleted so the restore runs only once.
    ScopedHome(const ScopedHome &) = delete;
    ScopedHome &operator=(const ScopedHome &) = delete;

private:
    QByteArray home_;
    QByteArray config_;
    bool hadConfig_;
};

// Counts page objects by searching the raw bytes for "/Type /Page" followed by a newline. The
// newline keeps the "/Type /Pages" tree node out of the count, so a two-page file gives 2. Returns
// -1 when the file can't be read.
int PdfPages(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("/Type /Page\n")) : -1;
}

// The size of a PDF's first page in points (its MediaBox), or an empty size.
QSizeF PdfPageSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Takes the first MediaBox in the file, which is the first page's size in PDF points. A
    // landscape page therefore shows its long side as the width.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"))
            .match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

class OutputCommandsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Records every file-dialog request, and notes whether the window was busy at the moment
        // of asking, so tests can check that the dialog comes before the window turns busy. The
        // returned dialogAnswer is the chosen path, and an empty answer acts as Cancel.
        tavrino::shell::SetFileDialogHook([this](const FileDialogRequest &r) {
            dialogs.push_back(r);
            if (form)
                busyWhileAsked = form->Busy();
            return dialogAnswer;
        });
        // nullopt means no printer. Otherwise the probe reports the same fixed page every time.
        tavrino::layout::SetPrinterProbe([this]() -> std::optional<tavrino::layout::PrinterPage> {
            if (!printerThere)
                return std::nullopt;
            return tavrino::layout::PrinterPage{794.0, 1123.0};
        });
    }

    // A started main window with one new score window (three staves, title
    // block "Title" and composer "Comp") active in it.
    ScoreForm *StartWithScore()
    {
        StartMain();
        SetNewScoreValues(3);
        tavrino::model::TheScoreInfoHandOver().InfoComposer = "Comp";
        tavrino::model::TheScoreInfoHandOver().InfoAuthor = "Writer";
        form = AddNewScoreWindow();
        return form;
    }

    // Enough measures for `pages` pages.
    void GrowToPages(int pages)
    {
        // Adds measures through the window's own operation, so layout recomputes PageCount after
        // each one.
        while (form->View().PageCount < pages)
            form->CallOperation(QStringLiteral("마디추가"), {});
    }

    std::vector<FileDialogRequest> dialogs;
    // The path the hooked file dialog returns. If it is empty, the dialog counts as cancelled.
    QString dialogAnswer;
    bool printerThere = true;
    // Starts true, so a test that expects the dialog to be asked while idle also fails if the hook
    // never ran.
    bool busyWhileAsked = true;
    // A QPointer becomes null when the window is deleted, which the close-during-export test
    // relies on.
    QPointer<ScoreForm> form;
};

} // namespace

TEST_F(OutputCommandsTest, ScoreInformationCommandChangesTheScoreThroughTheDialog)
{
    StartWithScore();
    driveDialog = [](QDialog &d) {
        auto *info = qobject_cast<FileInfoForm *>(&d);
        ASSERT_NE(info, nullptr);
        auto *title = Control<QLineEdit>(*info, "TitleText");
        EXPECT_EQ(title->text(), QStringLiteral("Title"));
        EXPECT_EQ(Control<QLineEdit>(*info, "CopyrightText1")->text(), QStringLiteral("Comp"));
        title->setText(QStringLiteral("A new title"));
        // The upper-space value typed once is applied to every staff, 1 to 3.
        Control<QLineEdit>(*info, "UpperText")->setText(QStringLiteral("20"));
        info->Command1_Click();
    };
    // Clears the modified flag so the -1 afterwards can only come from the confirmed dialog. Here
    // -1 means modified and 0 means clean.
    form->Score().ScoreModified = 0;
    ASSERT_TRUE(main->RunCommand(QStringLiteral("mnu_fileInfo_Click")));
    EXPECT_EQ(form->Score().FileInfo.Title, "A new title");
    EXPECT_EQ(form->Score().FileInfo.Composer, "Comp");
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(form->Score().StaffData[std::size_t(s)].SpaceAbove, 20);
    EXPECT_EQ(form->Score().ScoreModified, -1);

    // Cancelled: nothing changes.
    driveDialog = [](QDialog &d) { qobject_cast<FileInfoForm *>(&d)->Command2_Click(); };
    form->Score().ScoreModified = 0;
    main->RunCommand(QStringLiteral("mnu_fileInfo_Click"));
    EXPECT_EQ(form->Score().FileInfo.Title, "A new title");
    EXPECT_EQ(form->Score().ScoreModified, 0);
}

// A change confirmed in the information dialog is unsaved work: the close
// asks about it. A dialog confirmed as it was filled changes nothing.
TEST_F(OutputCommandsTest, ScoreInformationChangesMakeTheCloseAsk)
{
    struct Case
    {
        const char *box; // empty: nothing changed
        const char *typed;
        bool changes;
    };
    // Retyping the title it already had, or confirming with no edits, must not count as a change.
    const Case cases[] = {
        {"TitleText", "Other", true}, {"AuthorText", "Someone", true}, {"TempoText", "100", true},
        {"LowerText", "20", true},    {"TitleText", "Title", false},   {"", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        StartWithScore();
        form->Score().ScoreModified = 0;
        driveDialog = [&c](QDialog &d) {
            auto *info = qobject_cast<FileInfoForm *>(&d);
            if (*c.box)
                Control<QLineEdit>(*info, c.box)->setText(QString::fromUtf8(c.typed));
            info->Command1_Click();
        };
        main->RunCommand(QStringLiteral("mnu_fileInfo_Click"));
        EXPECT_EQ(form->Score().ScoreModified, c.changes ? -1 : 0);
        // Remembers how many boxes came before, so only the boxes raised by this close are
        // collected.
        const qsizetype said = boxes.boxes().size();
        boxes.setAnswer(MsgAnswer::No);
        main->mdiArea()->closeAllSubWindows();
        QStringList asked;
        for (qsizetype i = said; i < boxes.boxes().size(); ++i)
            asked << boxes.boxes()[i].text.section(QLatin1Char('\r'), 0, 0);
        EXPECT_EQ(asked, c.changes ? QStringList{QStringLiteral("변경된 내용을 저장 하지 않았습니다")}
                                   : QStringList{});
        // With a change, answering No to the unsaved question leaves the window open; without one,
        // the window closes without asking.
        EXPECT_EQ(main->mdiArea()->subWindowList().isEmpty(), !c.changes);
        // Clears the flag and closes again, so the next case starts with no window left over.
        form->Score().ScoreModified = 0;
        main->mdiArea()->closeAllSubWindows();
    }
}

// Playback and the MIDI file play each measure at its own tempo: the score's
// tempo, from the information dialog or the tempo box, reaches the measures
// that play it and leaves a later tempo change alone.
TEST_F(OutputCommandsTest, TheScoresTempoIsWhatPlaybackAndTheMidiFileFollow)
{
    struct Case
    {
        const char *name;
        std::function<void(ScoreForm &)> setTo60;
    };
    const Case cases[] = {
        {"information dialog",
         [this](ScoreForm &) {
             driveDialog = [](QDialog &d) {
                 auto *info = qobject_cast<FileInfoForm *>(&d);
                 Control<QLineEdit>(*info, "TempoText")->setText(QStringLiteral("60"));
                 info->Command1_Click();
             };
             main->RunCommand(QStringLiteral("mnu_fileInfo_Click"));
         }},
        {"typed into the tempo box",
         [](ScoreForm &f) {
             f.TempoText()->selectAll();
             QTest::keyClicks(f.TempoText(), QStringLiteral("60"));
         }},
        {"the tempo box's arrows, past the later tempo",
         [](ScoreForm &f) {
             // Sixty steps down from 120 reach 60. The case checks that measure 4's own tempo of
             // 90 is passed over.
             for (int i = 0; i < 60; ++i)
                 f.UpDown1()->step(-1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScore();
        GrowToPages(1);
        while (form->Score().MeasureCount < 4)
            form->CallOperation(QStringLiteral("마디추가"), {});
        // Measure 4 carries its own tempo change, which setting the score's tempo must leave at
        // 90.
        form->Score().MeasureData[4].Tempo = 90;
        // Notes in measures 1 and 3 give playback something to place in time.
        for (int16_t m : {int16_t(1), int16_t(3)})
            tavrino::model::PlaceElementInOrder(form->Score(),
                                                tavrino::test::AppendNote(form->Score(), 1, m, 0.0f));
        form->Score().ScoreModified = 0;
        // When the note of measure 3 starts.
        const auto noteStart = [this] {
            tavrino::playback::PerformBuild built;
            EXPECT_TRUE(tavrino::playback::BuildPerformance(form->Score(), form->View(),
                                                            tavrino::playback::PlayMode::Export, 1, built));
            for (const auto &e : built.PerformData)
                if (e.Measure == 3 && e.Code == tavrino::model::SymNoteQuarter)
                    return e.StartTime;
            return -1;
        };
        const auto midiFile = [this](const QString &name) {
            dialogAnswer = Path(name);
            main->RunCommand(QStringLiteral("mnu_savemidi_Click"));
            QFile f(dialogAnswer);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // With measures 1 to 3 at 120 the note starts at some time T. At 60 they play at half
        // speed, so the note must start at 2T.
        const int32_t startAt120 = noteStart();
        const QByteArray fileAt120 = midiFile(QStringLiteral("at120.mid"));
        ASSERT_GT(startAt120, 0);

        c.setTo60(*form);
        EXPECT_EQ(form->Score().FileInfo.Tempo, 60);
        EXPECT_EQ(form->TempoText()->text(), QStringLiteral("60"));
        std::vector<int16_t> tempos;
        for (int m = 1; m <= 4; ++m)
            tempos.push_back(form->Score().MeasureData[std::size_t(m)].Tempo);
        EXPECT_EQ(tempos, (std::vector<int16_t>{60, 60, 60, 90}));
        EXPECT_EQ(noteStart(), 2 * startAt120);
        EXPECT_NE(midiFile(QStringLiteral("at60.mid")), fileAt120);
        EXPECT_EQ(form->Score().ScoreModified, -1);
        form->Score().ScoreModified = 0;
        main->mdiArea()->closeAllSubWindows();
    }
}

// The tempo box is an edit of its own: Undo gives the tempo back to the
// score, its measures and the box.
TEST_F(OutputCommandsTest, UndoTakesBackATempoTypedIntoTheTempoBox)
{
    StartWithScore();
    while (form->Score().MeasureCount < 3)
        form->CallOperation(QStringLiteral("마디추가"), {});
    // A full copy of the score, to compare the file information and every measure after Undo.
    const tavrino::model::Score before = form->Score();
    form->TempoText()->selectAll();
    QTest::keyClicks(form->TempoText(), QStringLiteral("90"));
    ASSERT_EQ(form->Score().MeasureData[3].Tempo, 90);
    // One Undo must put back the file tempo, every measure's tempo and the box text of 120
    // together.
    form->Undo();
    EXPECT_EQ(form->Score().FileInfo, before.FileInfo);
    EXPECT_EQ(form->Score().MeasureData, before.MeasureData);
    EXPECT_EQ(form->TempoText()->text(), QStringLiteral("120"));
}

TEST_F(OutputCommandsTest, TextFontCommandSetsTheDefaultFontOnlyWhenConfirmed)
{
    StartWithScore();
    const std::string before = form->View().TextFontName;
    driveDialog = [](QDialog &d) {
        auto *font = qobject_cast<FontForm *>(&d);
        ASSERT_NE(font, nullptr);
        // The text field is disabled when the dialog is opened to set the default font.
        EXPECT_FALSE(Control<QLineEdit>(*font, "StringText")->isEnabled());
        font->Command2_Click();
    };
    main->RunCommand(QStringLiteral("RelaySetDefaultFont"));
    EXPECT_EQ(form->View().TextFontName, before);

    driveDialog = [](QDialog &d) {
        auto *font = qobject_cast<FontForm *>(&d);
        // The second font in the combo becomes the default name. Option1_2 gives italic on (-1)
        // and bold off (0).
        Control<QComboBox>(*font, "Combo1")->setCurrentIndex(1);
        Control<QRadioButton>(*font, "Option1_2")->setChecked(true);
        font->Command1_Click();
    };
    main->RunCommand(QStringLiteral("RelaySetDefaultFont"));
    EXPECT_EQ(form->View().TextFontName, "굴림체");
    EXPECT_EQ(form->View().TextFontItalic, -1);
    EXPECT_EQ(form->View().TextFontBold, 0);
}

TEST_F(OutputCommandsTest, PrintCommandWithoutPrinterSaysSo)
{
    // Set before the window starts, so the probe it runs sees no printer.
    printerThere = false;
    StartWithScore();
    ASSERT_EQ(tavrino::layout::PrinterAvailable(), 0);
    main->RunCommand(QStringLiteral("mnu_print_Click"));
    // No file dialog appears and only the no-printer box is shown, and the window isn't left busy.
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("프린터를 사용 할 수 없슴니다"));
    EXPECT_FALSE(form->Busy());
}

// The system's probe loads the print support plugin: a score window leaves
// it for its first print, which takes it before asking whether a printer is
// there.
TEST_F(OutputCommandsTest, AScoreWindowTakesTheSystemPrinterProbeWhenItFirstPrints)
{
    // An empty probe leaves the system probe in place, and the window postpones it (ProbeLeft)
    // with no print scale yet.
    tavrino::layout::SetPrinterProbe({});
    StartWithScore();
    EXPECT_TRUE(form->View().ProbeLeft);
    EXPECT_EQ(form->View().PrintScaleX, 0.0f);
    // Meanwhile the shared flag says there is no printer.
    tavrino::layout::SetPrinterProbe([] { return std::optional<tavrino::layout::PrinterPage>(); });
    tavrino::model::ScoreView other;
    tavrino::layout::ProbePrinter(other);
    tavrino::layout::SetPrinterProbe({});
    ASSERT_EQ(tavrino::layout::PrinterAvailable(), 0);

    // A PDF output format makes the print write the file the hooked dialog names.
    tavrino::output::CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("probe.pdf"));
    dialogAnswer = path;
    main->RunCommand(QStringLiteral("mnu_print_Click"));
    EXPECT_FALSE(form->View().ProbeLeft);
    // The window's own probe on first print replaces the stale 0 with -1 (a printer present), sets
    // a print scale and writes one page.
    EXPECT_EQ(tavrino::layout::PrinterAvailable(), -1);
    EXPECT_GT(form->View().PrintScaleX, 0.0f);
    EXPECT_EQ(PdfPages(path), 1);
}

TEST_F(OutputCommandsTest, PrintingWithoutASystemPrinterAsksWhereToSaveThePdfAndSaysWhereItWent)
{
    // A new user's home: no Documents folder yet.
    const ScopedHome home(dir.filePath(QStringLiteral("home")));
    const QString documents = dir.filePath(QStringLiteral("home/Documents"));
    StartWithScore();
    GrowToPages(2);
    QPrinter &printer = tavrino::output::CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString first = documents + QStringLiteral("/first.pdf");
    dialogAnswer = first;
    // The view is on page 2 before printing. It must still be on page 2 afterwards, with output
    // rendering off, so printing puts the view back.
    form->View().CurrentPage = 2;
    main->RunCommand(QStringLiteral("mnu_print_Click"));

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, FileDialogRequest::Kind::Save);
    // The suggestion is NewSong-1.pdf in Documents, and the folder has been created for the dialog
    // to start in.
    EXPECT_EQ(dialogs[0].folder, documents + QStringLiteral("/NewSong-1.pdf"));
    EXPECT_TRUE(QFileInfo(documents).isDir()) << "the folder the dialog starts in is made";
    EXPECT_FALSE(busyWhileAsked);
    EXPECT_EQ(PdfPages(first), 2);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(first)) << boxes.boxes()[0].text.toStdString();
    EXPECT_EQ(form->View().CurrentPage, 2);
    EXPECT_EQ(form->SymbolsWindow().RenderingForOutput, 0);
    EXPECT_FALSE(form->Busy());

    // The suggested name moves past files already there; a name typed
    // without an extension is a PDF all the same, and an existing one is
    // replaced only when the user says so.
    WriteFile(QStringLiteral("home/Documents/NewSong-1.pdf"), "kept");
    // "first" gets .pdf added and names the existing file, so a Yes/No question comes first.
    // Answering No leaves its two pages as they were. The suggestion moves on to NewSong-2 because
    // NewSong-1.pdf now exists.
    dialogAnswer = documents + QStringLiteral("/first");
    boxes.setAnswer(MsgAnswer::No);
    main->RunCommand(QStringLiteral("mnu_print_Click"));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].folder, documents + QStringLiteral("/NewSong-2.pdf"));
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].buttons, tavrino::platform::MsgButtons::YesNo);
    EXPECT_EQ(PdfPages(first), 2);

    boxes.setAnswer(MsgAnswer::Yes);
    // second.pdf doesn't exist, so no question is asked. The third box is the report of where the
    // file went.
    dialogAnswer = documents + QStringLiteral("/second");
    main->RunCommand(QStringLiteral("mnu_print_Click"));
    EXPECT_EQ(PdfPages(documents + QStringLiteral("/second.pdf")), 2);
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_TRUE(boxes.boxes()[2].text.contains(documents + QStringLiteral("/second.pdf")));

    // Cancelled: nothing printed, nothing said.
    dialogAnswer.clear();
    // The cancelled dialog is still recorded (4 in all), but no box follows.
    main->RunCommand(QStringLiteral("mnu_print_Click"));
    EXPECT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(boxes.boxes().size(), 3);
    EXPECT_FALSE(form->Busy());
}

// "인쇄설정" sets up the printer the print command prints with and prints
// nothing itself: its accept button says "확인", and a PDF file named there
// is neither questioned nor touched by the set-up. The choices (the file,
// paper and orientation) stay for the next "인쇄", which writes that file
// without asking for a name, once the user lets it replace what is there.
TEST_F(OutputCommandsTest, PrinterSetUpNamesThePdfFileThePrintWrites)
{
    StartWithScore();
    // The printer is shared by every test, so its layout, format and file name are saved here and
    // put back at the end.
    QPrinter &printer = tavrino::output::CurrentPrinter();
    const QPageLayout pageBefore = printer.pageLayout();
    const QPrinter::OutputFormat formatBefore = printer.outputFormat();
    const QString fileBefore = printer.outputFileName();
    printer.setPageSize(QPageSize(QPageSize::B4));
    printer.setPageOrientation(QPageLayout::Landscape);
    WriteFile(QStringLiteral("old.pdf"), "kept");
    const QString old = Path(QStringLiteral("old.pdf"));

    QAction *setUp = nullptr;
    // Finds the set-up action by its label, since it is triggered like a menu item.
    for (QAction *a : main->findChildren<QAction *>())
        if (a->text() == QStringLiteral("인쇄설정"))
            setUp = a;
    ASSERT_NE(setUp, nullptr);
    QString accept;
    QStringList asked; // what the dialog asked, each answered No
    int result = -1;
    driveDialog = [&](QDialog &d) {
        ASSERT_NE(qobject_cast<QPrintDialog *>(&d), nullptr);
        d.show();
        QPushButton *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        accept = ok->text();
        // The user picks printing to a PDF file and types an existing one.
        auto *printers = d.findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = d.findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_TRUE(printers && name);
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(old);
        // Polls every 20 ms during the nested click for any modal message box the dialog raises.
        // It records the box's text and answers No, or rejects it if it has no No button. An empty
        // list proves the set-up asked nothing about the existing file.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked << box->text();
                box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->reject();
            }
        });
        watch.start(20);
        QTest::mouseClick(ok, Qt::LeftButton);
        watch.stop();
        result = d.result();
        d.hide();
    };
    setUp->trigger();
    EXPECT_EQ(accept, QStringLiteral("확인"));
    EXPECT_EQ(asked, QStringList{});
    EXPECT_EQ(result, QDialog::Accepted);
    auto content = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The set-up left the named file untouched and kept PDF output with B4 landscape.
    EXPECT_EQ(content(old), QByteArray("kept"));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::B4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // The print asks for no name: it would replace the file named there,
    // which it does only when the user says so.
    boxes.setAnswer(MsgAnswer::No);
    // The print uses the file named in set-up, so no file dialog opens. It only asks before
    // replacing the file, and No keeps it.
    main->RunCommand(QStringLiteral("mnu_print_Click"));
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].buttons, tavrino::platform::MsgButtons::YesNo);
    EXPECT_EQ(content(old), QByteArray("kept"));

    boxes.setAnswer(MsgAnswer::Yes);
    main->RunCommand(QStringLiteral("mnu_print_Click"));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(PdfPages(old), 1);
    const QSizeF b4 = QPageSize(QPageSize::B4).size(QPageSize::Point);
    // Landscape B4 swaps the page sides, so the PDF width matches B4's height within one point.
    EXPECT_NEAR(PdfPageSize(old).width(), b4.height(), 1.0);
    EXPECT_NEAR(PdfPageSize(old).height(), b4.width(), 1.0);
    // Three boxes: the question answered No, the question answered Yes, and the report naming the
    // file.
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_TRUE(boxes.boxes()[2].text.contains(old)) << boxes.boxes()[2].text.toStdString();

    // A set-up left with Cancel changes nothing: the file stays the print's.
    driveDialog = [](QDialog &d) { d.reject(); };
    setUp->trigger();
    // Cancelling set-up keeps the earlier file choice for the print.
    EXPECT_TRUE(tavrino::output::PrintFileChosen());

    printer.setPageLayout(pageBefore);
    printer.setOutputFormat(formatBefore);
    printer.setOutputFileName(fileBefore);
}

TEST_F(OutputCommandsTest, SaveImageCommandWritesEveryPageAndReportsTheFolder)
{
    StartWithScore();
    GrowToPages(2);
    ASSERT_EQ(form->View().PageCount, 2);
    const QString folder = dir.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    // Pages are named from the chosen file with a three-digit page number, so song.jpg gives
    // song001.jpg and song002.jpg. Each image is the canvas size.
    dialogAnswer = folder + QStringLiteral("/song.jpg");
    main->RunCommand(QStringLiteral("mnu_saveImageFile_Click"));

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("여러장의 이미지 파일로 저장"));
    EXPECT_FALSE(busyWhileAsked) << "the dialog is asked before the window turns busy";
    for (const char *name : {"/song001.jpg", "/song002.jpg"}) {
        QImageReader reader(folder + QString::fromUtf8(name));
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << name;
        EXPECT_EQ(reader.size(), QSize(form->View().CanvasWidth, form->View().CanvasHeight)) << name;
    }
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The report names the folder, not each file.
    EXPECT_EQ(boxes.boxes()[0].text, folder + QStringLiteral("/에 성공적으로 저장되었습니다"));
    EXPECT_FALSE(form->Busy());
}

TEST_F(OutputCommandsTest, SaveImageCommandAsksBeforeReplacingPages)
{
    StartWithScore();
    const QString folder = dir.filePath(QStringLiteral("again"));
    QDir().mkpath(folder);
    {
        QFile old(folder + QStringLiteral("/song001.jpg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    dialogAnswer = folder + QStringLiteral("/song.jpg");
    // An existing first-page file triggers the overwrite warning. No writes nothing and keeps the
    // old bytes.
    boxes.setAnswer(tavrino::platform::MsgAnswer::No);
    main->RunCommand(QStringLiteral("mnu_saveImageFile_Click"));

    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("같은 이름의 파일이 존재합니다\n덮어 쓸까요?"));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("경고"));
    QFile old(folder + QStringLiteral("/song001.jpg"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_FALSE(form->Busy());
}

TEST_F(OutputCommandsTest, ClosingTheWindowDuringAnExportIsPutOffUntilItEnds)
{
    StartWithScore();
    GrowToPages(2);
    const QString folder = dir.filePath(QStringLiteral("closing"));
    QDir().mkpath(folder);
    dialogAnswer = folder + QStringLiteral("/c.jpg");
    // The first page's events close the window while the export runs.
    bool closeAsked = false;
    // Queued, so it runs only when the export processes events during its first page. It then
    // closes the window's MDI sub-window in the middle of the export.
    QMetaObject::invokeMethod(
        form,
        [this, &closeAsked] {
            closeAsked = true;
            if (form)
                form->parentWidget()->close();
        },
        Qt::QueuedConnection);
    main->RunCommand(QStringLiteral("mnu_saveImageFile_Click"));
    EXPECT_TRUE(closeAsked);
    // Page 2 was still written, so the close waited until the export ended.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/c002.jpg")));
    // Delivers the postponed close and the deletion before teardown, so the window is gone when
    // the fixture ends.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OutputCommandsTest, SaveMidiCommandWritesTheNameAsEnteredAndAsksBeforeReplacing)
{
    StartWithScore();
    dialogAnswer = Path(QStringLiteral("song"));
    main->RunCommand(QStringLiteral("mnu_savemidi_Click"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("미디 파일로 저장"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("*.mid"));
    // The suggested name is NewSong in the program folder, with *.mid as the filter.
    EXPECT_EQ(dialogs[0].folder, main->ProgramFolder + QStringLiteral("NewSong"));
    QFile written(dialogAnswer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "no extension is added";
    const QByteArray bytes = written.readAll();
    written.close();
    EXPECT_TRUE(bytes.startsWith("MThd"));
    EXPECT_EQ(bytes.size(), 22 + 22 + 3 * 11 + 4) << "three staves set up, no notes";
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(form->Busy());

    // The menu of the recorded score saves the same way; No keeps the file.
    WriteFile(QStringLiteral("song"), "old");
    boxes.setAnswer(MsgAnswer::No);
    // The recorded-score menu takes the same save path. Answering No leaves "old" in the file.
    main->RunCommand(QStringLiteral("mnu_Record_Midi_Click"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("경고"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("같은 이름의 파일이 존재합니다\n덮어 쓸까요?"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("old"));
    written.close();

    boxes.setAnswer(MsgAnswer::Yes);
    // Replacing writes the same bytes as the first save.
    main->RunCommand(QStringLiteral("mnu_savemidi_Click"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
}

TEST_F(OutputCommandsTest, SaveMidiCommandSaysHowManyNotesTheFileCouldNotCarry)
{
    StartWithScore();
    // The transposition counts toward the key: 60, 120 and 125 sound as 72, 132 and 137. The last
    // two pass 127, so the box reports 2 notes left out, while the file is still written.
    form->Score().StaffData[1].Transposition = 12;
    for (uint8_t key : {uint8_t(60), uint8_t(120), uint8_t(125)}) {
        const int32_t e = tavrino::test::AppendNote(form->Score(), 1, 1, float(key - 60) / 30.0f,
                                                    tavrino::model::SymNoteQuarter, key);
        tavrino::model::PlaceElementInOrder(form->Score(), e);
    }
    dialogAnswer = Path(QStringLiteral("high.mid"));
    main->RunCommand(QStringLiteral("mnu_savemidi_Click"));
    EXPECT_TRUE(QFile::exists(dialogAnswer));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("미디 파일로 저장"));
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("건반 번호가 0~127을 벗어난 음표 2개는 미디 파일에 넣지 못했습니다"));
}

TEST_F(OutputCommandsTest, SaveMidiCommandWorksWhilePlayingAndReportsFailures)
{
    StartWithScore();
    WriteFile(QStringLiteral("old.mid"), "old");
    dialogAnswer = Path(QStringLiteral("old.mid"));
    boxes.setAnswer(MsgAnswer::No);

    // Only reading the score, it goes on while a score plays (asking before
    // it replaces the file) and leaves the playing state as it was.
    tavrino::playback::ThePlaybackState().PlayingFlag = 1;
    main->RunCommand(QStringLiteral("mnu_savemidi_Click"));
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 1);
    tavrino::playback::ThePlaybackState().PlayingFlag = 0;
    EXPECT_EQ(dialogs.size(), 1u);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("같은 이름의 파일이 존재합니다\n덮어 쓸까요?"));
    boxes.setAnswer(MsgAnswer::Yes);

    // A score that cannot be played: the reason, and the old file kept.
    form->Score().FileInfo.Tempo = 0;
    for (auto &m : form->Score().MeasureData)
        m.Tempo = 0;
    main->RunCommand(QStringLiteral("mnu_savemidi_Click"));
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes()[2].title, QStringLiteral("미디 파일로 저장"));
    EXPECT_TRUE(boxes.boxes()[2].text.startsWith(QStringLiteral("미디 파일로 저장할 수 없습니다: ")));
    QFile old(dialogAnswer);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);
    EXPECT_FALSE(form->Busy());
}

// The MIDI export and the two settings files onto a full disk: no room at
// all, and room for part of the file. A buffered save file took the name
// although its last flush failed, leaving the old file empty and the user
// unwarned. Each failure now says why, keeps the old file byte for byte and
// leaves no temporary file.
TEST_F(OutputCommandsTest, AFullDiskKeepsTheMidiFileAndBothSettingsFilesAndSaysWhy)
{
    StartWithScore();
    boxes.setAnswer(MsgAnswer::Yes); // replace the old MIDI file
    // EFBIG is the error a write past the file-size limit gets, so every message must contain its
    // text.
    const QString reason = QString::fromStdString(tavrino::model::WriteErrorText(EFBIG));
    // The text of the last box, when one came after the first `before`.
    const auto newBox = [&](qsizetype before) {
        return boxes.boxes().size() > before ? boxes.boxes().back().text : QString();
    };
    struct Case
    {
        const char *file;
        std::function<QString(qsizetype boxesBefore)> write; // what the user is told
    } cases[] = {
        {"old.mid",
         [&](qsizetype before) {
             dialogAnswer = Path(QStringLiteral("old.mid"));
             main->RunCommand(QStringLiteral("mnu_savemidi_Click"));
             return newBox(before);
         }},
        {"history.txt",
         [&](qsizetype before) {
             // Uses a new file name on each call, so the recent-files list really changes and must
             // be written.
             form->UpdateRecentFiles(Path(QStringLiteral("new-%1.tavr").arg(before)));
             return newBox(before);
         }},
        {"member.cfg",
         [&](qsizetype) {
             QString why;
             EXPECT_FALSE(tavrino::online::WriteMemberFile(Path(QStringLiteral("member.cfg")),
                                                           QStringLiteral("abc"), &why));
             return why;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray old = QByteArray("the old ") + c.file + "\r\n";
        WriteFile(QString::fromUtf8(c.file), old);
        // The folder listing before the writes, compared afterwards to prove no temporary file was
        // left.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // A limit of 0 bytes leaves no room at all, while 16 bytes lets part of the file be
        // written before the write fails.
        for (const rlim_t room : {rlim_t(0), rlim_t(16)}) {
            SCOPED_TRACE(room);
            const qsizetype before = boxes.boxes().size();
            QString told;
            {
                // The limit ends with this block, so reading the kept file afterwards isn't
                // limited.
                tavrino::test::FileSizeLimit full(room);
                told = c.write(before);
            }
            EXPECT_TRUE(told.contains(reason)) << told.toStdString();
            QFile kept(Path(QString::fromUtf8(c.file)));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
        }
    }
    EXPECT_FALSE(form->Busy());
}
