// The PA ramp window's tests against the simulated board over the real link
// (NvrMacDll and QvUsbComms in-process): the R2 words the chip receives.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cstdlib>
#include <memory>

#include "NvrMacDll.h"
#include "boardsim/sim_board.h"
#include "harness.h"
#include "kxr8857ui/NvrMacBoard.h"
#include "kxr8857ui/frmPARamp.h"
#include "qvusb/backend.h"

namespace {

using namespace std::chrono_literals;

// Bit 7 of the R2 word. Masking it out of two words lets the test show that the rest of the
// register stays the same through a ramp sequence.
constexpr std::uint32_t kPaEnableBit = 1u << 7;

// Fixture that joins the program's real link code to a simulated board in the same process. The
// member initializers run before the constructor body, so link is built before the board is
// attached; the test must connect only after that.
struct OnSimBoard : ::testing::Test {
    OnSimBoard()
    {
        // The transport's single-user lock lives in XDG_RUNTIME_DIR; a folder
        // of this process's own keeps parallel tests apart.
        static const bool privateDir = [] {
            // mkdtemp replaces the X characters in place, so this must be a writable array. The
            // static initializer runs once, and the whole process then shares the folder.
            char dir[] = "/tmp/kxr8857_board_test_XXXXXX";
            if (mkdtemp(dir))
                setenv("XDG_RUNTIME_DIR", dir, 1);
            return true;
        }();
        (void)privateDir;
        // Millisecond waits in place of the normal ones keep the tests short. The timing is global
        // to the process, so the destructor restores it.
        qvusb::Timing t;
        t.sendStep = 1ms;
        t.pollInterval = 1ms;
        t.busyPollInterval = 1ms;
        t.endpointTimeout = 20ms;
        qvusb::setTiming(t);
        boardsim::attach(sim);
        kxr8857ui::routeLinkMessages();
    }
    ~OnSimBoard() override
    {
        // The link is shut down while the board is still attached, and the message hook goes after
        // that, so closing the link still finds both.
        rpc_shutdown();
        boardsim::detach();
        rpc_set_message_hook(nullptr, nullptr);
        qvusb::setTiming(qvusb::Timing{});
    }

    // The words of the register writes the board received, in order.
    std::vector<std::uint32_t> writtenWords() const
    {
        std::vector<std::uint32_t> words;
        for (const boardsim::CallRecord& c : sim->calls()) {
            if (c.id != boardsim::kWriteReg || c.args.size() != 4)
                continue;
            // The first argument byte is the highest: 09 61 6A 20 becomes 0x09616A20. The bytes
            // are widened before shifting, so a top byte of 0x80 or more does not reach the sign
            // bit of an int.
            words.push_back(std::uint32_t{c.args[0]} << 24 | std::uint32_t{c.args[1]} << 16 |
                            std::uint32_t{c.args[2]} << 8 | c.args[3]);
        }
        return words;
    }

    std::shared_ptr<boardsim::SimBoard> sim = std::make_shared<boardsim::SimBoard>();
    std::unique_ptr<kxr8857::IBoard> link = kxr8857ui::makeNvrMacBoard();
};

struct Sequence {
    const char* name;
    QPushButton* kxr8857ui::frmPARamp::*button;
    std::vector<int> enables;  // PA enable bit of each R2 word, in order
};

// Presses each ramp button and checks the words on the far side of the link.
TEST_F(OnSimBoard, PaTestsSendTheirR2WordsToTheChip)
{
    using W = kxr8857ui::frmPARamp;
    const Sequence cases[] = {
        {"PA On then Off", &W::cmdPAMulti1, {0, 1, 0}},
        {"PA On/Off 5 times", &W::cmdPAMulti2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {"PA Off", &W::cmdRampDown, {0}},
        {"PA On", &W::cmdRampUp, {1}},
    };
    kxtest::Program p({}, link.get());
    p.main().ConnectUSB->click();
    ASSERT_EQ(p.main().ConnectUSB->text(), "Disconnect USB");
    p.main().cmdPARamp->click();
    W& w = p.forms.paRamp();
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.name);
        sim->clearCalls();
        (w.*c.button)->click();
        const std::vector<std::uint32_t> words = writtenWords();
        // Must stop the test on a mismatch, since the loop indexes enables by the word count and
        // back() below needs at least one word.
        ASSERT_EQ(words.size(), c.enables.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i] & 0xF, 2u) << i;
            EXPECT_EQ((words[i] & kPaEnableBit) != 0, c.enables[i] == 1) << i;
            EXPECT_EQ(words[i] & ~kPaEnableBit, words[0] & ~kPaEnableBit) << "only the PA bit moves";
        }
        EXPECT_EQ(sim->chipRegister(2), words.back());
        EXPECT_FALSE(p.pending(2)) << "the board took the last word";
    }
    EXPECT_EQ(p.messages.count(), 0u);
}

}  // namespace
