#pragma once

#include "audio/ConvertJob.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTreeWidget;

namespace tavrino::shell {

class UpDown;

// "MP3 및 오디오 파일 변환": turns one recording into every checked audio
// format (and back into PCM WAV when asked), logging each step. One window
// at a time; it stays on top at the screen's top-left corner.
class ConvertForm : public QWidget
{
    Q_OBJECT
public:
    explicit ConvertForm(QWidget *parent = nullptr);
    ~ConvertForm() override;

    // The window while it is open, nullptr otherwise.
    static ConvertForm *Current();

    audio::ConvertJob &Job() { return job_; }
    audio::AudioFile &FileW() { return job_.FileW; }

    // Names the file the next run converts.
    void SetInputFile(const QString &path);

    void AddEventLog(const QString &text, int icon);
    void UpdateFormatStrings();
    // The open-file dialog for audio; empty when cancelled.
    QString ShowOpenAudioDialog(const QString &title);

    // Event handlers, public so tests drive the window without a modal loop.
    void opFreq_Click(int index);
    void opChannels_Click(int index);
    void cmbG726Bits_Click();
    void cmbG723Bits_Click();
    void udWMAProfile_Change();
    void chBack_Click();
    void cmdACM_Click();
    void cmdMP3_Click();
    void cmdOGG_Click();
    void cmdOpenFile_Click();
    void cmdConvert_Click();

    // How the option dialogs and the file dialog are shown (tests answer
    // them); by default exec() and the system's file dialog.
    void SetRunModal(ModalRunner run) { runModal_ = std::move(run); }
    void SetOpenFileDialog(std::function<QString(const QString &title, const QString &filter)> dialog)
    {
        openFileDialog_ = std::move(dialog);
    }

    // The option dialogs' Apply: shows the writer's MP3 format (and the MP2
    // format, which follows it) or its Ogg Vorbis format.
    void ShowMp3Format();
    void ShowOggFormat();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void KeepOnTop(bool onTop);
    void SetRunning(bool running);
    std::array<QCheckBox *, audio::kOutputKindCount> FormatBoxes() const;
    int RunDialog(QDialog &dialog);

    audio::ConvertJob job_;
    bool closeAfterRun_ = false;
    ModalRunner runModal_;
    std::function<QString(const QString &title, const QString &filter)> openFileDialog_;

    // The controls, each named after its member (uibase/NamedControls.h).
    QLineEdit *txtInputFile = nullptr;
    QPushButton *cmdOpenFile = nullptr;
    QCheckBox *chACM = nullptr;
    QCheckBox *chWMA = nullptr;
    QCheckBox *chMP3 = nullptr;
    QCheckBox *chMP2 = nullptr;
    QCheckBox *chOGG = nullptr;
    QCheckBox *chGSM = nullptr;
    QCheckBox *chDSP = nullptr;
    QCheckBox *chADPCM = nullptr;
    QCheckBox *chVOX = nullptr;
    QCheckBox *chG726 = nullptr;
    QCheckBox *chG723 = nullptr;
    QCheckBox *chULAW = nullptr;
    QLineEdit *txtWMAFormatString = nullptr;
    UpDown *udWMAProfile = nullptr;
    QLineEdit *txtWMAProfile = nullptr;
    QLineEdit *txtMP3FormatString = nullptr;
    QPushButton *cmdMP3 = nullptr;
    QLineEdit *Text1 = nullptr; // the ACM format
    QPushButton *cmdACM = nullptr;
    QLineEdit *txtOGGFormatString = nullptr;
    QPushButton *cmdOGG = nullptr;
    QComboBox *cmbG726Bits = nullptr;
    QComboBox *cmbG723Bits = nullptr;
    QLineEdit *txtG726FormatString = nullptr;
    QLineEdit *txtG723FormatString = nullptr;
    QLineEdit *txtMP2FormatString = nullptr;
    QLineEdit *txtULAWFormatString = nullptr;
    QLineEdit *txtADPCMFormatString = nullptr;
    QLineEdit *txtGSMFormatString = nullptr;
    QLineEdit *txtVOXFormatString = nullptr;
    QLineEdit *txtDSPFormatString = nullptr;
    std::array<QRadioButton *, 8> opFreq{};
    std::array<QRadioButton *, 3> opChannels{}; // 1 mono, 2 stereo
    QPushButton *cmdConvert = nullptr;
    QCheckBox *chBack = nullptr;
    QProgressBar *ProgressConvert = nullptr;
    QTreeWidget *viewEvent = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};

// Opens the conversion window (or brings the open one to the front).
ConvertForm *ShowConvertForm(QWidget *parent = nullptr);

} // namespace tavrino::shell
