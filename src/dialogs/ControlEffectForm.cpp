/*
 * Runs the MIDI controller dialog, which picks a controller number and a data value for the
 * controller input symbol. The combo lists every controller as "number.name (data=0~127)", and the
 * handlers read the controller back from the number at the start of the chosen entry. Choosing an
 * entry fills the number box and the description, and the number and data boxes replace
 * out-of-range values with 1. Ask presets DialogResult with a controller to preselect. OK writes
 * the combo's number, the controller number and the data into DialogResult, DialogParam1 and
 * DialogParam2 and into the chosen tool values; every cancel path sets all three to -1.
 */
#include "dialogs/ControlEffectForm.h"

#include "model/DialogHandOver.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/DialogButtons.h"
#include "uibase/FocusWatch.h"
#include "uibase/PaletteState.h"
#include "uibase/TextValue.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace tavrino::shell {

namespace {

// Pairs a controller number with its name to make one of the combo's entries.
struct Controller
{
    int number;
    const char *name;
};

// The table's order is the combo's order. The last entry's number is kDirectEntry, which
// Combo1_Click treats as the user typing a number of their own.
constexpr Controller kControllers[] = {
    {1, "Modulation wheel"},
    {2, "Breath control"},
    {4, "Foot controller"},
    {5, "Portamento time"},
    {6, "Data Entry"},
    {7, "Channel Volume(Main Volume)"},
    {8, "Balance"},
    {10, "Pan"},
    {11, "Expression Controller"},
    {12, "Effect control 1"},
    {13, "Effect control 2"},
    {32, "Bank Select"},
    {64, "Damper pedal on/off (Sustain)"},
    {65, "Portamento on/off"},
    {66, "Sustenuto on/off"},
    {67, "Soft pedal on/off"},
    {68, "Legato Footswitch"},
    {69, "Hold 2"},
    {70, "Sound Controller 1 (Sound Variation)"},
    {71, "Sound Controller 2 (Timbre)"},
    {72, "Sound Controller 3 (Release Time)"},
    {73, "Sound Controller 4 (Attack Time)"},
    {74, "Sound Controller 5 (Brightness)"},
    {75, "Sound Controller 6"},
    {76, "Sound Controller 7"},
    {77, "Sound Controller 8"},
    {78, "Sound Controller 9"},
    {79, "Sound Controller 10"},
    {84, "Portamento Control"},
    {91, "Reverb(Effects 1 Depth)"},
    {92, "Effects 2 Depth"},
    {93, "Chorus(Effects 3 Depth)"},
    {94, "Effects 4 Depth"},
    {95, "Effects 5 Depth"},
    {120, "All Sound Off"},
    {121, "Reset All Controllers"},
    {122, "Local control on/off"},
    {123, "All Sound Off"},
    {124, "Omni mode off(+ all notes off)"},
    {125, "Omni mode on (+ all notes off)"},
    {126, "Poly mode on/off (+ all notes off)"},
    {127, "Poly mode on (incl mono=off +all notes off)"},
    {ControlEffectForm::kDirectEntry, "콘트롤직접입력"},
};

// Explanations exist only for the numbers listed; Description gives every other number an empty
// text.
constexpr std::pair<int, const char *> kDescriptions[] = {
    {1, "1. Modulatio wheel - 음의 떨림 조절 (data=0~127)"},
    {2, "2. Breath control 입김 강약 조절 (data=0~127)"},
    {5, "5. Portamento time 음정과 음정 연결 시간대 조절 (data=0~127)"},
    {7, "7. Channel volume 채널별 소리의 크기 조정 (data=0~127)"},
    {8, "8. Balance (data=0~127)"},
    {10, "10. Pan 좌우 소리 크기 조절 (data=0~127)"},
    {11, "11. Expression Controller 소리 강약의 감정 표현 (data=0~127)"},
    {64, "64. Damper pedal 피아노 오른쪽 페달 효과 써스틴 공명음 (data=0~127)"},
    {65, "65. Portamento on/off 미끌어지듯한 연주 5번 수치조정 (data=0~127)"},
    {66, "66. Sustenuto on/off (data=0~127)"},
    {67, "67. Soft pedal on/off 피아노 왼쪽 페달 효과 (data=0~127)"},
    {68, "68. Legato footswitch (data=0~127)"},
    {91, "91. Reverb 리버브 이펙트 효과 조절 (data=0~127)"},
    {93, "93. Chorus 코러스 이펙트 효과 조절 (data=0~127)"},
    {94, "94. Delay 딜레이 이펙트 효과 조절 (data=0~127)"},
    {121, "121. Reset 콘트롤 1 ,11,64 값을 리셋한다 (data=0~127)"},
};

constexpr int kControllerMin = 1;
constexpr int kControllerMax = 127;
// The controller number must lie in 1..127, while the data may be 0..127.
constexpr int kDataMax = 127;

} // namespace

const QStringList &ControlEffectForm::Entries()
{
    // Built once on the first call and reused afterwards; for example, {7, "Channel Volume(Main
    // Volume)"} becomes "7.Channel Volume(Main Volume) (data=0~127)".
    static const QStringList entries = [] {
        QStringList list;
        for (const Controller &c : kControllers)
            list << QStringLiteral("%1.%2 (data=0~127)").arg(c.number).arg(QString::fromUtf8(c.name));
        return list;
    }();
    return entries;
}

QString ControlEffectForm::Description(int number)
{
    for (const auto &[n, text] : kDescriptions)
        if (n == number)
            return QLatin1Char('\n') + QString::fromUtf8(text);
    // An empty text clears the description box when a controller has no explanation.
    return {};
}

ControlEffectForm::ControlEffectForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ControlEffectForm"));
    setWindowTitle(QStringLiteral(" 콘트롤 설정 화면"));
    setModal(true);

    Combo1 = new QComboBox(this);
    ControlNumberText = new QLineEdit(this);
    ControlNumberText->setFixedWidth(60);
    FirstDataText = new QLineEdit(QStringLiteral("127"), this);
    FirstDataText->setFixedWidth(60);
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setFixedHeight(80);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("콘트롤 명"), Combo1);
    form->addRow(QStringLiteral("콘트롤 번호"), ControlNumberText);
    form->addRow(QStringLiteral("데이터"), FirstDataText);

    QHBoxLayout *buttons =
        OkCancelRow(this, QStringLiteral("확인"), QStringLiteral("취소"), Command1, Command2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(new QLabel(QStringLiteral("콘트롤에 대한 설명"), this));
    lay->addWidget(Text1);
    lay->addLayout(buttons);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    ControlNumberText->setObjectName(QStringLiteral("ControlNumberText"));
    FirstDataText->setObjectName(QStringLiteral("FirstDataText"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));

    // Load step: the list with the first controller shown, no result yet.
    Combo1->addItems(Entries());
    // Combo1_Click is called directly, before the activated signal is connected, so the first
    // controller's number and description show as soon as the dialog opens.
    Combo1->setCurrentIndex(0);
    Combo1_Click();
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    // Setting the text inside ControlNumberText_Change fires textChanged again; the replacement 1
    // is in range, so the second call changes nothing.
    connect(ControlNumberText, &QLineEdit::textChanged, this, [this] { ControlNumberText_Change(); });
    // The data box is checked when it loses focus, not on each keystroke, so the user can pass
    // through values like an empty box while typing.
    OnLostFocus(FirstDataText, [this] { FirstDataText_LostFocus(); });
    connect(Command1, &QPushButton::clicked, this, &ControlEffectForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ControlEffectForm::Command2_Click);
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // Both parameters start at -1, while DialogResult keeps whatever controller Ask preset for
    // SetData.
    dialogs.DialogParam1 = -1;
    dialogs.DialogParam2 = -1;
}

std::optional<ControlEffectForm::Choice> ControlEffectForm::Ask(const ModalRunner &run, QWidget *parent,
                                                                std::optional<int16_t> controller)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // With no controller given, DialogResult starts at -1 and SetData is skipped; a given
    // controller is looked up in the combo by SetData.
    dialogs.DialogResult = controller.value_or(int16_t(-1));
    ControlEffectForm form(parent);
    if (controller)
        form.SetData();
    RunModalDialog(run, form);
    // The load step leaves DialogParam1 -1 and only OK replaces it.
    if (dialogs.DialogResult == -1 || dialogs.DialogParam1 == -1)
        return std::nullopt;
    return Choice{dialogs.DialogResult, dialogs.DialogParam1, dialogs.DialogParam2};
}

void ControlEffectForm::SetData()
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // A preset of -1 falls back to controller 1, the first entry.
    if (dialogs.DialogResult == -1)
        dialogs.DialogResult = 1;
    for (int i = 0; i < Combo1->count(); ++i) {
        // For example, a preset of 64 matches the entry that begins "64." and shows the damper
        // pedal description. A number with no entry leaves the first controller shown.
        if (NumericValue(Combo1->itemText(i)) == dialogs.DialogResult) {
            Combo1->setCurrentIndex(i);
            Combo1_Click();
            return;
        }
    }
}

void ControlEffectForm::Combo1_Click()
{
    const int n = int(NumericValue(Combo1->currentText()));
    // Numbers 1..127 fill the box and the description; any other number except kDirectEntry
    // changes nothing.
    if (n >= kControllerMin && n <= kControllerMax) {
        ControlNumberText->setText(QString::number(n));
        Text1->setPlainText(Description(n));
    } else if (n == kDirectEntry) {
        // Emptied for the user's own number; the number rule shows "1" at once.
        ControlNumberText->clear();
        Text1->clear();
        ControlNumberText_Change();
    }
}

void ControlEffectForm::ControlNumberText_Change()
{
    const double v = NumericValue(ControlNumberText->text());
    // Out-of-range values are replaced by 1, not clamped: "200" and "0" both become "1". A
    // fraction such as 3.5 stays and is rounded at OK.
    if (v < kControllerMin || v > kControllerMax)
        ControlNumberText->setText(QString::number(kControllerMin));
}

void ControlEffectForm::FirstDataText_LostFocus()
{
    const double v = NumericValue(FirstDataText->text());
    // Data outside 0..127 also becomes 1, not the nearest bound, so "300" becomes "1".
    if (v < 0 || v > kDataMax)
        FirstDataText->setText(QStringLiteral("1"));
}

void ControlEffectForm::Command1_Click()
{
    // Enter presses OK while the data box still has the focus: check it as leaving it would.
    if (focusWidget() == FirstDataText)
        FirstDataText_LostFocus();
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    PaletteState &palette = ThePaletteState();
    // DialogResult holds the combo entry's number, which is kDirectEntry for a typed controller,
    // while DialogParam1 holds the number in the controller box.
    dialogs.DialogResult = model::RoundTo<int16_t>(NumericValue(Combo1->currentText()));
    dialogs.DialogParam1 = model::RoundTo<int16_t>(NumericValue(ControlNumberText->text()));
    dialogs.DialogParam2 = model::RoundTo<int16_t>(NumericValue(FirstDataText->text()));
    // The palette's current input symbol becomes the controller symbol.
    palette.CurrentInputSymbol = model::SymController;
    // The tool keeps these, whatever later dialogs leave in the shared results.
    TheChosenToolValues().ControllerNumber = dialogs.DialogParam1;
    TheChosenToolValues().ControllerValue = dialogs.DialogParam2;
    accept();
}

void ControlEffectForm::Command2_Click()
{
    // This call reaches the reject override below, so the cancel button also sets the results to
    // -1.
    reject();
}

void ControlEffectForm::reject()
{
    // The close box and Escape cancel too, so no caller mistakes the preset
    // controller number still in DialogResult for a choice.
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // With all three at -1, Ask returns nullopt whichever of its checks it makes first.
    dialogs.DialogResult = -1;
    dialogs.DialogParam1 = -1;
    dialogs.DialogParam2 = -1;
    QDialog::reject();
}

} // namespace tavrino::shell
