#pragma once

#include "dialogs/ScoreInfoBoxes.h"
#include "edit/ScoreInfo.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrino::shell {

class UpDown;

// The score-information dialog of an open score: title, author, composer,
// subtitle, start tempo and staff spacing. The score window fills it
// (SetFileInfo) before it is shown; OK hands the values over in the
// process-wide Info* values with DialogResult 1, cancel and the close box
// leave DialogResult 0 from the load step.
class FileInfoForm : public QDialog
{
    Q_OBJECT
public:
    explicit FileInfoForm(QWidget *parent = nullptr);
    ~FileInfoForm() override;

    // The dialog while it is loaded (the newest one), nullptr otherwise: the
    // score window's SetFileInfo fills this one.
    static FileInfoForm *Current();

    // Fills the boxes, the comment and the title-block switch the dialog
    // hands back unchanged.
    void Fill(const edit::FileInfoBoxes &boxes);

    // Event handlers, public so tests drive the dialog without a modal loop.
    void Command1_Click(); // "확인"
    void Command2_Click(); // "취소"
    void TempoText_LostFocus();
    void UpDown1_Change();
    void UpperText_LostFocus();
    void LowerText_LostFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *TitleText = nullptr;
    QLineEdit *AuthorText = nullptr;
    QLineEdit *CopyrightText1 = nullptr; // composer and lyricist
    QLineEdit *CopyrightText2 = nullptr; // subtitle
    QLineEdit *CommentText = nullptr;    // not shown; carries the comment through
    QLineEdit *TempoText = nullptr;
    UpDown *UpDown1 = nullptr;
    QLineEdit *UpperText = nullptr;
    QLineEdit *LowerText = nullptr;
    QCheckBox *Check1 = nullptr; // not shown; carries the title-block switch through
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    ScoreInfoBoxes boxes_;
};

} // namespace tavrino::shell
