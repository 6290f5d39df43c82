/*
 * Tests the conversion window by driving its named child controls. Each test gets a fresh
 * ConvertForm from the ConvertWindow fixture and writes one-second sine WAV inputs into a
 * temporary folder. It then sets text boxes and checkboxes, clicks buttons or calls the click
 * handlers directly. It checks the job's fields, the format descriptions, the files written, the
 * recorded message boxes and the rows of the event log. Modal dialogs never wait for a user: the
 * fixture's run-modal hook hands each dialog to answerDialog, when one is set, and returns the
 * dialog's result. The MP3 and Ogg dialog tests also build those dialogs directly on the form, to
 * read what Apply, OK and Cancel leave in its settings.
 */
#include "audioui/ConvertForm.h"

#include "audio/ConvertJob.h"
#include "audioui/ConvertMP3.h"
#include "audioui/ConvertOgg.h"
#include "common/Controls.h"
#include "platform/MessageBox.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <sndfile.h>
#include <vector>

using namespace tavrino;
using shell::ConvertForm;
using shell::ConvertMP3;
using shell::ConvertOgg;
using test::Control;

namespace {

// Writes exactly one second of a 440 Hz tone as 16-bit PCM. frames holds rate times channels
// interleaved samples. i / channels is the frame index, so every channel of a frame gets the same
// value. For example, rate 8000 with channels 1 gives 8000 frames. An amplitude of 16000 stays
// inside the 16-bit range.
void WriteSine(const QString &path, int rate, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    std::vector<short> frames(size_t(rate) * size_t(channels));
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = short(16000 * std::sin(2.0 * M_PI * 440.0 * double(i / size_t(channels)) / rate));
    sf_writef_short(f, frames.data(), rate);
    sf_close(f);
}

// Reads column 2 of each top-level row of viewEvent, top to bottom. Tests compare whole lists or
// slices taken with mid, so the order of rows matters.
QStringList LogRows(const ConvertForm &form)
{
    QStringList rows;
    for (int i = 0; i < Control<QTreeWidget>(form, "viewEvent")->topLevelItemCount(); ++i)
        rows << Control<QTreeWidget>(form, "viewEvent")->topLevelItem(i)->text(2);
    return rows;
}

// The window as the menu opens it, with its dialogs run by the test.
struct ConvertWindow : ::testing::Test
{
    // The fixture owns the window through this pointer. That is why WA_DeleteOnClose is switched
    // off below: otherwise Qt would delete the window on close while this pointer still holds it.
    std::unique_ptr<ConvertForm> form = std::make_unique<ConvertForm>();
    QTemporaryDir dir;
    // Tests index the boxes the form shows in the order they were shown. They take a count first
    // when a test runs several passes.
    platform::MsgRecorder boxes;
    // Empty by default. A dialog run through the hook then just returns the result it already has.
    // A test sets this to fill in a dialog and click its buttons.
    std::function<void(QDialog &)> answerDialog;

    ConvertWindow()
    {
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // The hook runs answerDialog before reading d.result(), so the OK or Cancel click made
        // there decides what the form gets back.
        form->SetRunModal([this](QDialog &d) {
            if (answerDialog)
                answerDialog(d);
            return d.result();
        });
    }
    // Writes a stereo tone at rate (22050 unless given) under name in the temporary folder and
    // returns its full path.
    QString Input(const QString &name, int rate = 22050)
    {
        const QString path = dir.filePath(name);
        WriteSine(path, rate, 2);
        return path;
    }
};

} // namespace

TEST_F(ConvertWindow, OpensWithMp3CheckedBackwardOffAndEveryFormatDescribed)
{
    EXPECT_EQ(form->windowTitle(), "MP3 및 오디오 파일 변환");
    EXPECT_EQ(ConvertForm::Current(), form.get());
    // The constructor writes these three rows in this order. Later tests skip them with mid(3) or
    // count them into their totals.
    EXPECT_EQ(LogRows(*form), (QStringList{"Set G.726 Format parameters ", "Set G.723 Format parameters ",
                                           "Disable Backward transform"}));
    EXPECT_TRUE(Control<QCheckBox>(*form, "chMP3")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(*form, "chWMA")->isChecked());
    EXPECT_EQ(form->Job().flgBack, 0);
    EXPECT_EQ(Control<QPushButton>(*form, "cmdConvert")->text(), "변환 시작 !");
    EXPECT_EQ(Control<QLineEdit>(*form, "txtWMAProfile")->text(), "28");
    EXPECT_EQ(Control<QLineEdit>(*form, "txtMP2FormatString")->text(),
              "MPEG Layer 2 44100 Hz, 192 kbit/s, Stereo");
    EXPECT_EQ(Control<QLineEdit>(*form, "txtG726FormatString")->text(),
              "G.726 ADPCM 44100 Hz, 4 bit, Mono (raw)");
    EXPECT_EQ(Control<QLineEdit>(*form, "txtG723FormatString")->text(),
              "G.723 ADPCM 44100 Hz, 5 bit, Mono (raw)");
    // The DSP box holds a message rather than a format description, so only part of it is matched.
    EXPECT_THAT(Control<QLineEdit>(*form, "txtDSPFormatString")->text().toStdString(),
                testing::HasSubstr("만들 수 없습니다"));
    for (QLineEdit *box :
         {Control<QLineEdit>(*form, "txtOGGFormatString"), Control<QLineEdit>(*form, "txtMP3FormatString"),
          Control<QLineEdit>(*form, "txtWMAFormatString"), Control<QLineEdit>(*form, "txtULAWFormatString"),
          Control<QLineEdit>(*form, "txtADPCMFormatString"), Control<QLineEdit>(*form, "txtGSMFormatString"),
          Control<QLineEdit>(*form, "txtVOXFormatString")})
        EXPECT_FALSE(box->text().isEmpty());
}

TEST_F(ConvertWindow, OptionsLogTheirSettingAndRefreshTheDescriptions)
{
    Control<QRadioButton>(*form, "opFreq_0")->click();
    Control<QRadioButton>(*form, "opChannels_1")->click();
    Control<shell::UpDown>(*form, "udWMAProfile")->step(1);
    Control<QCheckBox>(*form, "chBack")->click();
    EXPECT_EQ(form->Job().Frequency, 8000);
    EXPECT_EQ(form->Job().Channels, 1);
    EXPECT_EQ(Control<QLineEdit>(*form, "txtWMAProfile")->text(), "29");
    EXPECT_EQ(form->FileW().CurrentFormat().Profile, 29);
    EXPECT_EQ(form->Job().flgBack, 1);
    EXPECT_EQ(Control<QLineEdit>(*form, "txtADPCMFormatString")->text(),
              "Microsoft ADPCM 8000 Hz, 4 bit, Mono");
    // One row per option clicked, in click order, after the three opening rows.
    EXPECT_EQ(LogRows(*form).mid(3), (QStringList{"프리퀀시설정: 8000 Hz", "Mono", "WMA 포맷 변수 설정 ",
                                                  "Enable Backward transform"}));
    form->SetOpenFileDialog([](const QString &, const QString &) { return QString(); });
    form->cmdACM_Click(); // a cancelled file dialog changes nothing
    // Seven rows are the three opening rows plus the four option rows, so the cancelled dialog
    // added none.
    EXPECT_EQ(LogRows(*form).size(), 7);
}

TEST_F(ConvertWindow, RefusesAMissingInputAndANameWithoutADot)
{
    // The input box is still empty here, which gives the first box. The second click gives the box
    // naming the file without a dot.
    form->cmdConvert_Click();
    const QString noDot = dir.filePath("take");
    WriteSine(noDot, 8000, 1);
    Control<QLineEdit>(*form, "txtInputFile")->setText(noDot);
    form->cmdConvert_Click();
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, "입력파일명 오류: 변환할 오디오 파일명");
    EXPECT_EQ(boxes.boxes()[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes.boxes()[1].text, "Invalid input file name: " + noDot);
    // flgConvert stays false, so neither refusal started a run.
    EXPECT_FALSE(form->Job().flgConvert);
}

TEST_F(ConvertWindow, ARunSavesTheFilesAndSaysSo)
{
    // The outputs take the input's name up to its first dot: b.c.wav gives b_128kbps.mp3 and
    // b_ULAW.raw. MP3 is written because it is checked from the start.
    Control<QLineEdit>(*form, "txtInputFile")->setText(Input("b.c.wav"));
    Control<QCheckBox>(*form, "chULAW")->setChecked(true);
    form->cmdConvert_Click();
    EXPECT_TRUE(QFile::exists(dir.filePath("b_128kbps.mp3")));
    EXPECT_TRUE(QFile::exists(dir.filePath("b_ULAW.raw")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "변환파일을 저장했습니다");
    // After the run the button's label returns to its idle text and the format checkboxes are
    // enabled again.
    EXPECT_EQ(Control<QPushButton>(*form, "cmdConvert")->text(), "변환");
    EXPECT_TRUE(Control<QCheckBox>(*form, "chMP3")->isEnabled());
}

// The convert button cancels a run in progress: the run stops, leaves no
// output and says it was cancelled.
TEST_F(ConvertWindow, TheButtonCancelsARunAndTheRunSaysItWasCancelled)
{
    Control<QLineEdit>(*form, "txtInputFile")->setText(Input("b.wav", 44100));
    Control<QCheckBox>(*form, "chOGG")->setChecked(true);
    // A zero-delay timer fires only when the event loop runs, so this lambda runs while
    // cmdConvert_Click processes events mid-run. It checks the button has become a cancel button,
    // then clicks it.
    QTimer::singleShot(0, form.get(), [this] {
        EXPECT_EQ(Control<QPushButton>(*form, "cmdConvert")->text(), "취소");
        EXPECT_FALSE(Control<QCheckBox>(*form, "chOGG")->isEnabled()); // the options wait for the run
        Control<QPushButton>(*form, "cmdConvert")->click();
    });
    form->cmdConvert_Click();
    // Only the input remains: neither the default MP3 output nor the Ogg output is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"b.wav"});
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "변환을 취소했습니다");
    EXPECT_FALSE(LogRows(*form).contains("Start ConvertToOgg"));
}

TEST_F(ConvertWindow, AFailedFormatIsReportedAsAFailure)
{
    Control<QLineEdit>(*form, "txtInputFile")->setText(Input("b.wav", 8000));
    // The DSP description above says this format cannot be made. The default MP3 still gets
    // written, so the run ends partly done.
    Control<QCheckBox>(*form, "chDSP")->setChecked(true);
    form->cmdConvert_Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "변환하지 못한 파일이 있습니다. 결과메시지를 확인하세요");
    EXPECT_TRUE(QFile::exists(dir.filePath("b_128kbps.mp3")));
    const QStringList rows = LogRows(*form);
    EXPECT_TRUE(rows.contains("Start ConvertToDSP"));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const QString &r) { return r.startsWith("파일 쓰기 오류5"); }));
}

// ACM ticked with no sample chosen through its button wrote nothing, logged
// nothing and said the run saved its files. It is a failure, alone and
// among other formats, with a row saying why.
TEST_F(ConvertWindow, AcmWithoutASampleIsAFailureWithItsReason)
{
    const QString why =
        "ACM 포맷으로 변환하지 못했습니다: 설정 버튼으로 본보기 소리 파일을 고르지 않았습니다";
    // Both passes use the same form. said and before hold the counts of boxes and rows from before
    // the pass, so each pass checks only what it added.
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "ACM alone" : "ACM among other formats");
        const qsizetype said = boxes.boxes().size();
        Control<QLineEdit>(*form, "txtInputFile")->setText(Input("b.wav", 8000));
        // With alone true, MP3 and ULAW are unticked, leaving ACM as the only format.
        Control<QCheckBox>(*form, "chMP3")->setChecked(!alone);
        Control<QCheckBox>(*form, "chULAW")->setChecked(!alone);
        Control<QCheckBox>(*form, "chACM")->setChecked(true);
        const int before = LogRows(*form).size();
        form->cmdConvert_Click();
        ASSERT_EQ(boxes.boxes().size(), said + 1);
        EXPECT_EQ(boxes.boxes()[said].text, "변환하지 못한 파일이 있습니다. 결과메시지를 확인하세요");
        EXPECT_FALSE(QFile::exists(dir.filePath("b_ACM.wav")));
        const QStringList rows = LogRows(*form).mid(before);
        // value(0) gives an empty string when the pass added no rows, so a missing reason fails
        // here instead of crashing.
        EXPECT_EQ(rows.value(0), why);
        EXPECT_EQ(rows.contains("MP3포맷으로 변환종료"), !alone);
        EXPECT_EQ(QFile::exists(dir.filePath("b_ULAW.raw")), !alone);
    }
}

TEST_F(ConvertWindow, Mp3DialogMakesMp2FollowTheMp3Choice)
{
    struct Case
    {
        int mode;
        int expectedCode;
    };
    // Each case pairs a channel-mode index with the MP2 code expected. In all four cases the code
    // is the index plus one: mode 2 gives code 3, mode 0 gives code 1.
    for (const Case c : {Case{2, 3}, Case{0, 1}, Case{4, 5}, Case{1, 2}}) {
        SCOPED_TRACE(c.mode);
        answerDialog = [&](QDialog &d) {
            auto &mp3 = dynamic_cast<ConvertMP3 &>(d);
            Control<QComboBox>(mp3, "cmbFrequency")->setCurrentIndex(7); // 44 100 Hz
            Control<QSlider>(mp3, "sldrBitrate")->setValue(9);           // 128 kbit/s
            Control<QComboBox>(mp3, "cmbChMode")->setCurrentIndex(c.mode);
            Control<QPushButton>(mp3, "cmdOK")->click();
        };
        form->cmdMP3_Click();
        const audio::AudioFormat &mp2 = form->FileW().Mp2Format();
        EXPECT_EQ(mp2.Rate, 44100);
        EXPECT_EQ(mp2.Kbps, 128);
        EXPECT_EQ(mp2.Code, c.expectedCode);
    }
    EXPECT_EQ(Control<QLineEdit>(*form, "txtMP3FormatString")->text(),
              "MP3 44100 Hz, Stereo, 128 kbit/s CBR, quality 5");
    EXPECT_EQ(Control<QLineEdit>(*form, "txtMP2FormatString")->text(),
              "MPEG Layer 2 44100 Hz, 128 kbit/s, Stereo");
    EXPECT_EQ(LogRows(*form).last(), "Set MP3 Format parameters ");
    // The window's next refresh puts MP2 back to 192 kbit/s.
    Control<QRadioButton>(*form, "opFreq_6")->click();
    // Any refresh of the window, here a frequency click, sets MP2 back to 192 kbit/s, whatever the
    // MP3 dialog chose.
    EXPECT_EQ(form->FileW().Mp2Format().Kbps, 192);
}

TEST_F(ConvertWindow, Mp3DialogFiltersRatesAndTheQualitySlider)
{
    audio::Mp3Config &s = form->FileW().Mp3Settings;
    // Zero widths leave both filter checkboxes unticked. The dialog then shows its own frequencies
    // and widths: 30/5 for the high-pass, 15160/760 for the low-pass.
    s.HighpassWidth = 0;
    s.LowpassWidth = 0;
    ConvertMP3 d(form.get());
    EXPECT_FALSE(Control<QCheckBox>(d, "chHFilt")->isChecked());
    EXPECT_EQ(Control<QSpinBox>(d, "udHFiltF")->value(), 30);
    EXPECT_EQ(Control<QSpinBox>(d, "udHFiltW")->value(), 5);
    EXPECT_EQ(Control<QSpinBox>(d, "udLFiltF")->value(), 15160);
    EXPECT_EQ(Control<QSpinBox>(d, "udLFiltW")->value(), 760);
    EXPECT_FALSE(Control<QSpinBox>(d, "udHFiltF")->isEnabled());
    EXPECT_FALSE(Control<QSlider>(d, "sldrVbrBitrate")->isEnabled()); // coding method "None"
    Control<QSpinBox>(d, "udHFiltW")->setValue(120);
    Control<QCheckBox>(d, "chLFilt")->setChecked(true);
    Control<QSpinBox>(d, "udLFiltF")->setValue(12000);
    Control<QComboBox>(d, "cmbFrequency")->setCurrentIndex(0); // "  8 000 Hz"
    Control<QPushButton>(d, "cmdApply")->click();
    // The high-pass is still unticked, so its frequency goes out as -1 while the width just set
    // (120) is kept.
    EXPECT_EQ(s.HighpassFrequency, -1);
    EXPECT_EQ(s.HighpassWidth, 120);
    EXPECT_EQ(s.LowpassFrequency, 12000);
    EXPECT_EQ(s.SampleRate, 8000);
    Control<QSlider>(d, "sldrQuality")->setValue(8);
    Control<QPushButton>(d, "cmdCancel")->click();
    EXPECT_EQ(s.EncoderQuality, 8); // taken at once, kept after Cancel
    ConvertMP3 again(form.get());
    EXPECT_EQ(Control<QComboBox>(again, "cmbFrequency")->currentIndex(), 0);
    EXPECT_EQ(Control<QSlider>(again, "sldrQuality")->value(), 8);
    EXPECT_EQ(again.Preset(), 1);
}

TEST_F(ConvertWindow, Mp3DialogPresetAndCommandLineTabsWriteOnlyWhatTheyChoose)
{
    audio::Mp3Config &s = form->FileW().Mp3Settings;
    ConvertMP3 d(form.get());
    // Tab 4 holds the presets. The whole configuration is compared with one built by SetPreset(9),
    // so Apply writes the preset's values and nothing else.
    Control<QTabWidget>(d, "tabMP3")->setCurrentIndex(4);
    Control<QRadioButton>(d, "opPreset_9")->click(); // CD
    Control<QPushButton>(d, "cmdApply")->click();
    audio::Mp3Config cd;
    cd.SetPreset(9);
    EXPECT_EQ(s, cd);
    EXPECT_EQ(Control<QSlider>(d, "sldrBitrate")->value(), 11); // 192 kbit/s shown again from the object
    Control<QTabWidget>(d, "tabMP3")->setCurrentIndex(6);
    // A command line containing && is refused with a warning box, and the settings stay equal to
    // the CD preset.
    Control<QLineEdit>(d, "txtCommLine")->setText("-b 64 && echo hi");
    Control<QPushButton>(d, "cmdApply")->click();
    EXPECT_EQ(s, cd);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, platform::MsgIcon::Warning);
    // -m m chooses mono: the channel mode returns to index 0 and MP2 follows with code 1, the same
    // pairing as mode 0 in the MP3 choice test.
    Control<QLineEdit>(d, "txtCommLine")->setText("-b 64 -m m");
    Control<QPushButton>(d, "cmdApply")->click();
    EXPECT_EQ(s.Bitrate, 64);
    EXPECT_EQ(Control<QComboBox>(d, "cmbChMode")->currentIndex(), 0);
    EXPECT_EQ(form->FileW().Mp2Format().Code, 1);
}

TEST_F(ConvertWindow, OggDialogPassesOnlyTheChosenModesValues)
{
    const audio::AudioFormat &ogg = form->FileW().OggFormat();
    {
        ConvertOgg d(form.get());
        EXPECT_FALSE(Control<QGroupBox>(d, "frmVbr")->isEnabled());
        EXPECT_FALSE(Control<QSlider>(d, "sldrQuality")->isEnabled());
        Control<QPushButton>(d, "cmdApply")->click();
        // -1 marks a value that is not passed. In plain bitrate mode only Kbps is set.
        EXPECT_EQ(ogg.Kbps, 128);
        EXPECT_EQ(ogg.MinKbps, -1);
        EXPECT_EQ(ogg.MaxKbps, -1);
        EXPECT_EQ(ogg.Quality, -1);
        Control<QCheckBox>(d, "chVbr")->click();
        Control<QSlider>(d, "sldrMinBitrate")->setValue(5); // 256 above a maximum of 160
        Control<QSlider>(d, "sldrMaxBitrate")->setValue(3);
        Control<QSlider>(d, "sldrBitrate")->setValue(4);
        EXPECT_EQ(Control<QLabel>(d, "lblMinBitrate")->text(), "Current min bitrate: 256 kbit");
        Control<QPushButton>(d, "cmdApply")->click();
        // Slider position 4 means 192 kbit/s. The minimum of 256 is kept even though it is above
        // the maximum of 160.
        EXPECT_EQ(ogg.Kbps, 192);
        EXPECT_EQ(ogg.MinKbps, 256);
        EXPECT_EQ(ogg.MaxKbps, 160);
        Control<QCheckBox>(d, "chQuality")->click();
        EXPECT_FALSE(Control<QCheckBox>(d, "chVbr")->isEnabled());
        Control<QSlider>(d, "sldrQuality")->setValue(255);
        EXPECT_EQ(Control<QSlider>(d, "sldrQuality")->toolTip(), "2.55");
        Control<QPushButton>(d, "cmdOK")->click();
        // Quality mode clears the bitrate range: Kbps returns to 128 and the minimum to -1, and
        // only the quality is passed.
        EXPECT_EQ(ogg.Kbps, 128);
        EXPECT_EQ(ogg.MinKbps, -1);
        EXPECT_EQ(ogg.Quality, 255);
        EXPECT_EQ(Control<QLineEdit>(*form, "txtOGGFormatString")->text(),
                  "Ogg Vorbis 44100 Hz, Stereo, quality 2.55");
    }
    ConvertOgg reopened(form.get());
    EXPECT_EQ(reopened.Options().Bitrate, 128);
    // A reopened dialog reads the form's settings. 128 kbit/s shows as slider position 2, just as
    // position 4 means 192.
    EXPECT_EQ(Control<QSlider>(reopened, "sldrBitrate")->value(), 2);
    EXPECT_FALSE(Control<QCheckBox>(reopened, "chQuality")->isChecked());
    Control<QPushButton>(reopened, "cmdCancel")->click();
    EXPECT_EQ(ogg.Quality, 255); // Cancel keeps what was applied
}

// The bar follows the copy block by block while the window is on screen, and
// goes back to empty once the run is over.
TEST_F(ConvertWindow, TheProgressBarFollowsTheConversion)
{
    // The bar follows the copy only while the window is on screen, so it is shown first.
    form->show();
    Control<QLineEdit>(*form, "txtInputFile")->setText(Input("b.wav", 44100));
    Control<QCheckBox>(*form, "chOGG")->setChecked(true);
    std::vector<int> shown;
    QObject::connect(Control<QProgressBar>(*form, "ProgressConvert"), &QProgressBar::valueChanged, form.get(),
                     [&](int v) {
                         // Only values set while the run is going count. The reset to 0 after the
                         // run is left out.
                         if (form->Job().flgConvert)
                             shown.push_back(v);
                     });
    form->cmdConvert_Click();
    // Two outputs of one second each, ten blocks apiece.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 100; }), 18);
    // The first ten values belong to the first output, so they only rise.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.begin() + 10));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 100), 2);
    EXPECT_EQ(Control<QProgressBar>(*form, "ProgressConvert")->value(), 0);
}
