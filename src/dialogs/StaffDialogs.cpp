/*
 * Builds three modal Qt dialogs for staves: one adds a staff, one edits or deletes an existing
 * staff's instrument settings, and one picks the accompaniment spacing and replacement pattern.
 * Each static Ask builds its form, runs it through RunModalDialog and reads the result back
 * afterwards. AddStaffForm and AutoGenForm return their results through the process-wide hand-over
 * records (the staff table, DialogResult, DialogParam1 and DialogParam2). InstrumentForm edits a
 * caller-owned copy of the staves by reference and reports through its ConfirmedStaff and
 * DeletedStaff fields, with DialogResult as well. Ask must reset the hand-over result before
 * running, because only the confirming buttons write it, and closing the window writes nothing.
 */
#include "dialogs/StaffDialogs.h"

#include "dialogs/StaffControls.h"
#include "model/CursorTag.h"
#include "model/DialogHandOver.h"
#include "model/InstrumentNames.h"
#include "model/ScoreInfoHandOver.h"
#include "platform/MessageBox.h"
#include "staves/AccompPattern.h"
#include "staves/AutoAccomp.h"
#include "staves/StaffEdit.h"
#include "uibase/NamedControls.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tavrino::shell {

namespace {

// Right-aligns the buttons: the leading stretch takes the spare width, and the buttons follow in
// the order given.
QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

// The score's staves 1..StaffDataCount into table, their count into count.
void CopyStavesTo(const model::Score &score, std::vector<model::ScoreStaff> &table, int16_t &count)
{
    count = score.StaffDataCount;
    // Index 0 is skipped because staves are numbered from 1. Both vector sizes stop the copy
    // early, so count can exceed what was copied: StaffDataCount 5 into a table of size 4 copies
    // staves 1..3 but still reports 5.
    for (int s = 1; s <= count && s < int(table.size()) && s < int(score.StaffData.size()); ++s)
        table[std::size_t(s)] = score.StaffData[std::size_t(s)];
}

} // namespace

// ---------------------------------------------------------------- add staff

AddStaffForm::AddStaffForm(int proposedChannel, std::function<bool(int)> channelInUse, QWidget *parent)
    : QDialog(parent), inUse_(std::move(channelInUse))
{
    setObjectName(QStringLiteral("AddStaffForm"));
    setModal(true);
    // StaffControls supplies the boxes that Command1_Click reads back; AddTo places them in the
    // grid starting at row 0.
    Controls = new StaffControls(this, StaffControlsOptions{});
    Controls->SetKey(1);
    auto *grid = new QGridLayout;
    Controls->AddTo(grid, 0);
    Command1 = new QPushButton(QStringLiteral("보표추가"), this);
    Command2 = new QPushButton(QStringLiteral("취소"), this);
    Command1->setDefault(true);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(ButtonRow({Command1, Command2}));
    Controls->setObjectName(QStringLiteral("Controls"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &AddStaffForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &AddStaffForm::Command2_Click);
    // The proposal is clamped to channels 0..15 and checked once straight away, so an occupied
    // proposal warns as the dialog opens. The signal is connected only afterwards, so later
    // choices by the user run the same check.
    Controls->SetChannel(std::clamp(proposedChannel, 0, 15));
    ChannelCombo_Click();
    connect(Controls, &StaffControls::ChannelActivated, this, &AddStaffForm::ChannelCombo_Click);
}

std::optional<model::ScoreStaff> AddStaffForm::Ask(const ModalRunner &run, const model::Score &score,
                                                   const QString &caption, QWidget *parent)
{
    model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    CopyStavesTo(score, setup.StaffTable, setup.StaffCount);
    // The lambda holds score by reference, and it is used only while form exists inside this call.
    AddStaffForm form(
        staves::LowestFreeChannel(score), [&score](int c) { return staves::ChannelInUse(score, c); }, parent);
    form.setWindowTitle(caption);
    form.SetInitValue(0);
    // Only Command1_Click writes 1, so cancelling, pressing Escape or closing the window leaves 0
    // and Ask returns nullopt.
    dialogs.DialogResult = 0;
    RunModalDialog(run, form);
    if (dialogs.DialogResult == 0)
        return std::nullopt;
    // Returns a copy of entry 1; the hand-over table keeps the same values afterwards.
    return setup.StaffTable[1];
}

// jopyo is clamped to 0..14 before it selects the key item; Ask passes 0.
void AddStaffForm::SetInitValue(int jopyo)
{
    Controls->SetProgram(staves::kNewStaffProgram);
    Controls->SetVelocity(staves::kNewStaffVelocity);
    Controls->SetKey(std::clamp(jopyo, 0, 14));
}

// Only warns: the channel stays selected and Command1_Click still accepts it. An empty inUse_
// skips the check.
void AddStaffForm::ChannelCombo_Click()
{
    if (inUse_ && inUse_(Controls->Channel()))
        platform::MsgBox(ChannelInUseMessage(), platform::MsgButtons::Ok, QStringLiteral(" "),
                         platform::MsgIcon::None, this);
}

// Overwrites hand-over entry 1 field by field from the boxes. The two names are looked up from the
// program number, so both follow the chosen instrument. StaffKind is 2 for two-part and 1
// otherwise. StaffCount 1 and DialogResult 1 tell Ask that exactly one staff is handed over.
void AddStaffForm::Command1_Click()
{
    model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    model::ScoreStaff &e = setup.StaffTable[1];
    const int program = Controls->Program();
    // The program is narrowed to a byte, as ScoreStaff stores it.
    e.Program = uint8_t(program);
    e.DisplayName = model::InstrumentDisplayName(program);
    e.InstrumentName = model::InstrumentShortNames(program);
    e.StaffKind = Controls->TwoPart() ? 2 : 1;
    e.Clef = Controls->Clef();
    e.KeySignature = Controls->Key();
    e.Velocity = Controls->Velocity();
    e.Volume = Controls->Volume();
    e.Pan = Controls->Pan();
    e.Channel = Controls->Channel();
    e.Transposition = Controls->Transposition();
    setup.StaffCount = 1;
    dialogs.DialogResult = 1;
    accept();
}

void AddStaffForm::Command2_Click()
{
    model::TheDialogHandOver().DialogResult = 0;
    reject();
}

// ---------------------------------------------------------------- staff settings

InstrumentForm::InstrumentForm(std::vector<model::ScoreStaff> &table, int count, int current, QWidget *parent)
    : QDialog(parent), table_(table), count_(count)
{
    setObjectName(QStringLiteral("InstrumentForm"));
    setWindowTitle(QStringLiteral(" 악기설정 및 보표자료 일괄 변경"));
    setModal(true);
    StaffControlsOptions options;
    options.Shape = false;
    options.OctaveButtons = true;
    options.ChannelList = false;
    Controls = new StaffControls(this, options);
    StaffCombo = new QComboBox(this);
    // Item s sits at index s-1, which ShowStaffSettings relies on. The combo is disabled, so the
    // staff on show stays the one passed as current.
    for (int s = 1; s <= count; ++s)
        StaffCombo->addItem(QString::number(s));
    StaffCombo->setEditable(true);
    StaffCombo->setEditText(QStringLiteral("1"));
    StaffCombo->setEnabled(false);
    iName = new QLabel(this);
    NameText = new QLineEdit(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("스태프(보표) 번호"), this), 0, 0);
    grid->addWidget(StaffCombo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("현재설정된 악기"), this), 1, 0);
    grid->addWidget(iName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("단축 악기명 변경"), this), 2, 0);
    grid->addWidget(NameText, 2, 1);
    Controls->AddTo(grid, 3);
    Command1 = new QPushButton(QStringLiteral("설정"), this);
    Command2 = new QPushButton(QStringLiteral("취소"), this);
    DeleteCommand = new QPushButton(QStringLiteral("삭제"), this);
    Command3 = new QPushButton(QStringLiteral("지금 자동으로 재 설정"), this);
    // The delete button starts hidden; SetAction(true) swaps it in for the confirm button in
    // deletion mode.
    DeleteCommand->hide();
    Controls->setObjectName(QStringLiteral("Controls"));
    StaffCombo->setObjectName(QStringLiteral("StaffCombo"));
    iName->setObjectName(QStringLiteral("iName"));
    NameText->setObjectName(QStringLiteral("NameText"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    DeleteCommand->setObjectName(QStringLiteral("DeleteCommand"));
    Command3->setObjectName(QStringLiteral("Command3"));
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(ButtonRow({Command3, Command1, DeleteCommand, Command2}));
    connect(Command1, &QPushButton::clicked, this, &InstrumentForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &InstrumentForm::Command2_Click);
    connect(DeleteCommand, &QPushButton::clicked, this, &InstrumentForm::DeleteCommand_Click);
    connect(Command3, &QPushButton::clicked, this, &InstrumentForm::Command3_Click);
    // Loads staff current into the boxes. An out-of-range current leaves shown_ at 0 and shows the
    // range message while the dialog is still being built.
    ShowStaffSettings(current);
}

std::optional<InstrumentForm::Settings> InstrumentForm::Ask(const ModalRunner &run, const model::Score &score,
                                                            int current,
                                                            std::function<void(int, int)> resetVelocity,
                                                            QWidget *parent)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    Settings settings;
    // Sized to kStaffTableLast+1 so that index kStaffTableLast is valid; entries past count stay
    // default-constructed.
    settings.Table.resize(model::ScoreInfoHandOver::kStaffTableLast + 1);
    int16_t count = 0;
    // The form edits settings.Table by reference, so whatever ConfirmStaffSettings writes is
    // already in the returned Table.
    CopyStavesTo(score, settings.Table, count);
    InstrumentForm form(settings.Table, count, current, parent);
    form.ResetStaffVelocity = std::move(resetVelocity);
    dialogs.DialogResult = 0;
    RunModalDialog(run, form);
    // Command1_Click sets DialogResult 1 together with ConfirmedStaff = shown_, which is at least
    // 1. Cancel sets -1, so any value below 1 means no result.
    if (dialogs.DialogResult == 0 || form.ConfirmedStaff < 1)
        return std::nullopt;
    settings.Staff = form.ConfirmedStaff;
    return settings;
}

std::optional<int16_t> InstrumentForm::AskDeletion(const ModalRunner &run, const model::Score &score,
                                                   int current, QWidget *parent)
{
    // A local table is used because only the staff number is returned; values edited in the boxes
    // are discarded.
    std::vector<model::ScoreStaff> table(model::ScoreInfoHandOver::kStaffTableLast + 1);
    int16_t count = 0;
    CopyStavesTo(score, table, count);
    InstrumentForm form(table, count, current, parent);
    form.SetAction(true);
    RunModalDialog(run, form);
    // DeletedStaff stays 0 unless the deletion was confirmed with Yes. DialogResult is not
    // consulted here.
    if (form.DeletedStaff < 1)
        return std::nullopt;
    return int16_t(form.DeletedStaff);
}

void InstrumentForm::SetAction(bool deleting)
{
    Command1->setVisible(!deleting);
    DeleteCommand->setVisible(deleting);
}

void InstrumentForm::ShowStaffSettings(int s)
{
    // s must lie in 1..count_ and inside table_. Otherwise shown_ becomes 0, after which confirm
    // and delete only repeat this message and the reset button does nothing.
    if (s < 1 || s > count_ || s >= int(table_.size())) {
        shown_ = 0;
        platform::MsgBox(QString::fromUtf8(staves::kStaffRangeMessage), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
        return;
    }
    shown_ = s;
    model::ScoreStaff &st = table_[std::size_t(s)];
    StaffCombo->setCurrentIndex(s - 1);
    iName->setText(QString::fromStdString(model::InstrumentNames(st.Program)));
    Controls->SetProgram(st.Program);
    NameText->setText(QString::fromStdString(st.InstrumentName.str()));
    Controls->SetVolume(st.Volume);
    Controls->SetPan(st.Pan);
    Controls->SetTransposition(st.Transposition);
    // A zero velocity becomes 96 in table_ itself, not only in the box.
    if (st.Velocity == 0)
        st.Velocity = 96;
    Controls->SetVelocity(st.Velocity);
    Controls->SetChannel(st.Channel);
}

void InstrumentForm::Command1_Click()
{
    // Collects the boxes into one value set; the short name is trimmed of surrounding spaces.
    staves::StaffDialogValues v;
    v.Program = Controls->Program();
    v.ShortName = NameText->text().trimmed().toStdString();
    v.Volume = Controls->Volume();
    v.Pan = Controls->Pan();
    v.Transposition = Controls->Transposition();
    v.Velocity = Controls->Velocity();
    v.Channel = Controls->Channel();
    // After the range message no staff is on show: nothing to confirm.
    if (shown_ == 0 || !staves::ConfirmStaffSettings(table_, count_, shown_, v)) {
        platform::MsgBox(QString::fromUtf8(staves::kStaffRangeMessage), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
        return;
    }
    // Ask tests this DialogResult together with ConfirmedStaff.
    model::TheDialogHandOver().DialogResult = 1;
    ConfirmedStaff = shown_;
    accept();
}

void InstrumentForm::Command2_Click()
{
    // -1 in both fields marks a cancel for Ask and AskDeletion alike.
    ConfirmedStaff = -1;
    DeletedStaff = -1;
    reject();
}

// Needs a staff on show and then a Yes to the question; answering No leaves the dialog open.
void InstrumentForm::DeleteCommand_Click()
{
    if (shown_ == 0) {
        platform::MsgBox(QString::fromUtf8(staves::kStaffRangeMessage), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
        return;
    }
    if (platform::MsgBox(QStringLiteral("선택하신 보표를 정말 삭제 하시겠습니까?"),
                         platform::MsgButtons::YesNo, QStringLiteral("확인"), platform::MsgIcon::Question,
                         this) != platform::MsgAnswer::Yes)
        return;
    DeletedStaff = shown_;
    accept();
}

// Runs the caller's velocity reset at once for the shown staff, using the velocity box. The dialog
// stays open and DialogResult is untouched. With no staff on show, or an empty callback, nothing
// happens.
void InstrumentForm::Command3_Click()
{
    if (shown_ == 0)
        return;
    if (platform::MsgBox(QStringLiteral("지금 실행을 하시면 각 보표에 사용된 \r\n음의 세기(Velocity)가 일괄 "
                                        "변경됩니다\r\n계속하시겠습니까?"),
                         platform::MsgButtons::YesNo, QStringLiteral("확인"), platform::MsgIcon::Question,
                         this) != platform::MsgAnswer::Yes)
        return;
    if (ResetStaffVelocity)
        ResetStaffVelocity(shown_, Controls->Velocity());
}

// ---------------------------------------------------------------- accompaniment options

AutoGenForm::AutoGenForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoGenForm"));
    setWindowTitle(QStringLiteral(" 코드에 의한 악보 자동 생성 옵션"));
    setModal(true);
    // -1 means no replacement pattern. It is set here because Ask reads DialogParam2 even when the
    // pattern box was never ticked.
    model::TheDialogHandOver().DialogParam2 = -1;
    Check1 = new QCheckBox(this);
    Frame2 = new QGroupBox(
        QStringLiteral(
            "      연주 패턴 변경(코드별로 이미 입력된  연주 패턴 대신 선택하는 패턴으로 일괄 변환 )"),
        this);
    auto *patterns = new QGridLayout(Frame2);
    // Buttons fill a grid six wide: pattern i goes to row i/6 and column i%6, so pattern 13 lands
    // in row 2, column 1. Each button passes its own index to POption_Click.
    for (int i = 0; i < staves::kPatternCount; ++i) {
        POption[std::size_t(i)] = new QRadioButton(QString::fromStdString(staves::PatternCaption(i)), Frame2);
        patterns->addWidget(POption[std::size_t(i)], i / 6, i % 6);
        connect(POption[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { POption_Click(i); });
    }
    // The pattern group stays disabled until Check1 is ticked.
    Frame2->setEnabled(false);
    auto *spacingCheck = new QCheckBox(QStringLiteral("음표간 간격"), this);
    AccXText = new QLineEdit(QString::number(staves::kDefaultAccompSpacing), this);
    UpDown3 = new UpDown(1, 3, 1, this);
    Command1 = new QPushButton(QStringLiteral("확인 "), this);
    Command2 = new QPushButton(QStringLiteral("취소"), this);
    Command1->setDefault(true);
    Check1->setObjectName(QStringLiteral("Check1"));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    NameControlArray(POption, "POption");
    AccXText->setObjectName(QStringLiteral("AccXText"));
    UpDown3->setObjectName(QStringLiteral("UpDown3"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    auto *spacing = new QHBoxLayout;
    spacing->addWidget(spacingCheck);
    spacing->addWidget(AccXText);
    spacing->addWidget(UpDown3);
    spacing->addWidget(new QLabel(QStringLiteral("유니트"), this));
    spacing->addStretch();
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(Check1);
    top->addWidget(Frame2, 1);
    lay->addLayout(top);
    lay->addLayout(spacing);
    lay->addLayout(ButtonRow({Command1, Command2}));
    connect(Check1, &QCheckBox::clicked, this, &AutoGenForm::Check1_Click);
    connect(AccXText, &QLineEdit::textChanged, this, &AutoGenForm::AccXText_Change);
    // The spinner and the text follow each other: a spinner change rewrites the text, and a valid
    // text moves the spinner.
    connect(UpDown3, &UpDown::valueChanged, this, [this](int v) { AccXText->setText(QString::number(v)); });
    connect(Command1, &QPushButton::clicked, this, &AutoGenForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &AutoGenForm::Command2_Click);
}

std::optional<staves::AccompOptions> AutoGenForm::Ask(const ModalRunner &run, QWidget *parent)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // 0 means cancelled; only Command1_Click writes a spacing, and that spacing is in 1..3.
    dialogs.DialogParam1 = 0;
    {
        AutoGenForm form(parent);
        RunModalDialog(run, form);
    }
    if (dialogs.DialogParam1 == 0)
        return std::nullopt;
    // Spacing comes from DialogParam1, and the pattern from DialogParam2: -1 from the constructor
    // unless Check1 or a pattern click changed it.
    return staves::AccompOptions{dialogs.DialogParam1, dialogs.DialogParam2};
}

// Ticking selects pattern 0 both on screen and in DialogParam2, so a ticked box always has a
// pattern. setChecked does not emit clicked, so POption_Click does not run. Unticking restores -1
// but leaves the radio choice as it was.
void AutoGenForm::Check1_Click()
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    Frame2->setEnabled(Check1->isChecked());
    if (Check1->isChecked()) {
        dialogs.DialogParam2 = 0;
        POption[0]->setChecked(true);
    } else {
        dialogs.DialogParam2 = -1;
    }
}

// Picking a pattern also ticks Check1 and enables the group, which keeps the two in step.
void AutoGenForm::POption_Click(int index)
{
    model::TheDialogHandOver().DialogParam2 = int16_t(index);
    Check1->setChecked(true);
    Frame2->setEnabled(true);
}

void AutoGenForm::AccXText_Change()
{
    // LeadingNumber reads the number at the start of the text. A value outside 1..3 resets the
    // text to "2", which re-enters this handler through textChanged and then moves the spinner to
    // 2.
    const double v = model::LeadingNumber(AccXText->text().toStdString());
    if (v < 1 || v > 3) {
        AccXText->setText(QStringLiteral("2"));
        return;
    }
    // int() truncates, so "2.7" moves the spinner to 2.
    UpDown3->setValue(int(v));
}

void AutoGenForm::Command1_Click()
{
    const double v = model::LeadingNumber(AccXText->text().toStdString());
    // Rounds to nearest (ties to even under the default rounding mode) and clamps to 1..3: "2.5"
    // gives 2, "2.7" gives 3.
    model::TheDialogHandOver().DialogParam1 = int16_t(std::clamp<double>(std::nearbyint(v), 1, 3));
    accept();
}

void AutoGenForm::Command2_Click()
{
    // 0 tells Ask the dialog was cancelled.
    model::TheDialogHandOver().DialogParam1 = 0;
    reject();
}

} // namespace tavrino::shell
