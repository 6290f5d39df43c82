// The main palette, the note-property boxes and the process-wide tool state.
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "shell/CadrelleMain.h"
#include "shell/NotePropertyBoxes.h"
#include "shell/PaletteBar.h"
#include "shell/PaletteIcons.h"
#include "uibase/FocusWatch.h"
#include "uibase/PaletteState.h"
#include "uibase/TextValue.h"
#include "uibase/UpDown.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrino::shell {

namespace {

// Buttons on this bar that share a group number form one set. The tool keys use 1 and the two stem
// keys use 2, so choosing a tool and choosing a stem direction stay separate.
constexpr int kGroupTools = 1; // arrow, text, notes and rests
constexpr int kGroupStem = 2;

// There is one row per note or rest key of the main palette. The key is both the button's name and
// its tooltip, code is the tool the key chooses, and length is written into the length box.
struct NoteKey
{
    const char *key;
    model::SymbolCode code;
    int length; // ticks, quarter = 120
    bool rest;
};

// BuildPalettes adds these twelve rows in this order right after the text key, so they become
// buttons 11 to 22. Changing their number shifts the nameless buttons and the dot keys that are
// found by index.
constexpr NoteKey kNoteKeys[] = {
    {"온음표", model::SymNoteWhole, 480, false},     {"이분음표", model::SymNoteHalf, 240, false},
    {"사분음표", model::SymNoteQuarter, 120, false}, {"팔분음표", model::SymNoteEighth, 60, false},
    {"십육분음표", model::SymNote16th, 30, false},   {"삼십이분음표", model::SymNote32nd, 15, false},
    {"온쉼표", model::SymRestWhole, 480, true},      {"이분쉼표", model::SymRestHalf, 240, true},
    {"사분쉼표", model::SymRestQuarter, 120, true},  {"팔분쉼표", model::SymRestEighth, 60, true},
    {"십육분쉼표", model::SymRest16th, 30, true},    {"삼십이분쉼표", model::SymRest32nd, 15, true},
};

// Linear search over the twelve rows. It returns nullptr for any other key, including the empty
// key of a nameless button, so callers fall through to their other cases.
const NoteKey *FindNoteKey(const QString &key)
{
    for (const NoteKey &k : kNoteKeys)
        if (key == QString::fromUtf8(k.key))
            return &k;
    return nullptr;
}

// Dotted lengths as the note table writes them: plain length x factor,
// halves to the even neighbour.
QString DottedLength(double length, double factor)
{
    // Example: a dotted 32nd is 15 x 1.5 = 22.5, which rounds to 22. A double-dotted 16th is 30 x
    // 1.75 = 52.5, which rounds to 52. A dotted quarter gives an exact 180.
    return QString::number(qlonglong(model::RoundHalfEven(length * factor)));
}

bool TakesDots(int code)
{
    // Codes 20 to 46 take dots, and so do their grace forms 100 to 126, each 80 higher (20 + 80 =
    // 100, 46 + 80 = 126). Any code outside these ranges takes none, for example -1 for the arrow.
    return (code >= 20 && code <= 46) || (code >= 100 && code <= 126);
}

} // namespace

// Builds the main palette and, through BuildOtherPalettes, the other palette bars. It must run
// before BuildNoteBoxes, which docks Toolbar2, Toolbar3, Toolbar5, Toolbar6 and SymbolToolbar, all
// created here.
void CadrelleMain::BuildPalettes()
{
    Toolbar1 = new PaletteBar(QStringLiteral("Toolbar1"), this);
    PaletteBar *t = Toolbar1;
    // The picture comes from imageKey when one is given and from the key otherwise. A button with
    // an empty key gets no picture at all, and imageKey is passed on as given, even when empty.
    auto add = [t](const QString &key, const QString &tip, ButtonStyle style, int group = 0,
                   const QString &imageKey = QString()) {
        const QString image = imageKey.isEmpty() ? key : imageKey;
        return t->AddButton(key, tip, style, group, key.isEmpty() ? QIcon() : PaletteIcon(image), imageKey);
    };
    add(QStringLiteral("new"), QStringLiteral("새로운 파일 작성"), ButtonStyle::Plain);
    add(QStringLiteral("open"), QStringLiteral("파일 열기"), ButtonStyle::Plain);
    add(QStringLiteral("save"), QStringLiteral("파일로 저장"), ButtonStyle::Plain);
    add(QStringLiteral("print"), QStringLiteral("인쇄"), ButtonStyle::Plain);
    add(QStringLiteral("textshape"), QStringLiteral("글꼴과 색상을 설정"), ButtonStyle::Plain);
    add(QString(), QString(), ButtonStyle::Placeholder);
    add(QStringLiteral("undo"), QStringLiteral("직전의 작업 취소"), ButtonStyle::Plain);
    add(QStringLiteral("holder1"), QString(), ButtonStyle::Placeholder);
    // Counting from 1, the buttons so far are 1 to 8. The arrow is therefore 9 and the text key
    // 10, and the loop below makes the note and rest keys 11 to 22. The dot keys land at 23 and
    // 24, which ApplyDots relies on when it finds one dot key from the other by index.
    add(QStringLiteral("화살표"), QStringLiteral("음표 선택"), ButtonStyle::Group, kGroupTools);
    add(QStringLiteral("text"), QStringLiteral("문자 입력 "), ButtonStyle::Group, kGroupTools);
    for (const NoteKey &k : kNoteKeys)
        add(QString::fromUtf8(k.key), QString::fromUtf8(k.key), ButtonStyle::Group, kGroupTools);
    add(QStringLiteral("점"), QStringLiteral("점"), ButtonStyle::Check);
    add(QStringLiteral("두점"), QStringLiteral("두점"), ButtonStyle::Check);
    // Five nameless plain buttons, 25 to 29. The loop bounds only count them and match the width
    // loop further down.
    for (int i = 25; i <= 29; ++i)
        add(QString(), QString(), ButtonStyle::Plain);
    add(QString(), QString(), ButtonStyle::Placeholder);
    add(QStringLiteral("스템업"), QStringLiteral("음표꼬리방향 윗쪽"), ButtonStyle::Group, kGroupStem);
    add(QStringLiteral("스템다운"), QStringLiteral("음표꼬리방향 아래쪽"), ButtonStyle::Group, kGroupStem);
    add(QString(), QString(), ButtonStyle::Placeholder);
    add(QString(), QString(), ButtonStyle::Hidden);
    add(QString(), QString(), ButtonStyle::Hidden);
    add(QStringLiteral("스타카토"), QStringLiteral("선택된음표에 스타카토 설정"), ButtonStyle::Plain);
    add(QStringLiteral("테누토"), QStringLiteral("선택된음표에 테누토 설정"), ButtonStyle::Plain);
    add(QStringLiteral("악센트"), QStringLiteral("선택된음표에 악센트 설정"), ButtonStyle::Plain);
    add(QStringLiteral("잇단음"), QStringLiteral("선택된음표에 잇단음 설정"), ButtonStyle::Plain, 0,
        QStringLiteral("잇단음표"));
    add(QStringLiteral("세잇단음"), QStringLiteral("선택된음표에 셋잇단음 설정"), ButtonStyle::Plain);
    add(QString(), QString(), ButtonStyle::Separator);
    // The five nameless plain buttons carry no picture; keep them narrow.
    for (int i = 25; i <= 29; ++i)
        if (QWidget *w = Toolbar1->widgetForAction(Toolbar1->Button(i)->action()))
            w->setFixedWidth(6);

    // Start state: the arrow and stem up are shown pressed. This happens before ButtonClick is
    // assigned below, so no click handler runs for them.
    Toolbar1->SetValue(SearchButton(Toolbar1, QStringLiteral("화살표")), 1);
    Toolbar1->SetValue(SearchButton(Toolbar1, QStringLiteral("스템업")), 1);
    Toolbar1->ButtonClick = [this](PaletteButton *b) { Toolbar1_ButtonClick(b); };
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    // This must come before the next dock call, because PropertyChangeToolbar is created inside
    // BuildOtherPalettes.
    BuildOtherPalettes();
    // The staff commands fit in the first row's free end.
    addToolBar(Qt::TopToolBarArea, PropertyChangeToolbar);
    // Ends the first toolbar row, so every bar docked after this starts on a new row.
    addToolBarBreak();
}

void CadrelleMain::BuildNoteBoxes()
{
    // A fixed bar with one host widget. Its row layout carries the length, velocity and timing
    // boxes, the velocity helper button, the two checkboxes and the symbol combo.
    auto *bar = new QToolBar(QStringLiteral("NoteProperty"), this);
    bar->setObjectName(QStringLiteral("NotePropertyBar"));
    bar->setMovable(false);
    auto *host = new QWidget(bar);
    auto *lay = new QHBoxLayout(host);
    lay->setContentsMargins(4, 0, 4, 0);
    lay->setSpacing(3);

    // The lambda captures by reference, and edit and spin are references to the member pointers
    // passed in, so those members receive the new widgets. The label, edit and spinner share one
    // tooltip.
    auto box = [&](const QString &label, const QString &tip, const QString &text, int lo, int hi, int start,
                   QLineEdit *&edit, UpDown *&spin) {
        auto *l = new QLabel(label, host);
        edit = new QLineEdit(text, host);
        edit->setFixedWidth(44);
        spin = new UpDown(lo, hi, start, host);
        for (QWidget *w :
             {static_cast<QWidget *>(l), static_cast<QWidget *>(edit), static_cast<QWidget *>(spin)})
            w->setToolTip(tip);
        lay->addWidget(l);
        lay->addWidget(edit);
        lay->addWidget(spin);
        lay->addSpacing(6);
    };
    // Length box: 0 to 960 ticks, starting at a quarter note of 120.
    box(QStringLiteral("음길이"), QStringLiteral("음 길이 (사분음표=120)"), QStringLiteral("120"), 0, 960,
        120, DurationText, UpDown1);
    box(QStringLiteral("강약"), QStringLiteral("강약(벨로써티) 0 - 127"), QStringLiteral("96"), 0, 127, 96,
        VelocityText, UpDown2);
    box(QStringLiteral("시작 타이밍"), QStringLiteral("음 시작 타이밍 -7 ~ +7"), QStringLiteral("0"), -120,
        120, 0, TimmingText, UpDown3);
    // Each spinner writes its value into its box on every change. Typed text flows back only
    // through the lost-focus checks below.
    connect(UpDown1, &UpDown::valueChanged, this,
            [this](int v) { DurationText->setText(QString::number(v)); });
    connect(UpDown2, &UpDown::valueChanged, this,
            [this](int v) { VelocityText->setText(QString::number(v)); });
    connect(UpDown3, &UpDown::valueChanged, this,
            [this](int v) { TimmingText->setText(QString::number(v)); });
    // When focus leaves a box, its text is checked against its spinner by the matching Check...Box
    // helper.
    OnLostFocus(DurationText, [this] { DurationText_LostFocus(); });
    OnLostFocus(VelocityText, [this] { VelocityText_LostFocus(); });
    OnLostFocus(TimmingText, [this] { TimmingText_LostFocus(); });

    auto *velocityCmd = new QPushButton(QStringLiteral("음 강약 설정 도우미"), host);
    velocityCmd->setObjectName(QStringLiteral("VelocityCMD"));
    velocityCmd->setToolTip(QStringLiteral("그래프를 이용한 벨로써티 조정 기능"));
    // With NoFocus, clicking the button leaves focus where it was, so a box being edited does not
    // lose focus because of this click.
    velocityCmd->setFocusPolicy(Qt::NoFocus);
    connect(velocityCmd, &QPushButton::clicked, this,
            [this] { RunCommand(QStringLiteral("mnu_velocityControl_Click")); });
    lay->addWidget(velocityCmd);
    lay->addSpacing(10);

    Check1 = new QCheckBox(QStringLiteral("꾸밈음"), host);
    Check2 = new QCheckBox(QStringLiteral("덧음"), host);
    // clicked comes from the user only, as the box's click event does.
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    // toggled also fires on changes made from code. When Check1_Click unchecks this box,
    // AddedNoteChecked is cleared too.
    connect(Check2, &QCheckBox::toggled, this, [](bool on) { ThePaletteState().AddedNoteChecked = on; });
    lay->addWidget(Check1);
    lay->addWidget(Check2);
    lay->addSpacing(10);

    SymbolCombo = new QComboBox(host);
    SymbolCombo->setObjectName(QStringLiteral("SymbolCombo"));
    SymbolCombo->setMinimumWidth(130);
    SymbolCombo->setPlaceholderText(QStringLiteral("코드 및 기호입력"));
    SymbolCombo->setToolTip(QStringLiteral("기호나 코드를 선택하여 입력 할 수 있도록 함"));
    // activated comes from the user only; code that picks a page calls the handler itself.
    connect(SymbolCombo, &QComboBox::activated, this, [this] { SymbolCombo_Click(); });
    lay->addWidget(new QLabel(QStringLiteral("기호"), host));
    lay->addWidget(SymbolCombo);
    bar->addWidget(host);
    addToolBar(Qt::TopToolBarArea, bar);
    // The other palettes get a row of their own so that the window can stay narrow.
    addToolBarBreak();
    auto *options = new QToolBar(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("OptionsBar"));
    options->setMovable(false);
    ColorNoteCheck = new QCheckBox(QStringLiteral("음표속성보기"), options);
    connect(ColorNoteCheck, &QCheckBox::clicked, this, [this] { ColorNoteCheck_Click(); });
    options->addWidget(ColorNoteCheck);
    Command1 = new QPushButton(QStringLiteral("스캔악보 입력 도우미"), options);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("스캔된 악보를 빠르게 입력"));
    Command1->setFocusPolicy(Qt::NoFocus);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    options->addWidget(Command1);
    addToolBar(Qt::TopToolBarArea, options);
    // BuildPalettes created these bars. Docking them here, after the break, puts them on the row
    // below the note boxes.
    addToolBar(Qt::TopToolBarArea, SymbolToolbar);
    addToolBar(Qt::TopToolBarArea, Toolbar2);
    addToolBar(Qt::TopToolBarArea, Toolbar3);
    addToolBar(Qt::TopToolBarArea, Toolbar5);
    addToolBar(Qt::TopToolBarArea, Toolbar6);
}

// Passes the length box with its spinner to the duration check.
void CadrelleMain::DurationText_LostFocus()
{
    CheckDurationBox(DurationText, UpDown1);
}

void CadrelleMain::VelocityText_LostFocus()
{
    CheckVelocityBox(VelocityText, UpDown2);
}

void CadrelleMain::TimmingText_LostFocus()
{
    CheckTimingBox(TimmingText, UpDown3);
}

// Scans buttons 1 to Count and skips null buttons. An empty c never matches, so nameless
// placeholders cannot be found by key. Returns nullptr for a null t or when no key matches.
PaletteButton *CadrelleMain::SearchButton(PaletteBar *t, const QString &c) const
{
    if (!t)
        return nullptr;
    for (int i = 1; i <= t->Count(); ++i)
        if (PaletteButton *b = t->Button(i); b && b->Key() == c && !c.isEmpty())
            return b;
    return nullptr;
}

// The third argument is ignored. A null TL or an unknown key does nothing. processEvents handles
// the events queued so far before returning.
void CadrelleMain::ToolBarPress(PaletteBar *TL, const QString &nam, int /*Act*/)
{
    PaletteButton *b = SearchButton(TL, nam);
    if (!b)
        return;
    TL->SetValue(b, 1);
    QCoreApplication::processEvents();
}

// Releases every button on TL except the two stem keys, whose pressed state shows the lasting stem
// direction kept in StemDirection.
void CadrelleMain::ToolBarUNPress(PaletteBar *TL)
{
    if (!TL)
        return;
    for (int i = 1; i <= TL->Count(); ++i) {
        PaletteButton *b = TL->Button(i);
        if (b->Key() == QStringLiteral("스템업") || b->Key() == QStringLiteral("스템다운"))
            continue;
        TL->SetValue(b, 0);
    }
}

// Chooses the arrow (-1), then ShowChosenTool redraws every tool palette to match.
void CadrelleMain::ArrowPress()
{
    ThePaletteState().CurrentInputSymbol = -1;
    ShowChosenTool();
    QCoreApplication::processEvents();
}

// Maps a main-palette key to the tool it chooses: -1 for the arrow, SymTextTool for text, and the
// row's code for a note or rest key. Keys that choose no tool give nullopt, and ShowChosenTool
// leaves those buttons as they are.
std::optional<int16_t> CadrelleMain::MainPaletteTool(const QString &key)
{
    if (key == QStringLiteral("화살표"))
        return int16_t(-1);
    if (key == QStringLiteral("text"))
        return model::SymTextTool;
    if (const NoteKey *k = FindNoteKey(key))
        return k->code;
    return std::nullopt;
}

// Example: a key whose code is 20 matches tool 20, and also tool 100 once the grace-note box has
// raised it by 80. Codes of 100 or more are never raised again.
bool CadrelleMain::MainPaletteKeyIsTool(const QString &key, int16_t tool)
{
    const std::optional<int16_t> code = MainPaletteTool(key);
    if (!code)
        return false;
    // With the grace-note box a note or rest key chooses its grace form.
    return *code == tool || (TakesDots(*code) && *code < 100 && *code + 80 == tool);
}

// Acts like a user click: it shows the key pressed, then runs the bar's handler on it. If t has no
// such key, nothing is pressed and no handler runs.
void CadrelleMain::PressPaletteKey(PaletteBar *t, const QString &key)
{
    PaletteButton *b = SearchButton(t, key);
    ToolBarPress(t, key, 1);
    if (b && t->ButtonClick)
        t->ButtonClick(b);
    // A plain key chooses nothing that lasts: as after a click, it is drawn
    // pressed only while its command runs.
    if (b && (b->Style() == ButtonStyle::Plain || b->Style() == ButtonStyle::DropDown))
        t->SetValue(b, 0);
}

// Writes the shown length and remembers both it and the plain length it came from. ApplyDots and
// DotsUsedUp compare dotWritten_ with the box to tell whether the box still holds what the palette
// wrote.
void CadrelleMain::ShowNoteLength(double plain, const QString &shown)
{
    DurationText->setText(shown);
    dotBase_ = plain;
    dotWritten_ = shown;
}

// Example: with base 120 and the box still showing "180", the box goes back to "120". If the user
// typed another value, nothing changes.
void CadrelleMain::DotsUsedUp()
{
    // A length the user typed after the dot stays theirs.
    if (dotWritten_.isEmpty() || DurationText->text() != dotWritten_)
        return;
    dotWritten_ = QString::number(dotBase_);
    DurationText->setText(dotWritten_);
}

// When the dot key is pressed, this sets DotMode, rewrites the length if the current tool takes
// dots, releases the other dot key and keeps tail set. When it is released, DotMode and tail are
// cleared and the box keeps its value.
void CadrelleMain::ApplyDots(PaletteButton *button, double factor, uint8_t mode, int partnerIndex, bool &tail)
{
    PaletteState &palette = ThePaletteState();
    if (button->Value() == 1) {
        palette.DotMode = mode;
        if (TakesDots(palette.CurrentInputSymbol)) {
            // Multiply the length the box held before the first dot press, so
            // that switching or repeating dot keys never compounds; a length
            // the user typed since then becomes the new base.
            if (dotWritten_.isEmpty() || DurationText->text() != dotWritten_)
                dotBase_ = NumericValue(DurationText->text());
            // Example: a quarter shows "120". The dot key gives "180", then the double dot gives
            // "210" from the same base 120, not 315 from 180.
            dotWritten_ = DottedLength(dotBase_, factor);
            DurationText->setText(dotWritten_);
        }
        // This relies on the two dot keys being neighbours at 23 and 24. The dot key passes its
        // index + 1 and the double dot its index - 1.
        Toolbar1->SetValue(Toolbar1->Button(partnerIndex), 0);
        tail = true;
    } else {
        palette.DotMode = 0;
        tail = false;
    }
}

// Dispatches a main-palette click by key. tail decides whether the closing steps run: releasing
// the other palettes, raising a note tool to its grace form and focusing the score. Print, save
// and a released dot key skip those steps.
void CadrelleMain::Toolbar1_ButtonClick(PaletteButton *Button)
{
    if (!Button)
        return;
    PaletteState &palette = ThePaletteState();
    RelayReleaseMoveCursor();

    const QString &key = Button->Key();
    bool tail = true;
    if (key == QStringLiteral("new")) {
        mnu_new_Click();
        ArrowPress();
    } else if (key == QStringLiteral("open")) {
        mnu_Open_Click();
        ArrowPress();
    } else if (key == QStringLiteral("print")) {
        RunCommand(QStringLiteral("mnu_print_Click"));
        tail = false;
    } else if (key == QStringLiteral("save")) {
        RunCommand(QStringLiteral("mnu_save_Click"));
        tail = false;
    } else if (key == QStringLiteral("textshape")) {
        RunCommand(QStringLiteral("RelaySetDefaultFont"));
    } else if (key == QStringLiteral("undo")) {
        RunCommand(QStringLiteral("mnu_Undo_Click"));
    } else if (key == QStringLiteral("화살표")) {
        palette.CurrentInputSymbol = -1;
    } else if (const NoteKey *k = FindNoteKey(key)) {
        palette.CurrentInputSymbol = k->code;
        // Example: the eighth key with DotMode 2 shows 60 x 1.75 = 105 and keeps 60 as the base
        // for later dot presses. Rests always show their plain length.
        QString text = QString::number(k->length);
        if (!k->rest && palette.DotMode == 1)
            text = DottedLength(k->length, 1.5);
        else if (!k->rest && palette.DotMode == 2)
            text = DottedLength(k->length, 1.75);
        // The dot keys multiply the plain length of this note value.
        ShowNoteLength(k->length, text);
    } else if (key == QStringLiteral("점")) {
        ApplyDots(Button, 1.5, 1, Button->Index() + 1, tail);
    } else if (key == QStringLiteral("두점")) {
        ApplyDots(Button, 1.75, 2, Button->Index() - 1, tail);
    } else if (key == QStringLiteral("잇단음")) {
        RunCommand(QStringLiteral("RelayTuplet"));
    } else if (key == QStringLiteral("세잇단음")) {
        RunCommand(QStringLiteral("RelayTriplet"));
    } else if (key == QStringLiteral("스템업")) {
        palette.StemDirection = 0;
        // The menu's stem items are kept in step with the palette and the state before the command
        // runs.
        mnu_stem_1->setChecked(true);
        mnu_stem_2->setChecked(false);
        RunCommand(QStringLiteral("mnu_Stem_up_Click"));
    } else if (key == QStringLiteral("스템다운")) {
        palette.StemDirection = 1;
        mnu_stem_2->setChecked(true);
        mnu_stem_1->setChecked(false);
        RunCommand(QStringLiteral("mnu_Stem_Down_Click"));
    } else if (key == QStringLiteral("text")) {
        palette.CurrentInputSymbol = model::SymTextTool;
    } else if (key == QStringLiteral("스타카토")) {
        RunCommand(QStringLiteral("RelayStaccato"));
    } else if (key == QStringLiteral("테누토")) {
        RunCommand(QStringLiteral("RelayTenuto"));
    } else if (key == QStringLiteral("악센트")) {
        RunCommand(QStringLiteral("RelayAccent"));
    }
    if (!tail)
        return;

    ToolBarUNPress(Toolbar3);
    ToolBarUNPress(Toolbar5);
    ToolBarUNPress(Toolbar6);
    ToolBarUNPress(SymbolToolbar);
    // With Check1 on, a tool from 20 to 46 gains 80, so 20 becomes 100. This applies whether the
    // tool was chosen now or earlier. The arrow (-1), already raised codes and other codes are
    // left alone.
    if (Check1->isChecked() && palette.CurrentInputSymbol >= 20 && palette.CurrentInputSymbol <= 46)
        palette.CurrentInputSymbol = int16_t(palette.CurrentInputSymbol + 80);
    FocusScoreCanvas();
}

// Mirrors Check1 into GraceNoteChecked. Checking it forces stem up in the state, the palette and
// the menu, and checks mnu_expression. Either way the arrow shows pressed, Check2 is unchecked and
// the tool resets to -1, so a note key must be chosen again to get its grace form.
void CadrelleMain::Check1_Click()
{
    PaletteState &palette = ThePaletteState();
    palette.GraceNoteChecked = Check1->isChecked();
    if (Check1->isChecked()) {
        // Grace notes are written stem up: show it and mean it.
        ToolBarPress(Toolbar1, QStringLiteral("스템업"), 1);
        palette.StemDirection = 0;
        mnu_stem_1->setChecked(true);
        mnu_stem_2->setChecked(false);
        mnu_expression->setChecked(true);
    } else {
        mnu_expression->setChecked(false);
    }
    ToolBarPress(Toolbar1, QStringLiteral("화살표"), 1);
    Check2->setChecked(false);
    palette.CurrentInputSymbol = -1;
}

} // namespace tavrino::shell
