#include "audio/AudioFile.h"
#include "audio/WavePlayer.h"
#include "audioui/WaveEditorForm.h"
#include "audioui/WaveView.h"
#include "common/AddressSpaceLimit.h"
#include "common/Controls.h"
#include "common/LinkedFile.h"
#include "common/SilentFlac.h"
#include "model/FileReplace.h"
#include "model/ProgramSignals.h"
#include "model/WriteErrors.h"
#include "platform/MessageBox.h"
#include "playback/PlaybackState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrino;
using shell::DUVUruvIzezov;
using test::Control;

namespace {

// A small file of the test's own, holding `bytes`.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Editor
{
    audio::NullAudioBackend *device = nullptr;
    audio::MemoryMixer *mixer = nullptr;
    std::unique_ptr<DUVUruvIzezov> w;
    QStringList dialogs; // titles of the file dialogs asked
    QStringList answers; // names they return, in turn

    explicit Editor(audio::MemoryMixer m = {})
    {
        auto d = std::make_unique<audio::NullAudioBackend>();
        auto mx = std::make_unique<audio::MemoryMixer>(std::move(m));
        device = d.get();
        mixer = mx.get();
        w = std::make_unique<DUVUruvIzezov>(nullptr,
                                            std::make_unique<audio::WavePlayer>(std::move(d), std::move(mx)));
        w->SetFileDialog([this](const QString &title, int) {
            dialogs << title;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    // Records n frames of a generated square wave.
    void RecordFrames(long n, int16_t level = 4000)
    {
        device->Generator = [level](int64_t f, int) { return int16_t(f % 50 < 25 ? level : -level); };
        w->Record();
        device->Advance(n);
        w->Player().Pump();
        w->StopCommand();
    }
};

void ProcessEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Until what a timer brings about has come, however late a busy machine
// lets the timer run; the limit only keeps a fault from hanging the test.
bool ProcessEventsUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

audio::MixerLine Line(const char *name, bool muted = false)
{
    audio::MixerLine l;
    l.Name = name;
    l.Muted = muted;
    return l;
}

} // namespace

TEST(WaveEditor, OpensWithANewStereoWaveAt22050AndItsStatusTexts)
{
    Editor e;
    EXPECT_EQ(e.w->windowTitle(), QStringLiteral("녹음 / 사운드 편집 / 저장"));
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_0")->text(), QStringLiteral("PCM 22050 Hz, 16 bit, Stereo"));
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_1")->text(), QStringLiteral("nSamples: 0"));
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_2")->text(), QStringLiteral("StartPos: 0"));
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_3")->text(), QStringLiteral("EndPos: 0"));
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_4")->text(), QStringLiteral("Time: 0 sec"));
    e.RecordFrames(33075);
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_1")->text(), QStringLiteral("nSamples: 33075"));
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_4")->text(), QStringLiteral("Time: 1.5 sec"));
}

TEST(WaveEditor, ToolbarHasTheRecordButtonNinthAndPressesTransportKeys)
{
    Editor e;
    EXPECT_EQ(e.w->ToolbarButton(9)->data().toString(), QStringLiteral("Record"));
    EXPECT_TRUE(e.w->ToolbarButton(5)->isSeparator());
    Control<QLineEdit>(*e.w, "MSGText")->setText(QStringLiteral("x"));
    e.w->Toolbar1_ButtonClick(QStringLiteral("Record"));
    EXPECT_TRUE(e.w->ToolbarButton(9)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(*e.w, "MSGText")->text(), QStringLiteral("녹음중.."));
    e.w->Toolbar1_ButtonClick(QStringLiteral("Stop"));
    EXPECT_FALSE(e.w->ToolbarButton(9)->isChecked());
    EXPECT_TRUE(e.w->ToolbarButton(8)->isChecked());
    EXPECT_TRUE(Control<QLineEdit>(*e.w, "MSGText")->text().isEmpty());
}

TEST(WaveEditor, FileMenuShowsItsItemsInOrderAndKeepsFourHidden)
{
    Editor e;
    QMenu *file = Control<QMenuBar>(*e.w, "MenuBar")->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    QStringList shown;
    QStringList hidden;
    for (QAction *a : file->actions())
        (a->isVisible() ? shown : hidden) << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown, (QStringList{"새파일", "열기 ...", "닫기", "-", "다른이름으로 저장...",
                                  "선택된 영역 다른이름으로 저장 ...", "MP3 파일로 저장", "-", "-", "종료"}));
    EXPECT_EQ(hidden, (QStringList{"Convert like Sample...", "Convert from Menu ...", "-",
                                   "Extra Information file...", "Setup ..."}));
}

TEST(WaveEditor, EchoAnswersAreRoundedOrRefused)
{
    const struct
    {
        const char *answer;
        int delay;
    } cases[] = {{"10", 10},  {"200", 200}, {"10.5", 10}, {"11.5", 12}, {"75ms", 75},
                 {"9.6", -1}, {"201", -1},  {"", -1},     {"abc", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(shell::EchoDelayFromAnswer(QString::fromUtf8(c.answer)), c.delay) << c.answer;

    Editor e;
    platform::MsgRecorder boxes;
    e.w->SetInputBox([](const QString &prompt, const QString &title, const QString &text) {
        EXPECT_EQ(title, QStringLiteral("에코 시간 간격 입력"));
        EXPECT_EQ(text, QStringLiteral("75"));
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("에코되는 시간 단위를 천분의 1초 단위로\n")));
        return QStringLiteral("201");
    });
    e.w->mnuEcho4_Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("에코 시간의 범위를 벗어났습니다"));
    EXPECT_FALSE(e.w->Player().CanUndo());
}

TEST(WaveEditor, EchoEightyItemAppliesSeventyFive)
{
    Editor e;
    e.w->Player().NewWave(1000, 1);
    std::vector<int16_t> impulse(400, 0);
    impulse[0] = 16000;
    const std::vector<char> wav = audio::EncodeWavBytes(audio::WaveData{1000, 1, impulse});
    e.w->Player().PasteWav(wav.data(), wav.size());
    e.w->Player().SetSelection(0, 0);
    e.w->MenuItem(QStringLiteral("에코(Echo) 80 (중간)"))->trigger();
    EXPECT_EQ(e.w->Player().Buffer().Samples()[75], 8000);
    EXPECT_EQ(e.w->Player().Buffer().Samples()[80], 0);
}

TEST(WaveEditor, SaveAsAddsWavOnlyWhenTheNameHasNone)
{
    EXPECT_EQ(shell::WithWavExtension(QStringLiteral("take")), QStringLiteral("take.wav"));
    EXPECT_EQ(shell::WithWavExtension(QStringLiteral("Take.WAV")), QStringLiteral("Take.WAV"));
    EXPECT_EQ(shell::WithWavExtension(QStringLiteral("a.wave.txt")), QStringLiteral("a.wave.txt"));

    QTemporaryDir dir;
    Editor e;
    e.RecordFrames(2205);
    platform::MsgRecorder boxes;
    e.answers << dir.filePath(QStringLiteral("take"));
    e.w->SaveWaveAs();
    EXPECT_EQ(e.dialogs, QStringList{QStringLiteral("다른이름으로 저장")});
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("저장 되었습니다"));
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("take.wav"))).size(), 2205 * 4);
    EXPECT_EQ(e.w->windowTitle(),
              QStringLiteral("녹음 / 사운드 편집 / 저장") + dir.filePath(QStringLiteral("take.wav")));
}

TEST(WaveEditor, AFailedSaveIsNotReportedAsSavedEvenWithAnOldFileThere)
{
    QTemporaryDir dir;
    // Something of that name that the writer cannot replace.
    QDir(dir.path()).mkpath(QStringLiteral("old.wav/inside"));
    Editor e;
    e.RecordFrames(2205);
    platform::MsgRecorder boxes;
    e.answers << dir.filePath(QStringLiteral("old.wav"));
    e.w->SaveWaveAs();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("저장되지 않았습니다다시 시도 해주세요")));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("확인2"));
    boxes.setAnswer(platform::MsgAnswer::Ok);
    e.answers << dir.filePath(QStringLiteral("no/such/folder/x.wav"));
    e.w->SaveWaveAs();
    EXPECT_EQ(boxes.boxes().last().title, QStringLiteral("확인1"));
}

// A wave saved into a FIFO that another program reads reached it whole, and
// the editor said it was not saved: its check found the FIFO's length of 0.
TEST(WaveEditor, AWaveSavedIntoAFifoThatIsReadIsSaidToBeSaved)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("live.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    model::WaitForFifoReaders(false); // as the editor's start sets it
    Editor e;
    e.RecordFrames(22050);
    test::FifoReader reader(QFile::encodeName(fifo).toStdString());
    platform::MsgRecorder boxes;
    e.answers << fifo;
    e.w->SaveWaveAs();
    const std::string received = reader.Finish();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("저장 되었습니다"));
    EXPECT_EQ(received.size(), 44u + 22050u * 4u);
    EXPECT_EQ(received.substr(0, 4), "RIFF");
    EXPECT_FALSE(e.w->Player().Modified());
}

// A take whose pump was held (a long print, export or effect in the same
// program) past the capture queue's span dropped what came meanwhile and
// ended as if whole, the later sound moved up into the hole. The user is
// told how much was lost and where before the take is kept or saved.
TEST(WaveEditor, ATakeThatLostSoundSaysHowMuchAndWhere)
{
    constexpr long kSecond = 22050;
    const QString lost = QStringLiteral(
        "녹음하는 동안 프로그램이 다른 일로 소리를 받지 못해 5.0초를 잃었습니다\r\n"
        "잃은 곳: 녹음 시작 후 12.0초에서 5.0초\r\n그 뒤의 소리는 잃은 만큼 앞당겨져 있습니다");
    const struct
    {
        const char *what;
        std::function<void(Editor &)> end;
        int boxes; // the loss said first, then the question when one comes
    } ends[] = {
        {"stop", [](Editor &e) { e.w->StopCommand(); }, 1},
        {"dropped with 새파일", [](Editor &e) { e.w->MenuItem(QStringLiteral("새파일"))->trigger(); }, 2},
    };
    for (const auto &end : ends) {
        SCOPED_TRACE(end.what);
        Editor e;
        e.device->Generator = [](int64_t f, int) { return int16_t(f % 100); };
        e.w->Record();
        e.device->Advance(2 * kSecond);
        e.w->Player().Pump();
        // Nothing takes the sound in for 15 seconds: the queue holds 10.
        for (int second = 0; second < 15; ++second)
            e.device->Advance(kSecond);
        e.w->Player().Pump();
        e.device->Advance(kSecond);
        e.w->Player().Pump();
        platform::MsgRecorder boxes(platform::MsgAnswer::No);
        end.end(e);
        ASSERT_EQ(boxes.boxes().size(), end.boxes);
        EXPECT_EQ(boxes.boxes()[0].text, lost);
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("녹음"));
    }
    // A whole take says nothing.
    Editor whole;
    platform::MsgRecorder boxes;
    whole.RecordFrames(3 * kSecond);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A wave opened from a FIFO through the open dialog was refused as a file
// that is not there; it is refused as what it is, without waiting for it.
TEST(WaveEditor, AWaveOpenedFromAFifoIsRefusedAsAFifo)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("live.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    Editor e;
    platform::MsgRecorder boxes;
    e.answers << fifo;
    e.w->OpenWave();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("파일을 열 수 없습니다: ") + fifo +
                                         QStringLiteral(": 일반 파일이 아니라 FIFO(이)라서 열지 않습니다"));
}

// A save past a real file-size limit (ulimit -f), and a save into a FIFO
// whose reader leaves half-way: each ended the whole editor, with every open
// score, by its signal (and left the temporary file of a long wave). With
// the program's signals set up as its start sets them, the save fails with
// its words and the editor goes on; the old file stays whole and nothing is
// left beside it.
TEST(WaveEditor, ASavePastAFileSizeLimitOrToAReaderThatLeftFailsAndTheEditorGoesOn)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("take.wav"));
    ASSERT_TRUE(WriteBytes(old, "the old take"));
    const QString fifo = dir.filePath(QStringLiteral("live.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const struct
    {
        const char *what;
        QString path;
        const char *says;
    } cases[] = {{"a file-size limit", old, model::kFileTooLargeText},
                 {"a reader that left", fifo, model::kReaderGoneText}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The child's exit status: 0 when the save failed with its words,
        // 128 + the signal that ended it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            std::signal(SIGPIPE, SIG_DFL);
            model::SetUpProgramSignals();
            Editor e;
            e.RecordFrames(22050);
            platform::MsgRecorder boxes;
            e.answers << c.path;
            if (c.path == old) {
                const rlimit limit{16384, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            } else if (::fork() == 0) { // takes the start and leaves
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
                char start[100];
                (void)::read(fd, start, sizeof start);
                ::_exit(0);
            }
            e.w->SaveWaveAs();
            const bool said =
                boxes.boxes().size() == 1 && boxes.boxes()[0].text.contains(QString::fromUtf8(c.says));
            ::_exit(said ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), 0);
    }
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old take"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              (QStringList{QStringLiteral("live.wav"), QStringLiteral("take.wav")}));
}

// An IMA ADPCM WAV of block alignment 0 states sound but decodes to none: it
// opened as an empty wave without a word. It is a failed open now, said as
// such, and the wave before it stays, even when the user chose to drop it.
TEST(WaveEditor, AFileThatStatesSoundButDecodesToNoneIsAFailedOpen)
{
    Editor e;
    e.RecordFrames(2205);
    platform::MsgRecorder boxes(platform::MsgAnswer::No);
    e.answers << QStringLiteral(TAVRINO_TEST_DATA "/audio/empty-ima-adpcm-block-align-0.wav");
    e.w->OpenWave();
    ASSERT_EQ(boxes.boxes().size(), 2) << "the unsaved take is asked about first";
    EXPECT_EQ(boxes.boxes()[1].text,
              QStringLiteral("파일을 열 수 없습니다: ") + QString::fromUtf8(audio::kNoSoundDecoded));
    EXPECT_TRUE(e.w->CurrentFile().isEmpty());
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_1")->text(), QStringLiteral("nSamples: 2205"));
}

// "파일로부터 붙여넣기" and "파일로부터 믹스" of a file that does not read
// (sound stated but none decoded) or whose sound is over the limit (a FLAC
// that states seven hours: over 4 GiB) did nothing and said nothing. Each
// says the reader's message now, as 열기 does, under the command's name, and
// the wave stays as it was.
TEST(WaveEditor, PasteAndMixFromAFileThatDoesNotReadSayTheReadersMessage)
{
    QTemporaryDir dir;
    const QString tooLong = dir.filePath(QStringLiteral("seven-hours.flac"));
    test::WriteSilentFlac(tooLong.toStdString(), 44100, 7ull * 3600 * 44100);
    const QString open = QStringLiteral("파일을 열 수 없습니다: ");
    const std::pair<void (DUVUruvIzezov::*)(), QString> commands[] = {
        {&DUVUruvIzezov::PasteFromFile, QStringLiteral("파일로부터 붙여넣기")},
        {&DUVUruvIzezov::MixFromFile, QStringLiteral("파일로부터 믹스")},
    };
    for (const QString &file :
         {QStringLiteral(TAVRINO_TEST_DATA "/audio/empty-ima-adpcm-block-align-0.wav"), tooLong}) {
        SCOPED_TRACE(file.toStdString());
        Editor e;
        e.RecordFrames(2205);
        platform::MsgRecorder boxes(platform::MsgAnswer::No); // the take may go
        e.answers << file;
        e.w->OpenWave();
        ASSERT_EQ(boxes.boxes().size(), 2);
        ASSERT_TRUE(boxes.boxes()[1].text.startsWith(open));
        const QString reason = boxes.boxes()[1].text.mid(open.size());
        const std::vector<int16_t> before = e.w->Player().Buffer().Samples();
        for (const auto &[command, title] : commands) {
            const qsizetype said = boxes.boxes().size();
            e.answers << file;
            (e.w.get()->*command)();
            ASSERT_EQ(boxes.boxes().size(), said + 1);
            EXPECT_EQ(boxes.boxes().last().text, reason);
            EXPECT_EQ(boxes.boxes().last().title, title);
            EXPECT_EQ(e.w->Player().Buffer().Samples(), before);
        }
    }
}

TEST(WaveEditor, MicrophoneLineIsFoundByExactCaseMicOrKoreanName)
{
    {
        Editor e; // no lines at all: nothing changes
        e.w->MicOn();
        EXPECT_FALSE(Control<QCheckBox>(*e.w, "MicCheck")->isChecked());
    }
    audio::MemoryMixer m;
    m.Playback = {Line("Master"), Line("Microphone", true), Line("Front mic", true), Line("PCM")};
    Editor e(m);
    e.w->MicOn();
    EXPECT_TRUE(e.mixer->Playback[1].Muted) << "capital M is no match";
    EXPECT_FALSE(e.mixer->Playback[2].Muted);
    EXPECT_TRUE(Control<QCheckBox>(*e.w, "MicCheck")->isChecked());
    e.w->MicOff();
    EXPECT_TRUE(e.mixer->Playback[2].Muted);
    EXPECT_FALSE(Control<QCheckBox>(*e.w, "MicCheck")->isChecked());

    audio::MemoryMixer none;
    none.Playback = {Line("Master")};
    Editor f(none);
    f.w->MicOn();
    EXPECT_TRUE(Control<QCheckBox>(*f.w, "MicCheck")->isChecked())
        << "the box follows the call without a microphone line";
    EXPECT_FALSE(f.mixer->Playback[0].Muted);
}

TEST(WaveEditor, TheLastMixLineIsTheDefaultRecordingLine)
{
    audio::MemoryMixer m;
    m.Record = {Line("Mic"), Line("Stereo MIX"), Line("Line"), Line("웨이크 입력"), Line("CD")};
    m.Record[3].HasLevel = false;
    Editor e(m);
    EXPECT_EQ(Control<QComboBox>(*e.w, "Combo1")->count(), 5);
    EXPECT_EQ(Control<QComboBox>(*e.w, "Combo1")->currentIndex(), 3);
    EXPECT_TRUE(e.mixer->Record[3].Selected);
    EXPECT_FALSE(Control<QSlider>(*e.w, "Slider7")->isEnabled());
    m.Record.pop_back();
    m.Record.erase(m.Record.begin() + 3);
    Editor f(m);
    EXPECT_EQ(Control<QComboBox>(*f.w, "Combo1")->currentIndex(), 1);
    EXPECT_EQ(Control<QSlider>(*f.w, "Slider7")->value(), 65535 - f.mixer->Record[1].Level);
}

TEST(WaveEditor, LevelMeterGrowsFromTheBottom)
{
    shell::LevelMeter meter;
    meter.resize(18, 100);
    meter.SetLevel(32768);
    EXPECT_EQ(meter.Bar(), QRect(0, 0, 18, 100));
    meter.SetLevel(16384);
    EXPECT_EQ(meter.Bar(), QRect(0, 50, 18, 50));
    meter.SetLevel(0);
    EXPECT_EQ(meter.Bar().height(), 0);
}

TEST(WaveEditor, ArmedRecordingStartsWhenTheScorePlaybackBegins)
{
    auto &play = tavrino::playback::ThePlaybackState();
    Editor e;
    e.w->RecordReady();
    EXPECT_TRUE(e.w->IsArmed());
    ProcessEventsFor(60);
    EXPECT_FALSE(e.w->Player().IsRecording());
    play.ScorePlayStarted = 1;
    EXPECT_TRUE(ProcessEventsUntil([&] { return e.w->Player().IsRecording(); }));
    EXPECT_EQ(play.ScorePlayStarted, 0);
    EXPECT_FALSE(e.w->IsArmed());
    e.w->StopCommand();
}

// The play command starts an armed recording itself, before its first event
// goes out, without waiting for a timer tick; a stop or a close disarms it.
TEST(WaveEditor, ThePlaybackStartsAnArmedRecordingBeforeItsFirstEvent)
{
    auto &play = tavrino::playback::ThePlaybackState();
    Editor e;
    e.w->RecordReady();
    play.ScorePlayBegins();
    EXPECT_TRUE(e.w->Player().IsRecording());
    EXPECT_FALSE(e.w->IsArmed());
    EXPECT_EQ(play.ScorePlayStarted, 0);
    e.w->StopCommand();

    e.w->RecordReady();
    e.w->StopCommand();
    play.ScorePlayBegins();
    EXPECT_FALSE(e.w->Player().IsRecording());
    e.w->RecordReady();
    platform::MsgRecorder dropTake(platform::MsgAnswer::No);
    e.w->close();
    play.ScorePlayBegins();
    EXPECT_FALSE(e.w->Player().IsRecording());
    EXPECT_EQ(play.ScorePlayStarted, 1) << "no recorder took the signal";
}

// After a take over the score (whose input joins only with the microphone
// line on), a plain take with the record key recorded the synthesizer's tail
// and then silence: what a take holds followed the command that had opened
// the window. It follows what plays when the take starts; a take whose input
// gives no sound at all says so.
TEST(WaveEditor, APlainTakeAfterATakeOverTheScoreRecordsTheInput)
{
    auto &play = tavrino::playback::ThePlaybackState();
    for (const bool mic : {false, true}) {
        SCOPED_TRACE(mic ? "over the score with the microphone" : "over the score");
        Editor e;
        e.w->SetScoreSynth([] { return std::shared_ptr<platform::FluidSynthMidiOut>(); });
        e.device->Generator = [](int64_t f, int) { return int16_t(f % 50 < 25 ? 900 : -900); };
        // As the main window's two record commands open it.
        e.w->SetAction(mic ? 3 : 2);
        mic ? e.w->MicOn() : e.w->MicOff();
        e.w->RecordReady();
        play.PlayingFlag = 1;
        play.ScorePlayBegins();
        ASSERT_TRUE(e.w->Player().IsRecording());
        e.device->Advance(1000);
        e.w->Player().Pump();
        play.PlayingFlag = 0; // the score ended
        e.w->StopCommand();
        const std::vector<int16_t> &scoreTake = e.w->Player().Buffer().Samples();
        EXPECT_EQ(*std::max_element(scoreTake.begin(), scoreTake.end()), mic ? 900 : 0);

        platform::MsgRecorder dropTake(platform::MsgAnswer::No);
        e.w->MenuItem(QStringLiteral("새파일"))->trigger();
        e.w->ToolbarKey(QStringLiteral("Record"))->trigger();
        e.device->Advance(2000);
        e.w->Player().Pump();
        e.w->StopCommand();
        const std::vector<int16_t> &take = e.w->Player().Buffer().Samples();
        ASSERT_EQ(e.w->Player().SampleCount(), 2000);
        EXPECT_EQ(*std::max_element(take.begin(), take.end()), 900);
        EXPECT_EQ(*std::min_element(take.begin(), take.end()), -900);
    }
}

TEST(WaveEditor, ATakeWhoseInputGivesNoSoundSaysSoOnItsMessageLine)
{
    const QString said = QStringLiteral(
        "입력 장치에서 소리가 들어오지 않습니다. 녹음 장치와 녹음 라인, 녹음크기를 확인하세요");
    Editor e;
    auto *message = Control<QLineEdit>(*e.w, "MSGText");
    e.device->Generator = [](int64_t, int) { return int16_t(0); };
    e.w->Record();
    e.device->Advance(11025);
    e.w->Player().Pump();
    EXPECT_EQ(message->text(), QStringLiteral("녹음중..")) << "half a second is no reason yet";
    e.device->Advance(11025);
    e.w->Player().Pump();
    EXPECT_EQ(message->text(), said) << "while the take runs";
    e.w->StopCommand();
    EXPECT_EQ(message->text(), said) << "and after it";

    // Not a take with sound, nor one over a score with the microphone line
    // off, whose input is left out.
    e.RecordFrames(22050 * 2);
    EXPECT_TRUE(message->text().isEmpty());
    auto &play = tavrino::playback::ThePlaybackState();
    e.w->SetScoreSynth([] { return std::shared_ptr<platform::FluidSynthMidiOut>(); });
    e.w->MicOff();
    play.PlayingFlag = 1;
    e.device->Generator = [](int64_t, int) { return int16_t(0); };
    e.w->Record();
    e.device->Advance(22050 * 2);
    e.w->Player().Pump();
    play.PlayingFlag = 0;
    e.w->StopCommand();
    EXPECT_TRUE(message->text().isEmpty());
}

// The words stayed until ■ once the input gave sound after a silent second:
// the meters lit and the wave was drawn under a line saying no sound came.
TEST(WaveEditor, TheNoSoundWordsGoOnceTheInputGivesSound)
{
    const QString noSound = QStringLiteral(
        "입력 장치에서 소리가 들어오지 않습니다. 녹음 장치와 녹음 라인, 녹음크기를 확인하세요");
    Editor e;
    auto *message = Control<QLineEdit>(*e.w, "MSGText");
    e.device->Generator = [](int64_t, int) { return int16_t(0); };
    e.w->Record();
    e.device->Advance(22050 + 2205);
    e.w->Player().Pump();
    ASSERT_EQ(message->text(), noSound);
    e.device->Generator = [](int64_t f, int) { return int16_t(f % 50 < 25 ? 4000 : -4000); };
    e.device->Advance(2205);
    e.w->Player().Pump();
    EXPECT_EQ(message->text(), QStringLiteral("녹음중..")) << "the take's own words again";
    // Silent again: the take has sound, so nothing is said, during it or after.
    e.device->Generator = [](int64_t, int) { return int16_t(0); };
    e.device->Advance(22050 * 2);
    e.w->Player().Pump();
    EXPECT_EQ(message->text(), QStringLiteral("녹음중.."));
    e.w->StopCommand();
    EXPECT_TRUE(message->text().isEmpty());
}

TEST(WaveEditor, StopAsksOnlyARunningPlaybackAndDisarmsThePendingStart)
{
    auto &play = tavrino::playback::ThePlaybackState();
    Editor e;
    play.StopRequest = 0;
    play.PlayingFlag = 0;
    e.w->RecordReady();
    e.w->StopCommand();
    EXPECT_EQ(play.StopRequest, 0) << "no playback runs: nothing to stop later";
    EXPECT_FALSE(e.w->IsArmed());
    play.ScorePlayStarted = 1;
    ProcessEventsFor(40);
    EXPECT_FALSE(e.w->Player().IsRecording());
    play.ScorePlayStarted = 0;

    play.PlayingFlag = 1;
    e.w->StopCommand();
    EXPECT_EQ(play.StopRequest, 1);
    play.PlayingFlag = 0;
    e.w->close();
    EXPECT_EQ(play.StopRequest, 0);
}

TEST(WaveEditor, EditsUndoAndRedoFromTheMenus)
{
    Editor e;
    e.RecordFrames(4410, 3000);
    const std::vector<int16_t> recorded = e.w->Player().Buffer().Samples();
    e.w->MenuItem(QStringLiteral("보통음(Normalize)"))->trigger();
    EXPECT_EQ(
        *std::max_element(e.w->Player().Buffer().Samples().begin(), e.w->Player().Buffer().Samples().end()),
        24575);
    e.w->Toolbar1_ButtonClick(QStringLiteral("Undo"));
    EXPECT_EQ(e.w->Player().Buffer().Samples(), recorded);
    e.w->Toolbar1_ButtonClick(QStringLiteral("Redo"));
    EXPECT_NE(e.w->Player().Buffer().Samples(), recorded);
    e.w->Player().SetSelection(0, 2205);
    e.w->Toolbar1_ButtonClick(QStringLiteral("Cut"));
    EXPECT_EQ(Control<QLabel>(*e.w, "Panels_1")->text(), QStringLiteral("nSamples: 2205"));
}

// A closed editor opens again as a new one, whether it was closed by "종료"
// or by its close box: the next take goes into a new empty 22050 Hz stereo
// wave, not after the wave it had (here a 44100 Hz mono file), and the
// caption names no file. While it stays open, a further take goes on after
// the first.
TEST(WaveEditor, ReopenedAfterItWasClosedItRecordsIntoANewEmptyWave)
{
    QTemporaryDir dir;
    audio::WaveData mono;
    mono.Rate = 44100;
    mono.Channels = 1;
    mono.Samples.assign(44100, 1000);
    const QString path = dir.filePath(QStringLiteral("old.wav"));
    std::string error;
    ASSERT_TRUE(audio::SaveWave(path.toStdString(), mono, error)) << error;
    for (const bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu ? "종료" : "close box");
        Editor e;
        e.w->show();
        e.answers << path;
        e.w->OpenWave();
        ASSERT_EQ(e.w->Player().SampleCount(), 44100);
        if (byMenu)
            e.w->MenuItem(QStringLiteral("종료"))->trigger();
        else
            e.w->close();
        EXPECT_FALSE(e.w->isVisible());
        e.w->show();
        e.RecordFrames(2205);
        EXPECT_EQ(e.w->Player().Buffer().Rate(), 22050);
        EXPECT_EQ(e.w->Player().Buffer().Channels(), 2);
        EXPECT_EQ(e.w->Player().SampleCount(), 2205);
        EXPECT_EQ(e.w->windowTitle(), QStringLiteral("녹음 / 사운드 편집 / 저장"));
        e.RecordFrames(2205);
        EXPECT_EQ(e.w->Player().SampleCount(), 4410) << "still open: the take goes on";
    }
}

namespace {

// A stereo wave file whose left channel holds 1000 and right channel -1000.
QString WriteStereoTone(const QTemporaryDir &dir, const QString &name)
{
    audio::WaveData d;
    d.Rate = 22050;
    d.Channels = 2;
    for (int i = 0; i < 2205; ++i)
        d.Samples.insert(d.Samples.end(), {int16_t(1000), int16_t(-1000)});
    const QString path = dir.filePath(name);
    std::string error;
    EXPECT_TRUE(audio::SaveWave(path.toStdString(), d, error)) << error;
    return path;
}

// The channels (left, right) that "크게+" chosen from the menu changes; the
// change is undone.
std::pair<bool, bool> AmplifiedChannels(DUVUruvIzezov &w)
{
    const std::vector<int16_t> before = w.Player().Buffer().Samples();
    EXPECT_EQ(w.Player().Buffer().Channels(), 2);
    EXPECT_FALSE(before.empty());
    w.MenuItem(QStringLiteral("크게+(Amplify +)"))->trigger();
    const std::vector<int16_t> &after = w.Player().Buffer().Samples();
    bool left = false;
    bool right = false;
    for (std::size_t i = 0; i + 1 < before.size() && i + 1 < after.size(); i += 2) {
        left = left || after[i] != before[i];
        right = right || after[i + 1] != before[i + 1];
    }
    w.MenuItem(QStringLiteral("되돌리기(Undo)"))->trigger();
    return {left, right};
}

} // namespace

// "왼쪽채널" and "오른쪽채널" made every later effect change that channel
// alone, with no mark on the menu, no way back, and through a new, an opened
// and a recorded wave and a reopened window. The chosen item is checked
// while the choice holds, choosing it again returns to both channels, and a
// new, opened or recorded wave and a reopened window edit both.
TEST(WaveEditor, TheChosenChannelIsCheckedAndHoldsOnlyForTheWaveItWasChosenFor)
{
    QTemporaryDir dir;
    const QString tone = WriteStereoTone(dir, QStringLiteral("tone.wav"));
    const QString leftText = QStringLiteral("왼쪽채널(LeftChannel)");
    const QString rightText = QStringLiteral("오른쪽채널(RightChannel)");
    const std::pair<bool, bool> both{true, true};
    {
        Editor e;
        e.answers << tone;
        e.w->MenuItem(QStringLiteral("열기 ..."))->trigger();
        QAction *left = e.w->MenuItem(leftText);
        QAction *right = e.w->MenuItem(rightText);
        EXPECT_FALSE(left->isChecked());
        EXPECT_EQ(AmplifiedChannels(*e.w), both);
        right->trigger();
        EXPECT_TRUE(right->isChecked());
        EXPECT_FALSE(left->isChecked());
        EXPECT_EQ(AmplifiedChannels(*e.w), std::make_pair(false, true));
        left->trigger();
        EXPECT_TRUE(left->isChecked());
        EXPECT_FALSE(right->isChecked());
        EXPECT_EQ(AmplifiedChannels(*e.w), std::make_pair(true, false));
        left->trigger();
        EXPECT_FALSE(left->isChecked()) << "chosen again: both channels";
        EXPECT_FALSE(right->isChecked());
        EXPECT_EQ(AmplifiedChannels(*e.w), both);
    }
    const struct
    {
        const char *what;
        std::function<void(Editor &)> next; // leaves a stereo wave with sound
    } ways[] = {
        {"새파일, then a paste from a file",
         [&](Editor &e) {
             e.w->MenuItem(QStringLiteral("새파일"))->trigger();
             e.answers << tone;
             e.w->MenuItem(QStringLiteral("파일로부터 붙여넣기 ..."))->trigger();
         }},
        {"열기",
         [&](Editor &e) {
             e.answers << tone;
             e.w->MenuItem(QStringLiteral("열기 ..."))->trigger();
         }},
        {"a take", [](Editor &e) { e.RecordFrames(2205); }},
        {"the window closed and opened again, then a paste from a file",
         [&](Editor &e) {
             e.w->close();
             e.w->show();
             e.answers << tone;
             e.w->MenuItem(QStringLiteral("파일로부터 붙여넣기 ..."))->trigger();
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        Editor e;
        e.w->show();
        platform::MsgRecorder boxes(platform::MsgAnswer::No); // changes may go unsaved
        e.answers << tone;
        e.w->MenuItem(QStringLiteral("열기 ..."))->trigger();
        e.w->MenuItem(leftText)->trigger();
        ASSERT_EQ(AmplifiedChannels(*e.w), std::make_pair(true, false));
        way.next(e);
        EXPECT_FALSE(e.w->MenuItem(leftText)->isChecked());
        EXPECT_EQ(AmplifiedChannels(*e.w), both);
    }
}

// A take or an edit was thrown away without a word by "종료", "닫기", the
// close box, "새파일" and "열기" (menu or tool bar), since a reopened editor
// starts empty. Each asks now, as a score window does: cancel keeps the wave
// and the window, yes saves it under the name asked ("다른이름으로 저장")
// before it goes, no lets it go.
TEST(WaveEditor, AnUnsavedTakeIsAskedAboutBeforeItIsDropped)
{
    QTemporaryDir dir;
    const QString tone = WriteStereoTone(dir, QStringLiteral("tone.wav"));
    const QString question =
        QStringLiteral("녹음하거나 편집한 소리를 저장 하지 않았습니다\r\n저장 하시겠습니까?");
    const struct
    {
        const char *what;
        std::function<void(DUVUruvIzezov &)> drop;
        bool closes;
        bool opens; // asks for a file to open after the question
    } ways[] = {
        {"종료", [](DUVUruvIzezov &w) { w.MenuItem(QStringLiteral("종료"))->trigger(); }, true, false},
        {"close box", [](DUVUruvIzezov &w) { w.close(); }, true, false},
        {"닫기", [](DUVUruvIzezov &w) { w.MenuItem(QStringLiteral("닫기"))->trigger(); }, false, false},
        {"새파일", [](DUVUruvIzezov &w) { w.MenuItem(QStringLiteral("새파일"))->trigger(); }, false, false},
        {"New", [](DUVUruvIzezov &w) { w.Toolbar1_ButtonClick(QStringLiteral("New")); }, false, false},
        {"열기", [](DUVUruvIzezov &w) { w.MenuItem(QStringLiteral("열기 ..."))->trigger(); }, false, true},
        {"Open", [](DUVUruvIzezov &w) { w.Toolbar1_ButtonClick(QStringLiteral("Open")); }, false, true},
    };
    int n = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        Editor e;
        e.w->show();
        e.RecordFrames(2205);
        {
            platform::MsgRecorder boxes(platform::MsgAnswer::Cancel);
            e.answers << tone;
            way.drop(*e.w);
            ASSERT_EQ(boxes.boxes().size(), 1);
            EXPECT_EQ(boxes.boxes()[0].text, question);
            EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("확인"));
            EXPECT_EQ(boxes.boxes()[0].buttons, platform::MsgButtons::YesNoCancel);
            EXPECT_TRUE(e.dialogs.isEmpty()) << "no file asked for";
            EXPECT_TRUE(e.w->isVisible());
            EXPECT_EQ(e.w->Player().SampleCount(), 2205);
        }
        // Yes: saved under the name asked, then dropped.
        const QString saved = dir.filePath(QStringLiteral("take%1.wav").arg(++n));
        e.answers.clear();
        e.answers << saved << tone;
        {
            platform::MsgRecorder boxes(platform::MsgAnswer::Yes);
            way.drop(*e.w);
            ASSERT_EQ(boxes.boxes().size(), 2);
            EXPECT_EQ(boxes.boxes()[0].text, question);
            EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("저장 되었습니다"));
        }
        EXPECT_EQ(e.dialogs.value(0), QStringLiteral("다른이름으로 저장"));
        EXPECT_GT(QFileInfo(saved).size(), 2205 * 4);
        EXPECT_EQ(e.w->isVisible(), !way.closes);
        if (way.opens) {
            EXPECT_EQ(e.w->CurrentFile(), tone);
        }
        // No: a new take goes without being saved.
        e.w->show();
        e.RecordFrames(1000);
        e.answers.clear();
        e.answers << tone;
        {
            platform::MsgRecorder boxes(platform::MsgAnswer::No);
            way.drop(*e.w);
            EXPECT_EQ(boxes.boxes().size(), 1);
        }
        EXPECT_EQ(e.w->isVisible(), !way.closes);
        if (!way.closes) {
            EXPECT_EQ(e.w->Player().SampleCount(), way.opens ? 2205 : 0) << "the take is gone";
        }
    }
}

// What counts as a change: a take, an edit or an undo since the wave was made,
// opened or saved whole. A saved selection is no save of the wave.
TEST(WaveEditor, OnlyAWaveChangedSinceItWasMadeOpenedOrSavedIsAskedAbout)
{
    QTemporaryDir dir;
    const QString tone = WriteStereoTone(dir, QStringLiteral("tone.wav"));
    Editor e;
    e.w->show();
    platform::MsgRecorder boxes(platform::MsgAnswer::Cancel);
    e.answers << tone;
    e.w->OpenWave();
    e.w->ZoomIn();
    e.w->Player().SetSelection(0, 100);
    e.w->CopySelection();
    e.w->close();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "opened and looked at: nothing to lose";
    e.w->show();
    e.RecordFrames(500);
    e.answers << dir.filePath(QStringLiteral("take.wav"));
    e.w->SaveWaveAs();
    boxes.setAnswer(platform::MsgAnswer::Ok);
    EXPECT_EQ(boxes.boxes().size(), 1);
    e.w->NewFile();
    EXPECT_EQ(boxes.boxes().size(), 1) << "saved whole: nothing to lose";
    e.answers << tone;
    e.w->OpenWave();
    e.w->FadeIn();
    e.w->Player().SetSelection(0, 100);
    e.answers << dir.filePath(QStringLiteral("part.wav"));
    e.w->SaveSelectionAs();
    boxes.setAnswer(platform::MsgAnswer::Cancel);
    const qsizetype said = boxes.boxes().size();
    e.w->NewFile();
    ASSERT_EQ(boxes.boxes().size(), said + 1) << "an edit, and only a part saved";
    EXPECT_TRUE(boxes.boxes().last().text.startsWith(QStringLiteral("녹음하거나 편집한 소리를")));
}

// The transport buttons show what runs: "Play" pressed on an empty wave, a
// playback that reached its end and "녹음" stopped from the menu were left
// drawn pressed.
TEST(WaveEditor, TransportButtonsArePressedOnlyWhileWhatTheyStartedRuns)
{
    Editor e;
    QAction *play = e.w->ToolbarKey(QStringLiteral("Play"));
    QAction *record = e.w->ToolbarKey(QStringLiteral("Record"));
    QAction *stop = e.w->ToolbarKey(QStringLiteral("Stop"));
    e.w->Toolbar1_ButtonClick(QStringLiteral("Play"));
    EXPECT_FALSE(play->isChecked()) << "an empty wave does not play";
    e.w->MenuItem(QStringLiteral("녹음(&R)"))->trigger();
    EXPECT_TRUE(record->isChecked());
    e.device->Advance(2205);
    e.w->Player().Pump();
    e.w->MenuItem(QStringLiteral("중지"))->trigger();
    EXPECT_FALSE(record->isChecked());
    EXPECT_TRUE(stop->isChecked());
    e.w->MenuItem(QStringLiteral("재생"))->trigger();
    EXPECT_TRUE(play->isChecked());
    EXPECT_FALSE(stop->isChecked()) << "something runs";
    e.device->Advance(4410);
    e.w->Player().Pump();
    EXPECT_FALSE(e.w->Player().IsPlaying());
    EXPECT_FALSE(play->isChecked());
    e.w->RecordReady();
    EXPECT_TRUE(record->isChecked()) << "waiting for the score";
    e.w->StopCommand();
    EXPECT_FALSE(record->isChecked());
}

// The editor's save into a folder that is not there said only the system's
// "(Not a directory)", and a file of random bytes named .wav the decoder's
// "Invalid argument". Each says first, in Korean, what failed and why, and
// keeps the system's or the decoder's words after it.
TEST(WaveEditor, AFailedSaveOrOpenSaysWhyBeforeTheSystemsWords)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteBytes(notAFolder, "not a folder"));
    Editor e;
    e.RecordFrames(2205);
    const struct
    {
        QString path;
        int err;
    } saves[] = {{notAFolder + QStringLiteral("/take.wav"), ENOTDIR},
                 {dir.filePath(QStringLiteral("no/such/take.wav")), ENOENT}};
    for (const auto &save : saves) {
        SCOPED_TRACE(save.path.toStdString());
        platform::MsgRecorder boxes;
        e.answers << save.path;
        e.w->MenuItem(QStringLiteral("다른이름으로 저장..."))->trigger();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_TRUE(boxes.boxes()[0].text.endsWith(QStringLiteral(": 폴더가 없습니다 (") +
                                                   QString::fromLocal8Bit(std::strerror(save.err)) + u')'))
            << boxes.boxes()[0].text.toStdString();
    }
    const QString noise = dir.filePath(QStringLiteral("noise.wav"));
    QByteArray bytes(4096, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + 13) ^ (i >> 3));
    ASSERT_TRUE(WriteBytes(noise, bytes));
    platform::MsgRecorder boxes(platform::MsgAnswer::No);
    e.answers << noise;
    e.w->MenuItem(QStringLiteral("열기 ..."))->trigger();
    ASSERT_EQ(boxes.boxes().size(), 2);
    const QString said = boxes.boxes()[1].text;
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("파일을 열 수 없습니다: 이 프로그램이 읽을 수 있는 소리 파일이 아닙니다 (")))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(u')')) << said.toStdString();
    EXPECT_EQ(e.w->Player().SampleCount(), 2205);
}

// Commands near the limit, as the editor runs them: a recording whose wave
// finds no room to grow, playback without room for its copy and a copy to
// the system clipboard without room for the WAV file ended the editor, and
// every open score with it, with std::bad_alloc. Each says why now, in a box
// titled with the command, with the transport released and the wave as it
// was. (The commands' own limits are tested in test_audio.)
TEST(WaveEditor, ACommandThatRunsOutOfMemorySaysWhy)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    QTemporaryDir dir;
    const audio::WaveData wave = test::NearLimitWave();
    const QString path = dir.filePath(QStringLiteral("wave.wav"));
    std::string error;
    ASSERT_TRUE(audio::SaveWave(path.toStdString(), wave, error)) << error;
    const rlim_t waveBytes = rlim_t(wave.Samples.size() * 2);
    // The take's capture queue and the block the pump takes it into, asked
    // for when it begins.
    const rlim_t queueBytes = rlim_t(2) * audio::WavePlayer::kCaptureQueueSeconds * 22050 * 2 * 2;
    const auto record = [](Editor &e) {
        e.w->Toolbar1_ButtonClick(QStringLiteral("Record"));
        for (int second = 0; second < 100 && e.w->Player().IsRecording(); ++second) {
            e.device->Advance(22050);
            e.w->Player().Pump();
        }
    };
    const struct
    {
        const char *Title;
        rlim_t Room;
        std::function<void(Editor &)> Run;
        const char *Said;
    } cases[] = {
        {"녹음", queueBytes + waveBytes / 2, record, audio::kRecordOutOfMemory},
        {"재생", waveBytes / 2, [](Editor &e) { e.w->Toolbar1_ButtonClick(QStringLiteral("Play")); },
         audio::kPlayOutOfMemory},
        {"클립보드에 복사", waveBytes * 3 / 2,
         [](Editor &e) {
             e.w->Player().SetSelection(0, e.w->Player().SampleCount());
             e.w->CopyToClipboard();
         },
         audio::kClipboardOutOfMemory},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(test::InChildProcess([&] {
                      Editor e;
                      e.answers << path;
                      e.w->OpenWave();
                      if (e.w->Player().SampleCount() != wave.Frames())
                          return 3;
                      if (c.Said == audio::kRecordOutOfMemory) {
                          // The record command's text maps its fonts on first
                          // use (a few megabytes): shown once before the limit,
                          // as by an editor that has recorded before.
                          e.w->Toolbar1_ButtonClick(QStringLiteral("Record"));
                          e.w->Toolbar1_ButtonClick(QStringLiteral("Stop"));
                      }
                      platform::MsgRecorder boxes;
                      const std::vector<int16_t> before = e.w->Player().Buffer().Samples();
                      const auto held = test::LimitAddressSpaceToNewRoom(c.Room);
                      c.Run(e);
                      const bool said = boxes.boxes().size() == 1 &&
                                        boxes.boxes()[0].title == QString::fromUtf8(c.Title) &&
                                        boxes.boxes()[0].text == QString::fromUtf8(c.Said);
                      bool released = true;
                      for (int i = 6; i <= 9; ++i)
                          released = released && !e.w->ToolbarButton(i)->isChecked();
                      const audio::WavePlayer &p = e.w->Player();
                      return said && released && !p.IsPlaying() && !p.IsRecording() &&
                                     p.Buffer().Samples() == before
                                 ? 0
                                 : 1;
                  }),
                  0);
    }
}

// The silent device runs on the player's timer and delivers the frames due
// by a steady clock, so a recording lasts as long as the time it took (a
// take over the score, whose synthesizer follows the clock, stays in time).
// The rate is read against the device's own clock, the reading each block
// was due by: when a busy machine lets the blocks in late changes neither.
// Frames counted tick by tick, losing a fraction of a millisecond each time,
// ran it 2.5% slow.
TEST(SilentDevice, DeliversItsStatedRateOverThreeTimedSeconds)
{
    audio::WavePlayer player(std::make_unique<audio::NullAudioBackend>());
    QElapsedTimer guard;
    std::vector<std::pair<int64_t, int64_t>> blocks; // the device clock's ns, frames taken by then
    QObject::connect(&player, &audio::WavePlayer::Notice1,
                     [&] { blocks.emplace_back(player.ClockNanoseconds(), player.SampleCount()); });
    guard.start();
    player.Record();
    while ((blocks.empty() || blocks.back().first - blocks.front().first < 3'000'000'000) &&
           guard.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    player.Stop();
    ASSERT_GE(blocks.size(), 2u);
    const double seconds = double(blocks.back().first - blocks.front().first) / 1e9;
    ASSERT_GE(seconds, 3.0);
    const double rate = double(blocks.back().second - blocks.front().second) / seconds;
    EXPECT_NEAR(rate, 22050.0, 22050.0 * 0.005);
}
