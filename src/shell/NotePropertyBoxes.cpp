/*
 * Implements the note-property range checks. Each check reads its box as a number and rewrites the
 * text only when the value is out of range. It then sets the spin button from the checked value.
 */
#include "shell/NotePropertyBoxes.h"

#include "model/Rounding.h"
#include "uibase/TextValue.h"
#include "uibase/UpDown.h"

#include <QLineEdit>

namespace tavrino::shell {

namespace {

constexpr int kDurationMax = 960;
constexpr int kDurationMin = 4;
constexpr int kVelocityMax = 127;
constexpr int kTimingLimit = 120;

double BoxValue(const QLineEdit *box)
{
    return NumericValue(box->text());
}

} // namespace

void CheckDurationBox(QLineEdit *box, UpDown *spin)
{
    // Two separate tests, each rereading the box. For example, "1000" becomes "960", and the
    // second test then reads 960 and leaves it alone.
    if (BoxValue(box) > kDurationMax)
        box->setText(QString::number(kDurationMax));
    if (BoxValue(box) < kDurationMin)
        box->setText(QString::number(kDurationMin));
    spin->setValue(model::RoundTo<int>(BoxValue(box)));
}

void CheckVelocityBox(QLineEdit *box, UpDown *spin)
{
    const double v = BoxValue(box);
    // Negative values also become 127, not 0: "-5" becomes "127".
    if (v < 0 || v > kVelocityMax)
        box->setText(QString::number(kVelocityMax));
    spin->setValue(model::RoundTo<int>(BoxValue(box)));
}

void CheckTimingBox(QLineEdit *box, UpDown *spin)
{
    // "+ 30" counts as 30: the sign is dropped before the blanks after it.
    QString text = box->text().trimmed();
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1).trimmed();
    double v = NumericValue(text);
    // Example: "+ 150" is trimmed to "150" and rewritten as "+120", and the spin button gets 120.
    // "-30" keeps its text, and the spin button gets -30.
    if (v > kTimingLimit) {
        box->setText(QStringLiteral("+%1").arg(kTimingLimit));
        v = kTimingLimit;
    } else if (v < -kTimingLimit) {
        box->setText(QString::number(-kTimingLimit));
        v = -kTimingLimit;
    }
    spin->setValue(model::RoundTo<int>(v));
}

} // namespace tavrino::shell
