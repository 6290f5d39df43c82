// The score window's playback: the play command with its page pictures, the
// window side of the play loop (page following, scrolling, the play box) and
// the stop command.
#include "dialogs/MsgForm.h"
#include "edit/MeasureCommands.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/Rounding.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "playback/NoteOffTimer.h"
#include "playback/PerformBuild.h"
#include "playback/PlayView.h"
#include "playback/PlaybackState.h"
#include "playback/SoundingNotes.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace tavrino::shell {

namespace {

QPointer<ScoreForm> &RunningWindow()
{
    static QPointer<ScoreForm> w;
    return w;
}

// PlayingFlag and the playing window hold from the start of a play command
// (its page pictures) to the end of its loop, whichever way it is left.
struct PlayCommandScope
{
    explicit PlayCommandScope(ScoreForm *w)
    {
        playback::ThePlaybackState().PlayingFlag = 1;
        RunningWindow() = w;
    }
    ~PlayCommandScope()
    {
        playback::ThePlaybackState().PlayingFlag = 0;
        RunningWindow() = nullptr;
    }
    PlayCommandScope(const PlayCommandScope &) = delete;
    PlayCommandScope &operator=(const PlayCommandScope &) = delete;
};

} // namespace

ScoreForm *ScoreForm::PlayingWindow()
{
    return RunningWindow().data();
}

void RegisterPlayOperations(OperationRegistry &r)
{
    r.Add(QStringLiteral("PlayMusic"), [](ScoreDocument &, DocumentWindow &w, const OperationArgs &a) {
        int16_t gubun = Arg(a, 0, playback::kPlayToEnd);
        int16_t measure = Arg(a, 1, playback::kPlayFromCursor);
        w.PlayMusic(gubun, measure);
    });
    r.AddCall(QStringLiteral("StopPlay"), &DocumentWindow::StopPlay);
}

int16_t ScoreForm::PlayStartMeasure(int16_t cMeasure) const
{
    if (cMeasure >= 0)
        return cMeasure;
    const model::CursorTagFields tag = model::ParseCursorTag(View().CursorTag);
    const double measure = tag.WellFormed ? model::RoundHalfEven(tag.Measure) : 0.0;
    return int16_t(std::clamp(measure, 1.0, 32767.0));
}

QImage ScoreForm::RenderPlayPage(int16_t page)
{
    // The page pictures carry no grid: the grid is an editing aid.
    TakeRenderOptions();
    symbolsWindow_.Options.GridChecked = false;
    QImage image(View().CanvasWidth, View().CanvasHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    render::PainterTarget target(image);
    symbolsWindow_.RenderingForOutput = 0;
    render::DrawScorePage(Score(), View(), 0, target, page, symbolsWindow_);
    return image;
}

void ScoreForm::PlayMusic(int16_t &gubun, int16_t &cMeasure)
{
    playback::PlaybackState &play = playback::ThePlaybackState();
    if (play.PlayingFlag == 1) {
        ScoreForm *playing = PlayingWindow();
        if (playing && playing->PlayEnding()) {
            // Stopped, it only waits out its tail: that ends now, and this
            // play starts once the playback has ended.
            playing->playAfterStop_ = QueuedPlay{this, gubun, cMeasure};
            if (playing->playLoop_)
                playing->playLoop_->EndTailNow();
            return;
        }
        // Pressed again in the window that plays, the play goes on.
        if (playing == this)
            return;
        platform::MsgBox(QStringLiteral("현재 다른 악보 연주 중입니다"), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
        return;
    }
    if (playback::PlayModeOf(gubun) == playback::PlayMode::Export)
        return; // the MIDI file builds its events itself
    PlayOnce(gubun, cMeasure);
    StartPlayAfterStop();
}

bool ScoreForm::PlayEnding() const
{
    return playActive_ == 0 || (playLoop_ && playLoop_->Stopped());
}

void ScoreForm::StartPlayAfterStop()
{
    if (!playAfterStop_)
        return;
    const QueuedPlay next = *std::exchange(playAfterStop_, std::nullopt);
    if (!next.window || next.window->closePending_)
        return;
    // From the event loop, once this play command has left every scope.
    QTimer::singleShot(0, next.window.data(), [next] {
        if (next.window && !next.window->closePending_)
            next.window->CallOperation(QStringLiteral("PlayMusic"), {next.gubun, next.measure});
    });
}

void ScoreForm::PlayOnce(int16_t &gubun, int16_t &cMeasure)
{
    // A close asked meanwhile waits for this call to end (the loop scope);
    // the flag is cleared before that close runs.
    LoopScope loop(this);
    bool played = false;
    {
        PlayCommandScope playing(this);
        played = PrepareAndPlay(gubun, cMeasure);
    }
    // The canvas is the window's own again: its page, strip and cursor are
    // shown afresh, with whatever a command changed while it played.
    if (played)
        EndPlayback();
    else
        ShowPageAfterRelayout(false);
}

bool ScoreForm::PrepareAndPlay(int16_t &gubun, int16_t &cMeasure)
{
    playback::PlaybackState &play = playback::ThePlaybackState();
    const playback::PlayMode mode = playback::PlayModeOf(gubun);
    play.ScorePlayStarted = 0;
    symbolsWindow_.RenderingForOutput = 0;
    playActive_ = -1;

    savedPageOption_ = int16_t(View().PageStrip.CheckedButton);
    savedPage_ = View().CurrentPage;
    savedFirstPageButton_ = View().FirstPageButton;
    if (cMeasure <= playback::kPlayFromCursor)
        cMeasure = PlayStartMeasure(cMeasure);
    const int16_t lastPage = mode == playback::PlayMode::PagePlay ? View().CurrentPage : View().PageCount;

    pageImages_.Clear();
    {
        MsgFormProgress progress(this);
        progress.Open();
        for (int16_t p = std::max<int16_t>(1, layout::FindMeasurePage(View(), cMeasure)); p <= lastPage;
             ++p) {
            // The label lets window events run: a stop or a close given now
            // ends the preparation.
            progress.Show(QStringLiteral("인코딩%1/%2").arg(p).arg(lastPage).toStdString());
            if (playActive_ == 0)
                break;
            View().CurrentPage = p;
            pageImages_.Put(p, RenderPlayPage(p));
        }
        progress.Close();
    }
    // The window's page stays the one the user had: what runs while it
    // plays (a copy) and its end start from there.
    View().CurrentPage = savedPage_;
    if (playActive_ == 0) {
        pageImages_.Clear();
        return false;
    }

    ApplyMeasureScroll(edit::ResetMeasureInfo(Score(), View()));
    playback::SendStaffSetup(
        Score(),
        [this](std::uint32_t m) {
            if (main_)
                main_->SendShortMessage(m);
        },
        staffProgram_);

    playback::PerformBuild build;
    const playback::PerformBuildResult built =
        playback::BuildPerformance(Score(), View(), mode, cMeasure, build);
    if (!built) {
        // Nothing plays: leave no picture of the attempt behind.
        pageImages_.Clear();
        platform::MsgBox(QString::fromStdString(built.Message), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
        return false;
    }
    performData_ = std::move(build.PerformData);
    totalPlayTime_ = build.TotalPlayTime;

    coolBar1_->hide();
    displayLabel_->setText(QStringLiteral("Play Music"));
    bgPic_->SetCursorVisible(false);
    bgPic_->SetPlayBox(std::nullopt);
    bgPic_->setEnabled(false);
    // An armed recorder starts now, before the loop's first event.
    play.ScorePlayBegins();
    RunPlayLoop();
    return true;
}

void ScoreForm::RunPlayLoop()
{
    playback::PlayLoop loop(performData_, View(), platform::CurrentClock(), *notes_, *this, playActive_,
                            staffProgram_);
    playLoop_ = &loop;
    // Closing is put off while the loop runs, so the window outlives it.
    loop.Run();
    playLoop_ = nullptr;
}

void ScoreForm::EndPlayback()
{
    // Back on the page, and the strip, the playback began on.
    View().CurrentPage = savedPage_;
    View().FirstPageButton = savedFirstPageButton_;
    RefreshPageButtons();
    // A play asked during the stop keeps its key down for the playback it
    // starts.
    const bool playFollows =
        playAfterStop_ && playAfterStop_->window && !playAfterStop_->window->closePending_;
    if (main_ && !playFollows)
        main_->ReleasePlayKeys();
    coolBar1_->show();
    bgPic_->SetPlayBox(std::nullopt);
    pageImages_.Clear();
    bgVScroll_->setValue(std::max(1, bgVScroll_->minimum()));
    bgPic_->move(bgPic_->x(), 0);
    const int16_t option = savedPageOption_;
    if (option >= 1 && option <= model::kPageButtons)
        page_[std::size_t(option)]->setChecked(true);
    // On before the page is shown again: showing it hands the canvas the
    // keys, which a canvas still off would leave to another box.
    bgPic_->setEnabled(true);
    Page_Click(option);
    ShowInputCursor();
}

void ScoreForm::EndPlaybackNow()
{
    playActive_ = 0;
    if (playLoop_) {
        playLoop_->EndNow();
        // Nothing more is sent: what sounds ends now, not once the loop has
        // unwound from under whatever asked.
        notes_->AllSoundingNotesOff();
    }
}

void ScoreForm::StopPlay()
{
    playActive_ = 0;
    // The stop command reaches whichever window plays.
    if (ScoreForm *w = PlayingWindow(); w && w != this)
        w->playActive_ = 0;
}

void ScoreForm::ShowPlayPage(int16_t page, int16_t row, int16_t)
{
    if (!pageImages_.Contains(page)) {
        // A repeat back before the first pictured page: picture it now.
        const int16_t current = View().CurrentPage;
        View().CurrentPage = page;
        pageImages_.Put(page, RenderPlayPage(page));
        View().CurrentPage = current;
    }
    pageImages_.Show(page, bgPic_->Image());
    displayLabel_->setText(QStringLiteral("연주중..페이지=%1").arg(page));
    layout::CalcLineStaffY(Score(), View(), page);
    if (const std::optional<float> top = playback::RowCanvasTop(View(), page, row))
        bgPic_->move(bgPic_->x(), int(*top));
    bgPic_->SetPlayBox(std::nullopt);
    bgPic_->repaint();
}

void ScoreForm::ShowPlayMeasure(int16_t page, int16_t row, int16_t measure)
{
    const float top =
        playback::PlayScrollTop(Score(), View(), page, row, float(bgPic_->y()), View().ViewportHeight);
    bgPic_->move(bgPic_->x(), int(top));
    if (const std::optional<playback::PlayBoxRect> box =
            playback::PlayBoxOf(Score(), View(), page, row, measure))
        bgPic_->SetPlayBox(QRectF(QPointF(box->Left, box->Top), QPointF(box->Right, box->Bottom)));
    else
        bgPic_->SetPlayBox(std::nullopt);
    bgPic_->repaint();
}

void ScoreForm::SetNoteOffTimer(bool on)
{
    if (on)
        noteOffTimer_->Start();
    else
        noteOffTimer_->Stop();
}

} // namespace tavrino::shell
