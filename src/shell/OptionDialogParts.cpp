/*
 * Building blocks for the audio option dialogs: a right-aligned Apply, Cancel and Ok row whose
 * buttons are returned through references for the caller to connect, and a slider tip setter.
 */
#include "shell/OptionDialogParts.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>

namespace tavrino::shell {

QHBoxLayout *ApplyCancelOkRow(QWidget *parent, QPushButton *&apply, QPushButton *&cancel, QPushButton *&ok)
{
    apply = new QPushButton(QStringLiteral("Apply"), parent);
    cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    ok = new QPushButton(QStringLiteral("Ok"), parent);
    ok->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(cancel);
    row->addWidget(ok);
    return row;
}

void SetSliderTip(QSlider *slider, const QString &tip)
{
    slider->setToolTip(tip);
    // Only during a drag is the new tip shown at once at the cursor. Otherwise it is just stored
    // for the usual hover display.
    if (slider->isSliderDown())
        QToolTip::showText(QCursor::pos(), tip, slider);
}

} // namespace tavrino::shell
