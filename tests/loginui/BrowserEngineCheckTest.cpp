// When the login program can tell that the browser engine will refuse to
// start, so that it says so instead of ending unheard.
#include "loginui/BrowserEngineCheck.h"

#include <gtest/gtest.h>

using tavrino::shell::BrowserEngineRefusal;
using tavrino::shell::ProcessIds;

// Table-driven check of BrowserEngineRefusal: given the six process ids, whether the disabling
// variable is set, and the flag text, it gives a message when the engine would refuse and none
// otherwise.
TEST(BrowserEngineCheck, RefusedAsRootOrWithMixedIdsUnlessTheSandboxIsSwitchedOff)
{
    const ProcessIds user{1000, 1000, 1000, 1000, 1000, 1000};
    // Value-initialised, so all six ids are 0.
    const ProcessIds root{};
    struct Case
    {
        const char *what;
        ProcessIds ids;
        bool disableSet;
        QByteArray flags;
        bool refused;
    };
    // Only the exact "--no-sandbox" flag counts, even when tab-separated; "--no-sandboxes" does
    // not. Mixed ids are refused too, such as effective ids of 0 or a saved group of 0.
    const Case cases[] = {
        {"a user", user, false, {}, false},
        {"root", root, false, {}, true},
        {"root with other flags", root, false, "--disable-gpu --no-sandboxes", true},
        {"root, sandbox off by the variable", root, true, {}, false},
        {"root, sandbox off among the flags", root, false, "--disable-gpu\t--no-sandbox", false},
        {"setuid to root", {1000, 0, 0, 1000, 1000, 1000}, false, {}, true},
        {"a saved group of its own", {1000, 1000, 1000, 1000, 1000, 0}, false, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = BrowserEngineRefusal(c.ids, c.disableSet, c.flags);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            // Every refusal message names the sandbox.
            EXPECT_TRUE(refusal->contains(QStringLiteral("sandbox")));
        }
    }
}
