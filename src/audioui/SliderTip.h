#pragma once

#include <QString>

class QSlider;

namespace tavrino::shell {

// A slider's tip text, shown at once while the slider is being dragged.
void SetSliderTip(QSlider *slider, const QString &tip);

} // namespace tavrino::shell
