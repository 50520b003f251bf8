// QVUSB_SIM_CHIP=kxr8859: the board answers readbacks as the KXR8859 does.
#include <cstdlib>

#include "transport_fixture.h"

using namespace qvtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

class Kxr8859Board : public SimTransport {
protected:
    void SetUp() override {
        setenv("QVUSB_SIM_CHIP", "kxr8859", 1);
        SimTransport::SetUp();
        unsetenv("QVUSB_SIM_CHIP");
        open();
    }
    Bytes readback(std::uint8_t request) {
        Bytes reply;
        EXPECT_EQ(call({0x10, request}, &reply, 4), QV_USB_NO_ERROR) << lastText();
        return reply;
    }
};

TEST_F(Kxr8859Board, ReadbackRequestsGetTheChipsAnswers) {
    // (Register-7 fields) / 16: silicon revision, RSSI, readback not enabled.
    EXPECT_EQ(readback(0x1C), (Bytes{0x00, 0x00, 0x25, 0x06}));
    EXPECT_EQ(readback(0x1F), (Bytes{0x00, 0x00, 0x25, 0x06}));
    EXPECT_EQ(readback(0x14), (Bytes{0x00, 0x00, 0x02, 0x58}));
    EXPECT_EQ(readback(0x0C), (Bytes{0x00, 0x00, 0x00, 0x00}));
    // Register writes no longer answer readbacks.
    EXPECT_EQ(call({0x11, 0x72, 0x73, 0xF7, 0x4C}), QV_USB_NO_ERROR);
    EXPECT_EQ(readback(0x0C), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

} // namespace
