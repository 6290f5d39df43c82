#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavrino::shell {

// The user and group ids of a process: real, effective and saved.
struct ProcessIds
{
    unsigned realUser = 0, effectiveUser = 0, savedUser = 0;
    unsigned realGroup = 0, effectiveGroup = 0, savedGroup = 0;
};

ProcessIds CurrentProcessIds();

// Why the browser engine would refuse to start in a process with these ids,
// or nullopt. The engine shows the network's pages inside its sandbox and will
// not start as root, or with real, effective and saved ids that differ,
// unless the sandbox is switched off: by the variable QTWEBENGINE_DISABLE_SANDBOX
// (disableSandboxSet) or "--no-sandbox" among the engine's flags
// (QTWEBENGINE_CHROMIUM_FLAGS). This program never switches it off itself.
std::optional<QString> BrowserEngineRefusal(const ProcessIds &ids, bool disableSandboxSet,
                                            const QByteArray &engineFlags);

} // namespace tavrino::shell
