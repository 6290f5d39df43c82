/*
 * Sets the slider's tooltip and, while the user drags, shows the new text at the cursor at once.
 */
#include "audioui/SliderTip.h"

#include <QCursor>
#include <QSlider>
#include <QToolTip>

namespace tavrino::shell {

void SetSliderTip(QSlider *slider, const QString &tip)
{
    slider->setToolTip(tip);
    if (slider->isSliderDown())
        QToolTip::showText(QCursor::pos(), tip, slider);
}

} // namespace tavrino::shell
