#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace tavrino::shell {

// New-score wizard, page 2, in its simplest form: one staff with an
// instrument, a clef (or the two-part piano staff) and a MIDI channel. On
// "악보 작성 및 연주 시작" it leaves the staff in StaffTable(1), StaffCount 1
// and DialogResult = StaffCount; "취소" leaves DialogResult 0.
class SelectInstrumentForm : public QDialog
{
    Q_OBJECT
public:
    explicit SelectInstrumentForm(QWidget *parent = nullptr);

    void NextCMD_Click();
    void CancelCMD_Click();
    void SelectInstrument_Click();

    QComboBox *SelectInstrument = nullptr;
    QComboBox *ClefCombo = nullptr; // item data: the clef code, -3 the two-part staff
    QComboBox *ChannelCombo = nullptr;
    QPushButton *NextCMD = nullptr;
    QPushButton *CancelCMD = nullptr;
};

} // namespace tavrino::shell
