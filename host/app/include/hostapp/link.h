// The NvrMacDll calls the host makes, as one interface, so that the host's
// tasks run against the library in the program and against a scripted link
// in tests. Function-pointer arguments are those the scheduler runs.
#pragma once

#include <cstdint>
#include <span>

#include "hostapp/events.h"

namespace hostapp {

using TaskFn = std::int16_t (*)();
using UserEventFn = std::int32_t (*)();
// Receives each link event on the transport's polling thread.
using MacEventFn = void (*)(const MacEvent&);

class HostLink {
public:
    virtual ~HostLink() = default;

    // Opening and closing the link; owner is the window that owns the
    // library's message boxes.
    virtual int rpcInitialise(void* owner, MacEventFn onEvent) = 0;
    virtual int rpcShutdown() = 0;

    // The host-side scheduler.
    virtual void schedInitialise() = 0;
    virtual int schedAddTask(TaskFn task, std::int16_t delay) = 0;
    virtual void schedEnterMainLoop() = 0;
    virtual void schedSetUserEventHandler(UserEventFn handler) = 0;

    // Remote calls.
    virtual void schedInitialiseTarget() = 0;
    virtual std::uint32_t macGetSwVersion() = 0;
    virtual int macTxPacket(std::uint8_t destination, std::uint32_t acknowledge,
                            std::span<const std::uint8_t> data) = 0;
    virtual int macPurgePacket(std::uint8_t address) = 0;
    virtual std::uint16_t phyReadDutyCycle() = 0;
    virtual void ddResetTarget() = 0;
    virtual std::uint32_t ddReadEeWord(std::uint16_t address) = 0;
    virtual std::uint8_t ddReadEeByte(std::uint16_t address) = 0;
    virtual void ddWriteEeWord(std::uint16_t address, std::uint32_t word) = 0;
    virtual void ddWriteEeByte(std::uint16_t address, std::uint8_t value) = 0;
    virtual void ddEraseEePage(std::uint16_t address) = 0;
    virtual void ddEraseEeAll() = 0;

    // Whether the last remote call on the calling thread reached the board.
    virtual bool lastCallReachedBoard() = 0;
};

}  // namespace hostapp
