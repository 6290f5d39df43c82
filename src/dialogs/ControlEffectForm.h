#pragma once

#include "uibase/ModalRunner.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavrino::shell {

// The controller-event dialog: a MIDI control-change controller and its first
// data value for the next controller event placed on the score. Ask presets
// DialogResult with a controller number and calls SetData before showing it. OK selects the controller tool
// and hands over the list entry's number (128 for direct entry), the number box and the data value in
// DialogResult, DialogParam1 and DialogParam2; cancel, Escape and the close
// box leave -1 in all three.
class ControlEffectForm : public QDialog
{
    Q_OBJECT
public:
    explicit ControlEffectForm(QWidget *parent = nullptr);

    // What OK hands over.
    struct Choice
    {
        int16_t Entry = 0;  // the list entry's number, kDirectEntry for direct entry
        int16_t Number = 0; // controller 1..127
        int16_t Value = 0;  // first data value 0..127
        bool operator==(const Choice &) const = default;
    };

    // Shows the dialog through `run` with the entry of `controller` selected
    // (none: the load step's first entry) and returns its choice; nullopt
    // when cancelled or closed unconfirmed. The hand-over values keep the
    // result as the dialog left it.
    static std::optional<Choice> Ask(const ModalRunner &run, QWidget *parent = nullptr,
                                     std::optional<int16_t> controller = std::nullopt);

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

public slots:
    void reject() override;

private:
    QComboBox *Combo1 = nullptr;
    QLineEdit *ControlNumberText = nullptr;
    QLineEdit *FirstDataText = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace tavrino::shell
