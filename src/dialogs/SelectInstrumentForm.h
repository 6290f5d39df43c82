#pragma once

#include "model/Records.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace tavrino::shell {

class StaffControls;

// New-score wizard, page 2: the list of staves of the new score. Each row
// is one staff (or a two-part piano staff) with instrument, clef, key,
// velocity, volume, pan, transposition and channel. "악보 작성 및 연주 시작"
// hands the rows over in StaffTable(1..n), StaffCount = DialogResult = n;
// "취소" and the close box leave DialogResult 0.
class SelectInstrumentForm : public QDialog
{
    Q_OBJECT
public:
    explicit SelectInstrumentForm(QWidget *parent = nullptr);

    // Shows the page through `run` and returns the staff entries it handed
    // over (the first is entry 1), each as the staff table holds it after
    // the page: the fields the page has no column for carry over from the
    // table's earlier contents. nullopt when cancelled. The hand-over values
    // keep the result as the page left it.
    static std::optional<std::vector<model::ScoreStaff>> Ask(const ModalRunner &run,
                                                             QWidget *parent = nullptr);

    void AddInstrument_Click();
    void DeleteCMD_Click();
    void NextCMD_Click();
    void CancelCMD_Click();
    void SelectInstrument_Click();
    void ChannelCombo_Click();
    // Fills the list from StaffTable(1..StaffCount).
    void SetInitValue();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SizeColumns();

    StaffControls *Controls = nullptr;
    QTreeWidget *ListView3 = nullptr;
    QPushButton *AddInstrument = nullptr;
    QPushButton *DeleteCMD = nullptr;
    QPushButton *NextCMD = nullptr;
    QPushButton *CancelCMD = nullptr;
};

} // namespace tavrino::shell
