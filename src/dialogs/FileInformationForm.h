#pragma once

#include "dialogs/ScoreInfoBoxes.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrino::shell {

class UpDown;

// New-score wizard, page 1: title, author, composer, subtitle, start tempo,
// staff spacing and time signature. Hands its values over in the process-wide
// Info* values and DialogResult (1 next, 0 cancel); Ask presets
// DialogResult to 0, so closing the window with its close box reads as cancel.
class FileInformationForm : public QDialog
{
    Q_OBJECT
public:
    explicit FileInformationForm(QWidget *parent = nullptr);

    // What "다음 >>" hands over in the Info* values.
    struct Choice
    {
        std::string Title, Author, Composer, Subtitle, Comment;
        int16_t ShowTitle = 0;
        int16_t Tempo = 0;
        uint8_t TimeNumerator = 0, TimeDenominator = 0;
        uint8_t SpaceAbove = 0, SpaceBelow = 0;
        bool operator==(const Choice &) const = default;
        // Writes the values into the Info* values of `setup`.
        void WriteTo(model::ScoreInfoHandOver &setup) const;
    };

    // Shows the page through `run` and returns its values; nullopt when
    // cancelled. The hand-over values keep the result as the page left it.
    static std::optional<Choice> Ask(const ModalRunner &run, QWidget *parent = nullptr);

    static QString HelpText();

    // Event handlers, public so that tests drive the page without a modal loop.
    void Command1_Click(); // "다음 >>"
    void Command2_Click(); // "취소"
    void TempoText_LostFocus();
    void UpDown1_Change();
    void UpperText_LostFocus();
    void LowerText_LostFocus();
    void BeatText_GotFocus(int index);
    void BeatText_LostFocus(int index);
    void Option1_Click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int SelectedOption() const;

    QLineEdit *TitleText = nullptr;
    QLineEdit *AuthorText = nullptr;
    QLineEdit *ComposerText = nullptr;
    QLineEdit *SubtitleText = nullptr;
    QLineEdit *TempoText = nullptr;
    UpDown *UpDown1 = nullptr;
    QLineEdit *UpperText = nullptr;
    QLineEdit *LowerText = nullptr;
    std::array<QRadioButton *, 5> Option1{};
    std::array<QLineEdit *, 2> BeatText{};
    QLabel *HelpLabel = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    ScoreInfoBoxes boxes_;
    QButtonGroup *optionGroup_ = nullptr;
};

} // namespace tavrino::shell
