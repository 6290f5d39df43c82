#pragma once

// A menu item as a user reaches it: through the captions of its menus.

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <initializer_list>

namespace tavrino::test {

// The item at the end of the captions' path from the menu bar; null when a
// caption is missing.
inline QAction *MenuItem(const QMenuBar &bar, std::initializer_list<const char *> path)
{
    QList<QAction *> actions = bar.actions();
    QAction *found = nullptr;
    for (const char *caption : path) {
        found = nullptr;
        for (QAction *a : actions)
            if (a->text() == QString::fromUtf8(caption))
                found = a;
        if (!found)
            return nullptr;
        if (found->menu())
            actions = found->menu()->actions();
    }
    return found;
}

} // namespace tavrino::test
