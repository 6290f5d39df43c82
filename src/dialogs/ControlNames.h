#pragma once

// Each dialog names its controls after their members (the names tests reach
// them by); a control of an array is "<member>_<index>", by the index the
// dialog's own code uses for it.

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>

namespace tavrino::shell {

// Names the controls of `controls` "<name>_<index>"; empty entries stay empty.
template <typename T, std::size_t N> void NameEach(const std::array<T *, N> &controls, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (controls[i])
            controls[i]->setObjectName(name + QLatin1Char('_') + QString::number(i));
}

} // namespace tavrino::shell
