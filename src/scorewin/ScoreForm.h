#pragma once

#include "edit/EditScope.h"
#include "edit/MeasureCommands.h"
#include "edit/PointerLocation.h"
#include "edit/PointerTracking.h"
#include "edit/ToolClick.h"
#include "model/CopyPaste.h"
#include "model/Score.h"
#include "model/ScoreFile.h"
#include "model/ScoreView.h"
#include "model/UndoSnapshot.h"
#include "playback/PerformEvent.h"
#include "playback/PlayLoop.h"
#include "render/PageSymbols.h"
#include "render/PlayPagePictures.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/ScoreDocument.h"
#include "scorewin/ScoreWindow.h"
#include "uibase/FileDialogHook.h"
#include "uibase/MainWindowLink.h"

#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QButtonGroup;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;
class QToolButton;
class QWheelEvent;

namespace tavrino::edit {
struct EnteredGlyph;
} // namespace tavrino::edit

namespace tavrino::playback {
class NoteOffTimer;
class SoundingNotes;
} // namespace tavrino::playback

namespace tavrino::shell {

class UpDown;

// The page canvas: shows the image the page renderers drew into its backing
// image, with the insertion cursor over it.
class ScoreCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreCanvas(QWidget *parent = nullptr);

    // The drawn page, one pixel per canvas unit: the page renderers and the
    // click's previews draw into it.
    QImage &Image() { return image_; }
    const QImage &Image() const { return image_; }
    // The insertion cursor (canvas units), the blinking marker beside the
    // current staff and the frame around the current staff's band, shown
    // while the cursor is visible; the marker while StaffPosShown.
    void SetCursor(const QRectF &cursor, const QRectF &staffPos, const QRectF &staffShape);
    void SetCursorVisible(bool visible);
    bool CursorVisible() const { return cursorVisible_; }
    const QRectF &CursorRect() const { return cursorRect_; }
    // One blink of the staff marker: shown or hidden, its place repainted.
    void BlinkStaffPos();
    bool StaffPosShown() const { return staffPosShown_; }
    // The box over the measure being played, inverted over the page.
    void SetPlayBox(const std::optional<QRectF> &box);
    const std::optional<QRectF> &PlayBox() const { return playBox_; }
    // Drawn on the screen only, gone at the next Refresh: the rubber band
    // (inverted) and the ghosts of the tools (transparent where nothing is
    // drawn).
    void SetBand(const std::optional<QRectF> &band);
    const std::optional<QRectF> &Band() const { return band_; }
    void SetOverlay(QImage overlay);
    bool HasOverlay() const { return !overlay_.isNull(); }
    // Erases what was drawn on the screen only and repaints from Image.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
    QRectF cursorRect_;
    bool cursorVisible_ = false;
    QRectF staffPosRect_;
    QRectF staffShapeRect_;
    bool staffPosShown_ = true;
    std::optional<QRectF> playBox_;
    std::optional<QRectF> band_;
    QImage overlay_;
};

// One score window: shows a document (ScoreDocument.h: the score, its view
// state and undo snapshot, its file), draws the current page on its canvas,
// scrolls, navigates pages and turns Qt events into calls of src/edit and of
// the operations it offers the main window by name (OperationRegistry.h).
// It is the window those operations reach through DocumentWindow.
class ScoreForm : public ScoreWindow, public DocumentWindow, private playback::PlayDisplay
{
    Q_OBJECT
public:
    // The window runs its load step here; `main` (may be null in tests) is the
    // main window whose tool state, copy buffers and MIDI output it uses.
    explicit ScoreForm(MainWindowLink *main = nullptr, QWidget *parent = nullptr);
    ~ScoreForm() override;

    // ---- The main window's interface.
    bool OpenFile(int16_t &index) override;
    QString ScoreFilePath() const override;
    void SetStaffInformation(const model::ScoreInfoHandOver &setup) override;
    // Runs a registered operation. False when none has that name; an error
    // of the operation itself reaches the caller.
    bool CallOperation(const QString &name, const QList<int> &args) override;
    bool RefusedWhilePlaying(const QStringList &operations) override;
    bool HasOperation(const QString &name) const;
    // The main window whose tool state the window uses (null in tests).
    MainWindowLink *MainWindow() const override;

    // ---- The document.
    ScoreDocument &Document() { return doc_; }
    const ScoreDocument &Document() const { return doc_; }
    // Its score and view state.
    model::Score &Score() { return doc_.Score(); }
    const model::Score &Score() const { return doc_.Score(); }
    model::ScoreView &View() { return doc_.View(); }
    const model::ScoreView &View() const { return doc_.View(); }

    // Runs an edit of the document and shows the outcome (redraw, page
    // strip, scroll, message) unless the window has gone meanwhile.
    void RunEdit(const std::function<edit::EditResult()> &op);

    // ---- Lifecycle.
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    // The two close questions; true when the window may close.
    bool CloseGuards();
    bool ClosePending() const override { return closePending_; }

    // ---- Busy state: wait pointer, window disabled. Does not nest.
    void IngON() override;
    void IngOff() override;
    bool Busy() const override { return busy_; }
    std::unique_ptr<BusyHold> HoldBusy() override;

    // ---- Files.
    void SaveFile();
    // The folder of history.txt (the main window's program folder).
    QString ProgramFolder() const override;
    void UpdateRecentFiles(const QString &file) override;

    // ---- Canvas and drawing.
    void RedrawScore() override;
    void SetGridline() override;
    void ResizeBgPic();
    void ResizeBgFrame();
    void ShowInputCursor() override;
    void FocusCanvas() override;

    // ---- Page navigation.
    void RefreshPageButtons();
    void Page_Click(int16_t index);
    void SwitchPage(int16_t mode, int16_t index);
    void MoveCMD_Click(int16_t index);
    void Command2_Click();
    void Text2_KeyPress(int keyAscii);
    // The score's tempo box (32..240) and its spin button.
    void TempoText_Change();
    void TempoText_LostFocus();
    void UpDown1_Change();
    void bgHScroll_Change();
    void bgVScroll_Change();

    // ---- Canvas mouse handlers, canvas units; Button 1 left, 2 right.
    void bgPic_MouseDown(int button, int shift, float x, float y);
    void bgPic_MouseMove(int button, int shift, float x, float y);
    void bgPic_MouseUp(int button, int shift, float x, float y);
    // A left click with the current tool at a canvas point, as the mouse-up,
    // the key at the input cursor and the scanned-notes import make it:
    // locates it (the staff, measure and line become current), selects with
    // the arrow, builds the click value, moves the input cursor on a click
    // (not a drag), inserts with the tool (InsertWithTool) and does what the
    // insertion asks afterwards. An error is logged, never thrown. The key
    // at the input cursor (atCursor) acts in the cursor's own measure, where
    // a new flow may have taken it, rather than in whatever stands at its
    // point.
    void ToolClickAt(float x, float y, bool atCursor = false);
    // The click value of a located left click with the current tool: the
    // pointer values, the note boxes, the glyph's colour, the pitch and the
    // drag fields. Nothing when the point lies outside the insertion area
    // (said) or too far from the staff.
    std::optional<edit::ToolClick> MakeToolClick(float x, float y);
    // The 500 ms blink of the staff marker.
    void Timer1_Timer();
    // Selection and cursor helpers of the editing.
    void UnselectAll();
    void ClearCopyMarks();
    int16_t GetCursorMeasure() const;
    void ReleaseDotButtons();
    // Appends "hh:mm:ss 오류-N,<description>" for the error being handled to
    // the day's message log.
    void LogEditError(std::exception_ptr error);
    // The folder of the message log; empty: the user's data folder.
    void SetMessageLogFolder(const QString &folder) { messageLogFolder_ = folder; }
    // ---- Canvas keys (ScoreFormKeys.cpp): a typed character chooses a tool,
    // the release of a key runs an editing command (shift: 1 Shift, 2 Ctrl,
    // 4 Alt added together; key codes as edit/KeyboardEditing.h).
    void bgPic_KeyPress(int keyAscii);
    void bgPic_KeyUp(int keyCode, int shift);
    // Puts the input cursor at the pointer position last seen on the canvas.
    void KeyInput();
    // Moves the selection a small step in the direction of an edit::MoveKey.
    void ShiftNote(int16_t keyCode);
    // Deletes the selection with its records.
    void DeleteSelectedElements();

    // ---- Score operations.
    void ArrowPress();
    void Undo();
    void CopyData();
    void CopyFromNote();
    // The horizontal bar after a measure count change.
    void ApplyMeasureScroll(const edit::HScrollRange &range);

    // ---- Score information, fonts, printing and page pictures.
    void SetFileInfoRestore();
    void PrintMusic() override;
    void SaveAsImageFile() override;
    // Shows the window's modal dialogs: the main window's, else exec().
    int ShowModal(QDialog &dialog) override;
    QWidget *DialogParent() override { return this; }
    platform::MsgAnswer Say(const platform::MsgRequest &message) override;
    QString AskFile(const FileDialogRequest &request) override;
    // Sends through the main window's MIDI output (none in tests without one).
    void SendMidi(uint32_t message);

    // ---- Playback.
    // Plays from the measure `cMeasure` (kPlayFromCursor or less: the
    // insertion cursor's, written back) to the end (`gubun` kPlayToEnd) or to
    // the end of the current page (kPlayToPageEnd), following the pages;
    // returns when the playback has ended. While a playback ends after a
    // stop, the play starts once it has ended; in the window that plays it
    // does nothing; while another score plays it is refused with a word.
    void PlayMusic(int16_t &gubun, int16_t &cMeasure) override;
    // Asks the playback to stop after the event it waits for: this
    // window's, or the one another window runs.
    void StopPlay() override;
    // Ends this window's play command at once: the page pictures, the loop
    // (nothing more sent, no tail) and every sounding note (a close).
    void EndPlaybackNow();
    bool ScorePlays() const override { return PlayingWindow() == this; }
    bool Playing() const { return playLoop_ != nullptr; }
    // The window whose play command runs, if any.
    static ScoreForm *PlayingWindow();
    playback::SoundingNotes &Notes() { return *notes_; }
    // -1 while this window's play loop runs; the loop ends when it is 0.
    int16_t PlayActive() const { return playActive_; }
    void SetPlayActive(int16_t active) { playActive_ = active; }
    // The page pictures of a playback, made before it starts.
    const render::PlayPagePictures &PageImages() const { return pageImages_; }

    // ---- The window's other features the operations start.
    void OpenVelocityEditor() override;
    void ShowKeyChangeHint() override;
    // The hint goes once the key-change tool is no longer chosen.
    void HideKeyChangeHint();
    void InsertScanNotes() override;

    // ---- Controls.
    QWidget *BGFrame() const { return bgFrame_; }
    ScoreCanvas *bgPic() const { return bgPic_; }
    QScrollBar *bgHScroll() const { return bgHScroll_; }
    QScrollBar *bgVScroll() const { return bgVScroll_; }
    QLabel *DisplayLabel() const { return displayLabel_; }
    QLineEdit *TempoText() const { return tempoText_; }
    UpDown *UpDown1() const { return upDown1_; }
    QLineEdit *Text1(std::size_t i) const { return text1_[i]; }
    QToolButton *Page(std::size_t i) const { return page_[i]; } // 1..10
    QLineEdit *Text2() const { return text2_; }
    QPushButton *Command2() const { return command2_; }
    QTimer *Timer1() const { return timer1_; }
    render::PageSymbolsWindow &SymbolsWindow() { return symbolsWindow_; }
    // The in-place text box while a text is typed.
    QLineEdit *TextBox() const { return textBox_; }
    void SetTextBox(QLineEdit *box) { textBox_ = box; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Says why a file named to be opened is not read: missing, or no
    // regular file (a FIFO would hold the window until someone wrote).
    void SayNotOpened(const QString &path);
    // The play loop's view of the window.
    void ShowPlayPage(int16_t page, int16_t row, int16_t measure) override;
    void ShowPlayMeasure(int16_t page, int16_t row, int16_t measure) override;
    void SetNoteOffTimer(bool on) override;
    int16_t PlayStartMeasure(int16_t cMeasure) const;
    QImage RenderPlayPage(int16_t page);
    void PlayOnce(int16_t &gubun, int16_t &cMeasure);
    // The page pictures, the performance and the loop, while the play
    // command holds the playing state; false when nothing played.
    bool PrepareAndPlay(int16_t &gubun, int16_t &cMeasure);
    void RunPlayLoop();
    void EndPlayback();
    // The playback was stopped (or its window is closing) and only waits
    // out its tail.
    bool PlayEnding() const;
    // The play asked while this window's playback was ending starts.
    void StartPlayAfterStop();
    void BuildControls();
    void InitScoreCanvas(double zoom);
    void DrawCurrentPage();
    // Copies the main window's view choices (grid, note colour) into
    // SymbolsWindow; every render of this window starts with it.
    void TakeRenderOptions();
    void ShowRenderMessages();
    void MirrorPageStrip();
    void ApplyHScroll(int32_t min, int32_t max, int32_t small);
    void ApplyVScroll(int32_t min, int32_t max, int32_t small, int32_t value);
    void WheelScroll(const QWheelEvent &event, bool sideways);
    void ShowPageAfterRelayout(bool pageMoved);
    // Scrolls the page so that the input cursor's staff band shows, when it
    // does not.
    void ScrollToInputCursor();
    void ShowEdit(const edit::EditOutcome &outcome) override;
    // The tempo box and its arrows show the score's tempo (120 for none).
    void ShowScoreTempo() override;
    void ShowFileName(const QString &path) override;
    // Pieces of the canvas handlers (ScoreFormCanvas.cpp).
    edit::CanvasArea Canvas() const;
    void ApplyCanvasPointer() override;
    void MouseUpBody(int button, float x, float y);
    enum class Located { Outside, NoMeasure, Found };
    // Outside the writing area is said; NoMeasure is left to the caller.
    // atCursor: the input cursor's line, staff and measure, when they stand
    // on the page shown.
    Located LocateRelease(float x, float y, bool atCursor = false);
    void SelectWithArrow(float x, float y);
    // A release farther from its mouse-down than a click's slop: a drag.
    bool IsDragEnd(float x, float y);
    void DrawBand(float x, float y);
    void DrawGhost(float x, float y, int button);
    bool DrawGraphicGhost(render::RenderTarget &target, float x, int step, int button);
    void DrawEnteredGlyph(const edit::EnteredGlyph &entered, int32_t colour);
    void BandAutoScrollTick();
    void FinishMouseUp();
    // Turns a mouse event of the canvas into a handler call; false for others.
    bool CanvasMouseEvent(QEvent *event);
    // Turns a key event of the canvas into a handler call; false for others.
    bool CanvasKeyEvent(QEvent *event);
    void MoveInputCursorByKey(int keyCode);
    // The keys pressed on the canvas and not yet released, with the
    // modifiers held when each went down (a key released after its modifier
    // still counts as pressed with it); a release without its press here
    // does nothing.
    std::map<int, int> keyDownShift_;
    // Where the pointer stood when the keys took over the pointer tracking:
    // moves reported there are not the user's and are ignored.
    std::optional<QPoint> pointerHeldAt_;
    // The ghost of the chosen tool on the screen (never in the page image):
    // what the next click, or the next Enter, would enter. It is drawn at
    // the user's pointer, or by the arrow keys at the input cursor, and is
    // kept only while that still stands (PreviewHolds): its tool is chosen
    // and either the pointer is over the canvas of the active window, which
    // has not moved under it since, or the keys hold the tracking and the
    // canvas has the keyboard. A page drawn again drops it; the pointer's
    // comes back at its next move.
    struct ToolPreview
    {
        int16_t Tool = -1;
        bool ByKeys = false;
        QPoint CanvasOrigin; // the canvas's top-left corner on the screen when drawn
    };
    std::optional<ToolPreview> preview_;
    // The user's pointer is over the canvas: set by its events there,
    // cleared when it leaves, the window is deactivated or the canvas hidden.
    bool pointerOnCanvas_ = false;
    bool PreviewHolds() const;
    // What was just lost: the ghost that needed it goes whatever else holds.
    enum class PreviewLoss { None, Keyboard, Pointer };
    // Drops the ghost once it no longer holds, or once `lost` takes it.
    void DropPreview(PreviewLoss lost = PreviewLoss::None);
    // Takes whatever the canvas shows on the screen only off it.
    void ErasePreview();
    // Shows the key-change hint with its top-left corner at canvas point (x, y).
    void PlaceKeyChangeHint(float x, float y);
    // The widget that had the focus when the window went busy.
    QPointer<QWidget> focusBeforeBusy_;
    void SetUpCanvasEditing();
    // The right click's inspection (ScoreFormRightClick.cpp).
    void InspectAtPointer(float x, float y);
    void EditTextFont(int32_t element);
    QTimer *bandScrollTimer_ = nullptr;
    QPointF bandPointerInFrame_;
    void FitToMainWindow();
    // Keeps the window within the main window's area: `fit`, or a window
    // still at its fitted size, takes 95 % of the area again.
    void FollowMainWindow(bool fit);
    void RequestDeferredClose();
    bool LoadScoreFile(const QString &path);
    // The PDF file a print goes to when there is no system printer; "" when
    // the user cancelled or would not replace an existing file.
    QString AskPdfPath();
    // True when nothing is at `path` or the user lets the print replace it.
    bool MayReplacePdf(const QString &path);

    ScoreDocument doc_;
    render::PageSymbolsWindow symbolsWindow_;
    MainWindowRef main_;
    QString messageLogFolder_;
    QPointer<QLineEdit> textBox_;
    bool busy_ = false;
    int loopDepth_ = 0;
    bool inCloseGuard_ = false;
    bool closePending_ = false;
    bool closeConfirmed_ = false;
    bool placed_ = false;
    QSize fittedSize_;
    QPointer<QWidget> areaViewport_; // the main window's area, watched for its size
    QButtonGroup *pageGroup_ = nullptr;
    std::unique_ptr<playback::SoundingNotes> notes_;
    playback::NoteOffTimer *noteOffTimer_ = nullptr;
    playback::PlayLoop *playLoop_ = nullptr;

    // ---- Playback.
    int16_t playActive_ = 0;
    struct QueuedPlay
    {
        QPointer<ScoreForm> window;
        int16_t gubun = 0;
        int16_t measure = 0;
    };
    std::optional<QueuedPlay> playAfterStop_;
    playback::PerformList performData_ = playback::PerformList(1);
    double totalPlayTime_ = 0.0;
    std::array<uint8_t, 257> staffProgram_{}; // program last sent per staff
    int16_t savedPage_ = 1;
    int16_t savedPageOption_ = 1;
    int16_t savedFirstPageButton_ = 1;
    render::PlayPagePictures pageImages_;

    // ---- Controls.
    QWidget *coolBar1_ = nullptr;
    QWidget *bgFrame_ = nullptr;
    ScoreCanvas *bgPic_ = nullptr;
    QScrollBar *bgHScroll_ = nullptr;
    QScrollBar *bgVScroll_ = nullptr;
    QWidget *bgCMD_ = nullptr;
    QStatusBar *scoreStatusBar1_ = nullptr;
    QLabel *displayLabel_ = nullptr;
    QLineEdit *tempoText_ = nullptr;
    UpDown *upDown1_ = nullptr;
    std::array<QLineEdit *, 2> text1_{};
    std::array<QPushButton *, 4> moveCMD_{};
    std::array<QToolButton *, model::kPageButtons + 1> page_{}; // 1..10
    QLineEdit *text2_ = nullptr;
    QPushButton *command2_ = nullptr;
    QTimer *timer1_ = nullptr;

    friend class LoopScope;
};

// Marks a wait or playback loop running in a window: a close that arrives
// meanwhile is put off until the loop has ended, so the window is never
// destroyed under it.
class LoopScope
{
public:
    explicit LoopScope(ScoreForm *w);
    ~LoopScope();
    LoopScope(const LoopScope &) = delete;
    LoopScope &operator=(const LoopScope &) = delete;

private:
    QPointer<ScoreForm> w_;
};

// Holds a window's busy state for a scope: IngOff runs on every exit.
class BusyScope : public BusyHold
{
public:
    explicit BusyScope(ScoreForm *w);
    ~BusyScope() override;
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QPointer<ScoreForm> w_;
};

} // namespace tavrino::shell
