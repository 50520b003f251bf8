// How long a test waits for what must happen before it gives up. For every
// test program (kx_test_main puts this folder on its include path), with or
// without the link.
#pragma once

#include <chrono>

namespace kxtest {

// Never reached unless the code is at fault, whatever the load: no test passes
// or fails by what the clock read. A wait bounded by it only turns a hang into
// a failure.
inline constexpr std::chrono::milliseconds kHangGuard = std::chrono::seconds(30);

} // namespace kxtest
