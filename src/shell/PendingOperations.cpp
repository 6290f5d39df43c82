// The operations the main window already dispatches and no feature serves
// yet. Remove a name here in the change that registers it.
#include "shell/OperationRegistry.h"

namespace tavrino::shell {

const QStringList &PendingOperations()
{
    static const QStringList names = {
        // Score editing: tools, marks and selections.
        QStringLiteral("KeyInput"),   QStringLiteral("스타카토처리"), QStringLiteral("테누토처리"),
        QStringLiteral("악센트처리"), QStringLiteral("잇단음처리"),   QStringLiteral("StemUp"),
        QStringLiteral("ShiftNote"),
    };
    return names;
}

} // namespace tavrino::shell
