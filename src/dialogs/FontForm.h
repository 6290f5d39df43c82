#pragma once

#include "edit/ElementAtPointer.h"
#include "edit/ScoreInfo.h"
#include "model/ScoreView.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tavrino::shell {

// The text and font dialog: a text with its font name, size, colour and
// style. Preset through SetDefaultFont and ResetFont; hands its results
// over in the process-wide FontResult* values. Cancel and the close box
// leave FontResultName "" (the load step's); the delete button sets
// FontResultDelete (and FontResultText "DELETE").
class FontForm : public QDialog
{
    Q_OBJECT
public:
    explicit FontForm(QWidget *parent = nullptr);

    // What the dialog hands back: after OK the text and font; after the
    // delete button Deleted; after cancel neither (an empty font name).
    struct Choice
    {
        edit::TextFontValues Font;
        bool Deleted = false;
        bool Confirmed() const { return !Font.FontName.empty() && !Deleted; }
    };

    // Shows the dialog through `run` with the text box and font of `preset`
    // and returns what it handed back. The FontResult* values keep the
    // result as the dialog left it.
    static Choice Ask(const ModalRunner &run, const edit::FontPreset &preset, QWidget *parent = nullptr);

    // The 16 swatch colours (0x00BBGGRR), classic palette order.
    static const std::array<int32_t, 16> &PaletteColours();
    static const QStringList &FontNames();
    static const QStringList &FontSizes();

    // The font ResetFont shows (bold and italic -1 on).
    void SetDefaultFont(const std::string &name, float size, int32_t colour, int32_t bold, int32_t italic);
    void ResetFont();

    // The colour ColorLabel shows.
    int32_t ChosenColour() const { return colour_; }
    // The checked style button: 0 regular, 1 bold, 2 italic, 3 bold italic.
    int ChosenStyle() const;

    // Event handlers, public so tests drive the dialog without a modal loop.
    void CLabel_Click(int index);
    void Command1_Click(); // "확인"
    void Command2_Click(); // "취소"
    void Command3_Click(); // "삭제"

private:
    void ShowColour(int32_t colour);

    std::string defaultFontName;
    float defaultFontSize = 0.0f;
    int32_t defaultFontColor = 0;
    int32_t defaultFontBold = 0;   // -1 on
    int32_t defaultFontItalic = 0; // -1 on

    QLineEdit *StringText = nullptr;
    QComboBox *Combo1 = nullptr; // font names
    QComboBox *Combo2 = nullptr; // sizes
    std::array<QToolButton *, 16> CLabel{};
    QLabel *ColorLabel = nullptr;
    std::array<QRadioButton *, 4> Option1{};
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    int32_t colour_ = 0;
};

// The score window's SetDefaultFont: the font dialog for the window's
// default text font (index 0: text box empty, grey and disabled) or for a
// text object whose values the caller put into the FontResult* values
// (index not 0). Shown through runModal (exec() when empty). A confirmed
// dialog makes its font the window's default text font, for both kinds of
// call; returns true then.
bool RunSetDefaultFont(model::ScoreView &view, int16_t index, const ModalRunner &runModal,
                       QWidget *parent = nullptr);

// SetDefaultFont for a text object: the font dialog preset with the text's
// wording and font (also left in the FontResult* values, as the by-name
// call reads them). A confirmed dialog makes its font the window's default
// text font too. Returns the dialog's choice for the text.
FontForm::Choice AskTextFont(model::ScoreView &view, const edit::TextFontValues &text,
                             const ModalRunner &runModal, QWidget *parent = nullptr);

} // namespace tavrino::shell
