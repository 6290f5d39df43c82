/*
 * Builds a pair of arrow buttons stacked with no spacing, each click calling step. The value stays
 * within [min_, max_] through the constructor, setValue and step. Only step emits valueChanged.
 */
#include "uibase/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavrino::shell {

UpDown::UpDown(int minimum, int maximum, int value, QWidget *parent)
    : QWidget(parent), min_(minimum), max_(maximum), value_(std::clamp(value, minimum, maximum))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up_, down_}) {
        b->setFixedSize(16, 11);
        // Holding an arrow repeats clicked, so the value keeps stepping.
        b->setAutoRepeat(true);
        // Clicking an arrow leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setValue(int v)
{
    value_ = std::clamp(v, min_, max_);
}

void UpDown::step(int direction)
{
    // Any positive direction steps +1; zero or negative steps −1.
    const int next = std::clamp(value_ + (direction > 0 ? 1 : -1), min_, max_);
    // At either bound the value does not move and no signal is sent.
    if (next == value_)
        return;
    value_ = next;
    emit valueChanged(value_);
}

} // namespace tavrino::shell
