// A board whose readback is the simulated KXR8857 chip, without the USB link:
// the calibration logic's tests run its sequences against a chip that
// remembers what it was sent. The link can be made to drop after n calls.
#pragma once

#include <vector>

#include "boardsim/chip_model.h"
#include "kxeval/board.h"

namespace kxr8857::test {

class ChipBoard final : public kxeval::IBoard {
public:
    bool writeRegister(std::uint32_t word) override {
        if (!alive()) return false;
        words.push_back(word);
        regs[word & 15u] = word;
        chip.received(word, regs);
        return true;
    }
    kxeval::ReadResult readRegister(std::uint32_t request) override {
        if (!alive()) return {};
        ++reads;
        return {chip.readback(static_cast<std::uint8_t>(request), regs), true};
    }
    void chipSelect(bool) override {}
    bool openLink() override { return true; }
    void initialiseTarget() override {}
    void closeLink() override {}

    boardsim::ChipModel chip;
    boardsim::ChipModel::Registers regs{};
    std::vector<std::uint32_t> words;
    int reads = 0;
    int callsLeft = -1;  // calls before the link drops; -1 never

private:
    bool alive() {
        if (callsLeft == 0) return false;
        if (callsLeft > 0) --callsLeft;
        return true;
    }
};

}  // namespace kxr8857::test
