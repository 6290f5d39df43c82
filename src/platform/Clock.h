#pragma once

#include <cstdint>

namespace tavrino::platform {

// Returns once the steady millisecond clock has advanced by ms, dispatching
// pending window events meanwhile so the interface stays responsive. Other
// handlers may run (and close windows) during the wait: callers that touch a
// window afterwards hold it through a QPointer.
void Delay(int32_t ms);

} // namespace tavrino::platform
