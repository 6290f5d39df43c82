/*
 * Builds a modal dialog for Ogg Vorbis encoding options: three bitrate sliders whose positions
 * index OggBitrateTable, a quality slider, and two check boxes that choose which of these controls
 * are enabled. Each slider or check handler writes straight into options_. Apply and OK hand
 * options_ to the owner's writer and refresh the owner's format display, and OK then closes. The
 * constructor sets the initial values before it connects any signal, so loading runs none of the
 * change handlers.
 */
#include "audioui/ConvertOgg.h"

#include "audio/ConvertOptions.h"
#include "audioui/ConvertForm.h"
#include "audioui/SliderTip.h"
#include "uibase/DialogButtons.h"
#include "uibase/NamedControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace tavrino::shell {

namespace {

// Positions 1..6 are indexes into OggBitrateTable (entry 0 is never reached), and a page step of 1
// moves one table entry per click.
QSlider *BitrateSlider(QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(1, 6);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// The search starts at index 1 and returns a table index, e.g. 192 gives 4; a rate not in the
// table, e.g. 200, returns current so the slider stays where it is.
int PositionOf(int kbps, int current)
{
    const int *begin = std::begin(ConvertOgg::OggBitrateTable) + 1;
    const int *end = std::end(ConvertOgg::OggBitrateTable);
    const int *at = std::find(begin, end, kbps);
    return at == end ? current : int(at - std::begin(ConvertOgg::OggBitrateTable));
}

const QString kNominal = QStringLiteral("Current nominal bitrate: ");
const QString kMin = QStringLiteral("Current min bitrate: ");
const QString kMax = QStringLiteral("Current max bitrate: ");

// For example, Kbit(kMin, 128) gives "Current min bitrate: 128 kbit".
QString Kbit(const QString &caption, int kbps)
{
    return caption + QString::number(kbps) + QStringLiteral(" kbit");
}

} // namespace

ConvertOgg::ConvertOgg(ConvertForm *owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("ConvertOgg"));
    setWindowTitle(QStringLiteral("Ogg Vorbis Option"));
    setModal(true);

    auto *optionBox = new QGroupBox(QStringLiteral("Option"), this);
    chQuality = new QCheckBox(QStringLiteral("Quality Enabled"), optionBox);
    chVbr = new QCheckBox(QStringLiteral("VBR Enabled"), optionBox);
    sldrBitrate = BitrateSlider(optionBox);
    lblBitrate = new QLabel(optionBox);
    auto *optionLay = new QVBoxLayout(optionBox);
    optionLay->addWidget(chQuality);
    optionLay->addWidget(chVbr);
    optionLay->addWidget(lblBitrate);
    optionLay->addWidget(sldrBitrate);

    frmVbr = new QGroupBox(QStringLiteral("VBR"), this);
    sldrMinBitrate = BitrateSlider(frmVbr);
    sldrMaxBitrate = BitrateSlider(frmVbr);
    lblMinBitrate = new QLabel(frmVbr);
    lblMaxBitrate = new QLabel(frmVbr);
    auto *vbrLay = new QVBoxLayout(frmVbr);
    vbrLay->addWidget(lblMinBitrate);
    vbrLay->addWidget(sldrMinBitrate);
    vbrLay->addWidget(lblMaxBitrate);
    vbrLay->addWidget(sldrMaxBitrate);

    frmQuality = new QGroupBox(QStringLiteral("Quality (Compression)"), this);
    sldrQuality = new QSlider(Qt::Horizontal, frmQuality);
    sldrQuality->setRange(0, 1000);
    sldrQuality->setPageStep(50);
    auto *qualityLay = new QVBoxLayout(frmQuality);
    qualityLay->addWidget(sldrQuality);

    QHBoxLayout *buttons = ApplyCancelOkRow(this, cmdApply, cmdCancel, cmdOK);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(optionBox);
    lay->addWidget(frmVbr);
    lay->addWidget(frmQuality);
    lay->addLayout(buttons);

    NameControls({{chQuality, "chQuality"},
                  {chVbr, "chVbr"},
                  {sldrBitrate, "sldrBitrate"},
                  {lblBitrate, "lblBitrate"},
                  {frmVbr, "frmVbr"},
                  {sldrMinBitrate, "sldrMinBitrate"},
                  {sldrMaxBitrate, "sldrMaxBitrate"},
                  {lblMinBitrate, "lblMinBitrate"},
                  {lblMaxBitrate, "lblMaxBitrate"},
                  {frmQuality, "frmQuality"},
                  {sldrQuality, "sldrQuality"},
                  {cmdApply, "cmdApply"},
                  {cmdCancel, "cmdCancel"},
                  {cmdOK, "cmdOK"}});

    // Loading: always the defaults, plain bitrate mode.
    sldrBitrate->setValue(2);
    lblBitrate->setText(Kbit(kNominal, options_.Bitrate));
    // A fresh slider's value is clamped to its range minimum of 1, so an option rate missing from
    // the table leaves the slider at position 1 while the label still shows the rate.
    sldrMinBitrate->setValue(PositionOf(options_.MinBitrate, sldrMinBitrate->value()));
    lblMinBitrate->setText(Kbit(kMin, options_.MinBitrate));
    sldrMaxBitrate->setValue(PositionOf(options_.MaxBitrate, sldrMaxBitrate->value()));
    lblMaxBitrate->setText(Kbit(kMax, options_.MaxBitrate));
    chVbr->setChecked(options_.VbrEnabled);
    // Run by hand because setChecked does not emit clicked and nothing is connected yet; it
    // enables the VBR group to match the box and writes VbrEnabled.
    chVbr_Click();
    chQuality->setChecked(options_.QualityEnabled);
    // Runs after chVbr_Click, so when quality is on its disabling of the bitrate and VBR controls
    // is what stays.
    chQuality_Click();
    sldrQuality->setValue(options_.Quality);

    // Connected only after loading, so the setValue and setChecked calls above leave options_
    // untouched.
    connect(sldrBitrate, &QSlider::valueChanged, this, &ConvertOgg::sldrBitrate_Change);
    connect(sldrMinBitrate, &QSlider::valueChanged, this, &ConvertOgg::sldrMinBitrate_Change);
    connect(sldrMaxBitrate, &QSlider::valueChanged, this, &ConvertOgg::sldrMaxBitrate_Change);
    connect(sldrQuality, &QSlider::valueChanged, this, &ConvertOgg::sldrQuality_Change);
    connect(chQuality, &QCheckBox::clicked, this, &ConvertOgg::chQuality_Click);
    connect(chVbr, &QCheckBox::clicked, this, &ConvertOgg::chVbr_Click);
    connect(cmdApply, &QPushButton::clicked, this, &ConvertOgg::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &ConvertOgg::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ConvertOgg::cmdCancel_Click);
}

// value is a reference into options_: position 3 stores 160, the label reads "...: 160 kbit" and
// the tip "160"; a position outside 1..6 keeps the old value but still refreshes the label.
void ConvertOgg::BitrateMoved(QSlider *slider, QLabel *label, int &value, const QString &caption)
{
    const int pos = slider->value();
    if (pos >= 1 && pos <= 6)
        value = OggBitrateTable[pos];
    label->setText(Kbit(caption, value));
    SetSliderTip(slider, QString::number(value));
}

void ConvertOgg::sldrBitrate_Change()
{
    BitrateMoved(sldrBitrate, lblBitrate, options_.Bitrate, kNominal);
}

void ConvertOgg::sldrMinBitrate_Change()
{
    BitrateMoved(sldrMinBitrate, lblMinBitrate, options_.MinBitrate, kMin);
}

void ConvertOgg::sldrMaxBitrate_Change()
{
    BitrateMoved(sldrMaxBitrate, lblMaxBitrate, options_.MaxBitrate, kMax);
}

// Quality is kept as the raw 0..1000 slider value; the tip shows it divided by 100, so 450 reads
// "4.5".
void ConvertOgg::sldrQuality_Change()
{
    options_.Quality = sldrQuality->value();
    SetSliderTip(sldrQuality, QString::number(options_.Quality / 100.0));
}

// Quality mode disables every bitrate control, the VBR check included; leaving it re-enables the
// nominal controls and lets chVbr_Click decide the VBR group from chVbr's check state.
void ConvertOgg::chQuality_Click()
{
    const bool on = chQuality->isChecked();
    if (on) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{chVbr, frmVbr, sldrBitrate, sldrMinBitrate, sldrMaxBitrate,
                                              lblBitrate, lblMinBitrate, lblMaxBitrate})
            w->setEnabled(false);
        frmQuality->setEnabled(true);
        sldrQuality->setEnabled(true);
    } else {
        frmQuality->setEnabled(false);
        sldrQuality->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{chVbr, sldrBitrate, lblBitrate})
            w->setEnabled(true);
        chVbr_Click();
    }
    options_.QualityEnabled = on;
}

void ConvertOgg::chVbr_Click()
{
    const bool on = chVbr->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{frmVbr, sldrMinBitrate, sldrMaxBitrate, lblMinBitrate,
                                                       lblMaxBitrate})
        w->setEnabled(on);
    options_.VbrEnabled = on;
}

// Both Apply and OK pass through here, so the writer receives exactly what options_ holds at that
// moment.
void ConvertOgg::ApplyOggSettings()
{
    audio::AudioFile &w = owner_->FileW();
    audio::ApplyOggOptions(options_, w);
    owner_->ShowOggFormat();
}

void ConvertOgg::cmdApply_Click()
{
    ApplyOggSettings();
}

void ConvertOgg::cmdOK_Click()
{
    // Applied before accept(), so the writer already holds the settings when the dialog closes.
    ApplyOggSettings();
    accept();
}

void ConvertOgg::cmdCancel_Click()
{
    // Cancel does not undo an earlier Apply; only Apply and OK ever reach the writer.
    reject();
}

} // namespace tavrino::shell
