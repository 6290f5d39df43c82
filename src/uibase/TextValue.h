#pragma once

#include <QString>

namespace tavrino::shell {

// The numeric value of a box's text: its leading number (optional blanks, an
// optional sign, digits with an optional decimal part), 0 when there is none.
// "12abc" is 12, "abc" is 0, " -3.5x" is -3.5.
double NumericValue(const QString &text);

// A value written back into a box in plain decimal notation: whole numbers
// without a decimal point, others with as many digits as they need.
QString PlainNumberText(double value);

} // namespace tavrino::shell
