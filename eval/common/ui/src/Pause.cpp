/*
 * Blocks the calling thread for at least the given time.
 */
#include "kxevalui/Pause.h"

#include <thread>

namespace kxeval {

void SleepPause::wait(std::chrono::milliseconds ms)
{
    std::this_thread::sleep_for(ms);
}

}  // namespace kxeval
