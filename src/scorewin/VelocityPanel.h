#pragma once

// The velocity editor: a panel laid over the page canvas across one line of
// one staff. Under a copy of that staff's image each note position has a
// bar as high as its velocity; its handle drags the bar, the red average
// handle shifts every bar at once, "설정" writes the bars into the notes
// (one undoable edit) and "취소" or the close box put it away unchanged.
// The state and its arithmetic live in edit/VelocityBars.h; the panel draws
// it and turns the pointer into panel pixels.

#include "edit/VelocityBars.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstddef>

class QLabel;
class QPushButton;

namespace tavrino::shell {

class ScoreForm;

class VelocityPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 227;
    static constexpr int kTitleHeight = 13;
    static constexpr int kCloseWidth = 19;
    static constexpr int kScaleX = 24;     // the vertical scale line
    static constexpr int kLineStartX = 20; // left end of the limit lines
    static constexpr int kHandleWidth = 13;
    static constexpr int kAverageLeft = 14;
    static constexpr int kAverageSize = 9;

    // The window's panel, made on first use when `create`.
    static VelocityPanel *Of(ScoreForm &form, bool create);

    // Opens (or rebuilds) the panel on the input cursor's staff and line.
    void Open();
    // "설정": the bars go into the notes; the panel hides.
    void Apply();

    // The bars, their scale and the average line.
    const edit::VelocityEditorState &State() const { return state_; }

    // Where things are, panel pixels (for the pointer and for tests).
    QRect HandleRect(std::size_t bar) const;
    QRect AverageHandleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    explicit VelocityPanel(ScoreForm &form);
    void CopyStaffImage();
    void UpdateHoverCursor(QPoint at);

    enum class Drag { None, Bar, Average, Panel, Close };

    QPointer<ScoreForm> form_;
    edit::VelocityEditorState state_;
    QLabel *velocityLabel_ = nullptr; // title bar; drags the panel
    QLabel *xLabel_ = nullptr;        // close box
    QPushButton *velocityCMD_ = nullptr;
    QPushButton *velocityCancel_ = nullptr;
    QImage image_; // background and the staff strip, kept between paints
    Drag drag_ = Drag::None;
    std::size_t dragBar_ = 0;
    QPoint pressGlobal_;
    float pressStart_ = 0.0f; // handle top, average line y or panel top at the press
};

} // namespace tavrino::shell
