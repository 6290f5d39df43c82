#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tavrino::shell {

class DUVUruvIzezov;

// Recording over a MIDI or MR/MP3 accompaniment: the accompaniment plays
// (through a synthesizer of its own for MIDI) while the wave editor records
// the voice mixed with it.
class RecordForm : public QWidget
{
    Q_OBJECT
public:
    explicit RecordForm(QWidget *parent = nullptr);

    // Makes the check boxes follow the selected option.
    void Option1_Click(int index);
    // 0 accompaniment from a MIDI file, 1 from an MR or MP3 file.
    int Accompaniment() const { return accompaniment_; }
    // Ends an accompaniment recording.
    void dmStop();

    void Command1_Click();
    void Command3_Click();
    void RecordBTN_Click();
    void ProcessTimer_Timer();

    // What the window uses of the main window: the wave editor, the release
    // and the re-opening of the MIDI output, the file dialog (tests answer
    // it) and the sound font of the MIDI accompaniment.
    struct Hooks
    {
        std::function<DUVUruvIzezov *()> Editor;
        std::function<void()> device_close;
        std::function<void()> device_Click0;
        std::function<QString(const QString &title, const QString &filter)> OpenDialog;
        std::function<QString()> SoundFont;
    };
    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Selects option `index` and runs the option's click.
    void SelectOption(int index);
    // The full paths of the chosen files (the boxes show the bare names).
    const QString &MidiFilePath() const { return midiFilePath_; }
    const QString &Mp3Path() const { return mp3Path_; }

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    int accompaniment_ = 0;
    Hooks hooks_;
    QString midiFilePath_;
    QString mp3Path_;
    int32_t recordElapsedMs_ = 0;

    // The controls, each named after its member (uibase/NamedControls.h).
    std::array<QRadioButton *, 2> Option1{};
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QLineEdit *MidiFileText = nullptr;
    QLineEdit *Mp3Text = nullptr;
    QPushButton *RecordBTN = nullptr;
    QPushButton *StopBTN = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *ProgressLabel = nullptr;
    QTimer *ProcessTimer = nullptr;
};

} // namespace tavrino::shell
