/*
 * Builds the font dialog: a text box, font-name and size lists, a sixteen-swatch palette with a
 * preview square, four bold/italic style buttons, and OK, cancel and delete buttons. Ask sets up a
 * form from an edit::FontPreset: SetDefaultFont stores the preset's defaults, and ResetFont
 * selects the matching name, size, style and palette colour before the modal run. OK writes the
 * text, font, size, colour and style flags into the process-wide FontResult* values, and delete
 * marks them as deleted. Ask reads those values back into a Choice in every case;
 * RunSetDefaultFont and AskTextFont prepare the preset and pass the result to
 * edit::ApplyFontChoice.
 */
#include "dialogs/FontForm.h"

#include "edit/ScoreInfo.h"
#include "model/DialogHandOver.h"
#include "render/RenderTarget.h"
#include "uibase/NamedControls.h"
#include "uibase/TextValue.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

QColor ToColor(int32_t c)
{
    // Red is the lowest byte, green the next and blue the third, and the top byte is ignored; for
    // example, 0x00FF0000 gives red 0, green 0, blue 255.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString SwatchStyle(int32_t c)
{
    // Uses the colour's #rrggbb name as the background, with a grey one-pixel border.
    return QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(ToColor(c).name());
}

// Light grey of the 16-colour palette: the look of a disabled text box.
constexpr int kDisabledBoxColour = 7;

} // namespace

// Swatch order: CLabel_Click(i) picks entry i, and ResetFont searches this list for the preset
// colour.
const std::array<int32_t, 16> &FontForm::PaletteColours()
{
    using render::Rgb;
    static const std::array<int32_t, 16> colours = {
        Rgb(0, 0, 0),       Rgb(0, 0, 128),   Rgb(0, 128, 0),   Rgb(0, 128, 128),
        Rgb(128, 0, 0),     Rgb(128, 0, 128), Rgb(128, 128, 0), Rgb(192, 192, 192),
        Rgb(128, 128, 128), Rgb(0, 0, 255),   Rgb(0, 255, 0),   Rgb(0, 255, 255),
        Rgb(255, 0, 0),     Rgb(255, 0, 255), Rgb(255, 255, 0), Rgb(255, 255, 255)};
    return colours;
}

const QStringList &FontForm::FontNames()
{
    // The list order sets Combo1's indexes; the load step selects index 0, and ResetFont then
    // looks for the preset name.
    static const QStringList names = {QStringLiteral("바탕체"), QStringLiteral("굴림체"),
                                      QStringLiteral("돋움체"), QStringLiteral("궁서체"),
                                      QStringLiteral("Arial"),  QStringLiteral("Times New Roman")};
    return names;
}

const QStringList &FontForm::FontSizes()
{
    // Sizes are kept as text; the load step selects index 2 ("10"), and both ResetFont and OK read
    // the entries with NumericValue.
    static const QStringList sizes = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
                                      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
                                      QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("24"),
                                      QStringLiteral("36"), QStringLiteral("48")};
    return sizes;
}

FontForm::FontForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontForm"));
    setWindowTitle(QStringLiteral(" 폰트 설정"));
    setModal(true);

    StringText = new QLineEdit(this);
    Combo1 = new QComboBox(this);
    Combo2 = new QComboBox(this);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("입력 문자열"), StringText);
    top->addRow(QStringLiteral("폰트 종류"), Combo1);
    top->addRow(QStringLiteral("폰트 사이즈"), Combo2);

    auto *colourBox = new QGroupBox(QStringLiteral("폰트 색상"), this);
    auto *colourGrid = new QGridLayout(colourBox);
    // Swatches fill two rows of eight: swatch i goes to row i / 8, column i % 8, so swatch 10 sits
    // at row 1, column 2.
    for (int i = 0; i < 16; ++i) {
        QToolButton *swatch = new QToolButton(colourBox);
        swatch->setFixedSize(18, 18);
        swatch->setAutoRaise(false);
        CLabel[std::size_t(i)] = swatch;
        colourGrid->addWidget(swatch, i / 8, i % 8);
        connect(swatch, &QToolButton::clicked, this, [this, i] { CLabel_Click(i); });
    }
    ColorLabel = new QLabel(colourBox);
    ColorLabel->setFixedSize(40, 40);
    // The preview square spans both swatch rows in column 8.
    colourGrid->addWidget(ColorLabel, 0, 8, 2, 1);

    auto *styleBox = new QGroupBox(QStringLiteral("폰트 모양"), this);
    auto *styleLay = new QHBoxLayout(styleBox);
    auto *styleGroup = new QButtonGroup(this);
    // The style index encodes the flags: 0 plain, 1 bold, 2 italic, 3 both. Each caption is shown
    // in its own style, and ChosenStyle, ResetFont and Command1_Click use the same mapping.
    for (int i = 0; i < 4; ++i) {
        QRadioButton *b = new QRadioButton(QStringLiteral("가"), styleBox);
        QFont f = b->font();
        f.setBold(i == 1 || i == 3);
        f.setItalic(i == 2 || i == 3);
        b->setFont(f);
        Option1[std::size_t(i)] = b;
        styleGroup->addButton(b, i);
        styleLay->addWidget(b);
    }
    Option1[0]->setChecked(true);

    Command1 = new QPushButton(QStringLiteral("확인"), this);
    Command2 = new QPushButton(QStringLiteral("취소"), this);
    Command3 = new QPushButton(QStringLiteral("삭제"), this);
    Command1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(colourBox);
    lay->addWidget(styleBox);
    lay->addLayout(buttons);

    StringText->setObjectName(QStringLiteral("StringText"));
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo2->setObjectName(QStringLiteral("Combo2"));
    NameControlArray(CLabel, "CLabel");
    ColorLabel->setObjectName(QStringLiteral("ColorLabel"));
    NameControlArray(Option1, "Option1");
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3->setObjectName(QStringLiteral("Command3"));
    connect(Command1, &QPushButton::clicked, this, &FontForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FontForm::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FontForm::Command3_Click);

    // Load step.
    for (int i = 0; i < 16; ++i)
        CLabel[std::size_t(i)]->setStyleSheet(SwatchStyle(PaletteColours()[std::size_t(i)]));
    Combo1->addItems(FontNames());
    Combo1->setCurrentIndex(0);
    Combo2->addItems(FontSizes());
    Combo2->setCurrentIndex(2);
    // Colour 0, shown black by ToColor, until ResetFont or a swatch click changes it.
    ShowColour(0);
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // The load step empties the name and clears the delete flag, so only OK or delete set them for
    // this run.
    dialogs.FontResultName.clear();
    dialogs.FontResultDelete = false;
}

void FontForm::ShowColour(int32_t colour)
{
    // colour_ is the value OK hands over; the label only displays it.
    colour_ = colour;
    ColorLabel->setStyleSheet(SwatchStyle(colour));
}

int FontForm::ChosenStyle() const
{
    for (int i = 0; i < 4; ++i)
        if (Option1[std::size_t(i)]->isChecked())
            return i;
    // Falls back to plain if no style button is checked.
    return 0;
}

void FontForm::SetDefaultFont(const std::string &name, float size, int32_t colour, int32_t bold,
                              int32_t italic)
{
    defaultFontName = name;
    defaultFontSize = size;
    defaultFontColor = colour;
    defaultFontBold = bold;
    defaultFontItalic = italic;
}

void FontForm::ResetFont()
{
    // The name must match a list entry exactly; an unknown name leaves index 0 from the load step.
    const int name = Combo1->findText(QString::fromStdString(defaultFontName), Qt::MatchExactly);
    if (name >= 0)
        Combo1->setCurrentIndex(name);
    for (int i = 0; i < Combo2->count(); ++i) {
        // Sizes are compared as numbers, so a preset of 12.0 selects "12"; a size not in the list
        // leaves "10" from the load step.
        if (NumericValue(Combo2->itemText(i)) == double(defaultFontSize)) {
            Combo2->setCurrentIndex(i);
            break;
        }
    }
    int style = 0;
    // The flags use -1 for on, and any other value reads as off. For example, bold -1 with italic
    // 0 gives style 1, and both at -1 give style 3.
    if (defaultFontBold == -1 && defaultFontItalic == -1)
        style = 3;
    else if (defaultFontItalic == -1)
        style = 2;
    else if (defaultFontBold == -1)
        style = 1;
    Option1[std::size_t(style)]->setChecked(true);
    // Only the sixteen palette colours are accepted; any other preset colour leaves colour 0 from
    // the load step.
    for (int32_t c : PaletteColours()) {
        if (c == defaultFontColor) {
            ShowColour(c);
            break;
        }
    }
}

void FontForm::CLabel_Click(int index)
{
    // An index outside 0..15 changes nothing.
    if (index >= 0 && index < 16)
        ShowColour(PaletteColours()[std::size_t(index)]);
}

void FontForm::Command1_Click()
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    dialogs.FontResultText = StringText->text().toStdString();
    dialogs.FontResultName = Combo1->currentText().toStdString();
    // The size is the selected list entry read as a number.
    dialogs.FontResultSize = static_cast<float>(NumericValue(Combo2->currentText()));
    dialogs.FontResultColor = colour_;
    const int style = ChosenStyle();
    // Style goes back as the same -1/0 flags that ResetFont reads.
    dialogs.FontResultBold = (style == 1 || style == 3) ? -1 : 0;
    dialogs.FontResultItalic = (style == 2 || style == 3) ? -1 : 0;
    dialogs.FontResultDelete = false;
    accept();
}

void FontForm::Command2_Click()
{
    // Cancel only empties the name; the other FontResult* values keep what was there before, and
    // Ask still returns them.
    model::TheDialogHandOver().FontResultName.clear();
    reject();
}

void FontForm::Command3_Click()
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // Delete leaves through reject, not accept, with the text set to "DELETE" and the delete flag
    // set; Ask reports this through Choice.Deleted.
    dialogs.FontResultText = "DELETE";
    dialogs.FontResultDelete = true;
    reject();
}

FontForm::Choice FontForm::Ask(const ModalRunner &run, const edit::FontPreset &preset, QWidget *parent)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    FontForm form(parent);
    form.StringText->setText(QString::fromStdString(preset.Text));
    form.StringText->setEnabled(preset.TextEnabled);
    // A disabled text box also gets the palette's light grey background.
    if (!preset.TextEnabled) {
        const int32_t grey = PaletteColours()[kDisabledBoxColour];
        form.StringText->setStyleSheet(QStringLiteral("background-color: %1;").arg(ToColor(grey).name()));
    }
    form.SetDefaultFont(preset.FontName, preset.FontSize, preset.FontColor, preset.FontBold,
                        preset.FontItalic);
    form.ResetFont();
    // Cleared after the form is built, so a cancel or close returns an empty text unless OK wrote
    // one.
    dialogs.FontResultText.clear();
    RunModalDialog(run, form);
    // Built from the store whether the dialog was confirmed, cancelled or deleted; the caller
    // tells these apart from the Choice.
    Choice c;
    c.Font = {dialogs.FontResultText,  dialogs.FontResultName, dialogs.FontResultSize,
              dialogs.FontResultColor, dialogs.FontResultBold, dialogs.FontResultItalic};
    c.Deleted = dialogs.FontResultDelete;
    return c;
}

namespace {

// The dialog, and a confirmed font made the window's default text font.
FontForm::Choice AskAndSetDefault(model::ScoreView &view, const edit::FontPreset &preset,
                                  const ModalRunner &runModal, QWidget *parent)
{
    const FontForm::Choice c = FontForm::Ask(runModal, preset, parent);
    // ApplyFontChoice receives every outcome, including cancel and delete, together with the
    // deleted flag.
    edit::ApplyFontChoice(view, c.Font, c.Deleted);
    return c;
}

} // namespace

bool RunSetDefaultFont(model::ScoreView &view, int16_t index, const ModalRunner &runModal, QWidget *parent)
{
    const model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // Read before the dialog's load step empties the name.
    const edit::FontPreset preset = edit::DefaultFontPreset(view, dialogs, index, dialogs.FontResultName);
    // Returns the Choice's Confirmed result for the caller.
    return AskAndSetDefault(view, preset, runModal, parent).Confirmed();
}

FontForm::Choice AskTextFont(model::ScoreView &view, const edit::TextFontValues &text,
                             const ModalRunner &runModal, QWidget *parent)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // Fills the store with the text's current font before DefaultFontPreset reads it with index 1;
    // the form's load step and Ask then clear the name and the text.
    dialogs.FontResultText = text.Text;
    dialogs.FontResultName = text.FontName;
    dialogs.FontResultSize = text.FontSize;
    dialogs.FontResultColor = text.Color;
    dialogs.FontResultBold = text.Bold;
    dialogs.FontResultItalic = text.Italic;
    dialogs.FontResultDelete = false;
    const edit::FontPreset preset = edit::DefaultFontPreset(view, dialogs, 1, text.FontName);
    return AskAndSetDefault(view, preset, runModal, parent);
}

} // namespace tavrino::shell
