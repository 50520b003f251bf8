// How long a test waits for what must happen before it gives up. Any test
// program may include it (kx_test_main carries this folder).
#pragma once

#include <chrono>

namespace kxtest {

// Never reached unless the code is at fault, whatever the load: no test
// passes or fails by what the clock read.
inline constexpr std::chrono::milliseconds kHangGuard = std::chrono::seconds(30);

}  // namespace kxtest
