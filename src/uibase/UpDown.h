#pragma once

#include <QWidget>

class QToolButton;

namespace tavrino::shell {

// A spin button beside a text box: two arrows stepping a value of its own
// within a range. It keeps its value apart from the box, which it writes only
// through valueChanged, so box and arrows can disagree until the next step.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, int value, QWidget *parent = nullptr);

    int value() const { return value_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // Sets the value from code (clamped into the range) without a change event.
    void setValue(int v);

    // One press of an arrow: +1 up, -1 down; raises valueChanged when the value moved.
    void step(int direction);

signals:
    void valueChanged(int value);

private:
    int min_;
    int max_;
    int value_;
    QToolButton *up_ = nullptr;
    QToolButton *down_ = nullptr;
};

} // namespace tavrino::shell
