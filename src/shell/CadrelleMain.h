#pragma once

#include "model/CopyPaste.h"
#include "model/Records.h"
#include "platform/MidiOut.h"
#include "shell/ServerText.h"
#include "uibase/MainWindowLink.h"
#include "uibase/ModalRunner.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPushButton;

namespace tavrino::shell {

class DUVUruvIzezov;
class LoginWindowProcess;
class PaletteBar;
class RecordForm;
class PaletteButton;
class ScoreWindow;
class UpDown;

// The main window: a multiple-document window in which every score lives in a
// score window of its own. It holds the menus, the palettes, the note-property
// boxes and the MIDI output, keeps the process-wide tool state and sends the
// commands that concern a score to the active score window by name. The
// windows it opens reach it only through MainWindowLink.
class CadrelleMain : public QMainWindow, public MainWindowLink
{
    Q_OBJECT
public:
    explicit CadrelleMain(const QString &openPath = QString(), QWidget *parent = nullptr);
    ~CadrelleMain() override;

    QMdiArea *mdiArea() const { return mdiArea_; }

    // The caption the main window shows.
    static QString Caption();

    // ---- Replaceable parts (tests and later subsystems set them before MDIForm_Load).
    // Creates an empty score window; nullptr (or no factory) creates none.
    std::function<ScoreWindow *()> CreateScoreWindow;
    // Returns the server text ("" on any failure) and whether it came over
    // verified https. Default: an HTTP get of the address in the settings
    // with a timeout; no address, no fetch.
    std::function<FetchedServerText()> FetchServerText;
    // Shows a dialog modal and returns when it has closed. Default: exec().
    ModalRunner RunModal;
    // Loads and shows the login window (modeless, in the login program).
    std::function<void()> ShowLoginWindow;
    // Closes the database connection, errors ignored. Default: ends the login
    // program, whose registration window holds it.
    std::function<void()> CloseDbConnection;
    // Loads and shows the audio conversion window (modeless). Default: the
    // conversion window of this program.
    std::function<void()> ShowConvertForm;
    // How long the unload waits after closing the MIDI output.
    int ShutdownDelayMs = 2000;
    // The folder of the member file and the recent-file list; empty: the
    // user's data folder.
    QString ProgramFolderOverride;

    // ---- Start-up and shutdown.
    // Runs the whole start-up once and shows the window.
    void MDIForm_Load();
    // Closing the main window: every score window's close guard first, then the unload.
    void mnu_exit_Click();
    QString ProgramFolder; // always ends in exactly one "/"

    // ---- Files.
    void mnu_new_Click();
    void mnu_Open_Click();
    void mnu_history_Click(int index);
    void OpenFromPath();
    void ReadRecentFiles();
    QAction *mnu_history(int index) const;

    // ---- Commands to the active score window.
    ScoreWindow *ActiveScoreWindow() const;
    // Calls the named operation on the active score window. False when there
    // is none, it has no such operation (yet) or the operation failed. An
    // error of the call is caught and shown to the user, and the caller goes
    // on with its next step.
    bool Dispatch(const QString &operationName, const QList<int> &args = {});
    // Runs a command of the main window that addresses the active score
    // window, by its handler name ("mnu_save_Click", "RelayTuplet" ...), from
    // one table of handler names and their calls. Menus and palettes reach
    // the score window only this way. False for an unknown name.
    bool RunCommand(const QString &handler);
    static QStringList CommandNames();
    // Every operation name the commands dispatch (each once).
    static QStringList DispatchedOperationNames();

    // ---- Tool state and the main palette.
    PaletteButton *SearchButton(PaletteBar *t, const QString &c) const;
    void ToolBarPress(PaletteBar *TL, const QString &nam, int Act);
    void ToolBarUNPress(PaletteBar *TL);
    void ArrowPress();
    // The one rule of what the palettes show pressed: of every key that
    // chooses a tool, exactly the one of the current tool (none for a tool
    // without a key: clefs, repeat signs, key changes, controllers). Run
    // after every palette click, menu item, command and picker, and by the
    // score window after a key chose a tool.
    void ShowChosenTool() override;
    void Toolbar1_ButtonClick(PaletteButton *Button);
    void Check1_Click();
    // A menu item standing in for palette key `key` of `t`: find, press, click handler.
    void PressPaletteKey(PaletteBar *t, const QString &key);

    PaletteBar *Toolbar1 = nullptr; // main palette
    PaletteBar *Toolbar2 = nullptr; // play and record
    PaletteBar *Toolbar3 = nullptr; // accidentals, clefs, repeat
    PaletteBar *Toolbar5 = nullptr; // measures
    PaletteBar *Toolbar6 = nullptr; // dynamics and graphics
    PaletteBar *SymbolToolbar = nullptr;
    PaletteBar *PropertyChangeToolbar = nullptr; // staff commands
    QComboBox *SymbolCombo = nullptr;
    QCheckBox *ColorNoteCheck = nullptr; // "음표속성보기"
    QPushButton *Command1 = nullptr;     // the scan button
    QCheckBox *Check1 = nullptr;         // "꾸밈음"
    QCheckBox *Check2 = nullptr;         // "덧음"
    QLineEdit *DurationText = nullptr;
    QLineEdit *VelocityText = nullptr;
    QLineEdit *TimmingText = nullptr;
    UpDown *UpDown1 = nullptr;
    UpDown *UpDown2 = nullptr;
    UpDown *UpDown3 = nullptr;
    // Range checks of the note-property boxes, run when a box loses the focus.
    void DurationText_LostFocus();
    void VelocityText_LostFocus();
    void TimmingText_LostFocus();

    // ---- The other palettes.
    void Toolbar2_ButtonClick(PaletteButton *Button);
    void Toolbar3_ButtonClick(PaletteButton *Button);
    void Toolbar5_ButtonClick(PaletteButton *Button);
    void Toolbar6_ButtonClick(PaletteButton *Button);
    void Toolbar6_ButtonDropDown(PaletteButton *Button);
    void PropertyChangeToolbar_ButtonClick(PaletteButton *Button);
    void SymbolCombo_Click();
    void SymbolToolbar_ButtonClick(PaletteButton *Button);

    // ---- Options, help boxes and tool windows.
    void mnu_control_Click(int Index);
    void mnu_expression_Click();
    void mnu_Note_Color_Click();
    void ColorNoteCheck_Click();
    void mnu_measure_tempo_Click();
    void mnu_note_Property_Click();
    void mnu_Login_Click();
    void mnu_ConvertFile_Click();
    void mnu_Record_Midi_Mix_Click();
    void mnu_Record_MR_mix_Click();
    void mnu_printSetup_Click();
    void Command1_Click();
    void mnu_ScanInput_Click();
    // Chord items: page 1 (C) .. 7 (B) of the symbol palette, Index 0-based.
    void ChordItemClick(int page, int Index);
    void mnu_Piano_Pedal_On_Click();
    void mnu_Piano_Pedal_Off_Click();
    // The single instances of the tool windows, loaded on first use.
    DUVUruvIzezov *WaveEditor();
    RecordForm *TheRecordForm();
    LoginWindowProcess *TheDataBaseForm();

    // ---- Menus.
    QAction *mnu_exit = nullptr;
    QAction *mnu_stem_1 = nullptr;
    QAction *mnu_stem_2 = nullptr;
    QAction *mnu_expression = nullptr;
    QAction *mnu_Grid = nullptr;
    QAction *mnu_Note_Color = nullptr;
    QMenu *mnu_control_top = nullptr;
    std::vector<QAction *> mnu_control; // 0..43 after start-up
    std::array<QAction *, 11> device{};
    std::array<QAction *, 16> chan{};
    void mnu_stem_1_Click();
    void mnu_stem_2_Click();

    // ---- MIDI output.
    void InitMidiDevices();
    void device_Click(int Index);
    void chan_Click(int Index);
    void device_close();
    void StartNote(int Index);
    void StopNote(int Index);
    int32_t numDevices = 0;
    int32_t curDevice = 0;
    platform::MidiHandle hmidi = 0;
    uint32_t rc = 0;
    uint32_t midimsg = 0;
    int16_t Channel = 0;
    int16_t volume = 127;
    int16_t baseNote = 60;

    // ---- Inter-window copy buffers (entry 0 of each is a spare).
    model::InterScoreCopyBuffers CopyBuffers;

    // ---- MainWindowLink (CadrelleMainLink.cpp): what the score windows, the
    // key dialog and the scan window use of the main window.
    double NoteVelocity() const override;
    double NoteDuration() const override;
    double NoteStartTiming() const override;
    void SetNoteBoxes(double velocity, double duration, double startTiming) override;
    void ShowNoteLength(double plain, const QString &shown) override;
    void DotsUsedUp() override;
    void ShowGraceNote(bool on) override;
    void ShowAddedNote(bool on) override;
    void ShowKeyPressed(Palette palette, const QString &key) override;
    void ReleasePalette(Palette palette) override;
    void ShowArrowPressed() override;
    void ReleaseDotKeys() override;
    void ReleasePlayKeys() override;
    int RunDialog(QDialog &dialog) override;
    void SendShortMessage(std::uint32_t sMSG) override;
    void LendCopyBuffers(model::InterScoreCopyBuffers &into) override;
    void ReturnCopyBuffers(model::InterScoreCopyBuffers &from) override;
    void ShowRecentFiles() override;
    QString ProgramFolderPath() const override;
    bool ShowWindowOfFile(const QString &path) override;
    void TransferScanNotes() override;
    QWidget *Window() override { return this; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildPalettes();
    void BuildOtherPalettes();
    void BuildSymbolPalette();
    void ShowRecordForm(const QString &caption, int option);
    void SymbolPageButton(int page, int button);
    // Whether the key chooses a tool, and which (the arrow -1).
    static std::optional<int16_t> MainPaletteTool(const QString &key);
    static bool MainPaletteKeyIsTool(const QString &key, int16_t tool);
    static std::optional<int16_t> OtherPaletteTool(const QString &key);
    static bool SymbolKeyIsTool(const PaletteButton &button, int16_t tool, int16_t variant);
    // Every palette click, menu item and picker ends with ShowChosenTool.
    void FollowToolChoices();
    void BuildNoteBoxes();
    void BuildMenus();
    void BuildControllerMenu();
    void MDIForm_Unload();
    void ApplyServerText(const FetchedServerText &fetched);
    void ReadOrCreateMemberFile();
    ScoreWindow *NewScoreWindow();
    void OpenInNewWindow(int16_t index);
    int Modal(QDialog &dialog);
    PaletteBar *PaletteOf(Palette palette) const;
    void Delay(int ms);
    void ApplyDots(PaletteButton *button, double factor, uint8_t mode, int partnerIndex, bool &tail);
    void RelayReleaseMoveCursor() { RunCommand(QStringLiteral("RelayReleaseMoveCursor")); }
    void FocusScoreCanvas() { RunCommand(QStringLiteral("FocusScoreCanvas")); }

    QMdiArea *mdiArea_ = nullptr;
    QString openPath_;
    std::array<QAction *, 5> history_{};
    bool loaded_ = false;
    bool unloaded_ = false;
    // The length the dot keys multiply: the box's value before the first dot
    // press, kept while the box still shows what a dot key wrote.
    double dotBase_ = 0;
    QString dotWritten_;
    QPointer<DUVUruvIzezov> waveEditor_;
    QPointer<RecordForm> recordForm_;
    QPointer<LoginWindowProcess> dataBaseForm_;
};

// The property a menu item carries when it has a click handler.
extern const char *const kHandledProperty;

// Where the start-up fetches the server text from (a setting; empty: no fetch),
// and the database host used when the server names none.
QString ServerTextAddress();
QString DefaultDbHost();
// An HTTP get that gives up after timeoutMs; "" on any failure, and for a
// text longer than kMaxServerTextBytes. Verified when it came over https
// (a certificate that fails the check is a failure).
FetchedServerText FetchTextOverHttp(const QString &address, int timeoutMs);

} // namespace tavrino::shell
