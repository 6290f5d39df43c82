#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QSlider;
class QStatusBar;
class QTimer;
class QToolBar;

namespace tavrino::audio {
class WavePlayer;
struct WaveData;
} // namespace tavrino::audio
namespace tavrino::platform {
class FluidSynthMidiOut;
}

namespace tavrino::shell {

class LevelMeter;
class WaveView;

// "녹음 / 사운드 편집 / 저장": records, plays, edits and saves one wave held by
// the wave player, and controls the sound card's recording line, listen,
// output volume, balance and mute and the microphone line around it.
class DUVUruvIzezov : public QWidget
{
    Q_OBJECT
public:
    // Without a player the window makes one on the system's devices.
    explicit DUVUruvIzezov(QWidget *parent = nullptr);
    DUVUruvIzezov(QWidget *parent, std::unique_ptr<audio::WavePlayer> player);
    ~DUVUruvIzezov() override;

    // How it was opened: 1 plain recording, 2 over the score's playback with
    // the microphone off, 3 the same with the microphone on.
    void SetAction(int16_t action) { action_ = action; }
    int16_t Action() const { return action_; }
    // The line under the controls that tells the user what is going on.
    void ShowMessage(const QString &text);
    void MicOn();
    void MicOff();
    bool MicIsOn() const;
    void NewFile();
    void Play();
    void StopCommand();
    void Record();
    // Arms the recording to start when the score's playback begins.
    void RecordReady();
    bool IsArmed() const;

    // Command procedures of the menus and tool bar.
    void OpenWave();
    void CloseWave();
    void SaveWaveAs();
    void SaveSelectionAs();
    void SaveAsMp3Message();
    void UndoEdit();
    void RedoEdit();
    void CutSelection();
    void CopySelection();
    void PasteSelection();
    void MixPaste();
    void CopyToClipboard();
    void PasteFromClipboard();
    void PasteFromFile();
    void MixFromFile();
    void SelectLeftChannel();
    void SelectRightChannel();
    void ZoomIn();
    void ZoomOut();
    void ZoomFull();
    void RepaintWave();
    void PauseWave();
    void AmplifyUp();
    void AmplifyDown();
    void SilenceSelection();
    void InsertSilence();
    void DeleteSilence();
    void FadeIn();
    void FadeOut();
    void InvertWave();
    void NormalizeWave();
    void ReverseWave();
    void ApplyEcho(int16_t delayMs);
    void mnuEcho4_Click();
    void StretchWave();
    void mnuMergerToStereo_Click();
    // Saves the wave and opens the conversion window on the file; 0 when it
    // opened.
    int ConvertFromMenu();
    // A tool bar click by key: releases the transport buttons first.
    void Toolbar1_ButtonClick(const QString &key);

    void UpdateStatus();
    void ResetDisplay();
    void FillRecordSources();
    void Combo1_Click();

    audio::WavePlayer &Player() { return *player_; }
    bool IsPaused() const { return isPaused_; }
    // The wave file the window shows (empty for a new wave).
    const QString &CurrentFile() const { return currentFile_; }

    // The file dialog (mode 0 open, 1 save) and the input box; tests answer them.
    void SetFileDialog(std::function<QString(const QString &title, int mode)> dialog)
    {
        fileDialog_ = std::move(dialog);
    }
    void
    SetInputBox(std::function<QString(const QString &prompt, const QString &title, const QString &text)> box)
    {
        inputBox_ = std::move(box);
    }
    // The synthesizer the score plays through (by default the MIDI Mapper's),
    // whose sound a recording over the score takes in.
    void SetScoreSynth(std::function<std::shared_ptr<platform::FluidSynthMidiOut>()> synth)
    {
        scoreSynth_ = std::move(synth);
    }
    // The accompaniment the next recording is mixed with and played along
    // with; nullptr: none.
    void SetAccompaniment(std::shared_ptr<const audio::WaveData> accompaniment);
    // Opens the conversion window on a saved file.
    void SetOpenConversion(std::function<void(const QString &path)> open)
    {
        openConversion_ = std::move(open);
    }

    // Button index of the tool bar (1-based, separators counted).
    QAction *ToolbarButton(int index) const;
    QAction *ToolbarKey(const QString &key) const;
    QAction *MenuItem(const QString &text) const;

protected:
    void closeEvent(class QCloseEvent *event) override;
    void showEvent(class QShowEvent *event) override;

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildControls();
    void LoadSequence();
    void ConnectPlayer();
    void ReleaseTransport();
    void PressTransport(const QString &key);
    // Draws the transport buttons as the player stands: play, pause and
    // record stay pressed only while what they started runs (a recording
    // waiting for the score counts), stop only while nothing runs.
    void ShowTransport();
    // Checks the channel item of the channel the effects change, if one.
    void ShowEditChannel();
    // Before the wave is dropped (new, open, close, the window's close): a
    // wave recorded into or edited since it was made, opened or saved is
    // asked about first. False when the user keeps it (cancel, or a save
    // that did not happen).
    bool MayDropWave();
    // The player's new empty wave and the status refresh, without asking.
    void StartNewWave();
    QString ShowWaveFileDialog(const QString &title, int mode);
    // The player's reason why a command failed, in a message box titled with
    // the command.
    void SayWhyNot(const QString &command);
    // Ends an edit command: when the player did not do it, SayWhyNot; then
    // the status refresh.
    void EndEdit(bool done, const QString &command);
    void Timer1_Timer();
    // Ends the wait for the score's playback: the timer and the play
    // command's start of the recording.
    void Disarm();
    void OnFinished();
    // A recording that stopped or could not start for want of memory: the
    // transport stops and the player's reason is said.
    void OnRecordFailed();
    // Says where the take lost sound since this was last said (the device's
    // frames came while nothing took them in): how many seconds, and where
    // in the take, whose later sound follows right after the hole.
    void SayLostSound();
    // That, and a take whose input gave no sound at all.
    void SayWhatTheTakeMissed();
    // A take whose input has given no sound once it has lasted afterFrames
    // says so on the message line; once the input gives sound, the line
    // says again what it said before.
    void SayWhenNoInputCame(int64_t afterFrames);
    // The microphone line of the playback mixer: its index, or -1.
    int FindMicLine();

    std::unique_ptr<audio::WavePlayer> player_;
    bool isPaused_ = false;
    // The frames of the take's holes already said.
    int64_t lostFramesSaid_ = 0;
    // What the message line said before it said the input gave no sound.
    QString lineBeforeNoInput_;
    bool micOn_ = false;
    std::shared_ptr<const audio::WaveData> accompaniment_;
    int16_t action_ = 0;
    QString currentFile_;
    // Closed (종료 or the close box) since it was last shown.
    bool closed_ = false;
    std::function<QString(const QString &title, int mode)> fileDialog_;
    std::function<QString(const QString &prompt, const QString &title, const QString &text)> inputBox_;
    std::function<std::shared_ptr<platform::FluidSynthMidiOut>()> scoreSynth_;
    std::function<void(const QString &path)> openConversion_;

    // The controls, each named after its member (uibase/NamedControls.h).
    QMenuBar *MenuBar = nullptr;
    QToolBar *Toolbar1 = nullptr;
    WaveView *View = nullptr;
    QLineEdit *MSGText = nullptr;
    QCheckBox *MicCheck = nullptr;
    QCheckBox *Check3 = nullptr; // 뮤트
    QSlider *Slider5 = nullptr;  // output volume, top = loud
    QSlider *Slider6 = nullptr;  // balance
    QCheckBox *Check2 = nullptr; // 리슨
    QSlider *Slider7 = nullptr;  // record level, top = loud
    QComboBox *Combo1 = nullptr;
    LevelMeter *LevelL = nullptr;
    LevelMeter *LevelR = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 5> Panels{};
    QTimer *Timer1 = nullptr;
    QAction *leftChannelItem_ = nullptr;
    QAction *rightChannelItem_ = nullptr;
};

// The program folder for the file dialogs: the folder path with a slash.
QString ProgramFolder();
// "take" becomes "take.wav"; a name with ".wav" anywhere (any case) stays.
QString WithWavExtension(const QString &name);
// The value of the echo answer, or -1 when it is refused: the number at the
// start of the text, 10..200, rounded halves to even.
int EchoDelayFromAnswer(const QString &answer);

} // namespace tavrino::shell
