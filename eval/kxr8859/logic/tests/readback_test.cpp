/*
 * Reads values back from a recording USB board and from a simulated chip on a parallel port, and
 * turns them into the texts shown. A test picks a readback kind on the model, calls readback with
 * the boards, and checks both the request that went out and the decoded result. The chosen entry
 * in boards_ decides which board is used, and the tests change it midway to compare the two.
 * Direct register writes take the same route but use the typed text in place of the model.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kx/sim_chip.h"
#include "kxeval/testing/recording_board.h"
#include "kxr8859/readback.h"
#include "support.h"

namespace {

using kx::parport::ChipWord;
using kx::parport::ReadbackModel;
using kx::parport::SimulatedBus;
using kx::parport::SimulatedChip;
using kxr8859::F;
using kxr8859::Model;
using namespace kxr8859::test;

// The silicon code is shown in hex: 9478 is 0x2506 and 9480 is 0x2508. The voltages scale
// differently, so 211 and 421 both mean 10 V. Type 4 has no text and gives an empty line.
TEST(Kxr8859Readback, Decoding) {
    struct Case {
        int type;
        std::uint32_t word;
        const char* line;
    };
    const Case cases[] = {
        {0, 600, "RSSI Level is -15.0 dBm"},   {0, 100, "RSSI Level is 2.5 dBm"},
        {0, 1500, "RSSI Level is -58.0 dBm"},  {1, 211, "Vdd is 10.000 Volts"},
        {2, 200, "Temperature is -74 \u00B0C"}, {3, 421, "ADC Value is 10.000 Volts"},
        {4, 1234, ""},                         {5, 9478, "Silicon Code is 2506h"},
        {5, 9480, "Silicon Code is 2508h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(kxr8859::decodeReadback(c.type, c.word), c.line);
    }
}

// Members are built in the order declared: the port needs the bus, and boards_ keeps pointers to
// both boards, so it has to follow them. answers_ is shared with the chip, which lets a test set a
// reply after the chip exists.
class Kxr8859ReadbackBoards : public ::testing::Test {
protected:
    void SetUp() override { bus_.attach(0x378, chip_); }

    SimulatedBus bus_{{0x378}};
    std::shared_ptr<ReadbackModel> answers_ = std::make_shared<ReadbackModel>();
    std::shared_ptr<SimulatedChip> chip_ = std::make_shared<SimulatedChip>(answers_);
    kxeval::ParallelPortBoard port_{kx::parport::kKxr8859Board, 0x378, kx::parport::PortLayer(bus_)};
    kxeval::testing::RecordingBoard usb_{true};
    kxr8859::Boards boards_{kxr8859::kUsbEntry, &usb_, &port_};
    kxr8859::PortState state_;
    Model model_ = started();
};

TEST_F(Kxr8859ReadbackBoards, SiliconRevisionNamesTheDeviceOnBothBoards) {
    ASSERT_TRUE(kxr8859::chooseReadbackKind(model_, 5));
    usb_.readAnswer = 9478;
    auto r = kxr8859::readback(model_, boards_, state_);
    // The request is the enable bit 16 plus mode 3 times 4, which makes 28.
    EXPECT_EQ(usb_.calls.back(), "read 28");  // enable, mode 3, ADC 0
    EXPECT_EQ(r.raw, "9478");
    EXPECT_EQ(r.decoded, "Silicon Code is 2506h");
    EXPECT_EQ(r.labelRev, std::optional<std::string>("2506"));
    EXPECT_EQ(r.devInUse, std::optional<std::string>("KXR8859"));

    // A fresh model, so the device name checked below can only come from the parallel port
    // readback.
    Model fresh = started();
    boards_.chosen = kxr8859::kParallelPortEntry;
    ASSERT_TRUE(kxr8859::chooseReadbackKind(fresh, 5));
    r = kxr8859::readback(fresh, boards_, state_);
    ASSERT_FALSE(chip_->words().empty());
    // The same request 28 as over USB, shifted up by four with register number 7 in the low bits:
    // 28 x 16 + 7 = 455 = 0x1C7, sent as a 16-bit word.
    EXPECT_EQ(chip_->words().back(), (ChipWord{16, 0x1C7}));
    EXPECT_EQ(r.decoded, "Silicon Code is 2506h");
    EXPECT_EQ(r.devInUse, std::optional<std::string>("KXR8859"));
    EXPECT_EQ(fresh.values.deviceName, "KXR8859");
}

// 9479 is 0x2507, between the two codes decoded above. The revision label still shows what was
// read, while the decoded line stays empty and the device reads "Check Readback".
TEST_F(Kxr8859ReadbackBoards, InvalidSiliconWarnsAndKeepsTheDevice) {
    kxr8859::chooseReadbackKind(model_, 5);
    usb_.readAnswer = 9479;
    const auto r = kxr8859::readback(model_, boards_, state_);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text.rfind("Warning - not a valid readback code.", 0), 0u);
    EXPECT_EQ(r.decoded, "");
    EXPECT_EQ(r.labelRev, std::optional<std::string>("2507"));
    EXPECT_EQ(r.devInUse, std::optional<std::string>("Check Readback"));
}

// Without a chosen kind the mode and ADC fields are 0, so the request is 0x10 alone and the answer
// is decoded as RSSI. The revision label is left unset because this is no silicon readback.
TEST_F(Kxr8859ReadbackBoards, BeforeAnyChoiceItReadsRssiOnThePort) {
    boards_.chosen = kxr8859::kParallelPortEntry;
    answers_->set(0x10, 600);  // enable alone: mode 0, ADC 0
    const auto r = kxr8859::readback(model_, boards_, state_);
    EXPECT_EQ(r.raw, "600");
    EXPECT_EQ(r.decoded, "RSSI Level is -15.0 dBm");
    EXPECT_FALSE(r.labelRev.has_value());
}

// With the link down a reply still comes back, and it looks like data. The reached flag has to be
// checked before decoding, or the request number would be shown as a reading.
TEST_F(Kxr8859ReadbackBoards, ReadbackThatDidNotReachTheBoardIsNotDecoded) {
    kxr8859::chooseReadbackKind(model_, 5);
    usb_.linkUp = false;  // the link-down reply is the request itself
    const auto r = kxr8859::readback(model_, boards_, state_);
    EXPECT_FALSE(r.reached);
    EXPECT_EQ(r.raw, "");
    EXPECT_EQ(r.decoded, "");
    EXPECT_FALSE(r.devInUse.has_value());
    EXPECT_EQ(model_.values.deviceName, "Check Readback");
    ASSERT_EQ(r.messages.size(), 1u);
}

// The ADC field is 1 in both loads and only R0Rx differs, so in receive the box is shown as off in
// spite of the field. The toggle then changes bit 8 of register 8: 0x8 when off, 0x108 when on.
TEST_F(Kxr8859ReadbackBoards, LoadWritesNothingAndTheToggleWritesRegisterEight) {
    model_.fields.set(F::R8AdcEnable, 1);
    model_.fields.set(F::R0Rx, 1);
    auto l = kxr8859::readbackOnLoad(model_);
    EXPECT_FALSE(l.adcEnabled);
    EXPECT_TRUE(l.adcToggle);
    EXPECT_TRUE(usb_.calls.empty());

    model_.fields.set(F::R0Rx, 0);
    l = kxr8859::readbackOnLoad(model_);
    EXPECT_TRUE(l.adcEnabled);
    const auto w = kxr8859::adcToggle(model_, false, boards_, state_);
    EXPECT_EQ(w.word, std::optional<std::uint32_t>(0x8));
    EXPECT_EQ(kxr8859::adcToggle(model_, true, boards_, state_).word, std::optional<std::uint32_t>(0x108));
}

// Text is read as hex with or without 0x, and leading zeros do not matter. "0xzz" has no usable
// digit and is sent as 0. Both boards must receive the same five words in the same order.
TEST_F(Kxr8859ReadbackBoards, DirectRegisterBoxesAndWritesOnBothBoards) {
    // The boxes as the direct register window shows them at start-up.
    std::array<std::string, kxr8859::kDirectRegisters> boxes;
    boxes[7] = "007";
    boxes[8] = "00008";
    boxes[10] = caption(model_, 10);

    for (int board : {kxr8859::kUsbEntry, kxr8859::kParallelPortEntry}) {
        SCOPED_TRACE(board);
        boards_.chosen = board;
        EXPECT_EQ(kxr8859::directWrite(boxes[10], boards_, state_).word, std::optional<std::uint32_t>(0xAA2A));
        EXPECT_EQ(kxr8859::directWrite(boxes[7], boards_, state_).word, std::optional<std::uint32_t>(7));
        EXPECT_EQ(kxr8859::directWrite(boxes[8], boards_, state_).word, std::optional<std::uint32_t>(8));
        EXPECT_EQ(kxr8859::directWrite("0x80000008", boards_, state_).word,
                  std::optional<std::uint32_t>(0x80000008u));
        EXPECT_EQ(kxr8859::directWrite("0xzz", boards_, state_).word, std::optional<std::uint32_t>(0));
    }
    EXPECT_EQ(usb_.reached, (std::vector<std::uint32_t>{0xAA2A, 7, 8, 0x80000008u, 0}));
    EXPECT_EQ(chip_->words(), (std::vector<ChipWord>{{32, 0xAA2A}, {32, 7}, {32, 8}, {32, 0x80000008u}, {32, 0}}));
    // The captions and fields stay as they were.
    EXPECT_EQ(caption(model_, 10), "0x0AA2A");

    // Too short: nothing is written.
    const auto calls = usb_.calls.size();
    // Switches back to USB, since the loop ended on the parallel port and the call count compared
    // below is the USB board's.
    boards_.chosen = kxr8859::kUsbEntry;
    EXPECT_FALSE(kxr8859::directWrite("0", boards_, state_).word.has_value());
    EXPECT_EQ(usb_.calls.size(), calls);

    // No entry chosen (the list's text edited): over USB.
    boards_.chosen = -1;
    EXPECT_TRUE(kxr8859::directWrite("0x5", boards_, state_).reached);
    EXPECT_EQ(usb_.reached.back(), 5u);
}

}  // namespace
