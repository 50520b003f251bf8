// QVUSB_SIM_CHIP=kxr8879: the board files a register word by its bits 0-1, so
// the transmitter's R, N, Mod and Function land in registers 0-3.
#include <cstdlib>

#include "transport_fixture.h"

using namespace qvtest;

namespace {

class Kxr8879Board : public SimTransport {
protected:
    void SetUp() override {
        setenv("QVUSB_SIM_CHIP", "kxr8879", 1);
        SimTransport::SetUp();
        unsetenv("QVUSB_SIM_CHIP");
        open();
    }
};

TEST_F(Kxr8879Board, WordsAreFiledByTheirLowTwoBits) {
    // Mod with a wide deviation: bits 2-3 are set, yet it is register 2.
    for (std::vector<std::uint8_t> w : {std::vector<std::uint8_t>{0x00, 0x08, 0x60, 0x00},
                                        {0x00, 0x3A, 0xE2, 0xA9}, {0x00, 0x08, 0x5F, 0x0E},
                                        {0x40, 0x55, 0xA0, 0x8F}}) {
        w.insert(w.begin(), 0x11);
        EXPECT_EQ(call(w), QV_USB_NO_ERROR) << lastText();
    }
    EXPECT_EQ(board->chipRegister(0), 0x86000u);
    EXPECT_EQ(board->chipRegister(1), 0x3AE2A9u);
    EXPECT_EQ(board->chipRegister(2), 0x85F0Eu);
    EXPECT_EQ(board->chipRegister(3), 0x4055A08Fu);
    EXPECT_EQ(board->chipRegister(14), 0u);
}

} // namespace
