#pragma once

// A window keeps its controls private and gives each the name of the member
// that holds it, so that tests (and anything else outside) find a control by
// that name (QObject::findChild) instead of reaching into the window. A row
// of controls held in an array is named "Member_index".

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace tavrino::shell {

inline void NameControls(std::initializer_list<std::pair<QObject *, const char *>> controls)
{
    for (const auto &[control, name] : controls)
        if (control)
            control->setObjectName(QString::fromLatin1(name));
}

// Names each control of the array that exists (arrays indexed from 1 leave
// slot 0 empty).
template <typename T, std::size_t N>
void NameControlArray(const std::array<T *, N> &controls, const char *name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (controls[i])
            controls[i]->setObjectName(QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i));
}

} // namespace tavrino::shell
