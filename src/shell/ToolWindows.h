#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QLineEdit;
class QRadioButton;
class QToolBar;
class QAction;

namespace tavrino::shell {

// Tool windows whose subsystems arrive later. Each is a real window with its
// caption and its controls laid out; controls whose work is not built yet are
// disabled, so nothing pretends to record or log in.

// The wave editor: records, plays and edits one wave.
class DUVUruvIzezov : public QWidget
{
    Q_OBJECT
public:
    explicit DUVUruvIzezov(QWidget *parent = nullptr);

    // How it was opened: 1 plain recording, 2 over the score's playback with
    // the microphone off, 3 the same with the microphone on.
    int16_t Action = 0;
    void MicOn() { micOn_ = true; }
    void MicOff() { micOn_ = false; }
    bool MicIsOn() const { return micOn_; }
    // Arms the recording to start when the score's playback begins.
    void RecordReady() { armed_ = true; }
    bool IsArmed() const { return armed_; }

    QLineEdit *MSGText = nullptr;
    QToolBar *Toolbar1 = nullptr;
    // Button 9 of its tool bar (1-based).
    QAction *ToolbarButton(int index) const;

private:
    bool micOn_ = false;
    bool armed_ = false;
};

// Recording over a MIDI or MR/MP3 accompaniment.
class RecordForm : public QWidget
{
    Q_OBJECT
public:
    explicit RecordForm(QWidget *parent = nullptr);
    std::array<QRadioButton *, 2> Option1{};
    // 0 accompaniment from a MIDI file, 1 from an MR or MP3 file.
    void Option1_Click(int index);
    int Accompaniment() const { return accompaniment_; }

private:
    int accompaniment_ = 0;
};

} // namespace tavrino::shell
