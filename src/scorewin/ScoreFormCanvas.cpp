// The page canvas's mouse handlers: mouse-down location, the mouse-up
// dispatcher by the current tool, pointer tracking with the rubber band and
// its auto-scroll, and the message log of caught editing errors. Geometry
// and decisions are in src/edit; this file turns them into drawing, boxes
// and calls of the insertion tools.
#include "edit/InputCursor.h"
#include "edit/MessageLog.h"
#include "edit/PointerGhost.h"
#include "edit/PointerLocation.h"
#include "edit/PointerTracking.h"
#include "edit/RectangleSelection.h"
#include "layout/GraphicGeometry.h"
#include "layout/MeasureWidth.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/DialogHandOver.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "render/GraphicPainters.h"
#include "render/LedgerLines.h"
#include "render/NoteHeads.h"
#include "render/PageWalk.h"
#include "render/PainterTarget.h"
#include "scan/ScanNotes.h"
#include "scorewin/PropertyPanels.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ToolInsertions.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace tavrino::shell {

namespace {

constexpr int kBlinkMs = 500;
constexpr int kBandScrollMs = 100;
constexpr float kClickSlop = 16.0f; // a release this close to the press is a click

// Tools whose glyph gets the ledger-line preview; a rest has a line of its
// own (render::RestLine), which the page draws.
bool TakesLedgerPreview(int tool)
{
    return (model::InCodeRange(tool, 15, 47) || model::InCodeRange(tool, 95, 127)) &&
           !model::IsRestCode(tool) && !model::IsGraceRestCode(tool);
}

int CanvasButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The held buttons of a move: 1 for the left button alone.
int HeldButtons(Qt::MouseButtons b)
{
    int r = 0;
    if (b & Qt::LeftButton)
        r |= 1;
    if (b & Qt::RightButton)
        r |= 2;
    if (b & Qt::MiddleButton)
        r |= 4;
    return r;
}

int Shift(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}

// A target for music glyphs on an image of the canvas.
void UseMusicFont(render::RenderTarget &t, const model::ScoreView &view)
{
    t.FontName = std::string(render::MusicFontName);
    t.FontSize = float(view.CanvasFontSize);
    t.ForeColor = render::Rgb(0, 0, 0);
}

edit::LogStamp Now()
{
    const QDateTime t = QDateTime::currentDateTime();
    return {t.date().year(), t.date().month(),  t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}

} // namespace

// ---------------------------------------------------------------- set-up

void ScoreForm::SetUpCanvasEditing()
{
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kBlinkMs);
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timer1_->start();
    bandScrollTimer_ = new QTimer(this);
    bandScrollTimer_->setSingleShot(true);
    bandScrollTimer_->setInterval(kBandScrollMs);
    connect(bandScrollTimer_, &QTimer::timeout, this, [this] { BandAutoScrollTick(); });
}

void ScoreForm::Timer1_Timer()
{
    // A tool chosen on a palette tells the canvas nothing.
    DropPreview();
    bgPic_->BlinkStaffPos();
}

bool ScoreForm::CanvasMouseEvent(QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
        t != QEvent::MouseButtonDblClick)
        return false;
    const auto *m = static_cast<QMouseEvent *>(event);
    const QPointF p = m->position();
    const int shift = Shift(m->modifiers());
    if (t == QEvent::MouseMove && pointerHeldAt_) {
        // After the keys moved the input cursor the pointer tracking follows
        // the cursor until the user's pointer really moves.
        if (m->globalPosition().toPoint() == *pointerHeldAt_)
            return true;
        pointerHeldAt_.reset();
    }
    if (t != QEvent::MouseMove)
        pointerHeldAt_.reset();
    pointerOnCanvas_ = true;
    // The user's pointer took over: the keys' ghost at the cursor goes.
    DropPreview();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        // The flag only swallows a release that comes without a press on the
        // canvas (the one left over from a file dialog); the user's own
        // click after a file was opened counts.
        View().MouseFlag = true;
        bgPic_->setFocus();
        bgPic_MouseDown(CanvasButton(m->button()), shift, float(p.x()), float(p.y()));
    } else if (t == QEvent::MouseButtonRelease) {
        bgPic_MouseUp(CanvasButton(m->button()), shift, float(p.x()), float(p.y()));
    } else {
        bgPic_MouseMove(HeldButtons(m->buttons()), shift, float(p.x()), float(p.y()));
    }
    return true;
}

edit::CanvasArea ScoreForm::Canvas() const
{
    return {float(View().CanvasWidth), float(View().CanvasHeight)};
}

void ScoreForm::ApplyCanvasPointer()
{
    const Qt::CursorShape shape =
        doc_.CanvasPointer().MousePointer == edit::kMovePointer ? Qt::SplitHCursor : Qt::ArrowCursor;
    if (bgPic_->cursor().shape() != shape)
        bgPic_->setCursor(shape);
    const QString tip = QString::fromStdString(doc_.CanvasPointer().ToolTip);
    if (bgPic_->toolTip() != tip)
        bgPic_->setToolTip(tip);
}

// ---------------------------------------------------------------- small operations

void ScoreForm::UnselectAll()
{
    model::UnselectAll(Score(), View());
}

void ScoreForm::ClearCopyMarks()
{
    model::ClearCopyMarks(Score(), View());
}

int16_t ScoreForm::GetCursorMeasure() const
{
    return model::GetCursorMeasure(View().CursorTag);
}

void ScoreForm::ReleaseDotButtons()
{
    const bool dotted = ThePaletteState().DotMode != 0;
    if (main_)
        main_->ReleaseDotKeys();
    ThePaletteState().DotMode = 0;
    // The dotted length went with the dot, so the next note is as long as it
    // looks. The scanned-notes import writes the box for each note itself.
    if (dotted && main_ && View().SuppressInputCursor != -1)
        main_->DotsUsedUp();
}

void ScoreForm::LogEditError(std::exception_ptr error)
{
    const edit::LogStamp when = Now();
    const QString folder = messageLogFolder_.isEmpty() ? platform::UserDataFolder() : messageLogFolder_;
    edit::WriteMessageLog(std::filesystem::path(folder.toStdString()), when,
                          edit::MessageLogLine(when, edit::KindOfError(error)));
}

// ---------------------------------------------------------------- mouse-down

void ScoreForm::bgPic_MouseDown(int button, int /*shift*/, float x, float y)
{
    if (TheOpenFileState().OpeningFileFlag == 1 || button != 1)
        return;
    // Working on the page puts the property panels away unwritten.
    HidePropertyPanels(*this);
    try {
        const bool moveShown = doc_.CanvasPointer().MousePointer == edit::kMovePointer;
        if (!edit::MouseDownLocate(Score(), View(), doc_.Drag(), Canvas(), moveShown, x, y))
            ErasePreview();
    } catch (...) {
        LogEditError(std::current_exception());
    }
}

// ---------------------------------------------------------------- mouse-up

void ScoreForm::bgPic_MouseUp(int button, int /*shift*/, float x, float y)
{
    if (!View().MouseFlag) {
        View().MouseFlag = true;
        return;
    }
    if (button != 1 && button != 2)
        return;
    bandScrollTimer_->stop();
    QPointer<ScoreForm> self(this);
    try {
        MouseUpBody(button, x, y);
    } catch (...) {
        if (!self)
            return;
        LogEditError(std::current_exception());
        FinishMouseUp();
    }
}

void ScoreForm::FinishMouseUp()
{
    doc_.Drag().DownX = -1.0f;
    doc_.Drag().DownY = -1.0f;
}

void ScoreForm::MouseUpBody(int button, float x, float y)
{
    ErasePreview();
    // The right button's press does not reach the mouse-down handling: its
    // release puts the property panels away before it inspects.
    if (button == 2)
        HidePropertyPanels(*this);

    // The end of a measure-boundary drag is all this release does.
    if (doc_.Drag().BoundaryX == edit::kNoBoundaryDrag) {
        doc_.CanvasPointer().MousePointer = edit::kDefaultPointer;
        ApplyCanvasPointer();
        doc_.Drag().BoundaryDirection = 0;
    }
    if (doc_.Drag().BoundaryDirection != 0) {
        const edit::DragState drag = doc_.Drag();
        RunEdit([this, drag] {
            edit::EditResult r;
            // The measures after the boundary move: the scope puts the cursor
            // back in its measure.
            r.Changed = edit::ApplyBoundaryDrag(Score(), drag);
            r.Redraw = true;
            return r;
        });
        doc_.Drag().DownX = x;
        doc_.Drag().BoundaryDirection = 0;
        return;
    }

    if (button == 2) {
        // A right click inspects what lies under it; the tool stays chosen.
        if (LocateRelease(x, y) == Located::Found)
            InspectAtPointer(x, y);
        return;
    }
    ToolClickAt(x, y);
}

// The release's staff, measure and line become current.
ScoreForm::Located ScoreForm::LocateRelease(float x, float y, bool atCursor)
{
    const edit::CanvasArea canvas = Canvas();
    if (!edit::InsideWritingArea(Score(), View(), canvas, View().CurrentPage, x, y)) {
        Say({QStringLiteral("작성 범위를 벗어났습니다"), QString(), platform::MsgButtons::Ok,
             platform::MsgIcon::None});
        ErasePreview();
        return Located::Outside;
    }
    layout::CalcStaffY(Score(), View());
    layout::CalcLineStaffY(Score(), View(), View().CurrentPage);
    const int16_t headerStaff = View().CurrentStaff;
    View().CurrentMeasure = -1;
    std::optional<edit::PointerHit> hit;
    if (atCursor)
        hit = edit::CursorHit(Score(), View());
    if (!hit)
        hit = edit::LocatePointer(Score(), View(), canvas, View().CurrentPage, headerStaff, x, y);
    if (!hit)
        return Located::NoMeasure;
    View().CurrentMeasure = hit->Measure;
    View().CurrentStaff = hit->Staff;
    View().CurrentLine = hit->Line;
    return Located::Found;
}

void ScoreForm::ToolClickAt(float x, float y, bool atCursor)
{
    QPointer<ScoreForm> self(this);
    try {
        ErasePreview();
        // A box dragged with the arrow selects what it covers also when it
        // ends off the writing area or past its line's end: past the staff's
        // end, above the page's first line.
        if (!atCursor && ThePaletteState().CurrentInputSymbol == -1 && doc_.Drag().DownX != -1.0f &&
            IsDragEnd(x, y) &&
            (!edit::InsideWritingArea(Score(), View(), Canvas(), View().CurrentPage, x, y) ||
             edit::PastLineEnd(Score(), View(), View().CurrentPage, x, y))) {
            SelectWithArrow(x, y);
            FinishMouseUp();
            return;
        }
        const Located where = LocateRelease(x, y, atCursor);
        if (where == Located::Outside)
            return;
        if (where == Located::NoMeasure) {
            // A box takes what is drawn inside it wherever it ends, on a
            // line's header too; a click there finds nothing to write in.
            if (!atCursor && ThePaletteState().CurrentInputSymbol == -1 && doc_.Drag().DownX != -1.0f &&
                IsDragEnd(x, y)) {
                SelectWithArrow(x, y);
                FinishMouseUp();
                return;
            }
            Say({QStringLiteral("작성의 범위를 넘어섰습니다"), QString(), platform::MsgButtons::Ok,
                 platform::MsgIcon::None});
            return;
        }
        if (ThePaletteState().CurrentInputSymbol == -1)
            SelectWithArrow(x, y);
        ErasePreview();
        const std::optional<edit::ToolClick> click = MakeToolClick(x, y);
        if (!click) {
            FinishMouseUp();
            return;
        }
        // A click (not a drag) moves the input cursor there.
        if (!IsDragEnd(x, y)) {
            edit::SetInputCursor(Score(), View(), click->Staff, click->Measure, click->InsertX, click->SnapY,
                                 click->CursorX, click->Line);
            ShowInputCursor();
        }
        if (click->Tool < 0) {
            FinishMouseUp();
            return;
        }
        if (TakesLedgerPreview(click->Tool)) {
            render::PainterTarget target(bgPic_->Image());
            UseMusicFont(target, View());
            render::DrawLedgerLines(target, Score(), View(), click->Page, click->Line, click->Staff,
                                    click->GlyphX, y,
                                    render::HeadWiderThanFilled(click->Tool, View().StepHeight));
            bgPic_->update();
        }
        const ToolOutcome done = InsertWithTool(*this, *click);
        if (!self)
            return;
        if (done.Preview)
            DrawEnteredGlyph(*done.Preview, click->PreviewColour);
        if (done.ElementEntered) {
            ReleaseDotButtons();
            FinishMouseUp();
        }
    } catch (...) {
        if (!self)
            return;
        LogEditError(std::current_exception());
        FinishMouseUp();
    }
}

bool ScoreForm::IsDragEnd(float x, float y)
{
    return std::fabs(x - doc_.Drag().DownX) >= kClickSlop || std::fabs(y - doc_.Drag().DownY) >= kClickSlop;
}

// The arrow selects what the drag covered, or clears the selection.
void ScoreForm::SelectWithArrow(float x, float y)
{
    if (doc_.Drag().DownX == -1.0f || doc_.Drag().DownY == -1.0f)
        return;
    const int16_t n = edit::SelectInRectangle(Score(), View(), View().CurrentPage, doc_.Drag().DownX,
                                              doc_.Drag().DownY, x, y);
    if (n > 0) {
        RedrawScore();
    } else if (View().SelectionCount > 0) {
        model::UnselectAll(Score(), View());
        RedrawScore();
    }
}

std::optional<edit::ToolClick> ScoreForm::MakeToolClick(float x, float y)
{
    const auto refuse = [this] {
        Say({QStringLiteral("작성 범위를 벗어났습니다"), QString(), platform::MsgButtons::Ok,
             platform::MsgIcon::None});
        ErasePreview();
        return std::nullopt;
    };
    if (!edit::InsideInsertArea(View(), Canvas(), View().CurrentPage, x, y))
        return refuse();
    const PaletteState &palette = ThePaletteState();
    edit::ToolClick click;
    click.Tool = palette.CurrentInputSymbol;
    std::optional<float> scanX;
    if (const scan::ScanNoteList &scans = scan::TheScanNotes(); scans.HasPosition())
        scanX = scans.ScanNotes[0].XPos;
    // A point of the staff's band farther from it than any tool places.
    if (edit::ComputeClickValues(Score(), View(), click.Tool, x, y, scanX, click) != edit::ClickOutcome::Ok)
        return refuse();
    click.Page = View().CurrentPage;
    click.Staff = View().CurrentStaff;
    click.Measure = View().CurrentMeasure;
    click.Line = View().CurrentLine;
    if (click.Tool < 0)
        return click; // the arrow places nothing: its click is the location alone
    // The glyph's colour and the note-property boxes.
    double velocity = 64.0;
    if (main_) {
        velocity = main_->NoteVelocity();
        click.Duration = model::RoundTo<int16_t>(main_->NoteDuration());
        click.StartTiming = model::RoundTo<int16_t>(main_->NoteStartTiming());
    }
    click.Velocity = uint8_t(std::clamp(model::RoundHalfEven(velocity), 0.0, 127.0));
    click.PreviewColour = edit::NotePreviewColour(palette.Options.NoteColorChecked, click.Tool, velocity);
    click.Key =
        edit::ClickKey(Score(), click.Staff, click.Measure, click.InsertX, click.Step, doc_.StaffClefState());
    click.Drag = doc_.Drag();
    return click;
}

// The entered symbol in its colour, into the canvas image: it stays until
// the page is drawn again.
void ScoreForm::DrawEnteredGlyph(const edit::EnteredGlyph &entered, int32_t colour)
{
    {
        render::PainterTarget target(bgPic_->Image());
        UseMusicFont(target, View());
        target.ForeColor = colour;
        target.CurrentX = entered.Glyph.X;
        target.CurrentY = entered.Glyph.Y;
        render::PrintGlyphChar(target, entered.Glyph.Char);
        for (const edit::GhostGlyph &d : entered.Dots) {
            target.FillStyle = render::FillStyleSolid;
            target.FillColor = colour;
            target.Circle(d.X, d.Y, entered.DotRadius);
        }
    }
    bgPic_->update();
}

// ---------------------------------------------------------------- pointer moves

void ScoreForm::bgPic_MouseMove(int button, int /*shift*/, float x, float y)
{
    OpenFileState &files = TheOpenFileState();
    PaletteState &palette = ThePaletteState();
    if (files.OpeningFileFlag == 1)
        return;
    try {
        doc_.Drag().LastMouseX = x;
        doc_.Drag().LastMouseY = y;
        // A tool chosen on a palette since the last move takes its ghost.
        DropPreview();
        const int16_t tool = palette.CurrentInputSymbol;
        edit::TrackMeasureBoundary(Score(), View(), doc_.Drag(), tool, button, x, y, doc_.CanvasPointer());
        ApplyCanvasPointer();

        if (tool != model::SymTranspose)
            HideKeyChangeHint();
        // The input cursor blinks unless a tool of its own marker is chosen.
        const bool ownMarker = tool == model::SymTextTool || tool == model::SymRepeatTool ||
                               tool == model::SymClefTreble || tool == model::SymClefBass;
        if (!ownMarker && tool != model::SymTranspose && !timer1_->isActive()) {
            timer1_->start();
            bgPic_->SetCursorVisible(!View().CursorTag.empty());
        } else if (ownMarker && timer1_->isActive()) {
            timer1_->stop();
            bgPic_->SetCursorVisible(false);
        }

        if (button == 1 && tool == -1) {
            DrawBand(x, y);
            return;
        }

        const edit::CanvasArea canvas = Canvas();
        if (!edit::InsideWritingArea(Score(), View(), canvas, View().CurrentPage, x, y)) {
            // Leaving the writing area puts the property panels away unwritten.
            HidePropertyPanels(*this);
            if (tool != -1)
                ErasePreview();
            return;
        }
        const int16_t headerStaff = View().CurrentStaff;
        View().CurrentMeasure = -1;
        if (const auto hit =
                edit::LocatePointer(Score(), View(), canvas, View().CurrentPage, headerStaff, x, y)) {
            View().CurrentMeasure = hit->Measure;
            View().CurrentStaff = hit->Staff;
            View().CurrentLine = hit->Line;
        }
        if (tool >= 0)
            DrawGhost(x, y, button);
    } catch (...) {
        LogEditError(std::current_exception());
    }
}

// The rubber band from the mouse-down corner to the pointer, scrolling the
// canvas while the pointer is below or above the visible part.
void ScoreForm::DrawBand(float x, float y)
{
    if (doc_.Drag().DownX == -1.0f || doc_.Drag().DownY == -1.0f)
        return;
    const float visible = float(bgFrame_->height() - bgHScroll_->height());
    const edit::BandScroll scroll = edit::BandAutoScroll(visible, float(bgPic_->y()), y, bgVScroll_->value(),
                                                         bgVScroll_->maximum(), View().StepHeight);
    if (scroll.What == edit::BandScroll::Kind::Blocked)
        return;
    if (scroll.What == edit::BandScroll::Kind::Scroll) {
        // One step per 100 ms; the timer goes on while the pointer stays out.
        bandPointerInFrame_ = QPointF(x, y + bgPic_->y());
        if (!bandScrollTimer_->isActive()) {
            bgVScroll_->setValue(scroll.Value);
            bgVScroll_Change();
            bandScrollTimer_->start();
        }
    } else {
        bandScrollTimer_->stop();
    }
    const float width = float(View().CanvasWidth);
    if (x > 0 && x < width) {
        const float left = std::max(doc_.Drag().DownX, 0.0f);
        bgPic_->SetBand(
            QRectF(QPointF(left, doc_.Drag().BandOriginY), QPointF(std::min(x, width), y)).normalized());
    } else {
        bgPic_->SetBand(
            QRectF(QPointF(doc_.Drag().BandOriginX, doc_.Drag().BandOriginY), QPointF(x, y)).normalized());
    }
    bgPic_->update();
}

// The tool's ghost at the pointer, on the screen only.
void ScoreForm::DrawGhost(float x, float y, int button)
{
    const model::DialogHandOver &dialogs = model::TheDialogHandOver();
    const PaletteState &palette = ThePaletteState();
    edit::GhostTools tools;
    tools.Tool = palette.CurrentInputSymbol;
    tools.Variant = dialogs.CurrentSymbolVariant;
    tools.StemDown = palette.StemDirection;
    tools.DotMode = palette.DotMode;
    tools.RepeatChoice = doc_.RepeatChoice();
    tools.DynamicsGlyph = doc_.DynamicsGlyph();
    // With no ghost on the screen it is drawn afresh, also where it last stood.
    edit::DragState last = doc_.Drag();
    if (!bgPic_->HasOverlay()) {
        last.DownX = -1.0f;
        last.DownY = -1.0f;
    }
    const edit::GhostPlan plan = edit::PlanGhost(Score(), View(), tools, last, x, y);
    if (plan.What == edit::GhostPlan::Kind::Unchanged)
        return;
    ErasePreview();
    if (plan.What == edit::GhostPlan::Kind::Erase)
        return;
    if (plan.What == edit::GhostPlan::Kind::KeyLabel)
        PlaceKeyChangeHint(plan.BoxX, plan.BoxY);
    QImage overlay(bgPic_->Image().size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    bool drawn = false;
    {
        render::PainterTarget target(overlay);
        UseMusicFont(target, View());
        if (plan.LedgerLines) {
            render::DrawLedgerLines(target, Score(), View(), View().CurrentPage, View().CurrentLine,
                                    View().CurrentStaff, plan.GlyphX, y,
                                    render::HeadWiderThanFilled(tools.Tool, View().StepHeight));
            drawn = true;
        }
        for (const edit::GhostGlyph &g : plan.Glyphs) {
            target.CurrentX = g.X;
            target.CurrentY = g.Y;
            render::PrintGlyphChar(target, g.Char);
            drawn = true;
        }
        for (const edit::GhostGlyph &d : plan.Dots) {
            target.FillStyle = render::FillStyleSolid;
            target.FillColor = render::Rgb(0, 0, 0);
            target.Circle(d.X, d.Y, plan.DotRadius);
            drawn = true;
        }
        if (plan.What == edit::GhostPlan::Kind::TextBox) {
            // Where the text box would open.
            const float w = 4.0f * View().XUnit;
            target.Line(plan.BoxX, plan.BoxY, plan.BoxX + w, plan.BoxY, render::Rgb(0, 0, 255));
            target.Line(plan.BoxX, plan.BoxY + 18, plan.BoxX + w, plan.BoxY + 18, render::Rgb(0, 0, 255));
            drawn = true;
        }
        if (plan.What == edit::GhostPlan::Kind::Graphic)
            drawn = DrawGraphicGhost(target, x, plan.Step, button);
    }
    if (plan.RemembersPosition) {
        doc_.Drag().DownX = plan.GlyphX;
        doc_.Drag().DownY = plan.GlyphY;
    }
    if (drawn) {
        bgPic_->SetOverlay(std::move(overlay));
        preview_ = ToolPreview{tools.Tool, false, bgPic_->mapToGlobal(QPoint(0, 0))};
        bgPic_->update();
    }
}

// The two-anchor graphic being dragged, from the mouse-down anchor to the pointer.
bool ScoreForm::DrawGraphicGhost(render::RenderTarget &target, float x, int step, int button)
{
    if (button != 1 || doc_.Drag().StartXInMeasure == -1.0f || doc_.Drag().StartMeasure < 1 ||
        x < doc_.Drag().DownX)
        return false;
    doc_.Drag().EndMeasure = View().CurrentMeasure;
    doc_.Drag().EndXInMeasure = layout::StoredCanvasX(Score(), View(), View().CurrentMeasure, x) -
                                layout::CalcMeasurePos(Score(), View(), View().CurrentMeasure);
    layout::GraphicAnchor a1{View().CurrentStaff, doc_.Drag().StartMeasure, doc_.Drag().StartXInMeasure,
                             doc_.Drag().StartStep};
    layout::GraphicAnchor a2{View().CurrentStaff, doc_.Drag().EndMeasure, doc_.Drag().EndXInMeasure,
                             float(step)};
    layout::GraphicSegment first;
    layout::GraphicSegment second;
    layout::CalcGraphicSegments(0, Score(), View(), View().CurrentPage, a1, a2, first, second);
    if (first.X1 == 0.0f && first.Y1 == 0.0f)
        return false;
    const auto width = uint8_t(std::clamp<int>(View().GraphicPenWidth, 1, 255));
    const render::Colour black = render::Rgb(0, 0, 0);
    switch (ThePaletteState().CurrentInputSymbol) {
    case 503:
        render::DrawSlur(target, first.X1, first.Y1, first.X2, first.Y2, black, width, 1.0f, 1.0f);
        return true;
    case 504:
        render::DrawTie(target, first.X1, first.Y1, first.X2, first.Y2, black, width, 1.0f, 1.0f);
        return true;
    case 501:
        render::DrawCrescendo(target, first.X1, first.Y1, first.X2, first.Y2, black, width,
                              render::HairpinMinMouth(View()));
        return true;
    case 502:
        render::DrawDecrescendo(target, first.X1, first.Y1, first.X2, first.Y2, black, width,
                                render::HairpinMinMouth(View()));
        return true;
    case 505:
    case 506:
    case 507:
        render::DrawLineShape(target, ThePaletteState().CurrentInputSymbol, first.X1, first.Y1, first.X2,
                              first.Y2, black, width);
        return true;
    default:
        return false;
    }
}

void ScoreForm::BandAutoScrollTick()
{
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || doc_.Drag().DownX == -1.0f)
        return;
    // The pointer stands still over the frame while the canvas moves under it.
    const float x = float(bandPointerInFrame_.x());
    const float y = float(bandPointerInFrame_.y() - bgPic_->y());
    bgPic_MouseMove(1, 0, x, y);
}

} // namespace tavrino::shell
