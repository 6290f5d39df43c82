/*
 * Tests the recording window against a wave editor built on a silent audio backend. The `Windows`
 * fixture gives the form hooks that count output closes and reopens and that answer every file
 * dialog with `chosen`. A test drives the form's handlers or clicks its controls, then advances
 * the backend and pumps the player so that captured frames arrive. Checks read the form's
 * controls, the editor's toolbar and message line, and the samples in the player's buffer.
 */
#include "audioui/RecordForm.h"

#include "audio/WavePlayer.h"
#include "audioui/WaveEditorForm.h"
#include "common/Controls.h"
#include "platform/MessageBox.h"
#include "playback/PlaybackState.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>

using namespace tavrino;
using shell::DUVUruvIzezov;
using shell::RecordForm;
using test::Control;

namespace {

// `form` is declared after `editor`, so it is destroyed first; its hooks capture `this` and hand
// out `editor.get()`, so they never outlive the editor they return.
struct Windows
{
    audio::NullAudioBackend *device = nullptr;
    std::unique_ptr<DUVUruvIzezov> editor;
    RecordForm form;
    int closes = 0;
    int reopens = 0;
    QString chosen;

    Windows()
    {
        auto d = std::make_unique<audio::NullAudioBackend>();
        // The raw pointer is taken before the backend is moved into the `WavePlayer`, so tests can
        // still set its generator and advance it; it stays valid as long as `editor` lives.
        device = d.get();
        editor = std::make_unique<DUVUruvIzezov>(nullptr, std::make_unique<audio::WavePlayer>(std::move(d)));
        RecordForm::Hooks hooks;
        hooks.Editor = [this] { return editor.get(); };
        hooks.device_close = [this] { ++closes; };
        hooks.device_Click0 = [this] { ++reopens; };
        // Both dialog arguments are ignored, so an empty `chosen` stands for a cancelled dialog.
        hooks.OpenDialog = [this](const QString &, const QString &) { return chosen; };
        hooks.SoundFont = [] { return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"); };
        form.SetHooks(std::move(hooks));
    }
};

// A short WAV "accompaniment": a constant level the recording must contain.
QString WriteAccompaniment(const QTemporaryDir &dir)
{
    audio::WaveData d;
    d.Rate = 22050;
    d.Channels = 2;
    // 22050 × 2 samples make one second of stereo at 22050 Hz, every sample 1200; the error from
    // `SaveWave` is not checked.
    d.Samples.assign(22050 * 2, 1200);
    const QString path = dir.filePath(QStringLiteral("mr.wav"));
    std::string error;
    audio::SaveWave(path.toStdString(), d, error);
    return path;
}

} // namespace

TEST(RecordForm, OptionsAndBoxesFollowEachOther)
{
    Windows s;
    Control<QRadioButton>(s.form, "Option1_1")->setChecked(true);
    // The handler is called with index 1 after the button is set, and the test expects `Check2` to
    // follow option 1.
    s.form.Option1_Click(1);
    EXPECT_TRUE(Control<QCheckBox>(s.form, "Check2")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(s.form, "Check1")->isChecked());
    Control<QCheckBox>(s.form, "Check1")->click();
    EXPECT_TRUE(Control<QRadioButton>(s.form, "Option1_0")->isChecked());
    QTemporaryDir dir;
    s.chosen = WriteAccompaniment(dir);
    Control<QRadioButton>(s.form, "Option1_0")->setChecked(true);
    s.form.Command3_Click();
    EXPECT_TRUE(Control<QRadioButton>(s.form, "Option1_1")->isChecked())
        << "choosing an MR file selects its option";
    EXPECT_EQ(Control<QLineEdit>(s.form, "Mp3Text")->text(), QStringLiteral("mr.wav"));
    EXPECT_EQ(s.form.Mp3Path(), s.chosen);
}

// With option 0 and an empty file box, the start is undone: the button is unchecked, the output is
// never closed and no timer or take starts.
TEST(RecordForm, AnEmptyFileBoxRefusesTheStartSilently)
{
    Windows s;
    Control<QRadioButton>(s.form, "Option1_0")->setChecked(true);
    Control<QPushButton>(s.form, "RecordBTN")->setChecked(true);
    s.form.RecordBTN_Click();
    EXPECT_FALSE(Control<QPushButton>(s.form, "RecordBTN")->isChecked());
    EXPECT_EQ(s.closes, 0);
    EXPECT_FALSE(Control<QTimer>(s.form, "ProcessTimer")->isActive());
    EXPECT_FALSE(s.editor->Player().IsRecording());
}

TEST(RecordForm, RecordsTheVoiceMixedWithTheAccompanimentAndStops)
{
    Windows s;
    QTemporaryDir dir;
    s.chosen = WriteAccompaniment(dir);
    s.form.Command3_Click();
    // The voice level 300 added to the accompaniment's 1200 gives the 1500 checked at the end.
    s.device->Generator = [](int64_t, int) { return int16_t(300); }; // the voice
    s.form.RecordBTN_Click();
    EXPECT_EQ(s.closes, 1);
    EXPECT_TRUE(s.editor->Player().IsRecording());
    EXPECT_EQ(s.editor->Action(), 1);
    EXPECT_TRUE(s.editor->ToolbarButton(9)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(*s.editor, "MSGText")->text(), QStringLiteral("녹음중.."));
    EXPECT_TRUE(Control<QTimer>(s.form, "ProcessTimer")->isActive());
    // 2205 frames is a tenth of a second, so the stereo take holds 2205 × 2 = 4410 samples.
    s.device->Advance(2205);
    s.editor->Player().Pump();
    for (int i = 0; i < 10; ++i)
        s.form.ProcessTimer_Timer();
    EXPECT_EQ(Control<QLabel>(s.form, "ProgressLabel")->text(), QStringLiteral("1"));
    Control<QPushButton>(s.form, "StopBTN")->click();
    EXPECT_FALSE(s.editor->Player().IsRecording());
    EXPECT_TRUE(Control<QLabel>(s.form, "ProgressLabel")->text().isEmpty());
    EXPECT_EQ(s.reopens, 1) << "closing re-opens the MIDI output";
    const std::vector<int16_t> &take = s.editor->Player().Buffer().Samples();
    // `ASSERT` stops the test here so that `take[100]` is never read from a shorter buffer.
    ASSERT_EQ(take.size(), std::size_t(2205 * 2));
    EXPECT_EQ(take[100], 1500);
}

// A take over an MR or MP3 accompaniment ended by "녹음종료" or "종료" left the
// editor's record button drawn pressed, and the window's own start button
// with it. Both are pressed while the take runs, and only then.
TEST(RecordForm, TheRecordButtonsArePressedOnlyWhileTheTakeRuns)
{
    Windows s;
    QTemporaryDir dir;
    s.chosen = WriteAccompaniment(dir);
    s.form.Command3_Click();
    auto *start = Control<QPushButton>(s.form, "RecordBTN");
    QAction *record = s.editor->ToolbarKey(QStringLiteral("Record"));
    // The same form and accompaniment serve both ends in turn, so the second pass also shows that
    // the buttons come up pressed again after the first stop.
    for (const char *end : {"StopBTN", "Command2"}) {
        SCOPED_TRACE(end);
        start->click();
        EXPECT_TRUE(s.editor->Player().IsRecording());
        EXPECT_TRUE(start->isChecked());
        EXPECT_TRUE(record->isChecked());
        s.device->Advance(2205);
        s.editor->Player().Pump();
        Control<QPushButton>(s.form, end)->click();
        EXPECT_FALSE(s.editor->Player().IsRecording());
        EXPECT_FALSE(record->isChecked());
        EXPECT_FALSE(start->isChecked());
    }
}

TEST(RecordForm, RecordingOverTheScoreLeavesTheMicrophoneOutWhenItsLineIsOff)
{
    Windows s;
    s.device->Generator = [](int64_t, int) { return int16_t(700); };
    // The score synthesizer factory gives an empty pointer, so any sound in the take can only come
    // from the input.
    s.editor->SetScoreSynth([] { return std::shared_ptr<platform::FluidSynthMidiOut>(); });
    playback::ThePlaybackState().PlayingFlag = 1; // a score plays under the take
    s.editor->MicOff();
    s.editor->Record();
    s.device->Advance(1000);
    s.editor->StopCommand();
    // A maximum of 0 over 1000 frames of a 700-level input shows the input was left out while the
    // microphone line was off.
    EXPECT_EQ(s.editor->Player().SampleCount(), 1000);
    EXPECT_EQ(*std::max_element(s.editor->Player().Buffer().Samples().begin(),
                                s.editor->Player().Buffer().Samples().end()),
              0);
    s.editor->MicOn();
    s.editor->Record();
    s.device->Advance(1000);
    s.editor->StopCommand();
    // With the line on, the last sample is the input's 700.
    EXPECT_EQ(s.editor->Player().Buffer().Samples().back(), 700);
}
