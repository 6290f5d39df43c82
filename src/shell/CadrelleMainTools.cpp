// Options mirrored between menu and check box, help boxes, the controller
// items and the tool windows of the main window.
#include "audioui/ConvertForm.h"
#include "audioui/ToolWindows.h"
#include "dialogs/ControlEffectForm.h"
#include "model/SymbolCodes.h"
#include "onlineui/LoginWindowProcess.h"
#include "output/PrintMusic.h"
#include "platform/MessageBox.h"
#include "platform/SystemMidiDevices.h"
#include "scanui/OCRForm.h"
#include "shell/CadrelleMain.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"
#include "uibase/ServerState.h"
#include "uibase/TextValue.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

namespace tavrino::shell {

void CadrelleMain::mnu_control_Click(int Index)
{
    if (Index < 0 || Index >= int(mnu_control.size()))
        return;
    PaletteState &palette = ThePaletteState();
    // The caption's leading number is the controller ("10.Pan" gives 10).
    const QString caption = mnu_control[std::size_t(Index)]->text();
    int number = 0;
    for (QChar c : caption) {
        if (!c.isDigit() || number > 999)
            break;
        number = number * 10 + c.digitValue();
    }
    // OK selects the controller tool itself, with the number and value.
    ControlEffectForm::Ask(RunModal, this, int16_t(number));
    if (palette.CurrentInputSymbol == model::SymController) {
        ToolBarUNPress(Toolbar1);
        ToolBarUNPress(Toolbar3);
        ToolBarUNPress(Toolbar5);
        ToolBarUNPress(Toolbar6);
        ToolBarUNPress(SymbolToolbar);
    }
}

void CadrelleMain::mnu_expression_Click()
{
    // The checkable item has toggled itself already.
    const bool on = mnu_expression->isChecked();
    Check1->setChecked(on);
    Check1_Click();
}

void CadrelleMain::mnu_Note_Color_Click()
{
    ColorNoteCheck->setChecked(mnu_Note_Color->isChecked());
    ColorNoteCheck_Click();
}

void CadrelleMain::ColorNoteCheck_Click()
{
    mnu_Note_Color->setChecked(ColorNoteCheck->isChecked());
    if (ActiveScoreWindow())
        RunCommand(QStringLiteral("RelayRedrawScore"));
}

void CadrelleMain::mnu_measure_tempo_Click()
{
    platform::MsgBox(QStringLiteral("해당 마디에서 우측 클릭 하면\r\n마디의 속성 변경 창이 나타납니다"),
                     platform::MsgButtons::Ok, QStringLiteral("도움말"), platform::MsgIcon::Information,
                     this);
}

void CadrelleMain::mnu_note_Property_Click()
{
    platform::MsgBox(
        QStringLiteral("해당 음표나 문자에서 우측 클릭 하면\r\n음표 혹은 문자열의 속성 변경 창이 나타납니다"),
        platform::MsgButtons::Ok, QStringLiteral("도움말"), platform::MsgIcon::Information, this);
}

LoginWindowProcess *CadrelleMain::TheDataBaseForm()
{
    if (!dataBaseForm_)
        dataBaseForm_ = new LoginWindowProcess(this);
    return dataBaseForm_;
}

void CadrelleMain::mnu_Login_Click()
{
    // Without a database server the login window closes itself while loading.
    if (TheServerState().DbServerOk == 0)
        return;
    if (ShowLoginWindow)
        ShowLoginWindow();
}

void CadrelleMain::mnu_ConvertFile_Click()
{
    if (ShowConvertForm)
        ShowConvertForm();
    else
        tavrino::shell::ShowConvertForm(this);
}

RecordForm *CadrelleMain::TheRecordForm()
{
    if (!recordForm_) {
        recordForm_ = new RecordForm(this);
        RecordForm::Hooks hooks;
        hooks.Editor = [this] { return WaveEditor(); };
        hooks.device_close = [this] { device_close(); };
        hooks.device_Click0 = [this] { device_Click(0); };
        hooks.SoundFont = [] { return platform::SoundFontPath(); };
        recordForm_->SetHooks(std::move(hooks));
    }
    return recordForm_;
}

void CadrelleMain::ShowRecordForm(const QString &caption, int option)
{
    RecordForm *form = TheRecordForm();
    form->setWindowTitle(caption);
    form->SelectOption(option);
    form->show();
    form->raise();
}

void CadrelleMain::mnu_Record_Midi_Mix_Click()
{
    ShowRecordForm(QStringLiteral("Midi 음악 + 목소리 믹싱 녹음"), 0);
}

void CadrelleMain::mnu_Record_MR_mix_Click()
{
    ShowRecordForm(QStringLiteral("MR 혹은 MP3 + 목소리 믹싱 녹음"), 1);
}

void CadrelleMain::mnu_printSetup_Click()
{
    // The dialog sets up the very printer that printing uses; "인쇄" prints
    // with it, into the PDF file named here when it prints to a file. It
    // prints nothing itself, so its accept button says "확인" and takes the
    // choices at once: the toolkit's check would open the named file to try
    // it (a FIFO there would hold the window) and ask about replacing it
    // long before anything is written; the print asks when it writes.
    QPrintDialog dialog(&output::CurrentPrinter(), this);
    dialog.setWindowTitle(QStringLiteral("인쇄설정"));
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("확인"));
        QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QPrintDialog::accept);
    }
    if (Modal(dialog) == QDialog::Accepted)
        output::TakePrinterSetUp();
}

void CadrelleMain::Command1_Click()
{
    ScanInputToggle(this, Command1);
}

void CadrelleMain::mnu_ScanInput_Click()
{
    ScanInputToggle(this);
}

} // namespace tavrino::shell
