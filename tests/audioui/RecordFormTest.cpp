#include "audioui/RecordForm.h"

#include "audio/WavePlayer.h"
#include "audioui/WaveEditorForm.h"
#include "platform/MessageBox.h"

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

using namespace tavrino;
using shell::DUVUruvIzezov;
using shell::RecordForm;

namespace {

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
        device = d.get();
        editor = std::make_unique<DUVUruvIzezov>(nullptr, std::make_unique<audio::WavePlayer>(std::move(d)));
        form.Editor = [this] { return editor.get(); };
        form.device_close = [this] { ++closes; };
        form.device_Click0 = [this] { ++reopens; };
        form.OpenDialog = [this](const QString &, const QString &) { return chosen; };
        form.SoundFont = [] { return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"); };
    }
};

// A short WAV "accompaniment": a constant level the recording must contain.
QString WriteAccompaniment(const QTemporaryDir &dir)
{
    audio::WaveData d;
    d.Rate = 22050;
    d.Channels = 2;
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
    s.form.Option1[1]->setChecked(true);
    s.form.Option1_Click(1);
    EXPECT_TRUE(s.form.Check2->isChecked());
    EXPECT_FALSE(s.form.Check1->isChecked());
    s.form.Check1->click();
    EXPECT_TRUE(s.form.Option1[0]->isChecked());
    QTemporaryDir dir;
    s.chosen = WriteAccompaniment(dir);
    s.form.Option1[0]->setChecked(true);
    s.form.Command3_Click();
    EXPECT_TRUE(s.form.Option1[1]->isChecked()) << "choosing an MR file selects its option";
    EXPECT_EQ(s.form.Mp3Text->text(), QStringLiteral("mr.wav"));
    EXPECT_EQ(s.form.Mp3Tag, s.chosen);
}

TEST(RecordForm, AnEmptyFileBoxRefusesTheStartSilently)
{
    Windows s;
    s.form.Option1[0]->setChecked(true);
    s.form.RecordBTN->setChecked(true);
    s.form.RecordBTN_Click();
    EXPECT_FALSE(s.form.RecordBTN->isChecked());
    EXPECT_EQ(s.closes, 0);
    EXPECT_FALSE(s.form.ProcessTimer->isActive());
    EXPECT_FALSE(s.editor->Player().IsRecording());
}

TEST(RecordForm, RecordsTheVoiceMixedWithTheAccompanimentAndStops)
{
    Windows s;
    QTemporaryDir dir;
    s.chosen = WriteAccompaniment(dir);
    s.form.Command3_Click();
    s.device->Generator = [](int64_t, int) { return int16_t(300); }; // the voice
    s.form.RecordBTN_Click();
    EXPECT_EQ(s.closes, 1);
    EXPECT_TRUE(s.editor->Player().IsRecording());
    EXPECT_EQ(s.editor->Action, 1);
    EXPECT_TRUE(s.editor->ToolbarButton(9)->isChecked());
    EXPECT_EQ(s.editor->MSGText->text(), QStringLiteral("녹음중.."));
    EXPECT_TRUE(s.form.ProcessTimer->isActive());
    s.device->Advance(2205);
    s.editor->Player().Pump();
    for (int i = 0; i < 10; ++i)
        s.form.ProcessTimer_Timer();
    EXPECT_EQ(s.form.ProgressLabel->text(), QStringLiteral("1"));
    s.form.StopBTN->click();
    EXPECT_FALSE(s.editor->Player().IsRecording());
    EXPECT_TRUE(s.form.ProgressLabel->text().isEmpty());
    EXPECT_EQ(s.reopens, 1) << "closing re-opens the MIDI output";
    const std::vector<int16_t> &take = s.editor->Player().Buffer().Samples();
    ASSERT_EQ(take.size(), std::size_t(2205 * 2));
    EXPECT_EQ(take[100], 1500);
}

TEST(RecordForm, RecordingOverTheScoreLeavesTheMicrophoneOutWhenItsLineIsOff)
{
    Windows s;
    s.device->Generator = [](int64_t, int) { return int16_t(700); };
    s.editor->ScoreSynth = [] { return std::shared_ptr<platform::FluidSynthMidiOut>(); };
    s.editor->Action = 2;
    s.editor->Record();
    s.device->Advance(1000);
    s.editor->StopCommand();
    EXPECT_EQ(s.editor->Player().SampleCount(), 1000);
    EXPECT_EQ(*std::max_element(s.editor->Player().Buffer().Samples().begin(),
                                s.editor->Player().Buffer().Samples().end()),
              0);
    s.editor->Action = 3;
    s.editor->Record();
    s.device->Advance(1000);
    s.editor->StopCommand();
    EXPECT_EQ(s.editor->Player().Buffer().Samples().back(), 700);
}
