// The waits of the connect sequence go through this, so tests can record them
// instead of sleeping.
#pragma once

#include <chrono>

namespace kxeval {

class Pause {
public:
    virtual ~Pause() = default;
    virtual void wait(std::chrono::milliseconds ms) = 0;
};

// Blocks the calling thread for the given time.
class SleepPause final : public Pause {
public:
    void wait(std::chrono::milliseconds ms) override;
};

}  // namespace kxeval
