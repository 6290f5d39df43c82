#include "scorewin/ScoreForm.h"

#include "edit/InputCursor.h"
#include "edit/NewScore.h"
#include "edit/PropertyPanels.h"
#include "layout/PageFlow.h"
#include "layout/PageStrip.h"
#include "layout/ScaleUnits.h"
#include "model/Rounding.h"
#include "model/StaffSetup.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "playback/NoteOffTimer.h"
#include "playback/PlaybackState.h"
#include "playback/SoundingNotes.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"
#include "scan/ScanNotes.h"
#include "scorewin/OutputMessages.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"
#include "uibase/TextValue.h"
#include "uibase/UpDown.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace tavrino::shell {

namespace {

constexpr int kToolBandHeight = 30;
constexpr int kCloseWaitMs = 3000;
constexpr double kTwipsPerPixel = 15.0; // at 96 pixels per inch
constexpr double kWindowShare = 0.95;
constexpr int kWheelLinePixels = 20;

// What the user does on the canvas with the pointer and the keys.
bool IsUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- canvas

ScoreCanvas::ScoreCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bgPic"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button reach the editor too (boundary hover, ghosts).
    setMouseTracking(true);
}

void ScoreCanvas::SetCursor(const QRectF &cursor, const QRectF &staffPos, const QRectF &staffShape)
{
    cursorRect_ = cursor;
    staffPosRect_ = staffPos;
    staffShapeRect_ = staffShape;
    update();
}

void ScoreCanvas::SetCursorVisible(bool visible)
{
    cursorVisible_ = visible;
    update();
}

void ScoreCanvas::BlinkStaffPos()
{
    staffPosShown_ = !staffPosShown_;
    update(staffPosRect_.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void ScoreCanvas::SetPlayBox(const std::optional<QRectF> &box)
{
    playBox_ = box;
}

void ScoreCanvas::SetBand(const std::optional<QRectF> &band)
{
    band_ = band;
}

void ScoreCanvas::SetOverlay(QImage overlay)
{
    overlay_ = std::move(overlay);
}

void ScoreCanvas::Refresh()
{
    band_.reset();
    if (!overlay_.isNull())
        overlay_ = QImage();
    update();
}

void ScoreCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, Qt::white);
    if (!image_.isNull())
        p.drawImage(r.topLeft(), image_, r);
    if (playBox_) {
        // Inverted, so the notes under the box stay readable.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(*playBox_, QColor(0, 0, 255));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (cursorVisible_) {
        if (!staffShapeRect_.isEmpty()) {
            p.setPen(QPen(QColor(0, 128, 255, 90), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(staffShapeRect_);
        }
        if (staffPosShown_ && !staffPosRect_.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 64, 0));
            p.drawRect(staffPosRect_);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 255, 120));
        p.drawRect(cursorRect_);
    }
    if (!overlay_.isNull())
        p.drawImage(r.topLeft(), overlay_, r);
    if (band_) {
        // White under the exclusive-or pen: what lies under the band shows inverted.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(*band_, Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

// ---------------------------------------------------------------- scopes

LoopScope::LoopScope(ScoreForm *w) : w_(w)
{
    if (w_)
        ++w_->loopDepth_;
}

LoopScope::~LoopScope()
{
    if (!w_)
        return;
    --w_->loopDepth_;
    if (w_->loopDepth_ == 0 && w_->closePending_)
        w_->RequestDeferredClose();
}

BusyScope::BusyScope(ScoreForm *w) : w_(w)
{
    if (w_)
        w_->IngON();
}

BusyScope::~BusyScope()
{
    if (w_)
        w_->IngOff();
}

// ---------------------------------------------------------------- load

ScoreForm::ScoreForm(MainWindowLink *main, QWidget *parent) : ScoreWindow(parent), main_(main)
{
    setObjectName(QStringLiteral("ScoreForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window never becomes smaller than 9000 x 6000 twips.
    setMinimumSize(int(layout::kMinWindowWidthTwips / kTwipsPerPixel),
                   int(layout::kMinWindowHeightTwips / kTwipsPerPixel));
    notes_ = std::make_unique<playback::SoundingNotes>([sender = main_](std::uint32_t m) {
        if (sender)
            sender->SendShortMessage(m);
    });
    noteOffTimer_ = new playback::NoteOffTimer(*notes_, this);
    BuildControls();
    SetUpCanvasEditing();
    Form_Load();
}

ScoreForm::~ScoreForm()
{
    if (busy_)
        QGuiApplication::restoreOverrideCursor();
}

void ScoreForm::BuildControls()
{
    coolBar1_ = new QWidget(this);
    coolBar1_->setObjectName(QStringLiteral("CoolBar1"));
    auto *band = new QHBoxLayout(coolBar1_);
    band->setContentsMargins(4, 2, 4, 2);
    band->setSpacing(3);

    text1_[0] = new QLineEdit(QStringLiteral("총 Page"), coolBar1_);
    text1_[0]->setReadOnly(true);
    text1_[0]->setFixedWidth(80);
    text1_[0]->setFocusPolicy(Qt::NoFocus);
    band->addWidget(text1_[0]);

    static const char *const moveCaptions[] = {"I<", "<", ">", ">I"};
    for (int i = 0; i < 4; ++i) {
        moveCMD_[std::size_t(i)] = new QPushButton(QString::fromLatin1(moveCaptions[i]), coolBar1_);
        moveCMD_[std::size_t(i)]->setFixedWidth(i == 0 || i == 3 ? 30 : 26);
        moveCMD_[std::size_t(i)]->setFocusPolicy(Qt::NoFocus);
        connect(moveCMD_[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { MoveCMD_Click(int16_t(i)); });
    }
    band->addWidget(moveCMD_[0]);
    band->addWidget(moveCMD_[1]);
    pageGroup_ = new QButtonGroup(this);
    pageGroup_->setExclusive(true);
    for (int i = 1; i <= model::kPageButtons; ++i) {
        auto *b = new QToolButton(coolBar1_);
        b->setCheckable(true);
        b->setFixedWidth(28);
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(false);
        pageGroup_->addButton(b, i);
        page_[std::size_t(i)] = b;
        band->addWidget(b);
        // A click by the user; checks made from code do not come through here.
        connect(b, &QToolButton::clicked, this, [this, i] { Page_Click(int16_t(i)); });
    }
    page_[1]->setChecked(true);
    band->addWidget(moveCMD_[2]);
    band->addWidget(moveCMD_[3]);
    band->addSpacing(8);

    text1_[1] = new QLineEdit(QStringLiteral("직접 Page 이동"), coolBar1_);
    text1_[1]->setReadOnly(true);
    text1_[1]->setFrame(false);
    text1_[1]->setFixedWidth(90);
    text1_[1]->setFocusPolicy(Qt::NoFocus);
    band->addWidget(text1_[1]);
    text2_ = new QLineEdit(coolBar1_);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setFixedWidth(40);
    text2_->installEventFilter(this);
    band->addWidget(text2_);
    command2_ = new QPushButton(QStringLiteral("Go"), coolBar1_);
    command2_->setFixedWidth(32);
    connect(command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    band->addWidget(command2_);
    band->addSpacing(12);

    band->addWidget(new QLabel(QStringLiteral("템포♩="), coolBar1_));
    tempoText_ = new QLineEdit(QStringLiteral("120"), coolBar1_);
    tempoText_->setObjectName(QStringLiteral("TempoText"));
    tempoText_->setFixedWidth(40);
    band->addWidget(tempoText_);
    upDown1_ = new UpDown(edit::kScoreTempoMin, edit::kScoreTempoMax, 120, coolBar1_);
    band->addWidget(upDown1_);
    connect(upDown1_, &UpDown::valueChanged, this, [this] { UpDown1_Change(); });
    connect(tempoText_, &QLineEdit::textEdited, this, [this] { TempoText_Change(); });
    connect(tempoText_, &QLineEdit::editingFinished, this, [this] { TempoText_LostFocus(); });
    band->addStretch(1);

    // Playback writes its status here; it shows only while it has something to say.
    displayLabel_ = new QLabel(QStringLiteral(".."), coolBar1_);
    displayLabel_->setObjectName(QStringLiteral("DisplayLabel"));
    displayLabel_->hide();
    band->addWidget(displayLabel_);

    bgFrame_ = new QWidget(this);
    bgFrame_->setObjectName(QStringLiteral("BGFrame"));
    bgFrame_->setAutoFillBackground(true);
    QPalette pal = bgFrame_->palette();
    pal.setColor(QPalette::Window, QColor(160, 160, 160));
    bgFrame_->setPalette(pal);
    bgPic_ = new ScoreCanvas(bgFrame_);
    bgHScroll_ = new QScrollBar(Qt::Horizontal, bgFrame_);
    bgHScroll_->setObjectName(QStringLiteral("bgHScroll"));
    bgVScroll_ = new QScrollBar(Qt::Vertical, bgFrame_);
    bgVScroll_->setObjectName(QStringLiteral("bgVScroll"));
    bgCMD_ = new QWidget(bgFrame_);
    bgCMD_->setObjectName(QStringLiteral("bgCMD"));
    connect(bgHScroll_, &QScrollBar::valueChanged, this, [this] { bgHScroll_Change(); });
    connect(bgVScroll_, &QScrollBar::valueChanged, this, [this] { bgVScroll_Change(); });
    for (QWidget *w : {static_cast<QWidget *>(bgPic_), bgFrame_, static_cast<QWidget *>(bgHScroll_),
                       static_cast<QWidget *>(bgVScroll_)})
        w->installEventFilter(this);

    scoreStatusBar1_ = new QStatusBar(this);
    scoreStatusBar1_->setObjectName(QStringLiteral("ScoreStatusBar1"));
    scoreStatusBar1_->setSizeGripEnabled(false);
}

void ScoreForm::Form_Load()
{
    OpenFileState &files = TheOpenFileState();

    // Every array empty; no drag; zoom 1.
    doc_.Clear();

    // Mouse input waits until the window is set up.
    View().MouseFlag = true;

    // The staves of a new score.
    if (files.OpeningFileFlag == 0) {
        model::SetStaffInformation(Score(), View(), model::TheScoreInfoHandOver(),
                                   [main = main_](uint32_t msg) {
                                       if (main)
                                           main->SendShortMessage(msg);
                                   });
    }

    // No scanned note pending.
    scan::TheScanNotes().ClearPosition();

    // Page 1 from measure 1 of staff 1.
    View().CurrentPage = 1;
    View().PageCount = 1;
    View().FirstVisibleMeasure = 1;
    View().CurrentStaff = 1;
    View().HeaderClefPos = model::kDefaultHeaderClefPos;

    // The window's size is applied when it is first shown inside the
    // main window; the frame follows every resize.
    resize(900, 650);

    // The canvas at the requested zoom.
    InitScoreCanvas(doc_.RequestedZoom());
    ResizeBgFrame();

    // The default score, drawn, with the cursor in measure 1.
    if (files.OpeningFileFlag == 0) {
        edit::InitNewScore(Score(), View(), model::TheScoreInfoHandOver());
        if (!View().TempoText.empty())
            tempoText_->setText(QString::fromStdString(View().TempoText));
        upDown1_->setValue(int(NumericValue(tempoText_->text())));
        MirrorPageStrip();
        DrawCurrentPage();
        float y = 0.0f;
        if (const model::ScoreStaff *st = model::ItemAt(Score().StaffData, View().CurrentStaff))
            y = float((double(st->SpaceAbove) + View().TitleAreaSteps) * View().StepHeight);
        edit::SetInputCursor(Score(), View(), View().CurrentStaff, View().CurrentMeasure, 1.0f, y, 0.5f,
                             View().CurrentLine);
        ShowInputCursor();
    } else {
        RefreshPageButtons();
    }

    // A new score has no file yet.
    doc_.SetNewScoreName();
    setWindowTitle(QString::fromStdString(Score().파일명));
}

void ScoreForm::InitScoreCanvas(double zoom)
{
    double dpi = 96.0;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInch();
    layout::InitScoreCanvas(Score(), View(), zoom, dpi, layout::ProbeTime::FirstPrint);
    bgPic_->setGeometry(0, 0, View().CanvasWidth, View().CanvasHeight);
    const layout::ScrollSettings h = layout::InitialHScroll(View(), bgHScroll_->width());
    ApplyHScroll(h.Min, h.Max, h.SmallChange);
    const layout::ScrollSettings v = layout::InitialVScroll(View(), bgVScroll_->height());
    ApplyVScroll(v.Min, v.Max, v.SmallChange, v.Value);
}

void ScoreForm::showEvent(QShowEvent *event)
{
    ScoreWindow::showEvent(event);
    if (!placed_)
        FitToMainWindow();
}

void ScoreForm::FitToMainWindow()
{
    auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sw || !sw->mdiArea())
        return;
    placed_ = true;
    QMdiArea *area = sw->mdiArea();
    // A window opened while another is maximised is shown maximised too: the
    // fitted size is the one it returns to when restored.
    const bool maximised = sw->isMaximized();
    if (maximised)
        sw->showNormal();
    FollowMainWindow(true);
    if (maximised)
        sw->showMaximized();
    areaViewport_ = area->viewport();
    areaViewport_->installEventFilter(this);
    connect(sw, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                // A restored window may come back larger than the area has become.
                if ((before & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
                    !(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
                    FollowMainWindow(false);
            });
    connect(area, &QMdiArea::subWindowActivated, this, [this, sw](QMdiSubWindow *active) {
        if (active == sw)
            Form_Activate();
    });
}

void ScoreForm::FollowMainWindow(bool fit)
{
    auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sw || !sw->mdiArea() || sw->isMaximized() || sw->isMinimized())
        return;
    const QSize client = sw->mdiArea()->viewport()->size();
    QRect r = sw->geometry();
    const bool following = fit || r.size() == fittedSize_;
    if (following) {
        // 95 % of the main window's client area, at its left edge; a window
        // the user has not sized since keeps following the area.
        r = QRect(0, r.y(), int(client.width() * kWindowShare), int(client.height() * kWindowShare));
    } else {
        // A size of the user's own is kept as far as the area allows.
        r.setWidth(std::min(r.width(), client.width()));
        r.setHeight(std::min(r.height(), client.height()));
    }
    r.setSize(r.size().expandedTo(sw->minimumSize()));
    // Within reach: no edge, title bar or scroll bar beyond the area.
    r.moveLeft(std::clamp(r.x(), 0, std::max(0, client.width() - r.width())));
    r.moveTop(std::clamp(r.y(), 0, std::max(0, client.height() - r.height())));
    sw->setGeometry(r);
    if (following)
        fittedSize_ = sw->size();
}

void ScoreForm::Form_Activate()
{
    View().LinesPerPage =
        model::Saturate<uint8_t>(layout::CalcLinesPerPage(Score(), View(), View().CurrentPage));
    bgPic_->setFocus();
}

// ---------------------------------------------------------------- frame

void ScoreForm::resizeEvent(QResizeEvent *event)
{
    ScoreWindow::resizeEvent(event);
    Form_Resize();
}

void ScoreForm::Form_Resize()
{
    if (isMinimized())
        return;
    layout::WindowSizes sizes;
    sizes.WidthTwips = int32_t(width() * kTwipsPerPixel);
    sizes.HeightTwips = int32_t(height() * kTwipsPerPixel);
    sizes.ScaleWidth = width();
    sizes.ScaleHeight = height();
    sizes.StatusBarHeight = scoreStatusBar1_->sizeHint().height();
    sizes.ToolBandHeight = kToolBandHeight;
    sizes.HBarHeight = bgHScroll_->sizeHint().height();
    sizes.VBarWidth = bgVScroll_->sizeHint().width();
    const layout::FrameFit fit = layout::FitScoreFrame(sizes);
    auto rect = [](const layout::PixelRect &r) {
        return QRect(int(r.Left), int(r.Top), std::max(0, int(r.Width)), std::max(0, int(r.Height)));
    };
    coolBar1_->setGeometry(0, 0, width(), kToolBandHeight);
    bgFrame_->setGeometry(rect(fit.Frame).translated(0, kToolBandHeight));
    scoreStatusBar1_->setGeometry(0, height() - int(sizes.StatusBarHeight), width(),
                                  int(sizes.StatusBarHeight));
    bgHScroll_->setGeometry(rect(fit.HBar));
    bgVScroll_->setGeometry(rect(fit.VBar));
    bgCMD_->setGeometry(rect(fit.Corner));
    View().ViewportHeight = fit.ViewportHeight;
    ResizeBgFrame();
    DropPreview(); // the page may have moved under the pointer
}

void ScoreForm::ResizeBgPic()
{
    if (layout::ResizeBgPic(Score(), View())) {
        bgPic_->resize(View().CanvasWidth, View().CanvasHeight);
        // The bars reach the new edge.
        ResizeBgFrame();
    }
}

void ScoreForm::ResizeBgFrame()
{
    const auto h = layout::FrameHScroll(View(), bgHScroll_->width(), bgHScroll_->value());
    const auto v = layout::FrameVScroll(View(), bgVScroll_->height());
    if (!h || !v)
        return;
    ApplyHScroll(h->Min, h->Max, h->SmallChange);
    ApplyVScroll(v->Min, v->Max, v->SmallChange, v->Value);
    // The canvas returns to the frame's top left corner; the horizontal
    // value is kept.
    bgPic_->move(0, 0);
}

// A click in a bar's track moves the page by what the frame shows, as in
// any desktop window, whatever large change the layout works with.
void ScoreForm::ApplyHScroll(int32_t min, int32_t max, int32_t small)
{
    const QSignalBlocker block(bgHScroll_);
    bgHScroll_->setRange(min, std::max(min, max));
    bgHScroll_->setSingleStep(small);
    bgHScroll_->setPageStep(std::max(1, bgHScroll_->width()));
}

void ScoreForm::ApplyVScroll(int32_t min, int32_t max, int32_t small, int32_t value)
{
    const QSignalBlocker block(bgVScroll_);
    bgVScroll_->setRange(min, std::max(min, max));
    bgVScroll_->setSingleStep(small);
    bgVScroll_->setPageStep(std::max(1, bgVScroll_->height()));
    bgVScroll_->setValue(value);
}

void ScoreForm::WheelScroll(const QWheelEvent &event, bool sideways)
{
    QPoint delta = event.pixelDelta();
    const bool pixels = !delta.isNull();
    if (!pixels)
        delta = event.angleDelta();
    // Shift turns the wheel sideways, as does a wheel over the horizontal bar.
    if ((sideways || (event.modifiers() & Qt::ShiftModifier)) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    // One notch (120) moves the page by the system's wheel lines.
    auto distance = [pixels](int d) {
        return pixels ? d : d * QApplication::wheelScrollLines() * kWheelLinePixels / 120;
    };
    if (delta.x() != 0)
        bgHScroll_->setValue(bgHScroll_->value() - distance(delta.x()));
    if (delta.y() != 0)
        bgVScroll_->setValue(bgVScroll_->value() - distance(delta.y()));
}

void ScoreForm::ApplyMeasureScroll(const edit::HScrollRange &range)
{
    // The bar moves the canvas in pixels, so it keeps at least the range that
    // reaches the canvas's right edge, whatever the measure count gives.
    int32_t max = range.Max;
    if (const auto h = layout::FrameHScroll(View(), bgHScroll_->width(), bgHScroll_->value()))
        max = std::max(max, h->Max);
    ApplyHScroll(range.Min, max, range.SmallChange);
}

void ScoreForm::bgHScroll_Change()
{
    if (bgHScroll_->value() < 0) {
        bgHScroll_->setValue(0);
        return;
    }
    bgPic_->move(-bgHScroll_->value(), bgPic_->y());
    DropPreview(); // the page moved under the pointer
}

void ScoreForm::bgVScroll_Change()
{
    bgPic_->move(bgPic_->x(), -bgVScroll_->value());
    DropPreview(); // the page moved under the pointer
}

void ScoreForm::ScrollToInputCursor()
{
    const double top = View().StaffShapeTop;
    const double height = View().StaffShapeHeight;
    const double shown = bgVScroll_->value();
    const double viewport = View().ViewportHeight;
    if (viewport <= 0 || (top >= shown && top + height <= shown + viewport))
        return;
    // The band in the middle of what the frame shows.
    const int value = int(std::lround(top - (viewport - height) / 2));
    bgVScroll_->setValue(std::clamp(value, bgVScroll_->minimum(), bgVScroll_->maximum()));
}

// ---------------------------------------------------------------- drawing

void ScoreForm::DrawCurrentPage()
{
    // The canvas shows the playback (its pages flip under the play command):
    // the page is drawn once it has ended.
    if (ScorePlays())
        return;
    QImage &image = bgPic_->Image();
    if (image.size() != QSize(View().CanvasWidth, View().CanvasHeight)) {
        image = QImage(View().CanvasWidth, View().CanvasHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    if (bgPic_->size() != image.size())
        bgPic_->resize(image.size());
    TakeRenderOptions();
    {
        render::PainterTarget target(image);
        render::RedrawScore(Score(), View(), target, symbolsWindow_);
    }
    // The ghosts were drawn over the page as it was: the page drawn again,
    // they go (the pointer's comes back with its next move).
    ErasePreview();
    ShowRenderMessages();
}

void ScoreForm::TakeRenderOptions()
{
    symbolsWindow_.Options = ThePaletteState().Options;
}

void ScoreForm::ShowRenderMessages()
{
    if (symbolsWindow_.PendingRenderMessages.empty())
        return;
    // Boxes run a modal loop: not while painting, and the window must survive it.
    QPointer<ScoreForm> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            shell::ShowRenderMessages(self->SymbolsWindow(), self);
    });
}

void ScoreForm::RedrawScore()
{
    DrawCurrentPage();
    bgPic_->repaint();
}

void ScoreForm::SetGridline()
{
    DrawCurrentPage();
}

void ScoreForm::FocusCanvas()
{
    bgPic_->setFocus();
    // The palettes give the keyboard back here after choosing a tool.
    DropPreview();
}

void ScoreForm::ShowInputCursor()
{
    // The marker stands just left of the writing area, two steps below the
    // staff's top line.
    const double unit = View().XUnit;
    bgPic_->SetCursor(
        QRectF(View().CursorLeft, View().CursorTop, 3.0, 10.0 * View().StepHeight),
        QRectF(std::max(0.0, View().LeftMargin * unit - 0.5 * unit), View().StaffPosTop, 0.35 * unit,
               4.0 * View().StepHeight),
        QRectF(View().StaffShapeLeft, View().StaffShapeTop, View().StaffShapeWidth, View().StaffShapeHeight));
    bgPic_->SetCursorVisible(!View().CursorTag.empty());
}

// ---------------------------------------------------------------- busy state

void ScoreForm::IngON()
{
    if (!busy_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
        // Disabling the window takes the focus from the canvas; it goes back
        // afterwards so the keys keep working.
        QWidget *focus = QApplication::focusWidget();
        focusBeforeBusy_ = focus && isAncestorOf(focus) ? focus : nullptr;
    }
    setEnabled(false);
}

std::unique_ptr<BusyHold> ScoreForm::HoldBusy()
{
    return std::make_unique<BusyScope>(this);
}

void ScoreForm::IngOff()
{
    if (busy_) {
        QGuiApplication::restoreOverrideCursor();
        busy_ = false;
    }
    setEnabled(true);
    if (focusBeforeBusy_ && !QApplication::focusWidget())
        focusBeforeBusy_->setFocus();
    focusBeforeBusy_ = nullptr;
    if (closePending_ && loopDepth_ == 0)
        RequestDeferredClose();
}

// ---------------------------------------------------------------- closing

bool ScoreForm::CloseGuards()
{
    OpenFileState &files = TheOpenFileState();
    playback::PlaybackState &play = playback::ThePlaybackState();
    if (Score().ScoreModified != 0) {
        if (platform::MsgBox(QStringLiteral("변경된 내용을 저장 하지 않았습니다\r\n그냥 끝내시겠습니까?"),
                             platform::MsgButtons::YesNo, QStringLiteral("확인"), platform::MsgIcon::Question,
                             this) != platform::MsgAnswer::Yes)
            return false;
    }
    ScoreForm *playing = PlayingWindow();
    if (playing == this && PlayEnding()) {
        // Stopped already, it only waits out its tail: that ends now.
        EndPlaybackNow();
    } else if (play.PlayingFlag == 1 && !(playing && playing->PlayEnding())) {
        if (platform::MsgBox(QStringLiteral("현재 연주중입니다\r\n강제로 끝내시겠습니까?"),
                             platform::MsgButtons::YesNo, QStringLiteral("확인"), platform::MsgIcon::Question,
                             this) != platform::MsgAnswer::Yes)
            return false;
        files.OpeningFileFlag = 0;
        // The playback ends at once, whichever window plays it; its loop
        // clears the flag itself once it has returned, so only a flag no
        // loop holds any more is cleared here.
        if (playing)
            playing->EndPlaybackNow();
        else
            play.PlayingFlag = 0;
        // This window's own play ends at its next event pass, and the close
        // waits for it (closeEvent puts it off); waiting here would only
        // hold it up.
        if (playing != this) {
            QPointer<ScoreForm> self(this);
            LoopScope loop(this);
            platform::Delay(kCloseWaitMs);
            if (!self)
                return false;
        }
    }
    return true;
}

void ScoreForm::closeEvent(QCloseEvent *event)
{
    if (inCloseGuard_) {
        // A second close while the questions or the wait run.
        event->ignore();
        return;
    }
    if (!closeConfirmed_) {
        inCloseGuard_ = true;
        // One question per close: asking the same thing again as the window
        // unloads would only make the user answer twice.
        const bool ok = CloseGuards();
        inCloseGuard_ = false;
        if (!ok) {
            event->ignore();
            return;
        }
        closeConfirmed_ = true;
    }
    if (busy_ || loopDepth_ > 0) {
        // A loop of this window is still on the stack: ask it to end and
        // close once it has.
        playActive_ = 0;
        closePending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

void ScoreForm::RequestDeferredClose()
{
    QPointer<ScoreForm> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->busy_ || self->loopDepth_ > 0)
            return;
        self->closePending_ = false;
        if (auto *sw = qobject_cast<QMdiSubWindow *>(self->parentWidget()))
            sw->close();
        else
            self->close();
    });
}

// ---------------------------------------------------------------- page strip

void ScoreForm::MirrorPageStrip()
{
    const model::PageStripState &strip = View().PageStrip;
    for (int i = 1; i <= model::kPageButtons; ++i) {
        page_[std::size_t(i)]->setText(QString::fromStdString(strip.Captions[std::size_t(i)]));
        page_[std::size_t(i)]->setEnabled(strip.Enabled[std::size_t(i)]);
    }
    if (strip.CheckedButton >= 1 && strip.CheckedButton <= model::kPageButtons)
        page_[std::size_t(strip.CheckedButton)]->setChecked(true);
    text1_[0]->setText(QString::fromStdString(strip.CountText));
}

void ScoreForm::RefreshPageButtons()
{
    layout::RefreshPageButtons(View());
    MirrorPageStrip();
}

void ScoreForm::Page_Click(int16_t index)
{
    if (!layout::ChoosePageButton(View(), index)) {
        // The click still checked a button that stands for no page: give the
        // check back to the page shown.
        MirrorPageStrip();
        return;
    }
    // The view copy of the undo snapshot follows the page shown.
    auto &v = doc_.Snapshot().ViewStateBackup;
    v[3] = View().CurrentPage;
    v[11] = View().CurrentLine;
    v[2] = View().CurrentStaff;
    v[8] = View().CurrentMeasure;
    MirrorPageStrip();
    bgVScroll_->setValue(std::max(1, bgVScroll_->minimum()));
    bgHScroll_->setValue(std::max(1, bgHScroll_->minimum()));
    // The canvas follows the bars even when their values did not change.
    bgVScroll_Change();
    bgHScroll_Change();
    DrawCurrentPage();
    bgPic_->setFocus();
    // The cursor goes onto the page shown, so the commands on "the current
    // measure" act on a measure the user sees.
    edit::PlaceInputCursorOnPage(Score(), View());
    ShowInputCursor();
}

void ScoreForm::SwitchPage(int16_t mode, int16_t index)
{
    // The canvas always keeps its image; only the page choice remains.
    (void)mode;
    Page_Click(index);
}

void ScoreForm::MoveCMD_Click(int16_t index)
{
    const int button = layout::MovePageStrip(View(), index);
    MirrorPageStrip();
    if (button > 0)
        Page_Click(int16_t(button));
}

void ScoreForm::Command2_Click()
{
    const double value = NumericValue(text2_->text());
    if (value >= 1 && value <= View().PageCount) {
        const int16_t page = model::RoundTo<int16_t>(value);
        View().CurrentPage = page;
        View().FirstPageButton = page;
        RefreshPageButtons();
        View().PageStrip.CheckedButton = 1;
        page_[1]->setChecked(true);
        SwitchPage(0, 1);
    } else {
        text2_->setText(QString::number(View().CurrentPage));
    }
}

void ScoreForm::Text2_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        Command2_Click();
}

void ScoreForm::TempoText_Change()
{
    const std::optional<int> tempo = edit::TempoWhileTyping(tempoText_->text().toStdString());
    if (tempo && *tempo != upDown1_->value()) {
        upDown1_->setValue(*tempo);
        UpDown1_Change();
    }
}

void ScoreForm::UpDown1_Change()
{
    const QString shown = QString::number(upDown1_->value());
    // Rewriting an equal text would only move the typing position.
    if (tempoText_->text() != shown)
        tempoText_->setText(shown);
    View().TempoText = shown.toStdString();
    const int tempo = upDown1_->value();
    RunEdit([this, tempo] { return edit::SetScoreTempo(Score(), View(), tempo); });
}

void ScoreForm::TempoText_LostFocus()
{
    const edit::BoxCheck c = edit::TempoOnLeave(tempoText_->text().toStdString(), upDown1_->value());
    if (tempoText_->text().toStdString() != c.Text)
        tempoText_->setText(QString::fromStdString(c.Text));
    if (c.Spin && *c.Spin != upDown1_->value())
        upDown1_->setValue(*c.Spin);
    View().TempoText = std::to_string(upDown1_->value());
    const int tempo = upDown1_->value();
    RunEdit([this, tempo] { return edit::SetScoreTempo(Score(), View(), tempo); });
}

void ScoreForm::ShowScoreTempo()
{
    const int tempo = Score().FileInfo.Tempo == 0 ? 120 : Score().FileInfo.Tempo;
    View().TempoText = std::to_string(tempo);
    tempoText_->setText(QString::number(tempo));
    // Set from code: no change event, so showing the tempo is no edit.
    upDown1_->setValue(tempo);
}

bool ScoreForm::eventFilter(QObject *watched, QEvent *event)
{
    // While the window plays, its canvas shows the playback's pictures, not
    // the page the clicks would be measured against: what the user does there
    // is ignored, so nothing is entered, selected or scrolled away.
    if (ScorePlays() && (watched == bgPic_ || watched == bgFrame_) && IsUserInput(event->type()))
        return true;
    if (watched == text2_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Text2_KeyPress(13);
            return true;
        }
    }
    if (event->type() == QEvent::Wheel &&
        (watched == bgPic_ || watched == bgFrame_ || watched == bgVScroll_ || watched == bgHScroll_)) {
        WheelScroll(*static_cast<QWheelEvent *>(event), watched == bgHScroll_);
        return true;
    }
    if (event->type() == QEvent::Resize && areaViewport_ && watched == areaViewport_) {
        FollowMainWindow(false);
        return false;
    }
    if (watched == bgPic_) {
        const QEvent::Type t = event->type();
        if (t == QEvent::Paint)
            DropPreview(); // nothing shows a ghost that no longer holds
        else if (t == QEvent::Leave || t == QEvent::WindowDeactivate || t == QEvent::Hide)
            DropPreview(PreviewLoss::Pointer);
    }
    if (watched == bgPic_ && CanvasMouseEvent(event))
        return true;
    if (watched == bgPic_ && CanvasKeyEvent(event))
        return true;
    return ScoreWindow::eventFilter(watched, event);
}

} // namespace tavrino::shell
