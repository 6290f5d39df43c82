// The symbol palette: pedal marks and chord symbols, one page at a time.
#include "model/DialogHandOver.h"
#include "model/SymbolCodes.h"
#include "shell/CadrelleMain.h"
#include "shell/PaletteBar.h"
#include "shell/PaletteIcons.h"
#include "uibase/PaletteState.h"

#include <QAction>
#include <QComboBox>
#include <QPixmap>

namespace tavrino::shell {

namespace {

struct SymbolPage
{
    const char *images[7];
    int firstVariant; // chord pages: the variant of button i is firstVariant + i
};

// Pages 1..7: the chords of one root, in the order of the page's buttons.
constexpr SymbolPage kChordPages[] = {
    {{"ChordC", "ChordC7", "ChordCm", "ChordCm7", "ChordCsharp7", "ChordCsharpm", "ChordCsharpm7"}, 0},
    {{"ChordD", "ChordD7", "ChordDm", "ChordDm7", "ChordDb", nullptr, nullptr}, 7},
    {{"ChordE", "ChordE7", "ChordEm", "ChordEm7", "ChordEb", "ChordEbm", "ChordEb7"}, 14},
    {{"ChordF", "ChordF7", "ChordFm", "ChordFm7", "ChordFsharp7", "ChordFsharpm", "ChordFsharpm7"}, 21},
    {{"ChordG", "ChordG7", "ChordGm", "ChordGm7", "ChordGsharp", "ChordGsharpm", "ChordGsharpm7"}, 28},
    {{"ChordA", "ChordA7", "ChordAm", "ChordAm7", "ChordAb", "ChordAb7", "ChordAbm7"}, 35},
    {{"ChordB", "ChordB7", "ChordBm", "ChordBm7", "ChordBb", "ChordBbm", "ChordBb7"}, 42},
};

// The C page names each chord in its tooltip and skips the variant 1.
constexpr const char *kChordCTips[] = {"0 Chord C",   "2 Chord C7",  "3 Chord Cm",  "4 Chord Cm7",
                                       "5 Chord C#7", "6 Chord C#m", "7 Chord C#m7"};

// The picture of a button a page leaves empty: blank, as large as any other.
QIcon BlankIcon(const QSize &size)
{
    QPixmap blank(size);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

void SetSymbolButton(PaletteBar *bar, int i, const QString &key, const QString &image, const QString &tip,
                     const QString &tag)
{
    PaletteButton *b = bar->Button(i);
    b->SetKey(key);
    b->SetImageKey(image);
    b->SetToolTipText(tip);
    b->SetTag(tag);
    // A button the page leaves empty keeps its room, blank and off: the
    // pages hold from two to seven symbols, and the palettes after this one
    // on its row must not move under the pointer from page to page.
    b->action()->setIcon(key.isEmpty() ? BlankIcon(bar->iconSize()) : PaletteIcon(image));
    b->action()->setToolTip(tip);
    b->action()->setEnabled(!key.isEmpty());
}

// Clears key, picture and tooltip and also the symbol code, so that a button
// left over from a longer page selects nothing.
void ClearSymbolButtons(PaletteBar *bar)
{
    for (int i = 1; i <= bar->Count(); ++i)
        SetSymbolButton(bar, i, QString(), QString(), QString(), QString());
}

// The leading whole number of a text ("12 Chord D" gives 12); 0 without one.
int LeadingNumber(const QString &text)
{
    int n = 0;
    bool any = false;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
        any = true;
        if (n > 32767)
            return 0;
    }
    return any ? n : 0;
}

} // namespace

void CadrelleMain::BuildSymbolPalette()
{
    SymbolToolbar = new PaletteBar(QStringLiteral("SymbolToolbar"), this);
    for (int i = 1; i <= 7; ++i)
        SymbolToolbar->AddButton(QString(), QString(), ButtonStyle::Check);
    ClearSymbolButtons(SymbolToolbar);
    SymbolToolbar->setEnabled(false);
    SymbolToolbar->ButtonClick = [this](PaletteButton *b) { SymbolToolbar_ButtonClick(b); };
}

void CadrelleMain::SymbolCombo_Click()
{
    const int page = SymbolCombo->currentIndex();
    if (page < 0) {
        SymbolToolbar->setEnabled(false);
        return;
    }
    SymbolToolbar->setEnabled(true);
    ClearSymbolButtons(SymbolToolbar);
    ToolBarUNPress(SymbolToolbar);
    // A new page starts with the arrow: the symbol keys it replaced are gone.
    ThePaletteState().CurrentInputSymbol = -1;
    ToolBarPress(Toolbar1, QStringLiteral("화살표"), 1);
    const QString chordTag = QString::number(model::SymChord);
    if (page == 0) {
        SetSymbolButton(SymbolToolbar, 1, QStringLiteral("페달밟기"), QStringLiteral("페달밟기"),
                        QStringLiteral("0 피아노 페달밟은효과"), QString::number(model::SymPedalDown));
        SetSymbolButton(SymbolToolbar, 2, QStringLiteral("페달떼기"), QStringLiteral("페달떼기"),
                        QStringLiteral("0 피아노 페달뗀 효과"), QString::number(model::SymPedalUp));
        return;
    }
    if (page > int(std::size(kChordPages)))
        return;
    const SymbolPage &p = kChordPages[page - 1];
    const QString root = QString::fromUtf8(p.images[0]).mid(5);
    for (int i = 1; i <= 7 && p.images[i - 1]; ++i) {
        const QString image = QString::fromUtf8(p.images[i - 1]);
        if (page == 1)
            SetSymbolButton(SymbolToolbar, i, image, image, QString::fromUtf8(kChordCTips[i - 1]), chordTag);
        else
            SetSymbolButton(SymbolToolbar, i, QStringLiteral("Chord") + QString::number(i), image,
                            QString::number(p.firstVariant + i) + QStringLiteral(" Chord ") + root, chordTag);
    }
}

void CadrelleMain::SymbolToolbar_ButtonClick(PaletteButton *Button)
{
    if (!Button)
        return;
    ToolBarUNPress(Toolbar1);
    ToolBarUNPress(Toolbar3);
    ToolBarUNPress(Toolbar5);
    ToolBarUNPress(Toolbar6);
    for (int i = 1; i <= SymbolToolbar->Count(); ++i)
        if (SymbolToolbar->Button(i) != Button)
            SymbolToolbar->SetValue(SymbolToolbar->Button(i), 0);
    if (Button->Value() == 1) {
        const int code = LeadingNumber(Button->Tag());
        if (code < 1) {
            ThePaletteState().CurrentInputSymbol = -1;
            ToolBarPress(Toolbar1, QStringLiteral("화살표"), 1);
            SymbolToolbar->SetValue(Button, 0);
        } else {
            model::DialogHandOver &dialogs = model::TheDialogHandOver();
            PaletteState &palette = ThePaletteState();
            palette.CurrentInputSymbol = int16_t(code);
            dialogs.CurrentSymbolVariant = int16_t(LeadingNumber(Button->ToolTipText()));
        }
    } else {
        // A symbol key released gives the arrow back, as it shows.
        ThePaletteState().CurrentInputSymbol = -1;
        ToolBarPress(Toolbar1, QStringLiteral("화살표"), 1);
    }
}

bool CadrelleMain::SymbolKeyIsTool(const PaletteButton &button, int16_t tool, int16_t variant)
{
    const int code = LeadingNumber(button.Tag());
    return code >= 1 && code == tool && LeadingNumber(button.ToolTipText()) == variant;
}

// Picks a page of the symbol palette and presses one of its buttons, as a
// menu item standing in for the palette does.
void CadrelleMain::SymbolPageButton(int page, int button)
{
    SymbolCombo->setCurrentIndex(page);
    SymbolCombo_Click();
    ToolBarUNPress(Toolbar1);
    ToolBarUNPress(Toolbar3);
    ToolBarUNPress(Toolbar5);
    ToolBarUNPress(Toolbar6);
    if (page == 0 && button == 1) {
        SymbolCombo->setCurrentIndex(0);
        SymbolCombo_Click();
    }
    PaletteButton *b = SymbolToolbar->Button(button);
    if (!b)
        return;
    SymbolToolbar->SetValue(b, 1);
    SymbolToolbar_ButtonClick(b);
}

void CadrelleMain::ChordItemClick(int page, int Index)
{
    SymbolPageButton(page, Index + 1);
}

void CadrelleMain::mnu_Piano_Pedal_On_Click()
{
    SymbolPageButton(0, 1);
}

void CadrelleMain::mnu_Piano_Pedal_Off_Click()
{
    SymbolPageButton(0, 2);
}

} // namespace tavrino::shell
