// HostLink over NvrMacDll: the calls the host program makes, one for one.
#pragma once

#include "host/nvrmac_eeprom.h"
#include "hostapp/link.h"

namespace hostapp {

// Adapts the HostLink interface to the library by plain forwarding. The event callback is not a
// member but process-wide in the implementation, so a second instance calling rpcInitialise
// replaces the callback of the first.
class NvrMacLink : public HostLink {
public:
    int rpcInitialise(void* owner, MacEventFn onEvent) override;
    int rpcShutdown() override;

    void schedInitialise() override;
    int schedAddTask(TaskFn task, std::int16_t delay) override;
    void schedEnterMainLoop() override;
    void schedSetUserEventHandler(UserEventFn handler) override;

    void schedInitialiseTarget() override;
    std::uint32_t macGetSwVersion() override;
    int macTxPacket(std::uint8_t destination, std::uint32_t acknowledge,
                    std::span<const std::uint8_t> data) override;
    int macPurgePacket(std::uint8_t address) override;
    std::uint16_t phyReadDutyCycle() override;
    void ddResetTarget() override;
    std::uint32_t ddReadEeWord(std::uint16_t address) override;
    std::uint8_t ddReadEeByte(std::uint16_t address) override;
    void ddWriteEeWord(std::uint16_t address, std::uint32_t word) override;
    void ddWriteEeByte(std::uint16_t address, std::uint8_t value) override;
    void ddEraseEePage(std::uint16_t address) override;
    void ddEraseEeAll() override;

    // Ask right after the call in question and on the same thread, before another remote call
    // replaces the answer.
    bool lastCallReachedBoard() override;

private:
    // Carries the ddReadEe, ddWriteEe and ddErase calls; the other methods call the library
    // directly.
    host::NvrMacEeprom eeprom_;
};

}  // namespace hostapp
