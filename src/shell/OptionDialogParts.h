#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QSlider;
class QWidget;

namespace tavrino::shell {

// The "Apply", "Cancel" and "Ok" row of the audio option dialogs, right-aligned.
QHBoxLayout *ApplyCancelOkRow(QWidget *parent, QPushButton *&apply, QPushButton *&cancel, QPushButton *&ok);

// A slider's tip text, shown at once while the slider is being dragged.
void SetSliderTip(QSlider *slider, const QString &tip);

} // namespace tavrino::shell
