#pragma once

#include "audio/ConvertOptions.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace tavrino::shell {

class ConvertForm;

// "Ogg Vorbis Option": how the conversion window's writer encodes Ogg
// Vorbis: one nominal bitrate, a variable bitrate between a minimum and a
// maximum, or a quality. Starts from its defaults on every opening; what
// Apply gave the writer stays after the dialog closes.
class ConvertOgg : public QDialog
{
    Q_OBJECT
public:
    explicit ConvertOgg(ConvertForm *owner);

    // The slider positions 1..6.
    static constexpr int OggBitrateTable[7] = {0, 112, 128, 160, 192, 256, 320};

    // What the dialog shows chosen (and Apply gives the writer).
    const audio::OggOptions &Options() const { return options_; }

    void ApplyOggSettings();

    // Event handlers, public so tests drive the dialog without a modal loop.
    void sldrBitrate_Change();
    void sldrMinBitrate_Change();
    void sldrMaxBitrate_Change();
    void sldrQuality_Change();
    void chQuality_Click();
    void chVbr_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void BitrateMoved(QSlider *slider, QLabel *label, int &value, const QString &caption);
    ConvertForm *owner_;
    audio::OggOptions options_;

    // The controls, each named after its member (uibase/NamedControls.h).
    QCheckBox *chQuality = nullptr;
    QCheckBox *chVbr = nullptr;
    QSlider *sldrBitrate = nullptr;
    QLabel *lblBitrate = nullptr;
    QGroupBox *frmVbr = nullptr;
    QSlider *sldrMinBitrate = nullptr;
    QSlider *sldrMaxBitrate = nullptr;
    QLabel *lblMinBitrate = nullptr;
    QLabel *lblMaxBitrate = nullptr;
    QGroupBox *frmQuality = nullptr;
    QSlider *sldrQuality = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace tavrino::shell
