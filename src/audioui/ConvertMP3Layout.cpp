// The MP3 options dialog's tabs.

#include "audioui/ConvertMP3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

// Slider positions are table indices 0..last; a page step of 1 makes each click on the track move
// one entry.
QSlider *TableSlider(QWidget *parent, int last)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, last);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// Filter boxes take 0..48000 Hz in steps of 10; values set outside that range are clamped to its
// ends.
QSpinBox *FilterBox(QWidget *parent)
{
    auto *b = new QSpinBox(parent);
    b->setRange(0, 48000);
    b->setSingleStep(10);
    return b;
}

QComboBox *List(QWidget *parent, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

// A slider between two captions.
QHBoxLayout *Between(const QString &left, QSlider *slider, const QString &right, QWidget *parent)
{
    auto *lay = new QHBoxLayout;
    lay->addWidget(new QLabel(left, parent));
    lay->addWidget(slider, 1);
    lay->addWidget(new QLabel(right, parent));
    return lay;
}

} // namespace

// The frequency items follow FrequencyTable's order, so item 7 maps straight to 44100 Hz in load
// and apply.
QWidget *ConvertMP3::BuildGeneral()
{
    auto *page = new QWidget;
    auto *freqBox = new QGroupBox(QStringLiteral("Sampling Frequency"), page);
    cmbFrequency = List(
        freqBox, {QStringLiteral("  8 000 Hz"), QStringLiteral("11 025 Hz"), QStringLiteral("12 000 Hz "),
                  QStringLiteral("16 000 Hz"), QStringLiteral("22 050 Hz"), QStringLiteral("24 000 Hz"),
                  QStringLiteral("32 000 Hz"), QStringLiteral("44 100 Hz"), QStringLiteral("48 000 Hz")});
    (new QVBoxLayout(freqBox))->addWidget(cmbFrequency);
    frmBitrate = new QGroupBox(QStringLiteral("Bitrate"), page);
    sldrBitrate = TableSlider(frmBitrate, int(BitrateTable.size()) - 1);
    (new QVBoxLayout(frmBitrate))
        ->addLayout(Between(QStringLiteral("poor quality "), sldrBitrate, QStringLiteral("good quality "),
                            frmBitrate));
    auto *modeBox = new QGroupBox(QStringLiteral("Channels Mode"), page);
    // Item 0 is mono and items 1..4 are the stereo modes stored as the channel mode.
    cmbChMode =
        List(modeBox, {QStringLiteral("Mono"), QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"),
                       QStringLiteral("Forced Joint Stereo"), QStringLiteral("Dual Channels")});
    (new QVBoxLayout(modeBox))->addWidget(cmbChMode);
    auto *qualityBox = new QGroupBox(QStringLiteral("Encoder Quality"), page);
    // Encoder quality runs 0..9, with 0 at the "better" end.
    sldrQuality = TableSlider(qualityBox, 9);
    (new QVBoxLayout(qualityBox))
        ->addLayout(Between(QStringLiteral("better"), sldrQuality, QStringLiteral("faster"), qualityBox));
    auto *lay = new QGridLayout(page);
    lay->addWidget(freqBox, 0, 0);
    lay->addWidget(modeBox, 0, 1);
    lay->addWidget(frmBitrate, 1, 0, 1, 2);
    lay->addWidget(qualityBox, 2, 0, 1, 2);
    return page;
}

QWidget *ConvertMP3::BuildFiltering()
{
    auto *page = new QWidget;
    // Writes each new control through the reference parameters into the dialog's members, which
    // the load, apply and enable handlers later use.
    const auto filter = [page](const QString &title, const QString &freqCaption, const QString &widthCaption,
                               QCheckBox *&check, QSpinBox *&freq, QLabel *&widthLabel, QSpinBox *&width) {
        auto *box = new QGroupBox(title, page);
        check = new QCheckBox(freqCaption, box);
        freq = FilterBox(box);
        widthLabel = new QLabel(widthCaption, box);
        width = FilterBox(box);
        auto *lay = new QGridLayout(box);
        lay->addWidget(check, 0, 0);
        lay->addWidget(freq, 0, 1);
        lay->addWidget(widthLabel, 1, 0);
        lay->addWidget(width, 1, 1);
        return box;
    };
    auto *lay = new QVBoxLayout(page);
    // The high-pass and low-pass groups are built the same way and differ only in captions and
    // members.
    lay->addWidget(
        filter(QStringLiteral("HighPass Filter"), QStringLiteral("Highpass filtering frequency (in Hz):"),
               QStringLiteral("Width of Highpass filter (in Hz):"), chHFilt, udHFiltF, lblHFiltW, udHFiltW));
    lay->addWidget(
        filter(QStringLiteral("LowPass Filter"), QStringLiteral("Lowpass filtering frequency (in Hz):"),
               QStringLiteral("Width of Lowpass filter (in Hz):"), chLFilt, udLFiltF, lblLFiltW, udLFiltW));
    lay->addStretch();
    return page;
}

QWidget *ConvertMP3::BuildVbr()
{
    auto *page = new QWidget;
    // The item order fixes the stored method as index minus one (None is -1), and the enable
    // handler expects ABR at index 5.
    cmbVBRCodingMethod = List(page, {QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("Old"),
                                     QStringLiteral("New"), QStringLiteral("MTRH"), QStringLiteral("ABR")});
    frmVbrBitrate = new QGroupBox(QStringLiteral("Maximum VBR Bitrate"), page);
    sldrVbrBitrate = TableSlider(frmVbrBitrate, int(BitrateTable.size()) - 1);
    lblVbrBitrate = new QLabel(frmVbrBitrate);
    auto *maxLay = new QVBoxLayout(frmVbrBitrate);
    maxLay->addWidget(sldrVbrBitrate);
    maxLay->addWidget(lblVbrBitrate);
    lblVbrQuality = new QLabel(QStringLiteral("VBR Quality:"), page);
    udVbrQuality = new QSpinBox(page);
    // VBR quality spans 0..9; values loaded outside that range are clamped.
    udVbrQuality->setRange(0, 9);
    lblAbrBitrate = new QLabel(QStringLiteral("Targed bitrate for ABR:"), page);
    udAbrBitrate = new QSpinBox(page);
    // The ABR target spans 4..320 kbit/s.
    udAbrBitrate->setRange(4, 320);
    // The advanced box and its two check boxes are disabled together when the method is None.
    frmVbrAdvanced = new QGroupBox(QStringLiteral("Advanced"), page);
    chWriteVBRHeader = new QCheckBox(QStringLiteral("Write VBR Header"), frmVbrAdvanced);
    chStrictlyEnforceMinBitrate =
        new QCheckBox(QStringLiteral("Strictly enforce minimum bitrate"), frmVbrAdvanced);
    auto *advLay = new QVBoxLayout(frmVbrAdvanced);
    advLay->addWidget(chWriteVBRHeader);
    advLay->addWidget(chStrictlyEnforceMinBitrate);
    auto *lay = new QGridLayout(page);
    lay->addWidget(new QLabel(QStringLiteral("Coding Method:"), page), 0, 0);
    lay->addWidget(cmbVBRCodingMethod, 0, 1);
    lay->addWidget(frmVbrBitrate, 1, 0, 1, 2);
    lay->addWidget(lblVbrQuality, 2, 0);
    lay->addWidget(udVbrQuality, 2, 1);
    lay->addWidget(lblAbrBitrate, 3, 0);
    lay->addWidget(udAbrBitrate, 3, 1);
    lay->addWidget(frmVbrAdvanced, 4, 0, 1, 2);
    return page;
}

QWidget *ConvertMP3::BuildExpert()
{
    auto *page = new QWidget;
    chStrictlyISOCompliance =
        new QCheckBox(QStringLiteral("comply as much as possible to ISO MPEG spec"), page);
    chShortBlocks = new QCheckBox(QStringLiteral("short blocks"), page);
    chBitReservoir = new QCheckBox(QStringLiteral("bit reservoir"), page);
    chBlockType = new QCheckBox(QStringLiteral("allow block types to differ between channels"), page);
    chErrorProtection = new QCheckBox(QStringLiteral("include CRC -Checksums"), page);
    // The ATH and emphasis item indices are stored directly as the settings' values, so the item
    // order must stay as it is.
    cmbATHControl = List(page, {QStringLiteral("default"), QStringLiteral("only"), QStringLiteral("disabled"),
                                QStringLiteral("only for short blocks")});
    cmbEmphasis = List(
        page, {QStringLiteral("default"), QStringLiteral("0/15 microseconds"), QStringLiteral("citt j.17")});
    auto *lay = new QFormLayout(page);
    // Check boxes added without a label span the whole form row.
    for (QCheckBox *c :
         {chStrictlyISOCompliance, chShortBlocks, chBitReservoir, chBlockType, chErrorProtection})
        lay->addRow(c);
    lay->addRow(QStringLiteral("ATH Control:"), cmbATHControl);
    lay->addRow(QStringLiteral("De-emphasis :"), cmbEmphasis);
    return page;
}

} // namespace tavrino::shell
