/*
 * Builds the staff-property controls on a parent widget and reads their values back for the staff
 * dialogs. The constructor creates only the parts the options ask for. The getters cope with
 * missing parts: no key list gives key 0, and no shape options means not two-part. AddTo lays out
 * whatever exists and skips nulls. The text boxes hold the values: arrows and sliders write into
 * them, and the text handlers push back into the sliders with syncing_ set, so a slider's own
 * signal does not rewrite the text being typed. Getters turn text into numbers with ClampedNumber,
 * while the *Entry methods return the raw text.
 */
#include "dialogs/StaffControls.h"

#include "model/CursorTag.h"
#include "model/InstrumentNames.h"
#include "uibase/NamedControls.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace tavrino::shell {

// Built once on the first call. An item's index is its key signature: 0 for none, 1..7 for one to
// seven sharps, 8..14 for one to seven flats. Each item starts with its index, which is how
// ClampedNumber recovers the key from the shown text.
const std::array<QString, 15> &KeyListItems()
{
    static const std::array<QString, 15> items = {
        QStringLiteral("0. 다장조,            C Major or A Minor "),
        QStringLiteral("1. 사장조,#          ,G Major or E Minor "),
        QStringLiteral("2. 라장조,##         ,D Major or B Minor "),
        QStringLiteral("3. 가장조,###        ,A Major or F# Minor "),
        QStringLiteral("4. 마장조,####       ,E Major or C# Minor "),
        QStringLiteral("5. 나장조,#####      ,B Major or G# Minor "),
        QStringLiteral("6. 올림바장조,###### ,F# Major or D# Minor "),
        QStringLiteral("7. 올림다장조,#######,C# Major or A# Minor"),
        QStringLiteral("8. 바장조    ,♭            ,F Major or D Minor"),
        QStringLiteral("9. 내림나장조,♭♭          ,Bb Major or G Minor"),
        QStringLiteral("10.내림마장조,♭♭♭        ,Eb Major or C Minor"),
        QStringLiteral("11.내림가장조,♭♭♭♭      ,Ab Major or F Minor"),
        QStringLiteral("12.내림라장조,♭♭♭♭♭    ,Db Major or Bb Minor"),
        QStringLiteral("13.내림사장조,♭♭♭♭♭♭  ,Gb Major or Eb Minor"),
        QStringLiteral("14.내림다장조,♭♭♭♭♭♭♭,Cb Major or Ab Minor"),
    };
    return items;
}

// Maps box order treble, bass, tenor, alto, soprano to codes -1, -2, 0, 1, 2. Any other index
// gives treble (-1).
int16_t ClefOfBox(int box)
{
    static const int16_t kClefs[5] = {-1, -2, 0, 1, 2};
    return box >= 0 && box < 5 ? kClefs[box] : int16_t(-1);
}

// Any code outside -2..2, including the two-part code -3, gets the piano-staff name.
QString ClefName(int16_t clef)
{
    switch (clef) {
    case -1:
        return QStringLiteral("높은음자리표");
    case -2:
        return QStringLiteral("낮은음자리표");
    case 0:
        return QStringLiteral("가온음자리표(테너)");
    case 1:
        return QStringLiteral("가온음자리표(알토)");
    case 2:
        return QStringLiteral("가온음자리표(소프라노)");
    default:
        return QStringLiteral("피아노보표");
    }
}

QString ChannelInUseMessage()
{
    return QStringLiteral("이미사용된채널입니다그러나 의도된 경우(드럼)는 중복사용하셔도 됩니다");
}

// Truncates toward zero before clamping, so a reading of 12.9 gives 12 and -3.5 gives -3. An
// infinite or NaN reading gives lo.
int ClampedNumber(const QString &text, int lo, int hi)
{
    const double v = model::LeadingNumber(text.toStdString());
    if (!std::isfinite(v))
        return lo;
    return int(std::clamp<double>(std::trunc(v), lo, hi));
}

// Every widget is created as a child of parent, which owns it; this object only keeps pointers.
// Parts the options leave out stay null, and the getters and setters check for that.
StaffControls::StaffControls(QWidget *parent, const StaffControlsOptions &options)
    : QObject(parent), options_(options), parent_(parent)
{
    SelectInstrument = new QComboBox(parent);
    SelectInstrument->setObjectName(QStringLiteral("SelectInstrument"));
    const auto style =
        options.NewScoreItems ? model::InstrumentListStyle::NewScore : model::InstrumentListStyle::Dialog;
    for (int n = 0; n < model::InstrumentProgramCount; ++n)
        SelectInstrument->addItem(QString::fromStdString(model::InstrumentListItem(n, style)));
    SelectInstrument->setCurrentIndex(0);
    // Only activated is forwarded, so SetProgram and other code-driven changes emit nothing to the
    // dialog.
    connect(SelectInstrument, &QComboBox::activated, this, &StaffControls::InstrumentActivated);

    if (options.Shape) {
        StaffDrawOption[0] = new QRadioButton(QStringLiteral("단순 보표 사용"), parent);
        StaffDrawOption[1] =
            new QRadioButton(QStringLiteral("큰 보표 사용 ( 피아노 보표, 높은음자리+낮은음자리 )"), parent);
        const char *names[5] = {"높은음자리", "낮은음자리", "가온음자리(테너)", "가온음자리(알토)",
                                "가온음자리(소프라노)"};
        for (int i = 0; i < 5; ++i) {
            ClerfCheck[std::size_t(i)] = new QCheckBox(QString::fromUtf8(names[i]), parent);
            connect(ClerfCheck[std::size_t(i)], &QCheckBox::clicked, this,
                    [this, i] { ClerfCheck_Click(i); });
        }
        // Treble ticked; tenor and soprano off until the shape is chosen again.
        ClerfCheck[0]->setChecked(true);
        ClerfCheck[2]->setEnabled(false);
        ClerfCheck[4]->setEnabled(false);
        StaffDrawOption[0]->setChecked(true);
        for (int i = 0; i < 2; ++i)
            connect(StaffDrawOption[std::size_t(i)], &QRadioButton::clicked, this,
                    [this, i] { StaffDrawOption_Click(i); });
        JoCombo = new QComboBox(parent);
        for (const QString &item : KeyListItems())
            JoCombo->addItem(item);
        JoCombo->setCurrentIndex(0);
    }

    // Editable, so any velocity can be typed. The range check runs when editing finishes, not on
    // each keystroke, and an out-of-range reading falls back to 96.
    VelocityCombo = new QComboBox(parent);
    VelocityCombo->setEditable(true);
    for (int v : {127, 112, 96, 80, 64, 54, 48, 32})
        VelocityCombo->addItem(QString::number(v));
    VelocityCombo->setEditText(QStringLiteral("96"));
    connect(VelocityCombo->lineEdit(), &QLineEdit::editingFinished, this,
            &StaffControls::VelocityCombo_LostFocus);

    VolumeText = new QLineEdit(QStringLiteral("96"), parent);
    VolumeUpDown = new UpDown(0, 127, 96, parent);
    Slider1 = new QSlider(Qt::Horizontal, parent);
    Slider1->setRange(0, 127);
    Slider1->setValue(96);
    // Volume: text, arrows and slider all start at 96. The arrows and slider write the text, and
    // VolumeText_Change moves the slider from the text.
    connect(VolumeText, &QLineEdit::textChanged, this, &StaffControls::VolumeText_Change);
    connect(VolumeUpDown, &UpDown::valueChanged, this,
            [this](int v) { VolumeText->setText(QString::number(v)); });
    // syncing_ is set while VolumeText_Change moves the slider, so this echo does not overwrite
    // text the user is typing.
    connect(Slider1, &QSlider::valueChanged, this, [this](int v) {
        if (!syncing_)
            VolumeText->setText(QString::number(v));
    });

    // Pan starts centred at 64. LeftPanText_Change moves both the slider and the arrows, whereas
    // the volume arrows are set only by SetVolume.
    LeftPanText = new QLineEdit(QStringLiteral("64"), parent);
    LeftPanUpDown = new UpDown(0, 127, 64, parent);
    Slider2 = new QSlider(Qt::Horizontal, parent);
    Slider2->setRange(0, 127);
    Slider2->setValue(64);
    connect(LeftPanText, &QLineEdit::textChanged, this, &StaffControls::LeftPanText_Change);
    connect(LeftPanUpDown, &UpDown::valueChanged, this,
            [this](int v) { LeftPanText->setText(QString::number(v)); });
    connect(Slider2, &QSlider::valueChanged, this, [this](int v) {
        if (!syncing_)
            LeftPanText->setText(QString::number(v));
    });

    TranspositionText = new QLineEdit(QStringLiteral("0"), parent);
    // The arrows span plus or minus TranspositionRange, but the text itself is clamped only to
    // -127..127 when read.
    TranspositionUpDown = new UpDown(-options.TranspositionRange, options.TranspositionRange, 0, parent);
    connect(TranspositionUpDown, &UpDown::valueChanged, this,
            [this](int v) { TranspositionText->setText(QString::number(v)); });
    // The arrows step from the number the box shows, typed or filled in.
    connect(TranspositionText, &QLineEdit::textChanged, this,
            [this] { TranspositionUpDown->setValue(Transposition()); });
    if (options.OctaveButtons) {
        PlusCMD = new QPushButton(QStringLiteral("+1 옥타브"), parent);
        MinusCMD = new QPushButton(QStringLiteral("-1 옥타브"), parent);
        connect(PlusCMD, &QPushButton::clicked, this, [this] { OctaveStep(1); });
        connect(MinusCMD, &QPushButton::clicked, this, [this] { OctaveStep(-1); });
    }

    // With ChannelList, the channel is a 0..15 list whose index is the channel. Otherwise it is a
    // free text box read through ClampedNumber.
    if (options.ChannelList) {
        ChannelCombo = new QComboBox(parent);
        for (int c = 0; c < 16; ++c)
            ChannelCombo->addItem(QString::number(c));
        ChannelCombo->setCurrentIndex(0);
        connect(ChannelCombo, &QComboBox::activated, this, &StaffControls::ChannelActivated);
    } else {
        ChannelText = new QLineEdit(QStringLiteral("0"), parent);
    }

    NameControlArray(StaffDrawOption, "StaffDrawOption");
    NameControlArray(ClerfCheck, "ClerfCheck");
    NameControls({{JoCombo, "JoCombo"},
                  {VelocityCombo, "VelocityCombo"},
                  {VolumeText, "VolumeText"},
                  {VolumeUpDown, "VolumeUpDown"},
                  {Slider1, "Slider1"},
                  {LeftPanText, "LeftPanText"},
                  {LeftPanUpDown, "LeftPanUpDown"},
                  {Slider2, "Slider2"},
                  {TranspositionText, "TranspositionText"},
                  {TranspositionUpDown, "TranspositionUpDown"},
                  {PlusCMD, "PlusCMD"},
                  {MinusCMD, "MinusCMD"},
                  {ChannelCombo, "ChannelCombo"},
                  {ChannelText, "ChannelText"}});
}

// Each line puts a label in column 0 and a horizontal layout in column 1, skipping null widgets so
// absent parts leave no gap. row is captured by reference and advances per line, so the return
// value is one past the last line. For example, starting at row 0 with shape parts gives nine
// lines and returns 9, or 6 without them. The labels are parented to parent_.
int StaffControls::AddTo(QGridLayout *grid, int row)
{
    auto line = [&](const QString &label, std::initializer_list<QWidget *> widgets) {
        grid->addWidget(new QLabel(label, parent_), row, 0);
        auto *h = new QHBoxLayout;
        for (QWidget *w : widgets)
            if (w)
                h->addWidget(w);
        grid->addLayout(h, row, 1);
        ++row;
    };
    line(QStringLiteral("악기"), {SelectInstrument});
    if (options_.Shape) {
        line(QStringLiteral("보표"), {StaffDrawOption[0], StaffDrawOption[1]});
        line(QStringLiteral("음자리표"),
             {ClerfCheck[0], ClerfCheck[1], ClerfCheck[2], ClerfCheck[3], ClerfCheck[4]});
        line(QStringLiteral("조표"), {JoCombo});
    }
    line(QStringLiteral("Velocity"), {VelocityCombo});
    line(QStringLiteral("볼륨"), {new QLabel(QStringLiteral("0"), parent_), Slider1,
                                  new QLabel(QStringLiteral("127 최대"), parent_), VolumeText, VolumeUpDown});
    line(QStringLiteral("팬"), {new QLabel(QStringLiteral("좌 0"), parent_), Slider2,
                                new QLabel(QStringLiteral("127 우"), parent_), LeftPanText, LeftPanUpDown});
    line(QStringLiteral("조옮김(반음)"), {TranspositionText, TranspositionUpDown, PlusCMD, MinusCMD});
    line(QStringLiteral("채널번호"), {ChannelCombo ? static_cast<QWidget *>(ChannelCombo) : ChannelText});
    return row;
}

uint8_t StaffControls::Program() const
{
    // The list index is the program number. An empty selection (-1) clamps to 0.
    return uint8_t(std::clamp(SelectInstrument->currentIndex(), 0, 127));
}

bool StaffControls::TwoPart() const
{
    // False when the shape options were not built.
    return StaffDrawOption[1] && StaffDrawOption[1]->isChecked();
}

int16_t StaffControls::Clef() const
{
    // The first ticked box in treble, bass, tenor, alto, soprano order wins. With no box ticked or
    // none built, the result is treble (-1).
    if (TwoPart())
        return -3;
    for (int i = 0; i < 5; ++i)
        if (ClerfCheck[std::size_t(i)] && ClerfCheck[std::size_t(i)]->isChecked())
            return ClefOfBox(i);
    return -1;
}

uint8_t StaffControls::Key() const
{
    // Reads the leading number of the shown key-list item; 0 when there is no key list.
    return JoCombo ? uint8_t(ClampedNumber(JoCombo->currentText(), 0, 14)) : 0;
}

uint8_t StaffControls::Velocity() const
{
    return uint8_t(ClampedNumber(VelocityCombo->currentText(), 0, 127));
}

uint8_t StaffControls::Volume() const
{
    return uint8_t(ClampedNumber(VolumeText->text(), 0, 127));
}

uint8_t StaffControls::Pan() const
{
    return uint8_t(ClampedNumber(LeftPanText->text(), 0, 127));
}

int16_t StaffControls::Transposition() const
{
    // Beyond an octave range of 127 no key of 0..127 stays a key.
    return int16_t(ClampedNumber(TranspositionText->text(), -127, 127));
}

uint8_t StaffControls::Channel() const
{
    if (ChannelCombo)
        return uint8_t(std::clamp(ChannelCombo->currentIndex(), 0, 15));
    return uint8_t(ClampedNumber(ChannelText->text(), 0, 15));
}

QString StaffControls::KeyEntry() const
{
    return JoCombo ? JoCombo->currentText() : QString();
}

QString StaffControls::VelocityEntry() const
{
    return VelocityCombo->currentText();
}

QString StaffControls::VolumeEntry() const
{
    return VolumeText->text();
}

QString StaffControls::ChannelEntry() const
{
    return ChannelCombo ? ChannelCombo->currentText() : ChannelText->text();
}

void StaffControls::SetProgram(int program)
{
    // Does not emit InstrumentActivated, so a dialog's pick handler does not run.
    SelectInstrument->setCurrentIndex(program);
}

void StaffControls::SetShape(bool twoPart)
{
    // Does nothing when the shape options were not built.
    if (QRadioButton *option = StaffDrawOption[twoPart ? 1 : 0])
        option->setChecked(true);
}

void StaffControls::SetKey(int key)
{
    if (JoCombo)
        JoCombo->setCurrentIndex(key);
}

void StaffControls::SetVelocity(int velocity)
{
    VelocityCombo->setEditText(QString::number(velocity));
}

void StaffControls::SetVolume(int volume)
{
    // Arrows first, then the text. The arrows' own change also writes the text, and the text
    // change moves the slider.
    VolumeUpDown->setValue(volume);
    VolumeText->setText(QString::number(volume));
}

void StaffControls::SetPan(int pan)
{
    // Only the text is set; LeftPanText_Change then moves the slider and the arrows.
    LeftPanText->setText(QString::number(pan));
}

void StaffControls::SetTransposition(int semitones)
{
    // The arrows' change writes the text too, and the text's textChanged connection sets the
    // arrows again to the same value.
    TranspositionUpDown->setValue(semitones);
    TranspositionText->setText(QString::number(semitones));
}

void StaffControls::SetChannel(int channel)
{
    if (ChannelCombo)
        ChannelCombo->setCurrentIndex(channel);
    else
        ChannelText->setText(QString::number(channel));
}

// An out-of-range reading resets the text to 96. A reading in range is truncated by the int cast,
// so 50.7 moves the slider to 50. The arrows are not touched here.
void StaffControls::VolumeText_Change()
{
    const double v = model::LeadingNumber(VolumeText->text().toStdString());
    if (v < 0 || v > 127) {
        VolumeText->setText(QStringLiteral("96"));
        return; // the reset text comes back here
    }
    syncing_ = true;
    Slider1->setValue(int(v));
    syncing_ = false;
}

void StaffControls::LeftPanText_Change()
{
    // Clamps the reading to 0..127 for the slider, then sets the arrows from the slider's value,
    // so all three share the clamped number.
    syncing_ = true;
    Slider2->setValue(ClampedNumber(LeftPanText->text(), 0, 127));
    syncing_ = false;
    LeftPanUpDown->setValue(Slider2->value());
}

void StaffControls::VelocityCombo_LostFocus()
{
    // Out-of-range text falls back to 96. In-range text is left exactly as typed, decimals
    // included.
    const double v = model::LeadingNumber(VelocityCombo->currentText().toStdString());
    if (v < 0 || v > 127)
        VelocityCombo->setEditText(QStringLiteral("96"));
}

// Connected only when the clef boxes exist, which the loops below rely on. With
// ClefClickSelectsSingle, a click first switches to the single shape and enables the boxes. If the
// click left no box ticked, treble is ticked again. If it ticked a box, every other box is
// cleared, so at most one stays ticked. For example, with alto ticked, a click on treble leaves
// treble on and alto off.
void StaffControls::ClerfCheck_Click(int index)
{
    if (options_.ClefClickSelectsSingle && StaffDrawOption[0]) {
        StaffDrawOption[0]->setChecked(true);
        StaffDrawOption_Click(0);
    }
    bool any = false;
    for (QCheckBox *b : ClerfCheck)
        any = any || b->isChecked();
    if (!any) {
        ClerfCheck[0]->setChecked(true);
        return;
    }
    if (!ClerfCheck[std::size_t(index)]->isChecked())
        return;
    for (int i = 0; i < 5; ++i)
        if (i != index)
            ClerfCheck[std::size_t(i)]->setChecked(false);
}

// The single shape (0) enables every clef box, including tenor and soprano, which start disabled;
// the two-part shape disables them all. Ticks are left as they are, since Clef ignores the boxes
// through TwoPart.
void StaffControls::StaffDrawOption_Click(int index)
{
    for (QCheckBox *b : ClerfCheck)
        if (b)
            b->setEnabled(index == 0);
}

void StaffControls::OctaveStep(int direction)
{
    // From the number the box shows, whatever the arrows' range.
    const int v = std::clamp(Transposition() + 12 * direction, -48, 48);
    TranspositionUpDown->setValue(v);
    TranspositionText->setText(QString::number(v));
}

} // namespace tavrino::shell
