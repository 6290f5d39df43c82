#include "ShellFixture.h"
#include "audio/AudioDevice.h"
#include "audio/WavePlayer.h"
#include "audioui/WaveEditorForm.h"
#include "common/MidiFileNotes.h"
#include "common/ScoreFixtures.h"
#include "common/VirtualClock.h"
#include "layout/BarMarks.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/ElementOrder.h"
#include "model/ScoreInfoHandOver.h"
#include "model/SymbolCodes.h"
#include "output/PrintMusic.h"
#include "platform/Clock.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/ShortMessage.h"
#include "platform/SystemMidiDevices.h"
#include "playback/NoteOffTimer.h"
#include "playback/PlayOrder.h"
#include "playback/PlayView.h"
#include "playback/PlaybackState.h"
#include "playback/SoundingNotes.h"
#include "scan/ScanNotes.h"
#include "scorewin/OperationRegistry.h"
#include "shell/PaletteBar.h"
#include "uibase/FileDialogHook.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>

using namespace shelltest;
using namespace tavrino;
using platform::kNoteOff;
using platform::kNoteOn;
using platform::PackShortMessage;
using shell::PaletteButton;
using shell::ScoreForm;

namespace {

// A started main window on a virtual clock whose MIDI Mapper stamps each
// message with the virtual time since the clock's start.
class PlayMusicTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        timed = std::make_shared<test::TimedRecordingDevice>(clock, kStart);
        platform::SetMidiMapperDevice(timed);
    }

    // One staff on channel 2, program 40, pan 64, volume 100, with three
    // quarter notes at the start of measure 1.
    ScoreForm *ThreeQuarters()
    {
        SetNewScoreValues(1);
        auto &staff = tavrino::model::TheScoreInfoHandOver().StaffTable[1];
        staff.Channel = 2;
        staff.Program = 40;
        staff.Pan = 64;
        staff.Volume = 100;
        StartMain();
        ScoreForm *form = AddQuarters(1, 3);
        // The note-off timer of whichever window plays.
        clock.StartTimer(playback::NoteOffTimer::kIntervalMs, [] {
            if (ScoreForm *w = ScoreForm::PlayingWindow())
                w->Notes().Tick(platform::TimeGetTime());
        });
        return form;
    }

    // Another new score window, active, with `perMeasure` quarters of `key`
    // in each of its `measures` measures, the input cursor on measure 1.
    ScoreForm *AddQuarters(int measures, int perMeasure, int key = 60)
    {
        return AddBars(std::vector<int>(std::size_t(measures), perMeasure), key);
    }
    // The same with quarters[m - 1] quarters in measure m.
    ScoreForm *AddBars(const std::vector<int> &quarters, int key = 60)
    {
        ScoreForm *form = AddNewScoreWindow();
        const int measures = int(quarters.size());
        for (int m = 1; m < measures; ++m)
            form->CallOperation(QStringLiteral("마디추가"), {});
        for (int m = 1; m <= measures; ++m)
            for (int q = 0; q < quarters[std::size_t(m - 1)]; ++q) {
                const int32_t e = test::AppendNote(form->Score(), 1, int16_t(m), float(q),
                                                   model::SymNoteQuarter, uint8_t(key));
                form->Score().NoteData.back().Program = 40; // as the staff's notes are entered
                model::PlaceElementInOrder(form->Score(), e);
            }
        model::SetMeasureFirstElements(form->Score());
        form->View().CursorTag = "1,1,0,1";
        timed->messages.clear();
        return form;
    }

    // The two-page score of every element, opened as from the command line,
    // active, its input cursor on measure 1; null when it did not open so.
    ScoreForm *OpenAllElements()
    {
        if (!QFile::copy(QStringLiteral(TAVRINO_TEST_DATA "/all-elements.tavr"), AllElementsPath()))
            return nullptr;
        StartMain(AllElementsPath());
        auto *form = qobject_cast<ScoreForm *>(main->mdiArea()->activeSubWindow()->widget());
        if (!form || form->View().PageCount != 2)
            return nullptr;
        form->View().CursorTag = "1,1,0,1";
        return form;
    }
    QString AllElementsPath() const { return Path(QStringLiteral("all-elements.tavr")); }

    // Runs `f` once, inside the playback's waits, when the virtual clock
    // reaches `at` (ms since the start).
    void At(std::uint32_t at, std::function<void()> f)
    {
        auto done = std::make_shared<bool>(false);
        clock.StartTimer(1, [this, at, f, done] {
            if (!*done && clock.Now() - kStart >= at) {
                *done = true;
                f();
            }
        });
    }

    std::vector<std::uint32_t> Messages() const
    {
        std::vector<std::uint32_t> m;
        for (const test::TimedMessage &t : timed->messages)
            m.push_back(t.message);
        return m;
    }

    static constexpr std::uint32_t kStart = 100000;
    test::VirtualClock clock{kStart};
    platform::ScopedClock scoped{clock};
    std::shared_ptr<test::TimedRecordingDevice> timed;
};

std::uint32_t On(int key)
{
    return PackShortMessage(kNoteOn, 2, key, 100);
}

} // namespace

TEST_F(PlayMusicTest, PlaySendsTheStaffSetUpThenEachQuarterOnItsHalfSecond)
{
    ScoreForm *form = ThreeQuarters();
    main->RunCommand(QStringLiteral("mnu_play_all_Click"));
    ASSERT_GE(timed->messages.size(), 6u);
    const std::vector<test::TimedMessage> head(timed->messages.begin(), timed->messages.begin() + 6);
    const std::vector<test::TimedMessage> want = {
        {0, 0x28C2}, {0, 0x400AB2}, {0, 0x6407B2}, {0, On(60)}, {500, On(60)}, {1000, On(60)},
    };
    EXPECT_EQ(head, want);
    EXPECT_EQ(timed->messages.back().message, PackShortMessage(kNoteOff, 2, 60));
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);
    EXPECT_EQ(tavrino::playback::ThePlaybackState().ScorePlayStarted, 1);
    // The window is back: its canvas enabled and at the top, the play key up.
    EXPECT_TRUE(form->bgPic()->isEnabled());
    EXPECT_FALSE(form->bgPic()->PlayBox());
    EXPECT_TRUE(form->PageImages().Empty());
    EXPECT_EQ(main->Toolbar2->Button(1)->Value(), 0);
}

TEST_F(PlayMusicTest, APlayInThePlayingWindowLetsItPlayOnAndAStopLeavesNoNoteSounding)
{
    ScoreForm *form = ThreeQuarters();
    At(300, [&] {
        EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 1);
        EXPECT_TRUE(form->bgPic()->PlayBox());
        main->RunCommand(QStringLiteral("mnu_play_all_Click"));
    });
    At(700, [&] { main->RunCommand(QStringLiteral("mnu_Play_Stop_Click")); });
    // Stopped but still in its tail: the flag holds until the loop ends.
    At(1500, [&] { EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 1); });
    main->RunCommand(QStringLiteral("mnu_play_all_Click"));
    // The second play neither said that another score plays nor began again.
    EXPECT_TRUE(boxes.boxes().empty());
    // The note waited for at the stop still sounds; the third never does.
    const std::vector<test::TimedMessage> want = {{0, 0x28C2},
                                                  {0, 0x400AB2},
                                                  {0, 0x6407B2},
                                                  {0, On(60)},
                                                  {500, On(60)},
                                                  {1000, On(60)},
                                                  {1550, PackShortMessage(kNoteOff, 2, 60)}};
    EXPECT_EQ(timed->messages, want);
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(timed->messages, want) << "no play was left to start later";
}

// The play command given while a stopped playback waits out its tail, in the
// window that played or in another: the tail ends, and once the playback has
// ended the new one starts, without a word.
class PlayAfterStopTest : public PlayMusicTest
{
protected:
    void PlayRightAfterAStop(bool another);
};

void PlayAfterStopTest::PlayRightAfterAStop(bool another)
{
    PlayAfterStopTest &t = *this;
    ScoreForm *first = t.ThreeQuarters();
    ScoreForm *second = another ? t.AddQuarters(1, 2, 64) : first;
    const auto activate = [&t](ScoreForm *w) {
        t.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    };
    activate(first);
    bool refused = false;
    t.At(200, [&] {
        if (!another)
            return;
        // While the first truly plays, the other window is told so.
        activate(second);
        t.main->RunCommand(QStringLiteral("mnu_play_all_Click"));
        refused = t.boxes.boxes().size() == 1 &&
                  t.boxes.boxes()[0].text == QStringLiteral("현재 다른 악보 연주 중입니다");
        activate(first);
    });
    t.At(300, [&] { t.main->RunCommand(QStringLiteral("mnu_Play_Stop_Click")); });
    t.At(400, [&] {
        activate(second);
        t.main->RunCommand(QStringLiteral("mnu_play_all_Click"));
    });
    t.main->RunCommand(QStringLiteral("mnu_play_all_Click"));
    EXPECT_EQ(refused, another);
    EXPECT_EQ(t.boxes.boxes().size(), another ? 1u : 0u);
    // The first playback ended with the note it waited for at the stop,
    // without its tail.
    const std::vector<test::TimedMessage> &sent = t.timed->messages;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().message, PackShortMessage(kNoteOff, 2, 60));
    EXPECT_EQ(sent.back().at, 500u);
    const std::size_t firstPlay = sent.size();
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);

    // The second starts from the event loop, from its own cursor.
    QCoreApplication::processEvents();
    const std::vector<test::TimedMessage> played(sent.begin() + std::ptrdiff_t(firstPlay), sent.end());
    std::vector<std::uint32_t> notes;
    for (const test::TimedMessage &m : played)
        if ((platform::ShortMessageStatus(m.message) & 0xF0) == kNoteOn)
            notes.push_back(m.message);
    const int key = another ? 64 : 60;
    EXPECT_EQ(notes, std::vector<std::uint32_t>(another ? 2 : 3, On(key)));
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back().message, PackShortMessage(kNoteOff, 2, key));
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);
    EXPECT_FALSE(second->bgPic()->PlayBox());
    EXPECT_EQ(t.main->Toolbar2->Button(1)->Value(), 0);
}

TEST_F(PlayAfterStopTest, APlayRightAfterAStopStartsOnceTheStopHasEnded)
{
    PlayRightAfterAStop(false);
}

TEST_F(PlayAfterStopTest, APlayInAnotherWindowRightAfterAStopStartsThereOnceTheStopHasEnded)
{
    PlayRightAfterAStop(true);
}

// The menus stay open while a score plays: each command that would change
// it is refused with a word and changes nothing, so the box stands on the
// measure that plays, in the layout the playback began with.
TEST_F(PlayMusicTest, CommandsThatChangeThePlayingScoreAreRefusedAndTheBoxStaysOnItsMeasure)
{
    ThreeQuarters();
    ScoreForm *form = AddQuarters(4, 4, 62);
    main->RunCommand(QStringLiteral("RelayAddMeasure")); // an undo step to take back
    ASSERT_EQ(form->Score().MeasureCount, 5);
    form->View().CursorTag = "1,1,0,1"; // played from measure 1
    form->Score().ScoreModified = 0;
    scan::TheScanNotes().Append({model::SymNoteQuarter, 6.0f});
    const std::size_t elements = form->Score().ScoreData.size();

    std::vector<QRectF> shown; // each box as it came
    clock.StartTimer(1, [&] {
        if (const std::optional<QRectF> &box = form->bgPic()->PlayBox();
            box && (shown.empty() || shown.back() != *box))
            shown.push_back(*box);
    });
    QStringList refused;
    // In measure 2, and again in measure 3.
    for (std::uint32_t at : {2600u, 4300u})
        At(at, [&] {
            for (const char *command : {"RelayDeleteMeasure", "ScanNotesTransfer", "mnu_Undo_Click",
                                        "mnu_fileInfo_Click", "mnu_Paste_Click"}) {
                const qsizetype said = boxes.boxes().size();
                main->RunCommand(QString::fromUtf8(command));
                if (boxes.boxes().size() == said + 1 &&
                    boxes.boxes().back().text == QString::fromUtf8(shell::kChangeWhilePlaying))
                    refused << QString::fromUtf8(command);
                EXPECT_EQ(form->Score().MeasureCount, 5) << command;
                EXPECT_EQ(form->Score().ScoreData.size(), elements) << command;
            }
        });
    main->RunCommand(QStringLiteral("mnu_play_all_Click"));

    EXPECT_EQ(refused.size(), 10) << refused.join(u' ').toStdString();
    EXPECT_EQ(form->Score().ScoreModified, 0);
    EXPECT_EQ(form->Score().MeasureCount, 5);
    // Four measures of notes and the empty fifth, each boxed where it
    // stands on the page.
    std::vector<QRectF> want;
    for (int16_t m = 1; m <= 5; ++m) {
        const int16_t row = playback::FindPlayRow(form->View(), 1, m);
        const std::optional<playback::PlayBoxRect> box =
            playback::PlayBoxOf(form->Score(), form->View(), 1, row, m);
        ASSERT_TRUE(box) << m;
        want.emplace_back(QPointF(box->Left, box->Top), QPointF(box->Right, box->Bottom));
    }
    ASSERT_GE(shown.size(), 4u);
    shown.resize(std::min<std::size_t>(shown.size(), 5));
    want.resize(shown.size());
    EXPECT_EQ(shown, want);
    // Once it has ended, the same commands change the score again.
    main->RunCommand(QStringLiteral("mnu_Undo_Click"));
    EXPECT_EQ(form->Score().MeasureCount, 4);
}

TEST_F(PlayMusicTest, ClosingTheWindowDuringPlaybackWaitsForTheLoopToEnd)
{
    QPointer<ScoreForm> form = ThreeQuarters();
    auto *sw = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    boxes.setAnswer(platform::MsgAnswer::Yes);
    bool openAfterClose = false;
    At(200, [&] {
        sw->close();
        openAfterClose = form && form->Playing();
    });
    main->RunCommand(QStringLiteral("mnu_play_all_Click"));
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(boxes.boxes().back().text, QStringLiteral("현재 연주중입니다\r\n강제로 끝내시겠습니까?"));
    // Every note ended before the flag came down.
    EXPECT_EQ(timed->messages.back().message, PackShortMessage(kNoteOff, 2, 60));
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);
    // The close put off runs once the loop has returned.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

// 종료, the main window's close box and the score window's own while a score
// plays, answered 예 (twice for a changed score): the playback stops at once,
// the note waited for never sounds and what sounds ends then; the window
// closes and, but for the score window's own box, so does the program.
TEST_F(PlayMusicTest, YesToACloseWhilePlayingStopsAtOnceAndCloses)
{
    enum class Close { Exit, MainBox, ScoreBox };
    struct Case
    {
        const char *what;
        Close close;
        bool changed;
    };
    const Case cases[] = {
        {"종료", Close::Exit, false},
        {"the main window's close box", Close::MainBox, true},
        {"the score window's close box", Close::ScoreBox, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clock.StopTimers();
        dbClosed = 0;
        QPointer<ScoreForm> form = ThreeQuarters();
        main->show();
        form->Score().ScoreModified = int16_t(c.changed ? -1 : 0);
        QPointer<QMdiSubWindow> sw = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        boxes.setAnswer(platform::MsgAnswer::Yes);
        const qsizetype asked = boxes.boxes().size();
        const std::uint32_t closedAt = clock.Now() - kStart + 700;
        At(closedAt, [&] {
            if (c.close == Close::Exit)
                main->mnu_exit_Click();
            else if (c.close == Close::MainBox)
                main->close();
            else
                sw->close();
        });
        main->RunCommand(QStringLiteral("mnu_play_all_Click"));

        EXPECT_EQ(boxes.boxes().size(), asked + (c.changed ? 2 : 1));
        EXPECT_EQ(boxes.boxes().back().text, QStringLiteral("현재 연주중입니다\r\n강제로 끝내시겠습니까?"));
        // The second quarter (500 ms) was the last; the third (1000 ms) never
        // came, and every note ended when 예 was answered.
        std::vector<std::uint32_t> ons;
        for (const test::TimedMessage &m : timed->messages) {
            const int status = platform::ShortMessageStatus(m.message) & 0xF0;
            if (status == kNoteOn)
                ons.push_back(m.at);
            if (status == kNoteOff) {
                EXPECT_LE(m.at, closedAt + 5);
            }
        }
        EXPECT_EQ(ons.size(), 2u);
        ASSERT_FALSE(timed->messages.empty());
        EXPECT_EQ(timed->messages.back().message, PackShortMessage(kNoteOff, 2, 60));
        EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);

        // The window closes once its loop has unwound, and then the program.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const bool program = c.close != Close::ScoreBox;
        EXPECT_FALSE(form);
        EXPECT_EQ(dbClosed, program ? 1 : 0);
        EXPECT_EQ(main->isVisible(), !program);
    }
}

// While a score plays its canvas shows the playback's page pictures. A
// click with the quarter note, a drag, a double click, a right click and the
// wheel there enter and select nothing, say nothing, and leave the picture
// and its scroll as the playback set them.
TEST_F(PlayMusicTest, WhatTheUserDoesOnThePlayingCanvasChangesNothing)
{
    ScoreForm *form = OpenAllElements();
    ASSERT_NE(form, nullptr);
    shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
    const std::size_t elements = form->Score().ScoreData.size();
    const std::size_t notes = form->Score().NoteData.size();
    const qsizetype said = boxes.boxes().size();

    bool tried = false;
    At(300, [&] {
        QImage page1;
        EXPECT_TRUE(form->PageImages().Show(1, page1));
        ASSERT_EQ(form->bgPic()->Image(), page1);
        // On the first staff of the first line, two columns into measure 1.
        const model::ScoreView &v = form->View();
        const QPoint p(
            int(layout::CalcMeasurePos(form->Score(), v, 1) + 2 * v.XUnit),
            int(*v.LineStaffY.Cell(1, 1) + (form->Score().StaffData[1].SpaceAbove + 4) * v.StepHeight));
        const int top = form->bgPic()->y();
        QWidget *canvas = form->bgPic();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, p);
        QTest::mousePress(canvas, Qt::LeftButton, {}, p);
        QMouseEvent move(QEvent::MouseMove, QPointF(p + QPoint(150, 120)),
                         canvas->mapToGlobal(QPointF(p + QPoint(150, 120))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, p + QPoint(150, 120));
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, p);
        QTest::mouseClick(canvas, Qt::RightButton, {}, p);
        QWheelEvent wheel(QPointF(p), canvas->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, -360),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &wheel);
        EXPECT_EQ(form->bgPic()->Image(), page1) << "no other page shown";
        EXPECT_EQ(form->bgPic()->y(), top);
        tried = true;
        main->Toolbar2->Button(3)->action()->trigger();
    });
    main->Toolbar2->Button(1)->action()->trigger();

    EXPECT_TRUE(tried);
    EXPECT_EQ(form->Score().ScoreData.size(), elements);
    EXPECT_EQ(form->Score().NoteData.size(), notes);
    EXPECT_EQ(form->Score().ScoreModified, 0);
    EXPECT_EQ(form->View().SelectionCount, 0);
    EXPECT_EQ(boxes.boxes().size(), said);
    // Once it has ended, the canvas takes clicks again.
    QTest::mouseClick(form->bgPic(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(boxes.boxes().size(), said + 1) << "a click off the writing area is said";
}

// Commands that only read the score, or only mark what is copied, work
// while it plays: the MIDI file, the page pictures, the copy, the save and
// the print into a PDF. None is refused, each holds the playback no more
// than its dialog and its work do, and the canvas keeps showing the page
// that plays.
TEST_F(PlayMusicTest, ReadingCommandsWorkWhileTheScorePlays)
{
    ScoreForm *form = OpenAllElements();
    ASSERT_NE(form, nullptr);
    std::vector<std::size_t> selected;
    for (std::size_t i = 1; i < form->Score().ScoreData.size(); ++i) {
        model::ScoreElement &e = form->Score().ScoreData[i];
        if (e.Measure == 1 && e.Staff == 1 && e.Kind == model::kKindNote) {
            e.Mark = model::kMarkSelected;
            selected.push_back(i);
        }
    }
    ASSERT_FALSE(selected.empty());
    form->View().SelectionCount = int16_t(selected.size());
    QString answer;
    shell::SetFileDialogHook([&answer](const shell::FileDialogRequest &) { return answer; });
    layout::SetPrinterProbe([] {
        return std::optional<layout::PrinterPage>(layout::PrinterPage{794.0, 1123.0});
    });
    output::CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    QDir().mkpath(Path(QStringLiteral("pages")));
    ASSERT_TRUE(QFile::remove(AllElementsPath()));

    struct Case
    {
        const char *command;
        QString file; // the dialog's answer
    };
    const Case cases[] = {
        {"mnu_savemidi_Click", Path(QStringLiteral("played.mid"))},
        {"mnu_saveImageFile_Click", Path(QStringLiteral("pages/played.jpg"))},
        {"mnu_COpy_Click", QString()},
        {"mnu_save_Click", QString()},
        {"mnu_print_Click", Path(QStringLiteral("played.pdf"))},
    };
    bool tried = false;
    At(300, [&] {
        QImage page1;
        EXPECT_TRUE(form->PageImages().Show(1, page1));
        const int top = form->bgPic()->y();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.command);
            answer = c.file;
            const qsizetype said = boxes.boxes().size();
            main->RunCommand(QString::fromUtf8(c.command));
            for (qsizetype i = said; i < boxes.boxes().size(); ++i) {
                EXPECT_NE(boxes.boxes()[i].text, QString::fromUtf8(shell::kChangeWhilePlaying));
                EXPECT_NE(boxes.boxes()[i].text, QStringLiteral("현재 다른 악보 연주 중입니다"));
            }
            EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 1);
            EXPECT_EQ(form->bgPic()->Image(), page1) << "the canvas shows the page that plays";
            EXPECT_EQ(form->bgPic()->y(), top);
        }
        tried = true;
        main->Toolbar2->Button(3)->action()->trigger();
    });
    main->Toolbar2->Button(1)->action()->trigger();

    EXPECT_TRUE(tried);
    EXPECT_FALSE(test::NoteOnKeys(Path(QStringLiteral("played.mid")).toStdString()).empty());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("pages/played001.jpg"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("pages/played002.jpg"))));
    for (std::size_t i : selected)
        EXPECT_EQ(form->Score().ScoreData[i].Mark, model::kMarkCopy) << i;
    EXPECT_TRUE(QFile::exists(AllElementsPath()));
    EXPECT_EQ(form->Score().ScoreModified, 0);
    EXPECT_GT(QFileInfo(Path(QStringLiteral("played.pdf"))).size(), 0);
    // Back on its page once the playback has ended, the copy marks shown.
    EXPECT_EQ(form->View().CurrentPage, 1);
    EXPECT_TRUE(form->bgPic()->isEnabled());
}

// The bar a play starts in is boxed from its first note, which goes out at
// once: a one-quarter pickup opening the score, and a bar further on.
TEST_F(PlayMusicTest, TheBarAPlayStartsInIsBoxedFromItsFirstNote)
{
    ThreeQuarters();
    ScoreForm *form = AddBars({1, 4, 4, 4}, 62);
    for (int16_t start : {int16_t(1), int16_t(3)}) {
        SCOPED_TRACE(start);
        clock.StopTimers();
        form->View().CursorTag = "1," + std::to_string(start) + ",0,1";
        const std::uint32_t begun = clock.Now();
        std::optional<std::pair<std::uint32_t, QRectF>> first; // when and where
        clock.StartTimer(1, [&] {
            if (!first && form->bgPic()->PlayBox())
                first = std::make_pair(clock.Now() - begun, *form->bgPic()->PlayBox());
        });
        timed->messages.clear();
        main->RunCommand(QStringLiteral("mnu_play_all_Click"));
        ASSERT_FALSE(timed->messages.empty());
        ASSERT_TRUE(first);
        const std::optional<playback::PlayBoxRect> box = playback::PlayBoxOf(
            form->Score(), form->View(), 1, playback::FindPlayRow(form->View(), 1, start), start);
        ASSERT_TRUE(box);
        EXPECT_EQ(first->second, QRectF(QPointF(box->Left, box->Top), QPointF(box->Right, box->Bottom)));
        // Seen at the first pass over the window events after the first note.
        EXPECT_LE(first->first, 2u);
    }
}

// A user's try of a real two-page score: press the play key, watch the box
// walk over the measures and the page and the lines follow, press the stop
// key on page 2; afterwards neither key looks pressed.
TEST_F(PlayMusicTest, TheBoxAndThePageFollowThePlayAndBothKeysComeUpAfterAStop)
{
    ScoreForm *form = OpenAllElements();
    ASSERT_NE(form, nullptr);
    clock.StartTimer(playback::NoteOffTimer::kIntervalMs,
                     [form] { form->Notes().Tick(platform::TimeGetTime()); });

    std::set<std::pair<int, int>> boxes; // left, top of every box shown
    std::set<int> canvasTops;
    bool sawPage2 = false;
    bool stopped = false;
    clock.StartTimer(1, [&] {
        if (form->bgPic()->PlayBox())
            boxes.insert({int(form->bgPic()->PlayBox()->left()), int(form->bgPic()->PlayBox()->top())});
        canvasTops.insert(form->bgPic()->y());
        if (!stopped && form->DisplayLabel()->text() == QStringLiteral("연주중..페이지=2")) {
            if (!sawPage2) {
                // The picture shown is page 2's, not the page the window had.
                QImage page2;
                EXPECT_TRUE(form->PageImages().Show(2, page2));
                EXPECT_EQ(form->bgPic()->Image(), page2);
                // Both pages are held packed, in a small part of one page's pixels.
                EXPECT_EQ(form->PageImages().Count(), 2u);
                EXPECT_LT(form->PageImages().Bytes(), std::size_t(page2.sizeInBytes()) / 10);
            }
            sawPage2 = true;
            if (boxes.size() > 22) {
                stopped = true;
                main->Toolbar2->Button(3)->action()->trigger();
            }
        }
    });
    main->Toolbar2->Button(1)->action()->trigger();

    EXPECT_TRUE(sawPage2);
    EXPECT_TRUE(stopped);
    // Twenty-odd measures boxed, on several lines, with the canvas scrolled.
    EXPECT_GT(boxes.size(), 22u);
    std::set<int> rows;
    for (const auto &b : boxes)
        rows.insert(b.second);
    EXPECT_GE(rows.size(), 4u);
    EXPECT_GE(canvasTops.size(), 3u);
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);
    for (int i : {1, 2, 3}) {
        PaletteButton *b = main->Toolbar2->Button(i);
        EXPECT_EQ(b->Value(), 0) << i;
        auto *tool = qobject_cast<QToolButton *>(main->Toolbar2->widgetForAction(b->action()));
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(tool->isDown()) << i;
        EXPECT_FALSE(tool->isChecked()) << i;
    }
    // Back on the page the window showed, at the top as a page click puts
    // it, with no box.
    EXPECT_FALSE(form->bgPic()->PlayBox());
    EXPECT_LE(form->bgVScroll()->value(), 1);
    EXPECT_EQ(form->bgPic()->y(), -form->bgVScroll()->value());
    EXPECT_EQ(form->View().CurrentPage, 1);
}

// Played from page 2, a da capo goes back to page 1, which has no picture
// yet: it is drawn when the box reaches it and shown, then kept with the rest.
TEST_F(PlayMusicTest, ADaCapoBackToAPageNotPicturedShowsThatPage)
{
    ScoreForm *form = OpenAllElements();
    ASSERT_NE(form, nullptr);
    const int16_t start = form->View().PageData[2].LineFirstMeasure[1];
    form->Score().MeasureData[std::size_t(start)].BarType = uint8_t(layout::kMarkDaCapo);
    form->View().CursorTag = "1," + std::to_string(start) + ",0,1";
    clock.StartTimer(playback::NoteOffTimer::kIntervalMs,
                     [form] { form->Notes().Tick(platform::TimeGetTime()); });

    std::size_t picturedBeforeTheJump = 0;
    bool sawPage1 = false;
    clock.StartTimer(1, [&] {
        const QString label = form->DisplayLabel()->text();
        if (label == QStringLiteral("연주중..페이지=2") && !sawPage1)
            picturedBeforeTheJump = form->PageImages().Count();
        if (label != QStringLiteral("연주중..페이지=1") || sawPage1)
            return;
        sawPage1 = true;
        QImage page1, page2;
        EXPECT_TRUE(form->PageImages().Show(1, page1));
        EXPECT_TRUE(form->PageImages().Show(2, page2));
        EXPECT_EQ(form->bgPic()->Image(), page1);
        EXPECT_NE(page1, page2);
        main->Toolbar2->Button(3)->action()->trigger();
    });
    main->Toolbar2->Button(1)->action()->trigger();

    EXPECT_TRUE(sawPage1);
    EXPECT_EQ(picturedBeforeTheJump, 1u);
    EXPECT_TRUE(form->PageImages().Empty());
}

// The keys reach the score again once it has played: a user who picks a note
// value on the palette while listening types on the canvas afterwards, not
// into whatever box took the focus while the canvas was off.
TEST_F(PlayMusicTest, TheCanvasHasTheKeysAgainWhenThePlayEnds)
{
    ScoreForm *form = ThreeQuarters();
    main->show();
    QApplication::setActiveWindow(main.get());
    form->bgPic()->setFocus();
    ASSERT_TRUE(form->bgPic()->hasFocus());
    At(300, [&] {
        // The window is active again once the page pictures are made.
        QApplication::setActiveWindow(main.get());
        main->Toolbar1->Click(main->SearchButton(main->Toolbar1, QStringLiteral("사분음표")));
    });
    main->RunCommand(QStringLiteral("mnu_play_all_Click"));
    QApplication::setActiveWindow(main.get());
    EXPECT_EQ(QApplication::focusWidget(), form->bgPic());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, tavrino::model::SymNoteEighth);
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("60"));
}

// A take over the score holds the whole performance from its first note: the
// opening chord, a whole note at 0 s, sounds in the take's first 0.1 s, with
// the microphone line off ("recordnote") and on ("recordnotemic"). The wave
// editor records from the silent device and renders the score's synthesizer,
// which has no audio driver, in step with it.
TEST_F(PlayMusicTest, ATakeOverTheScoreHoldsItsOpeningChord)
{
    platform::FluidSynthOptions options;
    options.soundFont = platform::kDefaultSoundFont;
    options.audioDrivers.clear();
    std::shared_ptr<platform::FluidSynthMidiOut> synth = platform::FluidSynthMidiOut::Create(options);
    if (!synth)
        GTEST_SKIP() << "no sound font";
    platform::SetMidiMapperDevice(synth);
    struct SilentDevice
    {
        QByteArray was = qgetenv("TAVRINO_AUDIO");
        SilentDevice() { qputenv("TAVRINO_AUDIO", "null"); }
        ~SilentDevice()
        {
            if (was.isNull())
                qunsetenv("TAVRINO_AUDIO");
            else
                qputenv("TAVRINO_AUDIO", was);
        }
    } silent;

    SetNewScoreValues(1);
    StartMain();
    ScoreForm *form = AddNewScoreWindow();
    const int32_t e = test::AppendNote(form->Score(), 1, 1, 0.0f, model::SymNoteWhole, 60);
    model::ScoreNote &chord = test::NoteAt(form->Score(), e);
    chord.Duration = 480;
    chord.ChordY[0] = 2;
    chord.ChordY[1] = 4;
    chord.ChordNote[0] = {64, 100, 480, 0, 0};
    chord.ChordNote[1] = {67, 100, 480, 0, 0};
    model::PlaceElementInOrder(form->Score(), e);
    model::SetMeasureFirstElements(form->Score());

    shell::DUVUruvIzezov *editor = main->WaveEditor();
    auto *device = dynamic_cast<audio::NullAudioBackend *>(&editor->Player().Backend());
    ASSERT_NE(device, nullptr);
    for (const char *key : {"recordnote", "recordnotemic"}) {
        SCOPED_TRACE(key);
        editor->NewFile();
        form->View().CursorTag = "1,1,0,1";
        const std::uint32_t begun = clock.Now() - kStart;
        // The loop's first wait handles the window events in real time, so
        // that the editor's and the player's timers may tick in it ...
        At(begun + 1, [] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 60)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        });
        // ... and a tenth of a second of the device follows, run by hand.
        At(begun + 100, [&] {
            device->Advance(2205);
            editor->Player().Pump();
        });
        main->Toolbar2->Click(main->SearchButton(main->Toolbar2, QString::fromUtf8(key)));
        clock.StopTimers();
        editor->StopCommand();

        const std::vector<int16_t> &take = editor->Player().Buffer().Samples();
        EXPECT_EQ(editor->Player().Buffer().Rate(), 22050);
        ASSERT_GE(take.size(), std::size_t(2205 * 2));
        double sum = 0;
        for (std::size_t i = 0; i < 2205 * 2; ++i)
            sum += double(take[i]) * take[i];
        EXPECT_GT(std::sqrt(sum / (2205 * 2)), 300.0) << "the chord sounds from the take's start";
    }
}
