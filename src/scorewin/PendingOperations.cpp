// The operations the main window already dispatches and no feature serves
// yet. Remove a name here in the change that registers it.
#include "scorewin/OperationRegistry.h"

namespace tavrino::shell {

const QStringList &PendingOperations()
{
    static const QStringList names;
    return names;
}

} // namespace tavrino::shell
