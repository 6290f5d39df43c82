/*
 * Shows a panel across the canvas for editing, as draggable bars, the velocities of notes on the
 * staff under the cursor. Of finds the canvas's panel or creates one. Open loads the edit state
 * from the score, places the panel at the staff, and builds a background image holding a copy of
 * the staff strip. The paint and mouse handlers draw and drag the bars, the red average line and
 * the panel itself, leaving the values to the edit state. Apply runs the state's change as one
 * edit; Apply, Cancel and the x label all hide the panel.
 */
#include "scorewin/VelocityPanel.h"

#include "layout/PageFlow.h"
#include "model/Rounding.h"
#include "scorewin/ScoreForm.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace tavrino::shell {

namespace {

const QColor kTitleBlue(0, 0, 192);
const QColor kHandleBlue(0, 0, 255);
const QColor kBodyFill(160, 176, 255);

int Whole(double v)
{
    return model::RoundTo<int>(v);
}

QFont SmallFont(const QWidget &w)
{
    QFont f = w.font();
    f.setPixelSize(11);
    return f;
}

// The labels only show; the panel takes their pointer events itself.
QLabel *MakeLabel(QWidget &panel, const QString &name, const QString &text, const QColor &back,
                  const QColor &fore)
{
    auto *label = new QLabel(text, &panel);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, fore);
    label->setPalette(colours);
    label->setFont(SmallFont(panel));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

VelocityPanel *VelocityPanel::Of(ScoreForm &form, bool create)
{
    // Only direct children of the canvas are searched. When create is false, a missing panel gives
    // nullptr.
    if (auto *panel = form.bgPic()->findChild<VelocityPanel *>(QString(), Qt::FindDirectChildrenOnly))
        return panel;
    return create ? new VelocityPanel(form) : nullptr;
}

VelocityPanel::VelocityPanel(ScoreForm &form) : QWidget(form.bgPic()), form_(&form)
{
    // The panel stays hidden until Open. Mouse tracking delivers moves made without a button, so
    // the hover cursor can follow the pointer.
    setObjectName(QStringLiteral("CtrlPicture"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    hide();

    velocityLabel_ = MakeLabel(*this, QStringLiteral("VelocityLabel"), QString(), kTitleBlue, Qt::white);
    xLabel_ =
        MakeLabel(*this, QStringLiteral("XLabel"), QStringLiteral(" x"), QColor(192, 192, 192), Qt::black);

    velocityCMD_ = new QPushButton(QStringLiteral("설정"), this);
    velocityCMD_->setObjectName(QStringLiteral("VelocityCMD"));
    velocityCMD_->setGeometry(20, 198, 63, 21);
    connect(velocityCMD_, &QPushButton::clicked, this, [this] { Apply(); });
    velocityCancel_ = new QPushButton(QStringLiteral("취소"), this);
    velocityCancel_->setObjectName(QStringLiteral("VelocityCancel"));
    velocityCancel_->setGeometry(86, 198, 63, 21);
    // Cancel hides the panel without applying the state's changes.
    connect(velocityCancel_, &QPushButton::clicked, this, [this] { hide(); });
}

void VelocityPanel::Open()
{
    if (!form_)
        return;
    ScoreForm &f = *form_;
    const edit::VelocityTarget target = edit::VelocityTargetOf(f.View().CursorTag);
    // Staff positions for the current page are recalculated first, because the panel's top and the
    // staff copy both read LineStaffY.
    layout::CalcLineStaffY(f.Score(), f.View(), f.View().CurrentPage);
    state_.Open(f.Score(), f.View(), target);

    const float *staffTop = f.View().LineStaffY.Cell(target.Line, target.Staff);
    const int canvasHeight = f.bgPic()->height();
    // Without a LineStaffY cell for the target, the panel sits at the top. Otherwise it is moved
    // up until it fits: a staff top of 550 on a 600-high canvas gives a top of 600 - kHeight.
    int top = staffTop ? Whole(*staffTop) : 0;
    if (top + kHeight > canvasHeight)
        top = canvasHeight - kHeight;
    setGeometry(0, top, f.bgPic()->width(), kHeight);

    QString caption = QStringLiteral("음의 강약(Velocity) 조정 ") + QString::number(target.Staff) +
                      QStringLiteral("번째 보표상 모든 음표");
    // When there are more positions than bars, the caption says how many are hidden and left
    // unchanged.
    if (state_.Omitted > 0)
        caption += QStringLiteral("  (앞의 %1개 위치만 보입니다. 나머지 %2개 위치의 음은 바뀌지 않습니다)")
                       .arg(edit::kMaxVelocityBars)
                       .arg(state_.Omitted);
    velocityLabel_->setText(caption);
    velocityLabel_->setGeometry(0, 0, width() - 1, kTitleHeight);
    xLabel_->setGeometry(width() - kCloseWidth, 0, kCloseWidth, kTitleHeight);

    // The background is rebuilt at the panel's current size on every Open: white, a black bottom
    // border, then the staff strip.
    image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(Qt::white);
    {
        QPainter p(&image_);
        p.setPen(Qt::black);
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
    CopyStaffImage();
    show();
    raise();
    update();
}

// The staff under the bars is a copy of the canvas strip from ten steps
// above the staff's top line, so the bars stand over their notes.
void VelocityPanel::CopyStaffImage()
{
    ScoreForm &f = *form_;
    const QImage &canvas = f.bgPic()->Image();
    if (canvas.isNull())
        return;
    const model::ScoreStaff *staff = model::ItemAt(f.Score().StaffData, state_.Target.Staff);
    const float *staffTop = f.View().LineStaffY.Cell(state_.Target.Line, state_.Target.Staff);
    if (!staff || !staffTop)
        return;
    const int x0 = Whole(double(f.View().LeftMargin) * f.View().XUnit);
    const int ys = Whole(*staffTop + (double(staff->SpaceAbove) - 10.0) * f.View().StepHeight);
    const int h = Whole(state_.Scale.Length()) - 1;
    const int dy = Whole(state_.Scale.TopY) + 1;
    const QRect wanted(x0, ys, f.bgPic()->width() - x0, h);
    // Only the part of the strip inside the canvas is copied, and the destination keeps its
    // offset: with ys = -5 and source.y() = 0, the copy lands 5 rows below dy.
    const QRect source = wanted.intersected(canvas.rect());
    if (source.isEmpty())
        return;
    QPainter p(&image_);
    // Source mode replaces the pixels underneath rather than blending with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(source.x(), dy + source.y() - ys), canvas, source);
}

void VelocityPanel::Apply()
{
    if (form_) {
        ScoreForm &f = *form_;
        // The bars' change runs in the form's edit scope, giving one undo snapshot. The panel
        // hides even when the form is gone.
        f.RunEdit([&f, this] { return state_.Apply(f.Score()); });
    }
    hide();
}

QRect VelocityPanel::HandleRect(std::size_t bar) const
{
    // An out-of-range bar gives an empty rectangle, which contains no point.
    if (bar >= state_.Bars.size())
        return {};
    const edit::VelocityBar &b = state_.Bars[bar];
    return QRect(Whole(b.Left), Whole(state_.Scale.HandleTop(b.Value)), kHandleWidth,
                 Whole(state_.Scale.HandleHeight));
}

QRect VelocityPanel::AverageHandleRect() const
{
    return QRect(kAverageLeft, Whole(state_.AverageY - kAverageSize / 2.0), kAverageSize, kAverageSize);
}

void VelocityPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!image_.isNull())
        p.drawImage(0, 0, image_);
    const edit::VelocityScale &s = state_.Scale;
    const int topY = Whole(s.TopY);
    const int baseY = Whole(s.BaseY);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(kScaleX, topY, kScaleX, baseY);
    p.drawLine(kLineStartX, topY, width(), topY);
    p.drawLine(kLineStartX, baseY, width(), baseY);
    p.setFont(SmallFont(*this));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 30, 23, 11), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("127"));
    p.drawText(QRect(6, 162, 9, 15), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0"));

    for (std::size_t i = 0; i < state_.Bars.size(); ++i) {
        const QRect handle = HandleRect(i);
        const int h = Whole(s.BarHeight(state_.Bars[i].Value));
        // A bar of zero height is drawn as its handle only.
        if (h > 0) {
            p.setPen(kHandleBlue);
            p.setBrush(kBodyFill);
            p.drawRect(QRect(handle.left(), handle.bottom() + 1, kHandleWidth, h).adjusted(0, 0, -1, -1));
        }
        p.fillRect(handle, kHandleBlue);
        p.setPen(Qt::black);
        p.drawText(handle.left() - 2, baseY + 4, 40, 14, Qt::AlignLeft | Qt::AlignTop,
                   QString::number(state_.Bars[i].Value));
    }
    // The average line and its handle; the line is where the shift is read.
    const int avgY = Whole(state_.AverageY);
    p.setPen(QPen(Qt::red, 1));
    p.drawLine(kLineStartX, avgY, width(), avgY);
    p.fillRect(AverageHandleRect(), Qt::red);
}

void VelocityPanel::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The press is kept in global coordinates because dragging the title moves the panel, which
    // would shift local coordinates under the pointer.
    pressGlobal_ = event->globalPosition().toPoint();
    drag_ = Drag::None;
    if (event->button() != Qt::LeftButton)
        return;
    // The x label overlaps the right end of the title label, so it is tested first.
    if (xLabel_->geometry().contains(at)) {
        drag_ = Drag::Close;
    } else if (velocityLabel_->geometry().contains(at)) {
        drag_ = Drag::Panel;
        pressStart_ = float(y());
    } else if (AverageHandleRect().adjusted(-1, -1, 1, 1).contains(at)) {
        drag_ = Drag::Average;
        pressStart_ = state_.AverageY;
    } else {
        // The handle drawn last is on top; a little slack makes the thin
        // handles easier to catch.
        for (std::size_t i = state_.Bars.size(); i-- > 0;)
            if (HandleRect(i).adjusted(0, -2, 0, 2).contains(at)) {
                drag_ = Drag::Bar;
                dragBar_ = i;
                pressStart_ = float(HandleRect(i).top());
                break;
            }
    }
}

void VelocityPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Unless exactly the left button is held, a move only updates the cursor.
    if (event->buttons() != Qt::LeftButton) {
        UpdateHoverCursor(event->position().toPoint());
        return;
    }
    const float dy = float(event->globalPosition().toPoint().y() - pressGlobal_.y());
    switch (drag_) {
    case Drag::Bar:
        // The state takes the handle's new top and reports whether anything changed; the panel is
        // repainted only then.
        if (state_.DragBar(dragBar_, pressStart_ + dy))
            update();
        break;
    case Drag::Average:
        if (state_.MoveAverage(pressStart_ + dy))
            update();
        break;
    case Drag::Panel:
        move(x(), Whole(pressStart_ + dy));
        break;
    default:
        break;
    }
}

void VelocityPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag ends on any release, even a release of another button.
    const Drag drag = std::exchange(drag_, Drag::None);
    if (event->button() != Qt::LeftButton)
        return;
    if (drag == Drag::Average) {
        const float dy = float(event->globalPosition().toPoint().y() - pressGlobal_.y());
        if (state_.ReleaseAverage(pressStart_ + dy))
            update();
    } else if (drag == Drag::Close && xLabel_->geometry().contains(event->position().toPoint())) {
        hide();
    }
}

void VelocityPanel::UpdateHoverCursor(QPoint at)
{
    // The same slack as in mousePressEvent is used, so the cursor changes exactly where a press
    // would catch a handle.
    bool onHandle = AverageHandleRect().adjusted(-1, -1, 1, 1).contains(at);
    for (std::size_t i = 0; !onHandle && i < state_.Bars.size(); ++i)
        onHandle = HandleRect(i).adjusted(0, -2, 0, 2).contains(at);
    if (onHandle)
        setCursor(Qt::SizeVerCursor);
    else if (velocityLabel_->geometry().contains(at) && !xLabel_->geometry().contains(at))
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void ScoreForm::OpenVelocityEditor()
{
    // The panel is created on first use, and the same panel is reopened after that.
    VelocityPanel::Of(*this, true)->Open();
}

} // namespace tavrino::shell
