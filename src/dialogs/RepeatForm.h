#pragma once

#include "uibase/ModalRunner.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavrino::shell {

// The repeat-sign dialog: which repeat bar, ending or navigation mark the
// next click on a measure sets. OK selects the repeat tool and hands over the
// option in DialogResult and the measures under the first ending in
// DialogParam1; cancel and the close box leave DialogResult -1.
class RepeatForm : public QDialog
{
    Q_OBJECT
public:
    // What OK hands over.
    struct Choice
    {
        int16_t Option = 0;              // 0..3, 8..14
        int16_t FirstEndingMeasures = 1; // measures under the first ending
        bool operator==(const Choice &) const = default;
    };

    // Shows the dialog through `run` and returns its choice; nullopt when
    // cancelled. The hand-over values keep the result as the dialog left it.
    static std::optional<Choice> Ask(const ModalRunner &run, QWidget *parent = nullptr);

    // Options 0..3 (repeat bars, endings) and 8..14 (signs and words).
    static constexpr int kOptions = 15;
    static bool IsOption(int index) { return (index >= 0 && index <= 3) || (index >= 8 && index < kOptions); }

    explicit RepeatForm(QWidget *parent = nullptr);

    // The option OK hands over: the last one clicked, 0 before any click.
    int ChosenOption() const { return chosen_; }

    // Event handlers, public so tests drive the dialog without a modal loop.
    void RepeatOption_Click(int index);
    void eaText_GotFocus();
    void eaText_LostFocus();
    void Command1_Click(); // "선택"
    void Command2_Click(); // "취소"

private:
    std::array<QToolButton *, kOptions> RepeatOption{}; // nullptr at 4..7
    QLineEdit *eaText = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    int chosen_ = 0;
};

} // namespace tavrino::shell
