#pragma once

#include <QWidget>

namespace tavrino::audio {
class WavePlayer;
}

namespace tavrino::shell {

// The waveform of the wave player's view range, one lane per channel, with
// the selection shaded and the play position marked. Dragging selects.
class WaveView : public QWidget
{
    Q_OBJECT
public:
    explicit WaveView(audio::WavePlayer &player, QWidget *parent = nullptr);
    // Draws the view into painter's device of the given size (also the
    // benchmark's entry).
    void Draw(class QPainter &p, const QSize &size);
    // The frame under x.
    int64_t FrameAt(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(class QMouseEvent *event) override;
    void mouseMoveEvent(class QMouseEvent *event) override;

private:
    audio::WavePlayer &player_;
    int64_t anchor_ = 0;
};

// The level meter: a bar rising from the bottom, full at 32768.
class LevelMeter : public QWidget
{
    Q_OBJECT
public:
    explicit LevelMeter(QWidget *parent = nullptr);
    void SetLevel(int value);
    // The bar's rectangle inside the meter.
    QRect Bar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int value_ = 0;
    QRect bar_;
};

} // namespace tavrino::shell
