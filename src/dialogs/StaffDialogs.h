#pragma once

// The add-staff dialog ("AddStaffForm"), the staff-settings dialog
// ("InstrumentForm") and the accompaniment options ("AutoGenForm").

#include "model/Records.h"
#include "model/Score.h"
#include "staves/AutoAccomp.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrino::shell {

class StaffControls;
class UpDown;

class AddStaffForm : public QDialog
{
    Q_OBJECT
public:
    // channelInUse: whether a staff of the score plays on a channel.
    AddStaffForm(int proposedChannel, std::function<bool(int)> channelInUse, QWidget *parent = nullptr);

    // Shows the dialog through `run` for a staff added to `score`, titled
    // `caption`, and returns the staff entry it handed over; nullopt when
    // cancelled. The entry starts as a copy of the score's staff 1 (the
    // staff table of the hand-over values holds the score's staves while the
    // dialog is open), so the fields the dialog has no box for come from
    // there. The hand-over values keep the result as the dialog left it.
    static std::optional<model::ScoreStaff> Ask(const ModalRunner &run, const model::Score &score,
                                                const QString &caption, QWidget *parent = nullptr);

    // Presets after loading: instrument 24, velocity "54", the key item.
    void SetInitValue(int jopyo);
    void ChannelCombo_Click();
    void Command1_Click(); // "보표추가": StaffTable(1), StaffCount 1, DialogResult 1
    void Command2_Click(); // "취소"

private:
    StaffControls *Controls = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    std::function<bool(int)> inUse_;
};

class InstrumentForm : public QDialog
{
    Q_OBJECT
public:
    // table: the edit copy of the staves (1..count); current: the staff shown first.
    InstrumentForm(std::vector<model::ScoreStaff> &table, int count, int current, QWidget *parent = nullptr);

    // What "설정" hands over: the staff confirmed and the edit copy of the
    // staves (1..count) with its settings.
    struct Settings
    {
        int Staff = 0;
        std::vector<model::ScoreStaff> Table;
    };

    // The settings dialog through `run` over a copy of the score's staves,
    // showing staff `current` first; nullopt when cancelled. `resetVelocity`
    // is the "지금 자동으로 재 설정" button's work.
    static std::optional<Settings> Ask(const ModalRunner &run, const model::Score &score, int current,
                                       std::function<void(int staff, int velocity)> resetVelocity,
                                       QWidget *parent = nullptr);
    // The dialog in deletion mode; the staff chosen for deletion, nullopt
    // when cancelled.
    static std::optional<int16_t> AskDeletion(const ModalRunner &run, const model::Score &score, int current,
                                              QWidget *parent = nullptr);

    // Deletion mode shows "삭제" instead of "설정".
    void SetAction(bool deleting);
    void ShowStaffSettings(int s);
    void Command1_Click();      // "설정"
    void Command2_Click();      // "취소"
    void DeleteCommand_Click(); // "삭제"
    void Command3_Click();      // "지금 자동으로 재 설정"

private:
    // The staff confirmed with "설정" or chosen for deletion; -1 cancelled, 0 none yet.
    int ConfirmedStaff = 0;
    int DeletedStaff = 0;
    // Resets the velocity of every note of a staff ("재설정_스태프_벨로서티").
    std::function<void(int staff, int velocity)> ResetStaffVelocity;

    StaffControls *Controls = nullptr;
    QComboBox *StaffCombo = nullptr;
    QLabel *iName = nullptr;
    QLineEdit *NameText = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *DeleteCommand = nullptr;
    QPushButton *Command3 = nullptr;
    std::vector<model::ScoreStaff> &table_;
    int count_;
    int shown_ = 0; // the staff on show; 0 after the range message
};

class AutoGenForm : public QDialog
{
    Q_OBJECT
public:
    explicit AutoGenForm(QWidget *parent = nullptr);

    // Shows the options through `run` and returns the spacing and the
    // pattern that replaces every chord's own (-1 none); nullopt when
    // cancelled. DialogParam1 and DialogParam2 keep the result as the dialog
    // left it.
    static std::optional<staves::AccompOptions> Ask(const ModalRunner &run, QWidget *parent = nullptr);

    void Check1_Click();
    void POption_Click(int index);
    void AccXText_Change();
    void Command1_Click(); // spacing into DialogParam1
    void Command2_Click(); // DialogParam1 0

private:
    QCheckBox *Check1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::array<QRadioButton *, 42> POption{};
    QLineEdit *AccXText = nullptr;
    UpDown *UpDown3 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace tavrino::shell
