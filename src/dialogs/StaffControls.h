#pragma once

// The staff-property controls the three staff dialogs share (the new-score
// staff page, the add-staff dialog and the staff settings): instrument list,
// staff shape and clef boxes, key list, default velocity, volume and pan
// with arrows and sliders, transposition with arrows and octave buttons, and
// the MIDI channel. Each dialog builds the parts it has.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

namespace tavrino::shell {

class UpDown;

// The key list's items, index = key signature 0..14.
const std::array<QString, 15> &KeyListItems();
// Clef code of clef box i (treble, bass, tenor, alto, soprano) and the
// clef's name in the staff list.
int16_t ClefOfBox(int box);
QString ClefName(int16_t clef);
// The channel warning, shown once when a channel is taken already.
QString ChannelInUseMessage();
// The number a text starts with, limited to lo..hi.
int ClampedNumber(const QString &text, int lo, int hi);

struct StaffControlsOptions
{
    bool NewScoreItems = false; // "(n)name" instead of "name(n)"
    bool Shape = true;          // shape options and clef boxes
    bool ClefClickSelectsSingle = false;
    int TranspositionRange = 24;
    bool OctaveButtons = false;
    bool ChannelList = true; // "0".."15" list, else a text box
};

class StaffControls : public QObject
{
    Q_OBJECT
public:
    StaffControls(QWidget *parent, const StaffControlsOptions &options);

    // Adds the controls in rows of the grid from `row` on; returns the next row.
    int AddTo(QGridLayout *grid, int row);

    // Values as the dialogs hand them over.
    uint8_t Program() const;
    bool TwoPart() const;
    int16_t Clef() const; // first ticked box, -3 for a two-part staff
    uint8_t Key() const;
    uint8_t Velocity() const;
    uint8_t Volume() const;
    uint8_t Pan() const;
    int16_t Transposition() const;
    uint8_t Channel() const;

    // The entries as the boxes show them, for the new-score page's staff list.
    QString KeyEntry() const;
    QString VelocityEntry() const;
    QString VolumeEntry() const;
    QString ChannelEntry() const;

    // Presets: each shows the value in its box (and arrows), as a dialog
    // opens or shows a staff. SetShape ticks the shape option alone; the
    // clef boxes follow StaffDrawOption_Click.
    void SetProgram(int program);
    void SetShape(bool twoPart);
    void SetKey(int key);
    void SetVelocity(int velocity);
    void SetVolume(int volume);
    void SetPan(int pan);
    void SetTransposition(int semitones);
    void SetChannel(int channel);

    // Handlers, public so tests drive them.
    void VolumeText_Change();
    void LeftPanText_Change();
    void VelocityCombo_LostFocus();
    void ClerfCheck_Click(int index);
    void StaffDrawOption_Click(int index);
    void OctaveStep(int direction); // +1 "+1 옥타브", -1 "-1 옥타브"

signals:
    // The user picked an instrument or a channel from the list.
    void InstrumentActivated();
    void ChannelActivated();

private:
    QComboBox *SelectInstrument = nullptr;
    std::array<QRadioButton *, 2> StaffDrawOption{};
    std::array<QCheckBox *, 5> ClerfCheck{};
    QComboBox *JoCombo = nullptr;
    QComboBox *VelocityCombo = nullptr;
    QLineEdit *VolumeText = nullptr;
    UpDown *VolumeUpDown = nullptr;
    QSlider *Slider1 = nullptr;
    QLineEdit *LeftPanText = nullptr;
    UpDown *LeftPanUpDown = nullptr;
    QSlider *Slider2 = nullptr;
    QLineEdit *TranspositionText = nullptr;
    UpDown *TranspositionUpDown = nullptr;
    QPushButton *PlusCMD = nullptr;
    QPushButton *MinusCMD = nullptr;
    QComboBox *ChannelCombo = nullptr;
    QLineEdit *ChannelText = nullptr;

    StaffControlsOptions options_;
    QWidget *parent_;
    bool syncing_ = false;
};

} // namespace tavrino::shell
