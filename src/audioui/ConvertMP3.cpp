/*
 * An options dialog that edits the MP3 settings of its owner window's writer in place, since the
 * settings member is a reference into that writer and not a copy. The constructor builds the seven
 * tabs, wires the handlers and then fills every control from the settings through LoadMp3Settings.
 * ApplyMp3Settings writes back according to the tab in view: the four field tabs copy every
 * control into the settings, while the preset, alternative preset and command line tabs replace
 * the settings and reload the controls from them. Every apply ends by asking the owner to show its
 * MP3 and MP2 descriptions again.
 */
#include "audioui/ConvertMP3.h"

#include "audio/ConvertOptions.h"
#include "audioui/ConvertForm.h"
#include "audioui/SliderTip.h"
#include "platform/MessageBox.h"
#include "uibase/DialogButtons.h"
#include "uibase/NamedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tavrino::shell {

namespace {

// Caption shared by the bitrate group box and the maximum VBR label, e.g. 128 gives "Current
// bitrate: 128 kbit".
QString CurrentBitrate(int kbps)
{
    return QStringLiteral("Current bitrate: ") + QString::number(kbps) + QStringLiteral(" kbit");
}

// The slider position of kbps, or current when the table lacks it.
int BitratePosition(int kbps, int current)
{
    // Linear search of the fifteen-entry table: 128 is found at position 9, while 100 is not
    // listed and gives back the slider's current position unchanged.
    const auto &t = ConvertMP3::BitrateTable;
    const auto at = std::find(t.begin(), t.end(), kbps);
    return at == t.end() ? current : int(at - t.begin());
}

// Clamps the slider position into 0..14 before indexing, so position 9 reads 128 kbit and an
// out-of-range value reads the first or last entry.
int BitrateAt(const QSlider *slider)
{
    return ConvertMP3::BitrateTable[size_t(
        std::clamp(slider->value(), 0, int(ConvertMP3::BitrateTable.size()) - 1))];
}

// Settings indices outside the list's items leave the combo box on its current item rather than
// clearing its selection.
void SetIndexIfListed(QComboBox *list, int index)
{
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

} // namespace

// Mp3Settings binds to the owner's writer settings, so every field the dialog sets lands in the
// writer at once; Cancel only closes the dialog and undoes nothing applied earlier.
ConvertMP3::ConvertMP3(ConvertForm *owner)
    : QDialog(owner), owner_(owner), Mp3Settings(owner->FileW().Mp3Settings)
{
    setObjectName(QStringLiteral("ConvertMP3"));
    setWindowTitle(QStringLiteral("MP3 Option"));
    setModal(true);

    tabMP3 = new QTabWidget(this);
    tabMP3->setUsesScrollButtons(false); // all seven tabs in sight
    tabMP3->addTab(BuildGeneral(), QStringLiteral("General"));
    tabMP3->addTab(BuildFiltering(), QStringLiteral("Filtering"));
    tabMP3->addTab(BuildVbr(), QStringLiteral("VBR"));
    tabMP3->addTab(BuildExpert(), QStringLiteral("Expert"));

    // Builds one radio page: the buttons fill slots 1..N of the array, so slot 0 stays null, and
    // each click passes its 1-based slot to the given member handler.
    const auto optionPage = [this](const QStringList &captions, auto &buttons, auto onClick) {
        auto *page = new QWidget;
        auto *lay = new QVBoxLayout(page);
        for (int i = 1; i <= captions.size(); ++i) {
            buttons[size_t(i)] = new QRadioButton(captions[i - 1], page);
            lay->addWidget(buttons[size_t(i)]);
            connect(buttons[size_t(i)], &QRadioButton::clicked, this,
                    [this, i, onClick] { (this->*onClick)(i); });
        }
        // The first option starts checked, which matches preset_ and altPreset_ starting at 1.
        buttons[1]->setChecked(true);
        lay->addStretch();
        return page;
    };
    tabMP3->addTab(optionPage({QStringLiteral("Phone"), QStringLiteral("SW"), QStringLiteral("AM"),
                               QStringLiteral("FM"), QStringLiteral("Voice"), QStringLiteral("Radio"),
                               QStringLiteral("Tape"), QStringLiteral("HiFi"), QStringLiteral("CD"),
                               QStringLiteral("Studio"), QStringLiteral("R3Mix")},
                              opPreset, &ConvertMP3::opPreset_Click),
                   QStringLiteral("Preset"));
    tabMP3->addTab(
        optionPage({QStringLiteral("Fast Standard"), QStringLiteral("Standard"),
                    QStringLiteral("Fast Extreme"), QStringLiteral("Extrene"), QStringLiteral("Insane")},
                   opAltPreset, &ConvertMP3::opAltPreset_Click),
        QStringLiteral("Alt-Preset"));
    auto *linePage = new QWidget;
    txtCommLine = new QLineEdit(linePage);
    auto *lineLay = new QVBoxLayout(linePage);
    lineLay->addWidget(txtCommLine);
    lineLay->addStretch();
    tabMP3->addTab(linePage, QStringLiteral("Command Line"));

    // The Apply, Cancel and OK buttons must be set here, because the connects below use them.
    QHBoxLayout *buttons = ApplyCancelOkRow(this, cmdApply, cmdCancel, cmdOK);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(tabMP3);
    lay->addLayout(buttons);

    // The connects come after all four Build calls, because those calls create the controls that
    // the pointers name.
    connect(sldrBitrate, &QSlider::valueChanged, this, &ConvertMP3::sldrBitrate_Change);
    connect(sldrVbrBitrate, &QSlider::valueChanged, this, &ConvertMP3::sldrVbrBitrate_Change);
    connect(sldrQuality, &QSlider::valueChanged, this, &ConvertMP3::sldrQuality_Change);
    connect(cmbVBRCodingMethod, &QComboBox::currentIndexChanged, this, &ConvertMP3::cmbVBRCodingMethod_Click);
    connect(chHFilt, &QCheckBox::toggled, this, &ConvertMP3::chHFilt_Click);
    connect(chLFilt, &QCheckBox::toggled, this, &ConvertMP3::chLFilt_Click);
    connect(cmdApply, &QPushButton::clicked, this, &ConvertMP3::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &ConvertMP3::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ConvertMP3::cmdCancel_Click);

    NameControls({{tabMP3, "tabMP3"},
                  {cmbFrequency, "cmbFrequency"},
                  {frmBitrate, "frmBitrate"},
                  {sldrBitrate, "sldrBitrate"},
                  {cmbChMode, "cmbChMode"},
                  {sldrQuality, "sldrQuality"},
                  {chHFilt, "chHFilt"},
                  {udHFiltF, "udHFiltF"},
                  {lblHFiltW, "lblHFiltW"},
                  {udHFiltW, "udHFiltW"},
                  {chLFilt, "chLFilt"},
                  {udLFiltF, "udLFiltF"},
                  {lblLFiltW, "lblLFiltW"},
                  {udLFiltW, "udLFiltW"},
                  {cmbVBRCodingMethod, "cmbVBRCodingMethod"},
                  {frmVbrBitrate, "frmVbrBitrate"},
                  {sldrVbrBitrate, "sldrVbrBitrate"},
                  {lblVbrBitrate, "lblVbrBitrate"},
                  {lblVbrQuality, "lblVbrQuality"},
                  {udVbrQuality, "udVbrQuality"},
                  {lblAbrBitrate, "lblAbrBitrate"},
                  {udAbrBitrate, "udAbrBitrate"},
                  {frmVbrAdvanced, "frmVbrAdvanced"},
                  {chWriteVBRHeader, "chWriteVBRHeader"},
                  {chStrictlyEnforceMinBitrate, "chStrictlyEnforceMinBitrate"},
                  {chStrictlyISOCompliance, "chStrictlyISOCompliance"},
                  {chShortBlocks, "chShortBlocks"},
                  {chBitReservoir, "chBitReservoir"},
                  {chBlockType, "chBlockType"},
                  {chErrorProtection, "chErrorProtection"},
                  {cmbATHControl, "cmbATHControl"},
                  {cmbEmphasis, "cmbEmphasis"},
                  {txtCommLine, "txtCommLine"},
                  {cmdApply, "cmdApply"},
                  {cmdCancel, "cmdCancel"},
                  {cmdOK, "cmdOK"}});
    NameControlArray(opPreset, "opPreset");
    NameControlArray(opAltPreset, "opAltPreset");
    // Resets the chosen options to the first entry, in step with the checked radio buttons.
    preset_ = 1;
    altPreset_ = 1;
    // Loading runs after the connects, so the bitrate sliders' change handlers fill their group
    // title and tip as the values go in.
    LoadMp3Settings();
}

void ConvertMP3::LoadMp3Settings()
{
    const audio::Mp3Config &s = Mp3Settings;
    const auto &rates = FrequencyTable;
    // A sample rate missing from FrequencyTable leaves the combo box on whatever item it shows.
    const auto rate = std::find(rates.begin(), rates.end(), s.SampleRate);
    if (rate != rates.end())
        cmbFrequency->setCurrentIndex(int(rate - rates.begin()));
    {
        // Loading is no user's move: the quality is the object's already.
        const QSignalBlocker quiet(sldrQuality);
        sldrQuality->setValue(s.EncoderQuality);
    }
    // The slider keeps its position when the stored bitrate is not listed, but the title below
    // still shows the stored value itself.
    sldrBitrate->setValue(BitratePosition(s.Bitrate, sldrBitrate->value()));
    frmBitrate->setTitle(CurrentBitrate(s.Bitrate));
    sldrVbrBitrate->setValue(BitratePosition(s.MaxVbrBitrate, sldrVbrBitrate->value()));
    lblVbrBitrate->setText(CurrentBitrate(s.MaxVbrBitrate));
    udVbrQuality->setValue(s.VbrQuality);
    // The list starts at None, one place ahead of the stored method, so method -1 selects None and
    // method 4 selects ABR.
    SetIndexIfListed(cmbVBRCodingMethod, s.VbrMethod + 1);
    // Called directly because setting an unchanged index emits no change signal, and the enabled
    // state must still follow the loaded method.
    cmbVBRCodingMethod_Click();
    udAbrBitrate->setValue(s.AbrBitrate);
    // Mono settings select item 0; otherwise the mode is clamped into the stereo items 1..4, so a
    // mode of 7 shows Dual Channels.
    cmbChMode->setCurrentIndex(s.Channels != 1 ? std::clamp(s.ChannelMode, 1, 4) : 0);
    chWriteVBRHeader->setChecked(s.WriteVbrHeader);
    chStrictlyEnforceMinBitrate->setChecked(s.EnforceMinBitrate);

    // A negative frequency means the filter is off: the box shows the given default and the check
    // box is cleared. A width that ends up 0, including a negative one the spin box raised to 0,
    // takes the given default width.
    const auto filter = [](int frequency, int width, int offFrequency, int zeroWidth, QCheckBox *check,
                           QSpinBox *freqBox, QSpinBox *widthBox) {
        freqBox->setValue(frequency < 0 ? offFrequency : frequency);
        check->setChecked(frequency >= 0);
        widthBox->setValue(width);
        if (widthBox->value() == 0)
            widthBox->setValue(zeroWidth);
    };
    filter(s.HighpassFrequency, s.HighpassWidth, 30, 5, chHFilt, udHFiltF, udHFiltW);
    // As with the coding method, toggled fires only on a change, so the enabled state is set here
    // explicitly.
    chHFilt_Click();
    filter(s.LowpassFrequency, s.LowpassWidth, 15160, 760, chLFilt, udLFiltF, udLFiltW);
    chLFilt_Click();

    SetIndexIfListed(cmbATHControl, s.AthControl);
    SetIndexIfListed(cmbEmphasis, s.Emphasis);
    chErrorProtection->setChecked(s.CrcProtection);
    chBlockType->setChecked(s.BlockTypesDiffer);
    chBitReservoir->setChecked(s.BitReservoir);
    chShortBlocks->setChecked(s.ShortBlocks);
    chStrictlyISOCompliance->setChecked(s.StrictIso);
}

void ConvertMP3::ApplyMp3Settings()
{
    audio::Mp3Config &s = Mp3Settings;
    // Tab order is General, Filtering, VBR, Expert, Preset, Alt-Preset, Command Line, so indices
    // 4, 5 and 6 take their setting from a single source and the rest copy every field.
    switch (tabMP3->currentIndex()) {
    case 4:
        s.SetPreset(preset_);
        // Reloading makes the field tabs show what the preset chose.
        LoadMp3Settings();
        break;
    case 5:
        s.SetAltPreset(altPreset_);
        LoadMp3Settings();
        break;
    case 6: {
        std::string error;
        // On a rejected command line the warning shows the parser's text; the reload then runs
        // either way, so the controls show whatever the settings hold.
        if (!s.SetCommandLine(txtCommLine->text().toStdString(), &error))
            platform::MsgBox(QString::fromStdString(error), platform::MsgButtons::Ok, QString(),
                             platform::MsgIcon::Warning, this);
        LoadMp3Settings();
        break;
    }
    default:
        // Index -1 means no item is selected; the stored rate is kept.
        if (cmbFrequency->currentIndex() >= 0)
            s.SampleRate = FrequencyTable[size_t(cmbFrequency->currentIndex())];
        s.VbrMethod = cmbVBRCodingMethod->currentIndex() - 1;
        s.Bitrate = BitrateAt(sldrBitrate);
        s.MaxVbrBitrate = BitrateAt(sldrVbrBitrate);
        s.AthControl = cmbATHControl->currentIndex();
        // Item 0 is mono; items 1..4 set stereo and store the item index as the channel mode, the
        // reverse of the mapping in LoadMp3Settings.
        if (cmbChMode->currentIndex() == 0) {
            s.Channels = 1;
        } else {
            s.Channels = 2;
            s.ChannelMode = cmbChMode->currentIndex();
        }
        s.Emphasis = cmbEmphasis->currentIndex();
        s.WriteVbrHeader = chWriteVBRHeader->isChecked();
        s.EnforceMinBitrate = chStrictlyEnforceMinBitrate->isChecked();
        s.CrcProtection = chErrorProtection->isChecked();
        s.BlockTypesDiffer = chBlockType->isChecked();
        s.BitReservoir = chBitReservoir->isChecked();
        s.ShortBlocks = chShortBlocks->isChecked();
        s.StrictIso = chStrictlyISOCompliance->isChecked();
        s.AbrBitrate = udAbrBitrate->value();
        // -1 marks an unchecked filter, which LoadMp3Settings reads back as off.
        s.HighpassFrequency = chHFilt->isChecked() ? udHFiltF->value() : -1;
        s.LowpassFrequency = chLFilt->isChecked() ? udLFiltF->value() : -1;
        s.HighpassWidth = udHFiltW->value();
        s.LowpassWidth = udLFiltW->value();
        s.VbrQuality = udVbrQuality->value();
        break;
    }
    // Runs after every branch, so the owner's MP3 and MP2 boxes always show the settings just
    // written.
    owner_->ShowMp3Format();
}

// Updates only the captions; the bitrate itself reaches the settings on Apply or OK.
void ConvertMP3::sldrBitrate_Change()
{
    const int kbps = BitrateAt(sldrBitrate);
    frmBitrate->setTitle(CurrentBitrate(kbps));
    SetSliderTip(sldrBitrate, QString::number(kbps));
}

void ConvertMP3::sldrVbrBitrate_Change()
{
    const int kbps = BitrateAt(sldrVbrBitrate);
    lblVbrBitrate->setText(CurrentBitrate(kbps));
    SetSliderTip(sldrVbrBitrate, QString::number(kbps));
}

void ConvertMP3::sldrQuality_Change()
{
    // Taken at once: Cancel does not undo it.
    Mp3Settings.EncoderQuality = sldrQuality->value();
}

// Item 0 (None) disables all VBR controls; item 5 (ABR) enables the target bitrate, and every
// other VBR method enables the quality box.
void ConvertMP3::cmbVBRCodingMethod_Click()
{
    const int method = cmbVBRCodingMethod->currentIndex();
    const bool vbr = method > 0;
    const bool abr = method == 5;
    for (QWidget *w :
         std::initializer_list<QWidget *>{frmVbrBitrate, lblVbrBitrate, sldrVbrBitrate, frmVbrAdvanced,
                                          chWriteVBRHeader, chStrictlyEnforceMinBitrate})
        w->setEnabled(vbr);
    for (QWidget *w : std::initializer_list<QWidget *>{lblAbrBitrate, udAbrBitrate})
        w->setEnabled(vbr && abr);
    for (QWidget *w : std::initializer_list<QWidget *>{lblVbrQuality, udVbrQuality})
        w->setEnabled(vbr && !abr);
}

void ConvertMP3::chHFilt_Click()
{
    const bool on = chHFilt->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{udHFiltF, udHFiltW, lblHFiltW})
        w->setEnabled(on);
}

void ConvertMP3::chLFilt_Click()
{
    const bool on = chLFilt->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{udLFiltF, udLFiltW, lblLFiltW})
        w->setEnabled(on);
}

// Only records the choice; the preset reaches the settings when Apply or OK is pressed on that
// tab.
void ConvertMP3::opPreset_Click(int index)
{
    preset_ = index;
}

void ConvertMP3::opAltPreset_Click(int index)
{
    altPreset_ = index;
}

void ConvertMP3::cmdApply_Click()
{
    ApplyMp3Settings();
}

void ConvertMP3::cmdOK_Click()
{
    // Applies whatever tab is in view before closing, just as Apply does.
    ApplyMp3Settings();
    accept();
}

void ConvertMP3::cmdCancel_Click()
{
    reject();
}

} // namespace tavrino::shell
