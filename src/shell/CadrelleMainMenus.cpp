// The menu bar of the main window.
#include "shell/CadrelleMain.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>

namespace tavrino::shell {

// Item sets this property to true on every action it connects to a click function, which separates
// handled actions from inert ones.
const char *const kHandledProperty = "tavrinoHandled";

namespace {

// Adds a captioned action to the menu. When a click function is given, the action's triggered
// signal calls it, and ctx acts as the connection's context, so the connection ends when ctx is
// destroyed.
QAction *Item(QMenu *menu, const QString &caption, QObject *ctx, std::function<void()> onClick = {})
{
    QAction *a = menu->addAction(caption);
    if (onClick) {
        // The function is moved into the lambda, so each action owns its own copy of the click
        // handler.
        QObject::connect(a, &QAction::triggered, ctx, [f = std::move(onClick)] { f(); });
        a->setProperty(kHandledProperty, true);
    }
    return a;
}

// Captions for the help menu's controller items, in order: mnu_control item i shows entry i-1.
// There are 43 entries, the last one in Korean.
const char *const kControllerCaptions[] = {
    "1.Modulation wheel",
    "2.Breath control",
    "4.Foot controller",
    "5.Portamento time",
    "6.Data Entry",
    "7.Channel Volume(Main Volume)",
    "8.Balance",
    "10.Pan",
    "11.Expression Controller",
    "12.Effect control 1",
    "13.Effect control 2",
    "32.Bank Select ",
    "64.Damper pedal on/off (Sustain)",
    "65.Portamento on/off",
    "66.Sustenuto on/off",
    "67.Soft pedal on/off",
    "68.Legato Footswitch",
    "69.Hold 2",
    "70.Sound Controller 1 (Sound Variation)",
    "71.Sound Controller 2 (Timbre)",
    "72.Sound Controller 3 (Release Time)",
    "73.Sound Controller 4 (Attack Time)",
    "74.Sound Controller 5 (Brightness)",
    "75.Sound Controller 6",
    "76.Sound Controller 7",
    "77.Sound Controller 8",
    "78.Sound Controller 9",
    "79.Sound Controller 10",
    "84.Portamento Control",
    "91.Reverb(Effects 1 Depth)",
    "92.Effects 2 Depth",
    "93.Chorus(Effects 3 Depth)",
    "94.Effects 4 Depth",
    "95.Effects 5 Depth",
    "120.All Sound Off ",
    "121.Reset All Controllers",
    "122.Local control on/off",
    "123.All Sound Off",
    "124.Omni mode off(+ all notes off)",
    "125.Omni mode on (+ all notes off)",
    "126.Poly mode on/off (+ all notes off)",
    "127.Poly mode on (incl mono=off +all notes off)",
    "128.콘트롤직접입력",
};

} // namespace

void CadrelleMain::BuildMenus()
{
    QMenuBar *bar = menuBar();
    // Items that concern the score run a command of the main window's table.
    auto cmd = [this](const char *handler) {
        return [this, name = QString::fromUtf8(handler)] { RunCommand(name); };
    };
    // These helpers press a named key on one palette. The captured pointers are string literals or
    // static arrays, so they remain valid for as long as the lambdas exist.
    auto key1 = [this](const char *k) {
        return [this, k] { PressPaletteKey(Toolbar1, QString::fromUtf8(k)); };
    };
    auto key2 = [this](const char *k) {
        return [this, k] { PressPaletteKey(Toolbar2, QString::fromUtf8(k)); };
    };
    auto key3 = [this](const char *k) {
        return [this, k] { PressPaletteKey(Toolbar3, QString::fromUtf8(k)); };
    };
    auto key6 = [this](const char *k) {
        return [this, k] { PressPaletteKey(Toolbar6, QString::fromUtf8(k)); };
    };

    QMenu *login = bar->addMenu(QStringLiteral("로그인"));
    Item(login, QStringLiteral("로그인"), this, [this] { mnu_Login_Click(); });

    QMenu *file = bar->addMenu(QStringLiteral("파일(&F)"));
    Item(file, QStringLiteral("새 파일(&New)"), this, [this] { mnu_new_Click(); });
    Item(file, QStringLiteral("열기(&Open)"), this, [this] { mnu_Open_Click(); });
    file->addSeparator();
    Item(file, QStringLiteral("저장(&Save)"), this, cmd("mnu_save_Click"));
    Item(file, QStringLiteral("다른 이름으로 저장(S&ave as..)"), this, cmd("mnu_saveAs_Click"));
    file->addSeparator();
    // The score-information dialog runs between the window's two calls.
    Item(file, QStringLiteral("파일정보수정"), this, cmd("mnu_fileInfo_Click"));
    file->addSeparator();
    Item(file, QStringLiteral("미디파일로 저장"), this, cmd("mnu_savemidi_Click"));
    Item(file, QStringLiteral("그림(JPG) 파일로 저장"), this, cmd("mnu_saveImageFile_Click"));
    file->addSeparator();
    Item(file, QStringLiteral("인쇄"), this, cmd("mnu_print_Click"));
    Item(file, QStringLiteral("인쇄설정"), this, [this] { mnu_printSetup_Click(); });
    file->addSeparator();
    Item(file, QStringLiteral("빈 악보 인쇄"), this, cmd("mnu_voidScore_Click"));
    file->addSeparator();
    // Five recent-file slots start hidden and without captions; ShowRecentFiles fills and shows
    // the ones that have entries.
    for (int i = 0; i < 5; ++i) {
        history_[std::size_t(i)] = Item(file, QString(), this, [this, i] { mnu_history_Click(i); });
        history_[std::size_t(i)]->setVisible(false);
    }
    file->addSeparator();
    mnu_exit = Item(file, QStringLiteral("종료(E&xit)"), this, [this] { mnu_exit_Click(); });

    QMenu *edit = bar->addMenu(QStringLiteral("편집(&E)"));
    Item(edit, QStringLiteral("실행취소(Undo)"), this, cmd("mnu_Undo_Click"));
    edit->addSeparator();
    // Ctrl+C and Ctrl+V run the in-score copy and paste. Ctrl+Z is given to pasting between
    // scores, not to Undo, which has no shortcut here.
    Item(edit, QStringLiteral("복사(&C)"), this, cmd("mnu_COpy_Click"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    Item(edit, QStringLiteral("붙여넣기(&V)"), this, cmd("mnu_Paste_Click"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    edit->addSeparator();
    Item(edit, QStringLiteral("악보간 복사(&G)"), this, cmd("mnu_MusicCOpy_Click"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    Item(edit, QStringLiteral("악보간 붙여 넣기(&Z)"), this, cmd("mnu_MusicPaste_Click"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));

    QMenu *rec = bar->addMenu(QStringLiteral("연주/녹음/MP3"));
    Item(rec, QStringLiteral("선택된 마디부터 끝까지 연주"), this, cmd("mnu_play_all_Click"));
    Item(rec, QStringLiteral("현재페이지만 연주"), this, cmd("mnu_play_Page_Click"));
    Item(rec, QStringLiteral("연주 중지"), this, cmd("mnu_Play_Stop_Click"));
    rec->addSeparator();
    Item(rec, QStringLiteral("저장된 Wave 파일을 MP3 파일로 전환"), this,
         [this] { mnu_ConvertFile_Click(); });
    rec->addSeparator();
    Item(rec, QStringLiteral("녹음 (음악,인터넷방송) / 편집"), this, key2("record"));
    Item(rec, QStringLiteral("Tavrino 연주 녹음 / 편집"), this, key2("recordnote"));
    Item(rec, QStringLiteral("Tavrino 연주음+목소리 믹싱 녹음 (마이크사용) / 편집"), this,
         key2("recordnotemic"));
    Item(rec, QStringLiteral("MR,MP3+목소리 믹싱 녹음 / 편집"), this, [this] { mnu_Record_MR_mix_Click(); });
    Item(rec, QStringLiteral("Midi 음악+목소리 믹싱 녹음 / 편집"), this,
         [this] { mnu_Record_Midi_Mix_Click(); });
    rec->addSeparator();
    Item(rec, QStringLiteral("연주 악보를 미디파일로 저장"), this, cmd("mnu_Record_Midi_Click"));

    QMenu *staff = bar->addMenu(QStringLiteral("보표(오선)"));
    Item(staff, QStringLiteral("보표(Staff,오선) 추가"), this, cmd("RelayStaffAdd"));
    Item(staff, QStringLiteral("보표(Staff,오선) 삭제"), this, cmd("RelayStaffDelete"));
    Item(staff, QStringLiteral("보표(Staff,오선) 속성 변경 - 악기 변경 외 ..."), this,
         cmd("RelayInstrumentChange"));
    Item(staff, QStringLiteral("보표 내 조표 변경"), this, cmd("RelayKeyChange"));

    QMenu *measure = bar->addMenu(QStringLiteral("마디"));
    Item(measure, QStringLiteral("마디 추가"), this, cmd("RelayAddMeasure"));
    Item(measure, QStringLiteral("마디 삽입"), this, cmd("RelayInsertMeasure"));
    Item(measure, QStringLiteral("마디 삭제"), this, cmd("RelayDeleteMeasure"));
    Item(measure, QStringLiteral("현재 마디 넓이 최대한 좁게 조정"), this, cmd("mnu_measure_width_Click"));
    Item(measure, QStringLiteral("현재 마디 한단위 넓히기"), this, cmd("mnu_measure_wide_Click"));
    Item(measure, QStringLiteral("현재 마디 한단위 좁히기"), this, cmd("mnu_measure_narrow_Click"));
    measure->addSeparator();
    Item(measure, QStringLiteral("마디 템포 변경 (연주 속도 변경)"), this,
         [this] { mnu_measure_tempo_Click(); });

    QMenu *note = bar->addMenu(QStringLiteral("음표/문자/셈여림"));
    Item(note, QStringLiteral("음표 혹은 문자열의 속성 변경"), this, [this] { mnu_note_Property_Click(); });
    note->addSeparator();
    QMenu *noteRest = note->addMenu(QStringLiteral("음표와 쉼표 조표 입력"));
    // The item is kept in a field and made checkable, so its check state can be read and set
    // outside this method.
    mnu_expression = Item(noteRest, QStringLiteral("꾸밈음"), this, [this] { mnu_expression_Click(); });
    mnu_expression->setCheckable(true);
    noteRest->addSeparator();
    Item(noteRest, QStringLiteral("점 음표"), this, key1("점"));
    Item(noteRest, QStringLiteral("2점 음표"), this, key1("두점"));
    noteRest->addSeparator();
    // The two stem items act as a pair through StemItemClick, not through a QActionGroup; the up
    // item starts checked.
    mnu_stem_1 = Item(noteRest, QStringLiteral("음표꼬리방향(상)"), this, [this] { mnu_stem_1_Click(); });
    mnu_stem_2 = Item(noteRest, QStringLiteral("음표꼬리방향(하)"), this, [this] { mnu_stem_2_Click(); });
    mnu_stem_1->setCheckable(true);
    mnu_stem_2->setCheckable(true);
    mnu_stem_1->setChecked(true);
    noteRest->addSeparator();
    static const char *const noteItems[] = {"온음표",     "이분음표",     "사분음표",   "팔분음표",
                                            "십육분음표", "삼십이분음표", "온쉼표",     "이분쉼표",
                                            "사분쉼표",   "팔분쉼표",     "십육분쉼표", "삼십이분쉼표"};
    // Each caption doubles as the key name pressed on Toolbar1.
    for (const char *k : noteItems)
        Item(noteRest, QString::fromUtf8(k), this, key1(k));
    static const char *const accidentalItems[][2] = {{"샾(#)", "샾"},
                                                     {"플랫(b)", "플랫"},
                                                     {"제자리표", "제자리표"},
                                                     {"더블샾", "더블샾"},
                                                     {"더블플랫", "더블플랫"}};
    // The first string of each pair is the caption and the second is the key pressed on Toolbar3;
    // in some pairs the two differ.
    for (const auto &a : accidentalItems)
        Item(noteRest, QString::fromUtf8(a[0]), this, key3(a[1]));
    QMenu *strings = note->addMenu(QStringLiteral("문자 입력과 글꼴 설정"));
    Item(strings, QStringLiteral("문자입력"), this, key1("text"));
    Item(strings, QStringLiteral("글꼴 설정"), this, cmd("RelaySetDefaultFont"));
    Item(note, QStringLiteral("셈여림표 입력"), this, cmd("RelayDynamics"));
    QMenu *slur = note->addMenu(QStringLiteral("이음줄/붙임줄/점점세게/점점여리게"));
    // Slurs and ties bow away from the stems: the items name the curve, not its direction.
    Item(slur, QStringLiteral("이음줄 그리기"), this, key6("이음줄"));
    Item(slur, QStringLiteral("붙임줄 그리기"), this, key6("붙임줄"));
    Item(slur, QStringLiteral("점점세게 모양 그리기"), this, key6("점점세게"));
    Item(slur, QStringLiteral("점점 여리게 모양 그리기"), this, key6("점점여리게"));

    QMenu *chord = bar->addMenu(QStringLiteral("코드/기호/콘트롤"));
    QMenu *repeat = chord->addMenu(QStringLiteral("도돌이표 및 음자리표"));
    Item(repeat, QStringLiteral("도돌이표 입력"), this, key3("repeat"));
    Item(repeat, QStringLiteral("높은음자리표 입력"), this, key3("높은음자리"));
    Item(repeat, QStringLiteral("낮은음자리표 입력"), this, key3("낮은음자리"));
    Item(repeat, QStringLiteral("가온음자리표 입력"), this, key3("가온음자리"));
    // This item has no command.
    Item(chord, QStringLiteral("콘트롤 추가"), this);
    QMenu *chordAdd = chord->addMenu(QStringLiteral("코드(Chord) 추가"));
    static const char *const chordMenus[][8] = {
        {"C/C7/Cm/Cm7/C#7/C#m/C#m7", "C", "C7", "Cm", "Cm7", "C#7", "C#m", "C#m7"},
        {"D/D7/Dm/Dm7/Db", "D", "D7", "Dm", "Dm7", "Db", nullptr, nullptr},
        {"E/E7/Em/Em7/Eb/Ebm/Eb7", "E", "E7", "Em", "Em7", "Eb", "Ebm", "Eb7"},
        {"F/F7/Fm/Fm7/F#7/F#m/F#m7", "F", "F7", "Fm", "Fm7", "F#7", "F#m", "F#m7"},
        {"G/G7/Gm/Gm7/G#/G#m/G#m7", "G", "G7", "Gm", "Gm7", "G#", "G#m", "G#m7"},
        {"A/A7/Am/Am7/Ab/Ab7/Abm7", "A", "A7", "Am", "Am7", "Ab", "Ab7", "Abm7"},
        {"B/B7/Bm/Bm7/Bb/Bbm/Bb7", "B", "B7", "Bm", "Bm7", "Bb", "Bbm", "Bb7"},
    };
    // Rows 1 to 7 each become a submenu captioned by column 0. A row's chords stop at the first
    // nullptr, and the handler gets the row and a zero-based chord index: "Dm" in row 2, column 3,
    // calls ChordItemClick(2, 2).
    for (int page = 1; page <= 7; ++page) {
        const auto &m = chordMenus[page - 1];
        QMenu *sub = chordAdd->addMenu(QString::fromUtf8(m[0]));
        for (int i = 1; i < 8 && m[i]; ++i)
            Item(sub, QString::fromUtf8(m[i]), this, [this, page, i] { ChordItemClick(page, i - 1); });
    }
    QMenu *symbolAdd = chord->addMenu(QStringLiteral("기호추가"));
    QMenu *piano = symbolAdd->addMenu(QStringLiteral("피아노기호"));
    Item(piano, QStringLiteral("페달밟기"), this, [this] { mnu_Piano_Pedal_On_Click(); });
    Item(piano, QStringLiteral("페달떼기"), this, [this] { mnu_Piano_Pedal_Off_Click(); });
    QMenu *graphic = chord->addMenu(QStringLiteral("원/선 그래픽 모양"));
    Item(graphic, QStringLiteral("원"), this, key6("원"));
    Item(graphic, QStringLiteral("선"), this, key6("선"));
    Item(graphic, QStringLiteral("세로 물결"), this, key6("물결"));

    QMenu *select = bar->addMenu(QStringLiteral("선택영역"));
    Item(select, QStringLiteral("선택된 음표 잇단음 만들기와 취소하기"), this, key1("잇단음"));
    Item(select, QStringLiteral("선택된 음표 셋 잇단음 만들기와 취소하기"), this, key1("세잇단음"));
    Item(select, QStringLiteral("선택된 음표 스타카토 삽입와 취소하기"), this, key1("스타카토"));
    Item(select, QStringLiteral("선택된 음표 테누토 삽입하기와 취소하기"), this, key1("테누토"));
    Item(select, QStringLiteral("선택된 음표 엑센트 삽입하기와 취소하기"), this, key1("악센트"));
    select->addSeparator();
    Item(select, QStringLiteral("선택된 음표/기호를 좌측으로 1칸 이동"), this, cmd("mnu_Move_left_Click"));
    Item(select, QStringLiteral("선택된 음표/기호를 우측으로 1칸 이동"), this, cmd("mnu_Move_right_Click"));
    Item(select, QStringLiteral("선택된 기호를 위로 1칸 이동"), this, cmd("mnu_Move_up_Click"));
    Item(select, QStringLiteral("선택된 기호를 아래로 1칸 이동"), this, cmd("mnu_Move_down_Click"));
    select->addSeparator();
    Item(select, QStringLiteral("선택된 음표 꼬리 방향을 위로"), this, cmd("mnu_Stem_up_Click"));
    Item(select, QStringLiteral("선택된 음표 꼬리 방향을 아래로"), this, cmd("mnu_Stem_Down_Click"));

    QMenu *option = bar->addMenu(QStringLiteral("옵션"));
    QMenu *devices = option->addMenu(QStringLiteral("미디선택"));
    // One checkable item per device slot. Only slot 0 starts visible and enabled; the others stay
    // hidden and disabled until something else shows them.
    for (int i = 0; i < int(device.size()); ++i) {
        device[std::size_t(i)] = Item(devices, QString(), this, [this, i] { device_Click(i); });
        device[std::size_t(i)]->setCheckable(true);
        if (i > 0) {
            device[std::size_t(i)]->setVisible(false);
            device[std::size_t(i)]->setEnabled(false);
        }
    }
    QMenu *channels = option->addMenu(QStringLiteral("채널"));
    // Sixteen channel items are captioned 1 to 16 but report indexes 0 to 15. The whole submenu is
    // then hidden and disabled.
    for (int i = 0; i < 16; ++i) {
        chan[std::size_t(i)] = Item(channels, QString::number(i + 1), this, [this, i] { chan_Click(i); });
        chan[std::size_t(i)]->setCheckable(true);
    }
    channels->menuAction()->setVisible(false);
    channels->menuAction()->setEnabled(false);
    option->addSeparator();
    // The grid item starts checked. Qt toggles a checkable action before it emits triggered, so
    // the shared GridChecked value is already updated when the command's SetGridline runs.
    mnu_Grid =
        Item(option, QStringLiteral("바탕 화면에 도움 그리드(보조선) 그리기 "), this, cmd("mnu_Grid_Click"));
    mnu_Grid->setCheckable(true);
    mnu_Grid->setChecked(true);
    // The page renderers read the checked states from the process-wide values.
    connect(mnu_Grid, &QAction::toggled, this, [](bool on) { ThePaletteState().Options.GridChecked = on; });
    // Like the grid item, the note-colour toggle is mirrored into the shared options, which starts
    // with its first user toggle because the item starts unchecked.
    mnu_Note_Color = Item(option, QStringLiteral("음표 속성 표시"), this, [this] { mnu_Note_Color_Click(); });
    mnu_Note_Color->setCheckable(true);
    connect(mnu_Note_Color, &QAction::toggled, this,
            [](bool on) { ThePaletteState().Options.NoteColorChecked = on; });

    QMenu *make = bar->addMenu(QStringLiteral("음악다듬기"));
    Item(make, QStringLiteral("악기변경 및 보표 자료 일괄조정"), this, cmd("mnu_StaffControl_Click"));
    Item(make, QStringLiteral("음 길이 -1% 일괄조정"), this, cmd("mnu_Duration_Click"));
    Item(make, QStringLiteral("음 길이 +1% 일괄조정"), this, cmd("mnu_Duration_Plus_Click"));
    Item(make, QStringLiteral("음 시작 타이밍 2,3,4도 화음 일괄 순차 조정"), this,
         cmd("mnu_Timming_D2_Click"));
    Item(make, QStringLiteral("음 시작 타이밍 전체 일괄 랜덤 설정"), this, cmd("mnu_Timming_Click"));
    Item(make, QStringLiteral("음 시작 타이밍 0으로 일괄 재설정"), this, cmd("mnu_ResetTimming_Click"));
    Item(make, QStringLiteral("스타카토 음 길이 일괄조정"), this, cmd("mnu_stacato_Click"));
    Item(make, QStringLiteral("테누토 음 길이 일괄 조정"), this, cmd("mnu_tenuto_Click"));
    Item(make, QStringLiteral("악센트 음 세기 일괄조정"), this, cmd("mnu_Accent_Click"));
    make->addSeparator();
    Item(make, QStringLiteral("음의 강약(Velocity) 조정 도우미"), this, cmd("mnu_velocityControl_Click"));
    make->addSeparator();
    Item(make, QStringLiteral("코드 자동 악보 생성(현재 선택 마디)"), this, cmd("mnu_Chord_Score_Click"));

    QMenu *tool = bar->addMenu(QStringLiteral("편리한기능"));
    Item(tool, QStringLiteral("스캔악보 입력"), this, [this] { mnu_ScanInput_Click(); });

    QMenu *help = bar->addMenu(QStringLiteral("도움말"));
    mnu_control_top = help->addMenu(QStringLiteral("콘트롤 기호 설명"));
    // Items 0 and 1 belong to the window design; the start-up adds the rest.
    mnu_control.push_back(Item(mnu_control_top, QStringLiteral("1.  Modulation wheel 음의 떨림 조절"), this,
                               [this] { mnu_control_Click(0); }));
    mnu_control.push_back(Item(mnu_control_top, QString(), this, [this] { mnu_control_Click(1); }));
}

void CadrelleMain::BuildControllerMenu()
{
    // With 43 captions, the loop grows mnu_control to 44 items, each new lambda capturing its own
    // index. From the two items BuildMenus creates, it adds indexes 2 to 43; a second call adds
    // none.
    constexpr int kItems = int(std::size(kControllerCaptions)); // items 1..43
    while (int(mnu_control.size()) < kItems + 1) {
        const int index = int(mnu_control.size());
        mnu_control.push_back(
            Item(mnu_control_top, QString(), this, [this, index] { mnu_control_Click(index); }));
    }
    for (int i = 1; i <= kItems; ++i) {
        // Captions start at item 1, so item 0 keeps its own text and item 1's blank caption
        // becomes "1.Modulation wheel".
        mnu_control[std::size_t(i)]->setText(QString::fromUtf8(kControllerCaptions[i - 1]));
        mnu_control[std::size_t(i)]->setVisible(true);
    }
}

namespace {

// One of the two stem-direction items clicked. QAction has toggled the item
// already, so an item found unchecked was the checked one before the click:
// the check mark moves to the other item; otherwise the clicked item takes it.
void StemItemClick(CadrelleMain &m, QAction *item, QAction *other)
{
    // Example: with the up item checked, clicking it again leaves Qt showing it unchecked, so this
    // branch checks the down item. Clicking the down item instead finds it checked and unchecks
    // the up item.
    if (!item->isChecked()) {
        item->setChecked(false);
        other->setChecked(true);
    } else {
        other->setChecked(false);
    }
    // New notes, the pressed stem button and the check mark always agree:
    // all three follow whichever item ends up checked.
    const bool up = m.mnu_stem_1->isChecked();
    // Stem button 스템업 is pressed when the up item ends up checked, 스템다운 otherwise.
    m.ToolBarPress(m.Toolbar1, up ? QStringLiteral("스템업") : QStringLiteral("스템다운"), 1);
    // The shared stem direction is 0 for up and 1 for down.
    ThePaletteState().StemDirection = up ? 0 : 1;
}

} // namespace

void CadrelleMain::mnu_stem_1_Click()
{
    // The clicked item comes first and its partner second; mnu_stem_2_Click passes the same pair
    // the other way round.
    StemItemClick(*this, mnu_stem_1, mnu_stem_2);
}

void CadrelleMain::mnu_stem_2_Click()
{
    StemItemClick(*this, mnu_stem_2, mnu_stem_1);
}

} // namespace tavrino::shell
