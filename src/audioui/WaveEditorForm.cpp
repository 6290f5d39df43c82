/*
 * Provides a top-level window for recording, editing and saving a wave, with a WavePlayer doing
 * the audio work. The constructor builds the menus, tool bar and side controls, wires the player's
 * signals to those widgets, then runs the load sequence: it picks usable devices, fills the record
 * sources and starts a new wave. Menu items and tool bar buttons call member commands. The four
 * transport buttons are checkable; menu use presses them through PressTransport, and ShowTransport
 * matches them to the player's state. The volume sliders hold 65535 minus the level. Closing stops
 * the player and marks the window closed, and showing it again reruns the load sequence.
 */
#include "audioui/WaveEditorForm.h"

#include "audio/WavePlayer.h"
#include "audioui/WaveView.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/MidiOut.h"
#include "playback/PlaybackState.h"
#include "uibase/NamedControls.h"
#include "uibase/ToolWindowPlace.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

// Title prefix: UpdateStatus appends the current file name to it, and ResetDisplay shows it alone.
const QString kCaption = QStringLiteral("녹음 / 사운드 편집 / 저장");

// One menu item: its text, the member command it runs, and optionally the key of a transport
// button to check before the command runs; {nullptr, nullptr} makes a separator.
struct MenuEntry
{
    const char *text; // nullptr: a separator
    // A no-argument member function, invoked on this window as (this->*command)().
    void (DUVUruvIzezov::*command)();
    const char *pressKey = nullptr; // the transport button the item shows pressed
};

} // namespace

// Passes a null player, so the full constructor creates one on the system audio backend and mixer.
DUVUruvIzezov::DUVUruvIzezov(QWidget *parent) : DUVUruvIzezov(parent, nullptr) {}

DUVUruvIzezov::DUVUruvIzezov(QWidget *parent, std::unique_ptr<audio::WavePlayer> player)
    : QWidget(parent), player_(std::move(player))
{
    setObjectName(QStringLiteral("DUVUruvIzezov"));
    // Qt::Window makes this a separate window even with a parent, and with WA_DeleteOnClose off,
    // closing keeps the object alive, which showEvent relies on to reopen it through closed_.
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (!player_)
        player_ = std::make_unique<audio::WavePlayer>(audio::CreateSystemAudioBackend(),
                                                      audio::CreateSystemMixer());
    // The factory is evaluated on each call and yields the mapper device only when it is a
    // FluidSynthMidiOut; otherwise dynamic_pointer_cast gives null.
    scoreSynth_ = [] {
        return std::dynamic_pointer_cast<platform::FluidSynthMidiOut>(platform::MidiMapperDevice());
    };
    // Order matters: ConnectPlayer connects to LevelL and LevelR, NameControls needs every pointer
    // set, and LoadSequence uses nearly all the controls, so building comes first.
    BuildControls();
    ConnectPlayer();
    NameControls({{MenuBar, "MenuBar"},
                  {Toolbar1, "Toolbar1"},
                  {View, "View"},
                  {MSGText, "MSGText"},
                  {MicCheck, "MicCheck"},
                  {Check3, "Check3"},
                  {Slider5, "Slider5"},
                  {Slider6, "Slider6"},
                  {Check2, "Check2"},
                  {Slider7, "Slider7"},
                  {Combo1, "Combo1"},
                  {LevelL, "LevelL"},
                  {LevelR, "LevelR"},
                  {ProgressBar1, "ProgressBar1"},
                  {StatusBar1, "StatusBar1"},
                  {Timer1, "Timer1"}});
    NameControlArray(Panels, "Panels");
    resize(1060, 560);
    LoadSequence();
}

DUVUruvIzezov::~DUVUruvIzezov() = default;

void DUVUruvIzezov::BuildMenus()
{
    MenuBar = new QMenuBar(this);
    using W = DUVUruvIzezov;
    // Builds one menu from a list of entries and returns it, so callers can reach its actions
    // afterwards.
    auto add = [this](const char *title, std::initializer_list<MenuEntry> entries) {
        QMenu *menu = MenuBar->addMenu(QString::fromUtf8(title));
        for (const MenuEntry &e : entries) {
            if (!e.text) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString::fromUtf8(e.text));
            const auto command = e.command;
            // An empty key means the item presses no transport button.
            const QString key = e.pressKey ? QString::fromUtf8(e.pressKey) : QString();
            // The command and key are copied into the lambda because the entry list is a temporary
            // that is gone once add returns.
            connect(a, &QAction::triggered, this, [this, command, key] {
                if (!key.isEmpty())
                    PressTransport(key);
                (this->*command)();
            });
        }
        return menu;
    };
    // The file menu is kept so hidden items and the quit item can be appended after the listed
    // entries.
    QMenu *file = add("파일(&F)", {{"새파일", &W::NewFile},
                                   {"열기 ...", &W::OpenWave},
                                   {"닫기", &W::CloseWave},
                                   {nullptr, nullptr},
                                   {"다른이름으로 저장...", &W::SaveWaveAs},
                                   {"선택된 영역 다른이름으로 저장 ...", &W::SaveSelectionAs},
                                   {"MP3 파일로 저장", &W::SaveAsMp3Message},
                                   {nullptr, nullptr}});
    // Items kept hidden: nothing shows them and none has a shortcut, so only
    // the conversion window's way (which the tool bar's "Convert" also takes)
    // is wired.
    for (const char *text :
         {"Convert like Sample...", "Convert from Menu ...", "-", "Extra Information file...", "Setup ..."}) {
        // A "-" entry becomes a separator; every action made in this loop, separators included, is
        // hidden.
        QAction *a = text[0] == '-' ? file->addSeparator() : file->addAction(QString::fromUtf8(text));
        a->setVisible(false);
        // Only this hidden item is connected; it is matched by its text after being created.
        if (a->text() == QLatin1String("Convert from Menu ..."))
            connect(a, &QAction::triggered, this, [this] { ConvertFromMenu(); });
    }
    file->addSeparator();
    // Quit goes through close(), so closeEvent can still refuse it when MayDropWave says no.
    QAction *quit = file->addAction(QStringLiteral("종료"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    add("편집(&E)", {{"되돌리기(Undo)", &W::UndoEdit},
                     {"재실행(Redo)", &W::RedoEdit},
                     {nullptr, nullptr},
                     {"잘라내기", &W::CutSelection},
                     {"복사", &W::CopySelection},
                     {"붙여넣기", &W::PasteSelection},
                     {"믹스(Mix)", &W::MixPaste},
                     {nullptr, nullptr},
                     {"클립보드에 복사", &W::CopyToClipboard},
                     {"클립보드로부터 붙여넣기", &W::PasteFromClipboard},
                     {nullptr, nullptr},
                     {"파일로부터 붙여넣기 ...", &W::PasteFromFile},
                     {"파일로부터 믹스...", &W::MixFromFile}});
    QMenu *view = add("보기(&V)", {{"왼쪽채널(LeftChannel)", &W::SelectLeftChannel},
                                   {"오른쪽채널(RightChannel)", &W::SelectRightChannel},
                                   {nullptr, nullptr},
                                   {"확대", &W::ZoomIn},
                                   {"축소", &W::ZoomOut},
                                   {"전체(Full)", &W::ZoomFull},
                                   {nullptr, nullptr},
                                   {"다시 그리기(Repaint)", &W::RepaintWave}});
    // The chosen channel is shown checked while the effects change it alone.
    leftChannelItem_ = view->actions().at(0);
    // The channel items are taken by position, so they must stay the first two entries of the view
    // menu.
    rightChannelItem_ = view->actions().at(1);
    leftChannelItem_->setCheckable(true);
    rightChannelItem_->setCheckable(true);
    // Each transport entry carries its tool bar key, so the matching button shows pressed when the
    // item is used.
    add("실행(&C)", {{"재생", &W::Play, "Play"},
                     {"일시중지", &W::PauseWave, "Pause"},
                     {"중지", &W::StopCommand, "Stop"},
                     {"녹음(&R)", &W::Record, "Record"},
                     {nullptr, nullptr},
                     {"크게+(Amplify +)", &W::AmplifyUp},
                     {"작게-(Amplify -)", &W::AmplifyDown},
                     {"묵음(Null amplitude)", &W::SilenceSelection},
                     {"무음삽입(Insert silence)", &W::InsertSilence},
                     {nullptr, nullptr},
                     {"점점크게(Fade In)", &W::FadeIn},
                     {"점점작게(Fade Out)", &W::FadeOut},
                     {nullptr, nullptr},
                     {"전도음(Invert)", &W::InvertWave},
                     {"보통음(Normalize)", &W::NormalizeWave},
                     {"역음(Reverse)", &W::ReverseWave}});
    QMenu *echo = MenuBar->addMenu(QStringLiteral("에코/스트레치(&T)"));
    // Each fixed echo item passes its paired delay to ApplyEcho through the copied capture d.
    const std::pair<const char *, int16_t> echoes[] = {
        {"에코(Echo) 50 (좁게)", 50}, {"에코(Echo) 80 (중간)", 75}, {"에코(Echo) 100 (넓게)", 100}};
    for (const auto &[text, delay] : echoes)
        connect(echo->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, d = delay] { ApplyEcho(d); });
    connect(echo->addAction(QStringLiteral("에코(Echo) 수치입력 (10-200)")), &QAction::triggered, this,
            &DUVUruvIzezov::mnuEcho4_Click);
    connect(echo->addAction(QStringLiteral("스트레치(Stretch)")), &QAction::triggered, this,
            &DUVUruvIzezov::StretchWave);
    connect(echo->addAction(QStringLiteral("스테레오에 머지(MergeToStereo)")), &QAction::triggered, this,
            &DUVUruvIzezov::mnuMergerToStereo_Click);
}

void DUVUruvIzezov::BuildToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar1->setStyleSheet(QStringLiteral("QToolButton{padding:1px 3px;}"));
    // Key, tool tip and the short text on the button; an empty key is a separator.
    static const char *const buttons[][3] = {
        {"New", "새 파일", "새"},
        {"Open", "열기", "열기"},
        {"Save", "저장", "저장"},
        {"Convert", "변환", "변환"},
        {"", "", ""},
        {"Play", "재생", "▶"},
        {"Pause", "일시중지", "❚❚"},
        {"Stop", "중지", "■"},
        {"Record", "녹음", "●"},
        {"", "", ""},
        {"Cut", "잘라내기", "잘라"},
        {"Copy", "복사", "복사"},
        {"Paste", "붙여넣기", "붙여"},
        {"Mix", "믹스", "믹스"},
        {"", "", ""},
        {"Undo", "되돌리기", "↶"},
        {"Redo", "재실행", "↷"},
        {"", "", ""},
        {"ZoomIn", "확대해 보기", "＋"},
        {"ZoomOut", "축소해 보기", "－"},
        {"Full", "전체", "전체"},
        {"", "", ""},
        {"Amplify+", "크게", "크게"},
        {"Amplify-", "작게", "작게"},
        {"Null", "묵음", "묵음"},
        {"InsSilence", "무음삽입", "무음+"},
        {"DeleteSilence", "무음삭제", "무음-"},
        {"FadeIn", "점점크게", "FI"},
        {"FadeOut", "점점작게", "FO"},
        {"", "", ""},
        {"Invert", "전도음(Invert)", "Inv"},
        {"Reverse", "역음(Reverse)", "Rev"},
        {"Normalize", "보통음(Normalize)", "Nor"},
        {"Echo", "에코(Echo)", "Echo"},
        {"Stretch", "스트레치", "Str"},
    };
    for (const auto &b : buttons) {
        if (!*b[0]) {
            Toolbar1->addSeparator();
            continue;
        }
        QAction *a = Toolbar1->addAction(QString::fromUtf8(b[2]));
        const QString key = QString::fromUtf8(b[0]);
        // The key is stored in the action's data, so ToolbarKey finds a button without depending
        // on its shown text.
        a->setData(key);
        a->setToolTip(QString::fromUtf8(b[1]));
        // Only the four transport buttons can be checked.
        a->setCheckable(key == QStringLiteral("Play") || key == QStringLiteral("Pause") ||
                        key == QStringLiteral("Stop") || key == QStringLiteral("Record"));
        // Every tool bar click goes through Toolbar1_ButtonClick with the button's key.
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
}

void DUVUruvIzezov::BuildControls()
{
    BuildMenus();
    BuildToolbar();
    // Stacks, top to bottom: menu bar, tool bar, the wave view with meters and side controls,
    // message line, progress bar and status bar.
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 0);
    lay->setMenuBar(MenuBar);
    lay->addWidget(Toolbar1);

    auto *middle = new QHBoxLayout;
    View = new WaveView(*player_, this);
    middle->addWidget(View, 1);
    LevelL = new LevelMeter(this);
    LevelR = new LevelMeter(this);
    middle->addWidget(LevelL);
    middle->addWidget(LevelR);

    auto *side = new QVBoxLayout;
    auto *out = new QGroupBox(QStringLiteral("출력"), this);
    auto *outLay = new QGridLayout(out);
    Check3 = new QCheckBox(QStringLiteral("뮤트"), out);
    Slider5 = new QSlider(Qt::Vertical, out);
    // Full 16-bit range, matching the player's volume scale; with 65535 - v, the top position 0
    // sends volume 65535.
    Slider5->setRange(0, 65535);
    Slider5->setInvertedAppearance(true); // top = position 0 = loud
    Slider6 = new QSlider(Qt::Horizontal, out);
    Slider6->setRange(0, 100);
    // Balance runs 0 to 100 and starts in the middle.
    Slider6->setValue(50);
    outLay->addWidget(Slider5, 0, 0, 2, 1);
    outLay->addWidget(Check3, 0, 1);
    outLay->addWidget(Slider6, 1, 1);
    side->addWidget(out);
    auto *rec = new QGroupBox(QStringLiteral("녹음크기"), this);
    auto *recLay = new QGridLayout(rec);
    Check2 = new QCheckBox(QStringLiteral("리슨"), rec);
    Slider7 = new QSlider(Qt::Vertical, rec);
    Slider7->setRange(0, 65535);
    Slider7->setInvertedAppearance(true);
    recLay->addWidget(Slider7, 0, 0, 2, 1);
    recLay->addWidget(Check2, 0, 1);
    side->addWidget(rec);
    Combo1 = new QComboBox(this);
    side->addWidget(Combo1);
    MicCheck = new QCheckBox(QStringLiteral("마이크 사용"), this);
    side->addWidget(MicCheck);
    side->addStretch(1);
    middle->addLayout(side);
    lay->addLayout(middle, 1);

    MSGText = new QLineEdit(this);
    MSGText->setReadOnly(true);
    lay->addWidget(MSGText);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    lay->addWidget(ProgressBar1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // Each status panel is a stretched label; UpdateStatus fills indices 0 through 4 and the
    // WaveChanged handler fills 2 and 3.
    for (QLabel *&panel : Panels) {
        panel = new QLabel(StatusBar1);
        panel->setMinimumWidth(140);
        StatusBar1->addWidget(panel, 1);
    }
    lay->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    // Interval of 20 ms; the timer is only created and connected here, not started.
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, &DUVUruvIzezov::Timer1_Timer);

    // clicked fires only on user clicks, not on setChecked, so MicOn and MicOff checking the box
    // does not call them again.
    connect(MicCheck, &QCheckBox::clicked, this, [this](bool on) { on ? MicOn() : MicOff(); });
    // sliderMoved fires only while the user drags, so the setValue calls made on VolumeChanged do
    // not echo back into the player.
    connect(Slider5, &QSlider::sliderMoved, this, [this](int v) { player_->SetOutputVolume(65535 - v); });
    connect(Slider6, &QSlider::sliderMoved, this, [this](int v) { player_->SetOutputBalance(v); });
    connect(Slider7, &QSlider::sliderMoved, this, [this](int v) {
        player_->SetRecordLevel(65535 - v);
        // The slider is reset from the level the player now reports, so a level the player does
        // not take as given shows as it really is.
        Slider7->setValue(65535 - player_->RecordLevel());
    });
    connect(Check2, &QCheckBox::clicked, this, [this](bool on) {
        player_->SetListen(on);
        // The box is reset from the player's state, so a refused listen change shows unchecked
        // again.
        Check2->setChecked(player_->Listen());
    });
    connect(Check3, &QCheckBox::clicked, this, [this](bool on) {
        player_->SetOutputMute(on);
        Check3->setChecked(player_->OutputMute());
    });
    // activated fires only on a user choice; FillRecordSources calls Combo1_Click itself after
    // filling.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
}

void DUVUruvIzezov::ConnectPlayer()
{
    audio::WavePlayer *p = player_.get();
    connect(p, &audio::WavePlayer::Finished, this, &DUVUruvIzezov::OnFinished);
    connect(p, &audio::WavePlayer::RecordFailed, this, &DUVUruvIzezov::OnRecordFailed);
    connect(p, &audio::WavePlayer::Notice1, this, [this] {
        UpdateStatus();
        if (player_->IsRecording())
            SayWhenNoInputCame(player_->Buffer().Rate()); // after a second of the take
    });
    // Clears the pause flag and reconciles the transport buttons with the player.
    connect(p, &audio::WavePlayer::Notice2, this, [this] {
        UpdateStatus();
        isPaused_ = false;
        ShowTransport();
    });
    connect(p, &audio::WavePlayer::RecordLineChanged, this, [this] {
        // Refreshes the record slider only when the line that changed is the one shown in the
        // combo box.
        if (Combo1->currentIndex() == player_->RecordLineIndex)
            Slider7->setValue(65535 - player_->RecordLevel());
    });
    connect(p, &audio::WavePlayer::VolumeChanged, this, [this] {
        Slider5->setValue(65535 - player_->OutputVolume());
        Slider6->setValue(player_->OutputBalance());
    });
    connect(p, &audio::WavePlayer::ProgressChanged, this, [this](int percent) {
        // A value of 100 is ignored, so the bar stops at its last value below that until
        // UpdateStatus sets it back to 0.
        if (percent != 100)
            ProgressBar1->setValue(percent);
    });
    connect(p, &audio::WavePlayer::LevelLeft, LevelL, &LevelMeter::SetLevel);
    connect(p, &audio::WavePlayer::LevelRight, LevelR, &LevelMeter::SetLevel);
    // The status follows the selection as it is dragged.
    connect(p, &audio::WavePlayer::WaveChanged, this, [this] {
        Panels[2]->setText(QStringLiteral("StartPos: %1").arg(player_->SelStart()));
        Panels[3]->setText(QStringLiteral("EndPos: %1").arg(player_->SelEnd()));
    });
}

void DUVUruvIzezov::LoadSequence()
{
    // Places and resets the display before device selection so the sliders and panels start from
    // the player's current state.
    PlaceToolWindow(*this);
    ResetDisplay();
    audio::WavePlayer &p = *player_;
    // When the current output device is unusable, devices 1 to count are tried in turn. With 3
    // devices where only device 2 works, the loop stops with OutputDevice 2. With none usable, d
    // ends at 4, above 3, and the device falls back to 0 without a further check.
    if (!p.OutputDeviceUsable()) {
        int d = 1;
        for (; d <= p.OutputDeviceCount(); ++d) {
            p.OutputDevice = d;
            if (p.OutputDeviceUsable())
                break;
        }
        if (d > p.OutputDeviceCount())
            p.OutputDevice = 0;
    }
    // The same search for the input device: first usable wins, else 0.
    if (!p.InputDeviceUsable()) {
        int d = 1;
        for (; d <= p.InputDeviceCount(); ++d) {
            p.InputDevice = d;
            if (p.InputDeviceUsable())
                break;
        }
        if (d > p.InputDeviceCount())
            p.InputDevice = 0;
    }
    FillRecordSources();
    LevelL->SetLevel(0);
    LevelR->SetLevel(0);
    Check3->setChecked(p.OutputMute());
    StartNewWave();
    // Last, so the buttons reflect whatever the player is doing once the new wave is set up.
    ShowTransport();
}

void DUVUruvIzezov::UpdateStatus()
{
    audio::WavePlayer &p = *player_;
    Panels[0]->setText(QString::fromStdString(p.FormatText()));
    Panels[1]->setText(QStringLiteral("nSamples: %1").arg(p.SampleCount()));
    Panels[2]->setText(QStringLiteral("StartPos: %1").arg(p.SelStart()));
    Panels[3]->setText(QStringLiteral("EndPos: %1").arg(p.SelEnd()));
    // Length in seconds comes from the whole sample count, not from the selection.
    Panels[4]->setText(QStringLiteral("Time: %1 sec").arg(double(p.SamplesToSeconds(p.SampleCount()))));
    setWindowTitle(kCaption + currentFile_);
    // The bar counts whole percent: a hundredth of one shows it empty.
    ProgressBar1->setValue(0);
    ShowEditChannel();
}

void DUVUruvIzezov::ShowEditChannel()
{
    // Edit channel 0 checks the left item and 1 the right; any other value leaves both unchecked.
    leftChannelItem_->setChecked(player_->EditChannel() == 0);
    rightChannelItem_->setChecked(player_->EditChannel() == 1);
}

void DUVUruvIzezov::ShowMessage(const QString &text)
{
    MSGText->setText(text);
}

void DUVUruvIzezov::ResetDisplay()
{
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Slider5->setValue(65535 - player_->OutputVolume());
    Slider6->setValue(player_->OutputBalance());
    isPaused_ = false;
    for (QLabel *panel : Panels)
        panel->clear();
    setWindowTitle(kCaption);
    ShowEditChannel();
}

void DUVUruvIzezov::FillRecordSources()
{
    // With no record lines (last below 0), the box stays empty and Combo1_Click is not called, so
    // the player's line choice is left alone.
    Combo1->clear();
    audio::WavePlayer &p = *player_;
    const int last = p.LastRecordLine();
    if (last < 0)
        return;
    // The loop overwrites RecordLineIndex to read each name. A line whose lowercase name contains
    // 믹스, mix or 웨이크 becomes the choice, and the last match wins. For lines "Mic", "Stereo Mix",
    // "Line", chosen is 1; with no match, it keeps the index held before the loop.
    int chosen = p.RecordLineIndex;
    for (int i = 0; i <= last; ++i) {
        p.RecordLineIndex = i;
        const QString name = QString::fromStdString(p.RecordLineName());
        Combo1->addItem(name);
        const QString lower = name.toLower();
        if (lower.contains(QStringLiteral("믹스")) || lower.contains(QStringLiteral("mix")) ||
            lower.contains(QStringLiteral("웨이크")))
            chosen = i;
    }
    Combo1->setCurrentIndex(chosen);
    // Writes the chosen index back into RecordLineIndex, replacing the loop's last value, and
    // selects that line.
    Combo1_Click();
}

void DUVUruvIzezov::Combo1_Click()
{
    audio::WavePlayer &p = *player_;
    // The combo index equals the record line index because FillRecordSources adds lines in order
    // from 0.
    p.RecordLineIndex = Combo1->currentIndex();
    p.SelectRecordLine();
    Check2->setChecked(p.Listen());
    Slider7->setValue(65535 - p.RecordLevel());
    // Slider and box are disabled where the selected line lacks a record level or listen control.
    Slider7->setEnabled(p.RecordLevelAvailable());
    Check2->setEnabled(p.ListenAvailable());
}

// Returns the first playback line whose name contains "mic" or "마이크", matched case-sensitively
// unlike FillRecordSources, or -1 when none does.
int DUVUruvIzezov::FindMicLine()
{
    audio::Mixer &m = player_->TheMixer();
    for (int i = 0; i < m.PlaybackLineCount(); ++i) {
        const QString name = QString::fromStdString(m.PlaybackLineName(i));
        if (name.contains(QStringLiteral("mic")) || name.contains(QStringLiteral("마이크")))
            return i;
    }
    return -1;
}

void DUVUruvIzezov::MicOn()
{
    // Wanted whatever the mixer offers: a take over the score takes the input
    // while this holds.
    micOn_ = true;
    // With no playback lines, MicOn returns with micOn_ set but without checking the box.
    if (player_->TheMixer().PlaybackLineCount() < 1)
        return;
    const int line = FindMicLine();
    // Unmutes only a found line that is muted.
    if (line >= 0 && player_->TheMixer().PlaybackMuted(line))
        player_->TheMixer().SetPlaybackMuted(line, false);
    micOn_ = true;
    MicCheck->setChecked(true);
}

void DUVUruvIzezov::MicOff()
{
    micOn_ = false;
    // As in MicOn, no playback lines leaves micOn_ cleared but the box as it was.
    if (player_->TheMixer().PlaybackLineCount() < 1)
        return;
    const int line = FindMicLine();
    if (line >= 0 && !player_->TheMixer().PlaybackMuted(line))
        player_->TheMixer().SetPlaybackMuted(line, true);
    micOn_ = false;
    MicCheck->setChecked(false);
}

bool DUVUruvIzezov::MicIsOn() const
{
    return micOn_;
}

QAction *DUVUruvIzezov::ToolbarButton(int index) const
{
    const QList<QAction *> actions = Toolbar1->actions();
    // Index is 1-based and counts separators; anything outside 1 to the action count gives
    // nullptr.
    return index >= 1 && index <= actions.size() ? actions[index - 1] : nullptr;
}

QAction *DUVUruvIzezov::ToolbarKey(const QString &key) const
{
    for (QAction *a : Toolbar1->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

QAction *DUVUruvIzezov::MenuItem(const QString &text) const
{
    // Searches every action under the menu bar, hidden ones included, and returns the first exact
    // text match.
    for (QAction *a : MenuBar->findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

void DUVUruvIzezov::ReleaseTransport()
{
    // Positions 6 to 9 are Play, Pause, Stop and Record in the tool bar order.
    for (int i = 6; i <= 9; ++i)
        if (QAction *a = ToolbarButton(i))
            a->setChecked(false);
}

void DUVUruvIzezov::PressTransport(const QString &key)
{
    if (QAction *a = ToolbarKey(key))
        a->setChecked(true);
}

void DUVUruvIzezov::ShowTransport()
{
    const audio::WavePlayer &p = *player_;
    const bool paused = p.IsPaused();
    const bool playing = p.IsPlaying() && !paused;
    // An armed take counts as recording, so Record shows pressed before input starts.
    const bool recording = p.IsRecording() || IsArmed();
    const std::pair<const char *, bool> runs[] = {
        {"Play", playing}, {"Pause", paused}, {"Record", recording}};
    for (const auto &[key, running] : runs)
        if (QAction *a = ToolbarKey(QString::fromLatin1(key)))
            a->setChecked(running);
    if (QAction *stop = ToolbarKey(QStringLiteral("Stop")))
        stop->setChecked(stop->isChecked() && !playing && !paused && !recording);
}

void DUVUruvIzezov::OnFinished()
{
    MSGText->clear();
    // With ReplayAtEnd, playback restarts; the release and ShowTransport that follow then leave
    // pressed only what the player reports as running.
    if (player_->ReplayAtEnd)
        Play();
    ReleaseTransport();
    ShowTransport();
}

void DUVUruvIzezov::closeEvent(QCloseEvent *event)
{
    // Refusing keeps the window open with its wave.
    if (!MayDropWave()) {
        event->ignore();
        return;
    }
    // A stop asked for a score playback that never came must not end a later one.
    playback::ThePlaybackState().StopRequest = 0;
    // Disarms a pending take before stopping the player, so no recording starts after the close.
    Disarm();
    player_->Stop();
    ShowTransport();
    // Marks the window closed for showEvent.
    closed_ = true;
    QWidget::closeEvent(event);
}

void DUVUruvIzezov::showEvent(QShowEvent *event)
{
    // A closed editor opens again as a new one: the load sequence gives it a
    // new empty wave, so a take never lands behind an old wave at its rate.
    if (closed_) {
        // The flag is cleared before LoadSequence so later shows of the same session keep their
        // wave.
        closed_ = false;
        currentFile_.clear();
        LoadSequence();
    }
    QWidget::showEvent(event);
}

} // namespace tavrino::shell
