#pragma once

#include "audio/Mp3Settings.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace tavrino::shell {

class ConvertForm;

// "MP3 Option": edits the MP3 settings of the conversion window's writer,
// field by field on four tabs or through a preset, an alternative preset or
// an encoder command line. Applying refreshes the window's MP3 description
// and makes its MP2 format follow (same rate and bitrate, matching mode).
class ConvertMP3 : public QDialog
{
    Q_OBJECT
public:
    explicit ConvertMP3(ConvertForm *owner);

    // Slider positions 0..14 of both bitrate sliders.
    static constexpr std::array<int, 15> BitrateTable = {8,   16,  24,  32,  48,  56,  64, 96,
                                                         112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 9> FrequencyTable = {8000,  11025, 12000, 16000, 22050,
                                                          24000, 32000, 44100, 48000};

    // The chosen option of the preset and alternative preset tabs (1-based).
    int Preset() const { return preset_; }
    int AltPreset() const { return altPreset_; }

    void LoadMp3Settings();
    void ApplyMp3Settings();

    // Event handlers, public so tests drive the dialog without a modal loop.
    void sldrBitrate_Change();
    void sldrVbrBitrate_Change();
    void sldrQuality_Change();
    void cmbVBRCodingMethod_Click();
    void chHFilt_Click();
    void chLFilt_Click();
    void opPreset_Click(int index);
    void opAltPreset_Click(int index);
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    QWidget *BuildGeneral();
    QWidget *BuildFiltering();
    QWidget *BuildVbr();
    QWidget *BuildExpert();
    ConvertForm *owner_;
    audio::Mp3Config &Mp3Settings;
    int preset_ = 1;
    int altPreset_ = 1;

    // The controls, each named after its member (uibase/NamedControls.h).
    QTabWidget *tabMP3 = nullptr;
    // General
    QComboBox *cmbFrequency = nullptr;
    QGroupBox *frmBitrate = nullptr;
    QSlider *sldrBitrate = nullptr;
    QComboBox *cmbChMode = nullptr;
    QSlider *sldrQuality = nullptr;
    // Filtering
    QCheckBox *chHFilt = nullptr;
    QSpinBox *udHFiltF = nullptr;
    QLabel *lblHFiltW = nullptr;
    QSpinBox *udHFiltW = nullptr;
    QCheckBox *chLFilt = nullptr;
    QSpinBox *udLFiltF = nullptr;
    QLabel *lblLFiltW = nullptr;
    QSpinBox *udLFiltW = nullptr;
    // VBR
    QComboBox *cmbVBRCodingMethod = nullptr;
    QGroupBox *frmVbrBitrate = nullptr;
    QSlider *sldrVbrBitrate = nullptr;
    QLabel *lblVbrBitrate = nullptr;
    QLabel *lblVbrQuality = nullptr;
    QSpinBox *udVbrQuality = nullptr;
    QLabel *lblAbrBitrate = nullptr;
    QSpinBox *udAbrBitrate = nullptr;
    QGroupBox *frmVbrAdvanced = nullptr;
    QCheckBox *chWriteVBRHeader = nullptr;
    QCheckBox *chStrictlyEnforceMinBitrate = nullptr;
    // Expert
    QCheckBox *chStrictlyISOCompliance = nullptr;
    QCheckBox *chShortBlocks = nullptr;
    QCheckBox *chBitReservoir = nullptr;
    QCheckBox *chBlockType = nullptr;
    QCheckBox *chErrorProtection = nullptr;
    QComboBox *cmbATHControl = nullptr;
    QComboBox *cmbEmphasis = nullptr;
    // Presets and command line
    std::array<QRadioButton *, 12> opPreset{};   // 1..11
    std::array<QRadioButton *, 6> opAltPreset{}; // 1..5
    QLineEdit *txtCommLine = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace tavrino::shell
