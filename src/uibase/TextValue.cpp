#include "uibase/TextValue.h"

namespace tavrino::shell {

double NumericValue(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    // Only ASCII 0–9 count, since isDigit also accepts digits of other scripts.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        int j = i + 1;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            ++j;
            digits = true;
        }
        i = j;
    }
    // A lone sign, a lone "." or "-." has no digits and gives 0.
    if (!digits)
        return 0.0;
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

QString PlainNumberText(double value)
{
    // With 'g' and 15 significant digits, 2.0 becomes "2" and 0.1 becomes "0.1".
    return QString::number(value, 'g', 15);
}

} // namespace tavrino::shell
