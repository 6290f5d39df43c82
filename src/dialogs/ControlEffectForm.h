#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavrino::shell {

// The controller-event dialog: a MIDI control-change controller and its first
// data value for the next controller event placed on the score. The caller
// presets DialogResult with a controller number and calls SetData before
// showing it. OK selects the controller tool and hands over the list entry's
// number (128 for direct entry), the number box and the data value in
// DialogResult, DialogParam1 and DialogParam2; cancel, Escape and the close
// box leave -1 in all three.
class ControlEffectForm : public QDialog
{
    Q_OBJECT
public:
    explicit ControlEffectForm(QWidget *parent = nullptr);

    // The list entries, "1.Modulation wheel (data=0~127)" .. "128.콘트롤직접입력 (data=0~127)".
    static const QStringList &Entries();
    // The description of a controller, "" for numbers without one.
    static QString Description(int number);
    static constexpr int kDirectEntry = 128;

    // Selects the entry of the controller number in DialogResult (-1 reads as 1).
    void SetData();

    // Event handlers, public so tests drive the dialog without a modal loop.
    void Combo1_Click();
    void ControlNumberText_Change();
    void FirstDataText_LostFocus();
    void Command1_Click(); // "확인"
    void Command2_Click(); // "취소"

    QComboBox *Combo1 = nullptr;
    QLineEdit *ControlNumberText = nullptr;
    QLineEdit *FirstDataText = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

public slots:
    void reject() override;
};

} // namespace tavrino::shell
