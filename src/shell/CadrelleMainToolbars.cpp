// The play, accidental, measure, graphic and staff palettes.
#include "audioui/ConvertForm.h"
#include "audioui/ToolWindows.h"
#include "model/DialogHandOver.h"
#include "model/SymbolCodes.h"
#include "playback/PlaybackState.h"
#include "shell/CadrelleMain.h"
#include "shell/PaletteBar.h"
#include "shell/PaletteIcons.h"
#include "uibase/PaletteState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <optional>
#include <vector>

namespace tavrino::shell {

namespace {

// All three are 1, but each is used on a different bar: Toolbar2, Toolbar3 and Toolbar6.
constexpr int kGroupPlay = 1;
constexpr int kGroupAccidental = 1;
constexpr int kGroupGraphic = 1;

// One button for Fill. image names the picture when it differs from the key, and an empty key
// makes a nameless button with no picture.
struct ButtonSpec
{
    const char *key;
    const char *tip;
    ButtonStyle style;
    int group;
    const char *image; // empty: the key
};

// Adds the buttons in list order, so the first spec becomes button 1, which Toolbar6->Button(1)
// relies on. image is passed to AddButton as given, and is empty when the key's own picture is
// used.
void Fill(PaletteBar *bar, std::initializer_list<ButtonSpec> specs)
{
    for (const ButtonSpec &s : specs) {
        const QString key = QString::fromUtf8(s.key);
        const QString image = QString::fromUtf8(s.image);
        const QIcon icon = key.isEmpty() ? QIcon() : PaletteIcon(image.isEmpty() ? key : image);
        bar->AddButton(key, QString::fromUtf8(s.tip), s.style, s.group, icon, image);
    }
}

// Maps a palette key to a lasting tool code. The click handlers and OtherPaletteTool search the
// same tables, so a row added here both chooses its tool and shows pressed for it.
struct KeyCode
{
    const char *key;
    model::SymbolCode code;
};

constexpr KeyCode kAccidentals[] = {{"샾", model::SymSharp},
                                    {"플랫", model::SymFlat},
                                    {"제자리표", model::SymNatural},
                                    {"더블샾", model::SymDoubleSharp},
                                    {"더블플랫", model::SymDoubleFlat}};

constexpr KeyCode kGraphics[] = {
    {"이음줄", model::SymSlur},        {"붙임줄", model::SymTie},    {"선", model::SymLine},
    {"원", model::SymCircle},          {"물결", model::SymWave},     {"페르마타1", model::SymFermata1},
    {"페르마타2", model::SymFermata2}, {"실선", model::SymSolidLine}};

// Linear search. Returns nullptr when no row matches, including for the empty key.
template <std::size_t N> const KeyCode *FindKey(const KeyCode (&table)[N], const QString &key)
{
    for (const KeyCode &k : table)
        if (key == QString::fromUtf8(k.key))
            return &k;
    return nullptr;
}

// Palette keys that run one command of the main window's table.
struct KeyCommand
{
    const char *key;
    const char *command;
};

// Returns the command name for key, or nullptr, which every caller treats as no command.
template <std::size_t N> const char *CommandFor(const KeyCommand (&table)[N], const QString &key)
{
    for (const KeyCommand &k : table)
        if (key == QString::fromUtf8(k.key))
            return k.command;
    return nullptr;
}

// Only Toolbar3's plain keys are listed here; its accidental keys live in kAccidentals.
constexpr KeyCommand kToolbar3Commands[] = {{"repeat", "RelayInsertRepeat"},
                                            {"높은음자리", "RelayInsertHighClerf"},
                                            {"낮은음자리", "RelayInsertLowClerf"},
                                            {"가온음자리", "RelayInsertMidClerf"}};
constexpr KeyCommand kToolbar5Commands[] = {
    {"마디추가", "RelayAddMeasure"}, {"마디삽입", "RelayInsertMeasure"}, {"마디삭제", "RelayDeleteMeasure"}};
constexpr KeyCommand kToolbar6Commands[] = {
    {"셈여림표", "RelayDynamics"}, {"점점세게", "RelayCrescendo"}, {"점점여리게", "RelayDecrescendo"}};
constexpr KeyCommand kStaffCommands[] = {{"악기선택", "RelayInstrumentChange"},
                                         {"조옮김", "RelayKeyChange"},
                                         {"보표추가", "RelayStaffAdd"},
                                         {"보표삭제", "RelayStaffDelete"}};

} // namespace

// Builds Toolbar2, Toolbar3, Toolbar5, Toolbar6 and PropertyChangeToolbar, then the symbol
// palette. Each bar gets its ButtonClick here, and FollowToolChoices wraps it later.
void CadrelleMain::BuildOtherPalettes()
{
    Toolbar2 = new PaletteBar(QStringLiteral("Toolbar2"), this);
    Fill(Toolbar2, {{"play", "음악연주", ButtonStyle::Group, kGroupPlay, ""},
                    {"pageplay", "현재페이지만 연주", ButtonStyle::Group, kGroupPlay, ""},
                    {"stop", "중지", ButtonStyle::Plain, 0, ""},
                    {"recordnote", "연주음 녹음 MP3 저장", ButtonStyle::Plain, 0, ""},
                    {"recordnotemic", "연주와 목소리 믹싱하여 녹음 MP3 저장", ButtonStyle::Plain, 0, ""},
                    {"record", "녹음 MP3 저장", ButtonStyle::Plain, 0, ""}});
    Toolbar2->ButtonClick = [this](PaletteButton *b) { Toolbar2_ButtonClick(b); };

    Toolbar3 = new PaletteBar(QStringLiteral("Toolbar3"), this);
    Fill(Toolbar3, {{"샾", "샾", ButtonStyle::Group, kGroupAccidental, ""},
                    {"플랫", "플랫", ButtonStyle::Group, kGroupAccidental, "플렛"},
                    {"제자리표", "제자리표", ButtonStyle::Group, kGroupAccidental, "제자리"},
                    {"더블샾", "더블샾", ButtonStyle::Group, kGroupAccidental, ""},
                    {"더블플랫", "더블플랫", ButtonStyle::Group, kGroupAccidental, "더블플렛"},
                    {"", "", ButtonStyle::Placeholder, 0, ""},
                    {"repeat", "도돌이표 종류를 선택", ButtonStyle::Plain, 0, "도돌이표"},
                    {"높은음자리", "높은 음자리표를 삽입", ButtonStyle::Plain, 0, "높은음자리2"},
                    {"낮은음자리", "낮은음자리표를 삽입", ButtonStyle::Plain, 0, "낮은음자리2"},
                    {"가온음자리", "가온음자리표를 삽입", ButtonStyle::Plain, 0, ""}});
    Toolbar3->ButtonClick = [this](PaletteButton *b) { Toolbar3_ButtonClick(b); };

    Toolbar5 = new PaletteBar(QStringLiteral("Toolbar5"), this);
    Fill(Toolbar5, {{"마디추가", "마디를 추가", ButtonStyle::Plain, 0, ""},
                    {"마디삽입", "마디를 삽입", ButtonStyle::Plain, 0, ""},
                    {"마디삭제", "마디를 삭제", ButtonStyle::Plain, 0, ""}});
    Toolbar5->ButtonClick = [this](PaletteButton *b) { Toolbar5_ButtonClick(b); };

    Toolbar6 = new PaletteBar(QStringLiteral("Toolbar6"), this);
    Fill(Toolbar6, {{"셈여림표", "여러개의 셈여림표중 선택", ButtonStyle::DropDown, 0, ""},
                    {"점점세게", "점점세게 기호 삽입", ButtonStyle::Check, 0, ""},
                    {"점점여리게", "점점여리게 기호 삽입", ButtonStyle::Check, 0, ""},
                    {"이음줄", "이음줄 그래픽 넣기", ButtonStyle::Check, 0, ""},
                    {"붙임줄", "붙임줄 그래픽 넣기", ButtonStyle::Check, 0, "이음줄2"},
                    {"", "", ButtonStyle::Placeholder, 0, ""},
                    {"선", "그래픽 점선", ButtonStyle::Group, kGroupGraphic, "점선"},
                    {"원", "그래픽 원", ButtonStyle::Group, kGroupGraphic, ""},
                    {"물결", "물결 표시 기호", ButtonStyle::Group, kGroupGraphic, ""},
                    {"페르마타1", "늘임표(페르마타)", ButtonStyle::Group, kGroupGraphic, ""},
                    {"페르마타2", "늘임표(페르마타)", ButtonStyle::Group, kGroupGraphic, ""},
                    {"실선", "그래픽 실선", ButtonStyle::Group, kGroupGraphic, ""}});
    // The drop-down's one item only names what the arrow does.
    Toolbar6->DropDownMenu(Toolbar6->Button(1))
        ->addAction(QStringLiteral("셈여림표 선택하기"))
        ->setData(QStringLiteral("a"));
    Toolbar6->ButtonClick = [this](PaletteButton *b) { Toolbar6_ButtonClick(b); };
    // Toolbar6 is the only bar built here that also has a drop-down handler.
    Toolbar6->ButtonDropDown = [this](PaletteButton *b) { Toolbar6_ButtonDropDown(b); };

    PropertyChangeToolbar = new PaletteBar(QStringLiteral("PropertyChangeToolbar"), this);
    Fill(PropertyChangeToolbar,
         {{"악기선택", "보표별 악기를 다시 설정하거나 속성을 변경", ButtonStyle::Plain, 0, ""},
          {"조옮김", "보표 중간에 조옮김", ButtonStyle::Plain, 0, ""},
          {"보표추가", "보표(Staff)를 추가", ButtonStyle::Plain, 0, ""},
          {"보표삭제", "보표(Staff)를 삭제", ButtonStyle::Plain, 0, ""}});
    PropertyChangeToolbar->ButtonClick = [this](PaletteButton *b) { PropertyChangeToolbar_ButtonClick(b); };

    BuildSymbolPalette();
}

// The play keys only run commands. The record keys set up the editor returned by WaveEditor in one
// of three action modes before anything plays.
void CadrelleMain::Toolbar2_ButtonClick(PaletteButton *Button)
{
    if (!Button)
        return;
    playback::PlaybackState &play = playback::ThePlaybackState();
    const QString &key = Button->Key();
    if (key == QStringLiteral("play") || key == QStringLiteral("pageplay")) {
        // Without a score window the command pops the play buttons out again.
        RunCommand(key == QStringLiteral("play") ? QStringLiteral("RelayPlay")
                                                 : QStringLiteral("RelayPagePlay"));
    } else if (key == QStringLiteral("stop")) {
        RunCommand(QStringLiteral("mnu_Play_Stop_Click"));
    } else if (key == QStringLiteral("record")) {
        // Action 1 with the microphone off. No playback is started from here.
        DUVUruvIzezov *editor = WaveEditor();
        editor->SetAction(1);
        editor->MicOff();
        editor->show();
        editor->raise();
        editor->ShowMessage(QStringLiteral("녹음을 하려면 녹음 버튼을 누르세요 ^^"));
    } else if (key == QStringLiteral("recordnote") || key == QStringLiteral("recordnotemic")) {
        // Action 2 records playback alone, and action 3 mixes playback with the microphone.
        const bool mic = key == QStringLiteral("recordnotemic");
        DUVUruvIzezov *editor = WaveEditor();
        editor->SetAction(mic ? 3 : 2);
        if (mic)
            editor->MicOn();
        else
            editor->MicOff();
        editor->show();
        editor->ShowMessage(
            mic ? QStringLiteral("악보 연주와 목소리 믹싱 녹음 준비중입니다. 잠시기다려 주세요..")
                : QStringLiteral("연주 녹음 준비중입니다. 잠시기다려 주세요.."));
        editor->raise();
        // The stop request is cleared and the editor made ready before mnu_play_all_Click starts
        // playback. ToolbarButton may return null, and the steps go on either way.
        play.StopRequest = 0;
        if (QAction *record = editor->ToolbarButton(9))
            record->setChecked(true);
        editor->RecordReady();
        RunCommand(QStringLiteral("mnu_play_all_Click"));
    }
}

// An accidental key chooses its code as the tool, and a repeat or clef key runs its command.
// Either way the other tool palettes are released afterwards.
void CadrelleMain::Toolbar3_ButtonClick(PaletteButton *Button)
{
    if (!Button)
        return;
    if (const KeyCode *k = FindKey(kAccidentals, Button->Key()))
        ThePaletteState().CurrentInputSymbol = k->code;
    else if (const char *command = CommandFor(kToolbar3Commands, Button->Key()))
        RunCommand(QString::fromUtf8(command));
    ToolBarUNPress(Toolbar1);
    ToolBarUNPress(Toolbar5);
    ToolBarUNPress(Toolbar6);
    ToolBarUNPress(Toolbar1);
    ToolBarUNPress(SymbolToolbar);
}

// Measure keys only run commands. They choose no tool and release no other palette.
void CadrelleMain::Toolbar5_ButtonClick(PaletteButton *Button)
{
    if (const char *command = Button ? CommandFor(kToolbar5Commands, Button->Key()) : nullptr)
        RunCommand(QString::fromUtf8(command));
}

// Toolbar6 keeps one button pressed by hand by releasing all the others first. Then a dynamics key
// runs its command and a graphic key chooses its code.
void CadrelleMain::Toolbar6_ButtonClick(PaletteButton *Button)
{
    if (!Button)
        return;
    for (int i = 1; i <= Toolbar6->Count(); ++i)
        if (Toolbar6->Button(i) != Button)
            Toolbar6->SetValue(Toolbar6->Button(i), 0);
    if (const char *command = CommandFor(kToolbar6Commands, Button->Key()))
        RunCommand(QString::fromUtf8(command));
    else if (const KeyCode *k = FindKey(kGraphics, Button->Key()))
        ThePaletteState().CurrentInputSymbol = k->code;
    ToolBarUNPress(Toolbar1);
    ToolBarUNPress(Toolbar3);
    ToolBarUNPress(Toolbar5);
    ToolBarUNPress(SymbolToolbar);
}

// The dynamics drop-down arrow runs the same command as clicking the key.
void CadrelleMain::Toolbar6_ButtonDropDown(PaletteButton *Button)
{
    if (Button && Button->Key() == QStringLiteral("셈여림표"))
        RunCommand(QStringLiteral("RelayDynamics"));
}

void CadrelleMain::PropertyChangeToolbar_ButtonClick(PaletteButton *Button)
{
    if (const char *command = Button ? CommandFor(kStaffCommands, Button->Key()) : nullptr)
        RunCommand(QString::fromUtf8(command));
}

// Maps a Toolbar3 or Toolbar6 key to the tool it shows. The three dynamics keys map to their codes
// even though a click runs a command, so they show pressed while that tool is current. nullopt
// leaves the button alone.
std::optional<int16_t> CadrelleMain::OtherPaletteTool(const QString &key)
{
    if (const KeyCode *k = FindKey(kAccidentals, key))
        return k->code;
    if (const KeyCode *k = FindKey(kGraphics, key))
        return k->code;
    if (key == QStringLiteral("셈여림표"))
        return model::SymDynamics;
    if (key == QStringLiteral("점점세게"))
        return model::SymCrescendo;
    if (key == QStringLiteral("점점여리게"))
        return model::SymDecrescendo;
    return std::nullopt;
}

// Redraws the main, accidental, graphic and symbol palettes from the current tool and symbol
// variant, whichever path set them. Toolbar2, Toolbar5 and PropertyChangeToolbar are not touched.
void CadrelleMain::ShowChosenTool()
{
    const int16_t tool = ThePaletteState().CurrentInputSymbol;
    const int16_t variant = model::TheDialogHandOver().CurrentSymbolVariant;
    const auto show = [](PaletteBar *bar, const auto &isTool) {
        if (!bar)
            return;
        // Released first, so that pressing the tool's key is never undone
        // by a group partner released after it.
        std::vector<PaletteButton *> chosen;
        for (int i = 1; i <= bar->Count(); ++i) {
            PaletteButton *b = bar->Button(i);
            // nullopt means the key chooses no tool, so its state is left as it is.
            const std::optional<bool> is = isTool(*b);
            if (!is)
                continue;
            if (*is)
                chosen.push_back(b);
            else
                bar->SetValue(b, 0);
        }
        for (PaletteButton *b : chosen)
            bar->SetValue(b, 1);
    };
    // A note key also shows pressed while its grace form is the tool.
    show(Toolbar1, [tool](const PaletteButton &b) -> std::optional<bool> {
        if (!MainPaletteTool(b.Key()))
            return std::nullopt;
        return MainPaletteKeyIsTool(b.Key(), tool);
    });
    for (PaletteBar *bar : {Toolbar3, Toolbar6})
        show(bar, [tool](const PaletteButton &b) -> std::optional<bool> {
            const std::optional<int16_t> code = OtherPaletteTool(b.Key());
            if (!code)
                return std::nullopt;
            return *code == tool;
        });
    // SymbolKeyIsTool always gives an answer, so every symbol button is set. The tag must match
    // the tool, and the tooltip's leading number must match the variant.
    show(SymbolToolbar, [tool, variant](const PaletteButton &b) -> std::optional<bool> {
        return SymbolKeyIsTool(b, tool, variant);
    });
}

// Wraps each bar's click and drop-down handlers so that ShowChosenTool runs after them. It must
// run after the Build functions have assigned those handlers, because an empty handler is left
// unwrapped.
void CadrelleMain::FollowToolChoices()
{
    for (PaletteBar *bar :
         {Toolbar1, Toolbar2, Toolbar3, Toolbar5, Toolbar6, SymbolToolbar, PropertyChangeToolbar}) {
        if (!bar)
            continue;
        if (bar->ButtonClick)
            bar->ButtonClick = [this, click = bar->ButtonClick](PaletteButton *b) {
                click(b);
                ShowChosenTool();
            };
        if (bar->ButtonDropDown)
            bar->ButtonDropDown = [this, drop = bar->ButtonDropDown](PaletteButton *b) {
                drop(b);
                ShowChosenTool();
            };
    }
    // Connected after each item's own handler, so it runs once that is done
    // (a dialog it showed answered).
    for (QAction *item : menuBar()->findChildren<QAction *>())
        if (item->property(kHandledProperty).toBool())
            connect(item, &QAction::triggered, this, [this] { ShowChosenTool(); });
    // These are connected after BuildNoteBoxes' own connections, so Qt runs them after
    // SymbolCombo_Click and Check1_Click have changed the state.
    connect(SymbolCombo, &QComboBox::activated, this, [this] { ShowChosenTool(); });
    connect(Check1, &QCheckBox::clicked, this, [this] { ShowChosenTool(); });
}

// Created on first use with the main window as parent, then reused from waveEditor_. When the
// editor asks for a conversion, the convert form is opened and, if one is current, given the
// file's path.
DUVUruvIzezov *CadrelleMain::WaveEditor()
{
    if (!waveEditor_) {
        waveEditor_ = new DUVUruvIzezov(this);
        waveEditor_->SetOpenConversion([this](const QString &path) {
            mnu_ConvertFile_Click();
            if (ConvertForm *form = ConvertForm::Current())
                form->SetInputFile(path);
        });
    }
    return waveEditor_;
}

} // namespace tavrino::shell
