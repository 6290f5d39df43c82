// The operations the main window already dispatches and no feature serves
// yet. Remove a name here in the change that registers it.
#include "shell/OperationRegistry.h"

namespace tavrino::shell {

const QStringList &PendingOperations()
{
    static const QStringList names = {
        // Score editing: tools, marks and selections.
        QStringLiteral("KeyInput"),
        QStringLiteral("ShiftNote"),
    };
    return names;
}

} // namespace tavrino::shell
