#pragma once

// Windows keep their controls to themselves; a test reaches one by the name
// the window gives it (its object name), as a user reaches it by its place.
// A missing control fails the test where it is asked for instead of crashing
// it on a null pointer later.

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace tavrino::test {

template <typename T> T *Control(const QObject &window, const QString &name)
{
    T *control = window.findChild<T *>(name);
    if (!control)
        throw std::runtime_error("no control named " + name.toStdString() + " of the asked type");
    return control;
}

} // namespace tavrino::test
