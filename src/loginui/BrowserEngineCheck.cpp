/*
 * Reads the process's real, effective and saved user and group ids and tells from them and the
 * sandbox switches whether the browser engine would refuse to start, giving the message to show.
 */
#include "loginui/BrowserEngineCheck.h"

#include <QList>
#include <unistd.h>

namespace tavrino::shell {

ProcessIds CurrentProcessIds()
{
    uid_t ru = 0, eu = 0, su = 0;
    gid_t rg = 0, eg = 0, sg = 0;
    ::getresuid(&ru, &eu, &su);
    ::getresgid(&rg, &eg, &sg);
    return {ru, eu, su, rg, eg, sg};
}

std::optional<QString> BrowserEngineRefusal(const ProcessIds &ids, bool disableSandboxSet,
                                            const QByteArray &engineFlags)
{
    // Either switch alone lets the engine start whatever the ids; the flags are split on
    // normalised whitespace, so "--no-sandbox" counts only as a whole flag.
    if (disableSandboxSet || engineFlags.simplified().split(' ').contains(QByteArrayLiteral("--no-sandbox")))
        return std::nullopt;
    const bool sameUser = ids.realUser == ids.effectiveUser && ids.realUser == ids.savedUser;
    const bool sameGroup = ids.realGroup == ids.effectiveGroup && ids.realGroup == ids.savedGroup;
    if (sameUser && sameGroup && ids.realUser != 0)
        return std::nullopt;
    return QStringLiteral("브라우저 엔진이 시작을 거부했습니다: 관리자(root) 권한이나 setuid로는 보호 "
                          "모드(sandbox) 없이 시작하지 않습니다. 일반 사용자로 실행하시기 바랍니다");
}

} // namespace tavrino::shell
