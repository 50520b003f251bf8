/*
 * Blocks the calling thread for at least the time asked.
 */
#include "kxr8857ui/Pause.h"

#include <thread>

namespace kxr8857ui {

void SleepPause::wait(std::chrono::milliseconds ms)
{
    std::this_thread::sleep_for(ms);
}

}  // namespace kxr8857ui
