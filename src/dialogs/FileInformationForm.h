#pragma once

#include "dialogs/ScoreInfoBoxes.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrino::shell {

class UpDown;

// New-score wizard, page 1: title, author, composer, subtitle, start tempo,
// staff spacing and time signature. Hands its values over in the process-wide
// Info* values and DialogResult (1 next, 0 cancel); the caller presets
// DialogResult to 0, so closing the window with its close box reads as cancel.
class FileInformationForm : public QDialog
{
    Q_OBJECT
public:
    explicit FileInformationForm(QWidget *parent = nullptr);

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int SelectedOption() const;
    ScoreInfoBoxes boxes_;
    QButtonGroup *optionGroup_ = nullptr;
};

} // namespace tavrino::shell
