/*
 * Draws the wave player's view range, turns mouse drags into the player's selection, and draws the
 * level meters. WaveView reads the view start, frame count, buffer, peaks and selection from the
 * player on every paint, and repaints whenever the player emits WaveChanged. A press stores the
 * anchor frame, and each move with the left button held sets the selection from that anchor to the
 * frame under the cursor. LevelMeter turns a value into its bar rectangle in SetLevel and rebuilds
 * that rectangle on resize.
 */
#include "audioui/WaveView.h"

#include "audio/WavePlayer.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tavrino::shell {

WaveView::WaveView(audio::WavePlayer &player, QWidget *parent) : QWidget(parent), player_(player)
{
    setMinimumHeight(160);
    // Draw fills the whole widget first, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&player_, &audio::WavePlayer::WaveChanged, this, qOverload<>(&QWidget::update));
}

int64_t WaveView::FrameAt(int x) const
{
    const int w = std::max(1, width());
    // x is clamped to 0..width, and the width is at least 1, so this never divides by zero.
    // Multiplying before dividing keeps precision: view start 1000, 8000 frames, width 400 and x
    // 100 give 1000 + 8000*100/400 = 3000.
    return player_.ViewStart() + player_.ViewFrames() * std::clamp(x, 0, w) / w;
}

void WaveView::Draw(QPainter &p, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    p.fillRect(0, 0, w, h, QColor(16, 40, 26));
    const audio::WaveBuffer &b = player_.Buffer();
    const int64_t start = player_.ViewStart();
    const int64_t frames = player_.ViewFrames();
    const int ch = b.Channels();
    if (frames > 0 && player_.SelEnd() > player_.SelStart()) {
        const int x0 = int((player_.SelStart() - start) * w / frames);
        const int x1 = int((player_.SelEnd() - start) * w / frames);
        p.fillRect(QRect(QPoint(std::max(0, x0), 0), QPoint(std::min(w, x1), h)), QColor(60, 90, 140));
    }
    const audio::WavePeaks &peaks = player_.Peaks();
    // Each channel gets an equal lane: a height of 160 with two channels gives lanes of 80,
    // centred at 40 and 120.
    const int lane = h / ch;
    p.setPen(QColor(120, 220, 140));
    QList<QLine> lines;
    lines.reserve(w * ch);
    for (int c = 0; c < ch; ++c) {
        const int mid = lane * c + lane / 2;
        p.drawLine(0, mid, w, mid);
        for (int x = 0; x < w && frames > 0; ++x) {
            const int64_t a = start + frames * x / w;
            // A column covers at least one frame, so a view zoomed in past one frame per pixel
            // still asks Range for a frame.
            const int64_t e = std::max(a + 1, start + frames * (x + 1) / w);
            int lo = 0;
            int hi = 0;
            peaks.Range(b, c, a, e, lo, hi);
            // Peaks are scaled to half a lane: hi 16384 in an 80-pixel lane is drawn 20 pixels
            // above the lane's centre.
            lines.append(QLine(x, mid - hi * (lane / 2) / 32768, x, mid - lo * (lane / 2) / 32768));
        }
    }
    p.drawLines(lines);
    if (player_.IsPlaying() && frames > 0) {
        const int x = int((player_.PlayPosition() - start) * w / frames);
        p.setPen(QColor(250, 230, 90));
        p.drawLine(x, 0, x, h);
    }
}

void WaveView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Draw(p, size());
}

void WaveView::mousePressEvent(QMouseEvent *event)
{
    anchor_ = FrameAt(int(event->position().x()));
    player_.SetSelection(anchor_, anchor_);
}

void WaveView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        player_.SetSelection(anchor_, FrameAt(int(event->position().x())));
}

LevelMeter::LevelMeter(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(18);
    setMinimumHeight(80);
}

void LevelMeter::SetLevel(int value)
{
    value_ = value;
    // Grows upward from the bottom edge: height = meter height x value / 32768.
    const int height = int(float(this->height()) * float(value) / 32768.0f);
    bar_ = QRect(0, this->height() - height, width(), height);
    update();
}

void LevelMeter::resizeEvent(QResizeEvent *)
{
    // The bar's rectangle depends on the meter's height, so it is rebuilt from the kept value.
    SetLevel(value_);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 30, 30));
    p.fillRect(bar_, value_ > 29000 ? QColor(230, 60, 50) : QColor(80, 210, 90));
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tavrino::shell
