/*
 * Checks register writes from the model down to the board: writeRegister sends to a parallel port
 * board on a simulated bus, or to a recording board on the USB entry. Tests fill the shared
 * fixture's model, call write() with a selector, then look at the bytes on the bus, the words the
 * simulated chip took and what changed in the model. The port path sends the word the fields hold,
 * while the USB path sends the caption's word, so tests set the two differently.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kx/sim_chip.h"
#include "kxeval/testing/recording_board.h"
#include "kxr8859/write_register.h"

namespace {

using kx::parport::Access;
using kx::parport::ChipWord;
using kx::parport::SimulatedBus;
using kx::parport::SimulatedChip;
using kxr8853::F;

// Sets register `reg`'s fields so that its word is `word` (the address bits
// come from the register number).
void setWord(kxr8853::Model& m, int reg, std::uint32_t word)
{
    const auto& fields = m.fields.layout().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].reg != reg)
            continue;
        // Shifting down and masking takes one field's bits out of the word. A failed ASSERT leaves
        // only this helper, so the calling test would carry on with a half-filled model.
        ASSERT_TRUE(m.fields.set(i, (word >> fields[i].firstBit) & fields[i].maxValue()));
    }
    // Fails when the word has bits that no field covers, or the address bits of another register:
    // 0x0000023D needs register 13, its low four bits being 0xD.
    ASSERT_EQ(m.fields.word(reg), word);
}

std::vector<std::uint8_t> dataBytes(const SimulatedBus& bus)
{
    std::vector<std::uint8_t> out;
    for (const Access& a : bus.accesses())
        if (a.kind == Access::Out && a.address == 0x378)
            out.push_back(a.value);
    return out;
}

class PortWrite : public ::testing::Test {
protected:
    void SetUp() override { bus_.attach(0x378, chip_); }

    kxeval::WriteResult write(std::uint8_t selector)
    {
        model_.selector = selector;
        return kxr8859::writeRegister(model_, boards_, state_);
    }

    // Declaration order matters: port_ is built on bus_, and boards_ keeps the addresses of usb_
    // and port_, so those come first and are destroyed after it.
    SimulatedBus bus_{{0x378}};
    std::shared_ptr<SimulatedChip> chip_ = std::make_shared<SimulatedChip>();
    kxeval::ParallelPortBoard port_{kx::parport::kKxr8859Board, 0x378, kx::parport::PortLayer(bus_)};
    kxeval::testing::RecordingBoard usb_{true};
    kxr8859::Boards boards_{kxr8859::kParallelPortEntry, &usb_, &port_};
    kxr8859::PortState state_;
    kxr8853::Model model_;
};

TEST_F(PortWrite, RegisterZeroWordGoesOutBitByBitAndIntoTheCaption)
{
    setWord(model_, 0, 0x7273F740);
    model_.display.captions[0].pending = true;
    const kxeval::WriteResult r = write(0);
    EXPECT_TRUE(r.reached);

    // The port starts at 0x08. Each bit then takes three writes, with data in bit 1 and the clock
    // pulsed in bit 0: bit 31 is 0 and gives 08 09 08, bit 30 is 1 and gives 0A 0B 0A.
    std::vector<std::uint8_t> expected{0x08};
    for (int bit = 31; bit >= 0; --bit) {
        const std::uint8_t d = static_cast<std::uint8_t>(((0x7273F740u >> bit) & 1u) * 2u);
        expected.insert(expected.end(), {static_cast<std::uint8_t>(0x08 + d), static_cast<std::uint8_t>(0x09 + d),
                                         static_cast<std::uint8_t>(0x08 + d)});
    }
    // After the last bit, 0x0C raises bit 2 for one write and the port returns to 0x08; 1 + 96 + 4
    // = 101 bytes in all.
    expected.insert(expected.end(), {0x08, 0x0C, 0x08, 0x08});
    EXPECT_EQ(dataBytes(bus_), expected);
    EXPECT_EQ(chip_->words(), (std::vector<ChipWord>{{32, 0x7273F740}}));
    EXPECT_EQ(model_.display.captions[0].text, "0x7273F740");
    EXPECT_FALSE(model_.display.captions[0].pending);
    EXPECT_TRUE(usb_.reached.empty());
}

// The word is rebuilt from the fields, whatever the caption showed before.
TEST_F(PortWrite, CaptionsShowTheWordSent)
{
    struct Case {
        int reg;
        std::uint32_t word;
        const char* caption;
    };
    // Register 0 shows eight hex digits and registers 9, 12 and 13 show five, padded with zeros,
    // so 0x23D reads 0x0023D.
    const Case cases[] = {
        {12, 0x0000000C, "0x0000C"},
        {0, 0x80000000, "0x80000000"},
        {0, 0xFFFFFFF0, "0xFFFFFFF0"},
        {13, 0x0000023D, "0x0023D"},  // 13 goes like 9-12
        {9, 0x00012349, "0x12349"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        setWord(model_, c.reg, c.word);
        model_.display.captions[static_cast<std::size_t>(c.reg)].text = "0xDEAD";
        EXPECT_TRUE(write(static_cast<std::uint8_t>(c.reg)).reached);
        ASSERT_FALSE(chip_->words().empty());
        ASSERT_FALSE(chip_->words().empty());
        EXPECT_EQ(chip_->words().back(), (ChipWord{32, c.word}));
        EXPECT_EQ(model_.display.captions[static_cast<std::size_t>(c.reg)].text, c.caption);
        EXPECT_EQ(state_.currentWord, c.word);
    }
    EXPECT_TRUE(chip_->errors().empty());
}

TEST_F(PortWrite, ReadbackAndPowerDownAndRawResend)
{
    // Readback request 0x01C7: enable, mode 3, ADC 0.
    ASSERT_TRUE(model_.fields.set(F::R7ReadbackEnable, 1));
    // Mode 3 adds 0xC0 to enable's 0x100 and the register number 7, which makes 0x1C7.
    ASSERT_TRUE(model_.fields.set(F::R7ReadbackMode, 3));
    ASSERT_TRUE(model_.fields.set(F::R7AdcSelect, 0));
    const kxeval::WriteResult rb = write(7);
    EXPECT_TRUE(rb.reached);
    EXPECT_EQ(rb.readRequest, 0x01C7u);
    EXPECT_EQ(model_.readbackWord, 0x2506u);
    EXPECT_TRUE(model_.readbackReached);
    EXPECT_EQ(dataBytes(bus_).back(), 0x08);

    // Register 8 from the Rx/Tx field: Rx turns every block on.
    ASSERT_TRUE(model_.fields.set(F::R0Rx, 1));
    EXPECT_TRUE(write(8).reached);
    ASSERT_FALSE(chip_->words().empty());
    EXPECT_EQ(chip_->words().back(), (ChipWord{32, 0x7C8}));
    ASSERT_TRUE(model_.fields.set(F::R0Rx, 0));
    // With Rx off the word is only ADC enable's 0x100 plus the register number 8.
    ASSERT_TRUE(model_.fields.set(F::R8AdcEnable, 1));
    EXPECT_TRUE(write(8).reached);
    ASSERT_FALSE(chip_->words().empty());
    EXPECT_EQ(chip_->words().back(), (ChipWord{32, 0x108}));

    // 99 sends the current word again; 15 does nothing.
    const std::size_t before = chip_->words().size();
    EXPECT_TRUE(write(99).reached);
    EXPECT_EQ(chip_->words().size(), before + 1);
    ASSERT_FALSE(chip_->words().empty());
    EXPECT_EQ(chip_->words().back(), (ChipWord{32, 0x108}));
    // Counting bus accesses, not words, shows that selector 15 touches no port at all.
    const std::size_t accesses = bus_.accesses().size();
    EXPECT_FALSE(write(15).acted);
    EXPECT_EQ(bus_.accesses().size(), accesses);
    EXPECT_TRUE(chip_->errors().empty());
}

TEST_F(PortWrite, NothingReachedLeavesThePendingCaptionAndNoReadback)
{
    bus_.refuseClaims(true);
    setWord(model_, 0, 0x7273F740);
    model_.display.captions[0].pending = true;
    EXPECT_FALSE(write(0).reached);
    EXPECT_TRUE(model_.display.captions[0].pending);
    EXPECT_TRUE(chip_->words().empty());

    // A stale value is planted first, so that the 0 below proves the failed read cleared it.
    model_.readbackWord = 1234;
    EXPECT_FALSE(write(7).reached);
    EXPECT_EQ(model_.readbackWord, 0u);
    EXPECT_FALSE(model_.readbackReached);
}

TEST_F(PortWrite, NoBoardChosenDoesNothing)
{
    boards_.chosen = -1;
    setWord(model_, 0, 0x7273F740);
    EXPECT_FALSE(write(0).acted);
    EXPECT_TRUE(bus_.accesses().empty());
    EXPECT_TRUE(usb_.reached.empty());
}

// The USB road writes what the caption shows, and only a word the board took
// turns the caption written.
TEST_F(PortWrite, UsbWritesTheCaptionWord)
{
    boards_.chosen = kxr8859::kUsbEntry;
    setWord(model_, 0, 0x11111110);
    model_.display.captions[0] = {"0x7273F740", true};
    EXPECT_TRUE(write(0).reached);
    EXPECT_EQ(usb_.reached, (std::vector<std::uint32_t>{0x7273F740}));
    EXPECT_FALSE(model_.display.captions[0].pending);
    EXPECT_TRUE(bus_.accesses().empty());

    usb_.linkUp = false;
    model_.display.captions[0].pending = true;
    EXPECT_FALSE(write(0).reached);
    EXPECT_TRUE(model_.display.captions[0].pending);
    EXPECT_FALSE(write(7).reached);
    EXPECT_FALSE(model_.readbackReached);
    EXPECT_EQ(model_.readbackWord, 0u);
}

}  // namespace
