// The conversion window's option handlers and its run.

#include "audio/ConvertOptions.h"
#include "audioui/ConvertForm.h"
#include "audioui/ConvertMP3.h"
#include "audioui/ConvertOgg.h"
#include "platform/MessageBox.h"
#include "uibase/UpDown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTreeWidget>

namespace tavrino::shell {

namespace {

// Format descriptions come from the audio layer as UTF-8 std::string and are turned into QString
// for display.
QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

// The log has three columns: icon, time of day and text.
void ConvertForm::AddEventLog(const QString &text, int icon)
{
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_ArrowRight, QStyle::SP_FileDialogDetailedView,
                                                   QStyle::SP_MessageBoxCritical};
    auto *item = new QTreeWidgetItem(viewEvent);
    // Icons 1..3 pick an arrow, a details sheet or a critical sign; any other value adds the line
    // with no icon. The raw value is still stored under UserRole.
    if (icon >= 1 && icon <= 3)
        item->setIcon(0, style()->standardIcon(icons[icon - 1]));
    item->setData(0, Qt::UserRole, icon);
    item->setText(1, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    item->setText(2, text);
    viewEvent->scrollToItem(item);
}

void ConvertForm::SetInputFile(const QString &path)
{
    txtInputFile->setText(path);
}

// FormatString describes whichever format was set last, so each box is read right after its
// setter; the MP2 box must be read after Mp2FollowsMp3.
void ConvertForm::ShowMp3Format()
{
    audio::AudioFile &w = FileW();
    w.SetMp3Format();
    txtMP3FormatString->setText(Text(w.FormatString()));
    audio::Mp2FollowsMp3(w);
    txtMP2FormatString->setText(Text(w.FormatString()));
}

void ConvertForm::ShowOggFormat()
{
    txtOGGFormatString->setText(Text(FileW().FormatString()));
}

// One writer object is reconfigured format after format; each box is filled before the next setter
// overwrites the description. The MP3, WMA, Ogg and ACM boxes are not touched here.
void ConvertForm::UpdateFormatStrings()
{
    audio::AudioFile &w = FileW();
    const auto show = [&](QLineEdit *box) { box->setText(Text(w.FormatString())); };
    w.SetAdpcmFormat(job_.Frequency, job_.Channels);
    show(txtADPCMFormatString);
    w.SetGsmFormat(job_.Frequency);
    show(txtGSMFormatString);
    w.SetDspFormat();
    show(txtDSPFormatString);
    w.SetVoxFormat(job_.Frequency);
    show(txtVOXFormatString);
    w.SetUlawFormat(3, job_.Frequency, job_.Channels);
    show(txtULAWFormatString);
    // MP2 goes back to 192 kbit/s with the window's rate and channels.
    w.SetMp2Format(job_.Frequency, 192, job_.Channels);
    show(txtMP2FormatString);
    w.SetG723Format(job_.Frequency, job_.G723Bits);
    show(txtG723FormatString);
    w.SetG726Format(job_.Frequency, job_.G726Bits);
    show(txtG726FormatString);
}

QString ConvertForm::ShowOpenAudioDialog(const QString &title)
{
    static const QString filter = QStringLiteral("Wav files (*.wav);;"
                                                 "MPEG files (*.mp3 *.mp2 *.mp1 *.mpeg);;"
                                                 "Ogg Vorbis files (*.ogg);;"
                                                 "AVI files (*.avi);;"
                                                 "MPPlus files (*.mpc *.mp+);;"
                                                 "WMA files (*.wma)");
    // A dialog injected through SetOpenFileDialog is used in place of the system dialog, which
    // opens in the home folder.
    if (openFileDialog_)
        return openFileDialog_(title, filter);
    return QFileDialog::getOpenFileName(this, title, QDir::homePath(), filter);
}

void ConvertForm::opFreq_Click(int index)
{
    static const int rates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    // The button index is clamped into the table, so 6 gives 44100 Hz, -1 gives 8000 Hz and 9
    // gives 48000 Hz.
    job_.Frequency = rates[std::clamp(index, 0, 7)];
    AddEventLog(QStringLiteral("프리퀀시설정: ") + QString::number(job_.Frequency) + QStringLiteral(" Hz"),
                2);
    UpdateFormatStrings();
}

void ConvertForm::opChannels_Click(int index)
{
    // Only index 1 gives mono; 0, 2 or any other index gives stereo.
    job_.Channels = index == 1 ? 1 : 2;
    AddEventLog(job_.Channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"), 2);
    UpdateFormatStrings();
}

void ConvertForm::cmbG726Bits_Click()
{
    // Bits are the list index plus one, so the first item gives 1; an empty list (index -1) gives
    // 0.
    job_.G726Bits = cmbG726Bits->currentIndex() + 1;
    UpdateFormatStrings();
    AddEventLog(QStringLiteral("Set G.726 Format parameters "), 2);
}

void ConvertForm::cmbG723Bits_Click()
{
    job_.G723Bits = cmbG723Bits->currentIndex() + 1;
    UpdateFormatStrings();
    AddEventLog(QStringLiteral("Set G.723 Format parameters "), 2);
}

void ConvertForm::udWMAProfile_Change()
{
    job_.WmaProfile = udWMAProfile->value();
    FileW().SetWmaFormat(job_.WmaProfile);
    txtWMAFormatString->setText(Text(FileW().FormatString()));
    AddEventLog(QStringLiteral("WMA 포맷 변수 설정 "), 2);
}

void ConvertForm::chBack_Click()
{
    job_.flgBack = chBack->isChecked() ? 1 : 0;
    AddEventLog(job_.flgBack == 0 ? QStringLiteral("Disable Backward transform")
                                  : QStringLiteral("Enable Backward transform"),
                2);
}

void ConvertForm::cmdACM_Click()
{
    const QString s = ShowOpenAudioDialog(QStringLiteral("Set Format Like Sample"));
    if (s.isEmpty())
        return;
    // A cancelled dialog keeps the earlier sample file and ACM format.
    job_.ACMFileName = s.toStdString();
    FileW().SetFormatLikeFile(job_.ACMFileName);
    Text1->setText(Text(FileW().FormatString()));
    AddEventLog(QStringLiteral("Set ACM Format parameters "), 2);
}

int ConvertForm::RunDialog(QDialog &dialog)
{
    // The dialog comes in front of this window while it is open.
    KeepOnTop(false);
    const int result = RunModalDialog(runModal_, dialog);
    KeepOnTop(true);
    return result;
}

void ConvertForm::cmdMP3_Click()
{
    // The dialog writes into the writer's MP3 settings itself; the log line is added whether it
    // ends with OK or with Cancel.
    ConvertMP3 dialog(this);
    RunDialog(dialog);
    AddEventLog(QStringLiteral("Set MP3 Format parameters "), 2);
}

void ConvertForm::cmdOGG_Click()
{
    ConvertOgg dialog(this);
    RunDialog(dialog);
    AddEventLog(QStringLiteral("Set Ogg Vorbis Format parameters "), 2);
}

void ConvertForm::cmdOpenFile_Click()
{
    const QString s = ShowOpenAudioDialog(QStringLiteral("Wave 파일 열기(Open PCM file)"));
    if (!s.isEmpty())
        txtInputFile->setText(s);
}

void ConvertForm::SetRunning(bool running)
{
    // The options reconfigure the writer the run is using: they wait for it.
    for (QWidget *w : findChildren<QWidget *>()) {
        // Convert stays enabled because it turns into Cancel during a run; the log and progress
        // bar keep updating, and separate windows such as the option dialogs are left alone.
        if (w == cmdConvert || w == viewEvent || w == ProgressConvert || w->isWindow())
            continue;
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) ||
            qobject_cast<QPushButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<UpDown *>(w) ||
            w == txtInputFile)
            w->setEnabled(!running);
    }
}

void ConvertForm::cmdConvert_Click()
{
    // A click during a run reaches this handler through the processEvents hook while Run is still
    // on the stack; it only asks the job to cancel, and the outer call finishes the cleanup when
    // Run returns.
    if (job_.flgConvert) {
        ProgressConvert->setValue(0);
        cmdConvert->setText(QStringLiteral("변환"));
        job_.Cancel();
        return;
    }
    const QString input = txtInputFile->text();
    // A missing or rejected input name shows an error box and leaves the window idle.
    switch (job_.SetInput(input.toStdString())) {
    case audio::ConvertJob::InputCheck::Missing:
        platform::MsgBox(QString::fromStdString(job_.MissingInputText()), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::Critical, this);
        return;
    case audio::ConvertJob::InputCheck::NoDot:
        platform::MsgBox(QStringLiteral("Invalid input file name: ") + input, platform::MsgButtons::Ok,
                         QString(), platform::MsgIcon::Critical, this);
        return;
    case audio::ConvertJob::InputCheck::Ok:
        break;
    }
    const auto boxes = FormatBoxes();
    // FormatBoxes must list the check boxes in the order the job's Checked array indexes its
    // output kinds.
    for (size_t i = 0; i < boxes.size(); ++i)
        job_.Checked[i] = boxes[i]->isChecked();

    cmdConvert->setText(QStringLiteral("취소"));
    SetRunning(true);
    // The progress hook truncates the fraction, so 42.9 shows as 42.
    job_.Hooks.Progress = [this](double p) { ProgressConvert->setValue(int(p)); };
    job_.Hooks.ProcessEvents = [] { QCoreApplication::processEvents(); };
    job_.Hooks.Busy = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    // Run blocks until all checked formats are written or the run is cancelled, pumping events
    // through the hook so the window stays responsive.
    const audio::ConvertJob::Summary s = job_.Run();
    SetRunning(false);
    StatusBar1->clearMessage();
    cmdConvert->setText(QStringLiteral("변환"));
    if (s.Cancelled)
        platform::MsgBox(QStringLiteral("변환을 취소했습니다"), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::Information, this);
    else if (s.Failed > 0)
        platform::MsgBox(QStringLiteral("변환하지 못한 파일이 있습니다. 결과메시지를 확인하세요"),
                         platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, this);
    else
        platform::MsgBox(QStringLiteral("변환파일을 저장했습니다"), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
    // A pending close waits until the run has returned and its result message has been shown.
    if (closeAfterRun_)
        close();
}

} // namespace tavrino::shell
