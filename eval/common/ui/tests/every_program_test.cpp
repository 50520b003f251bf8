// Every registered evaluation program, on the simulated mother board: start-up,
// the board list's USB entry, Connect USB, the "update all" button and Exit.
// A program without a USB board runs on the simulated parallel port instead:
// start-up (with its claim), "update all" and Exit, checked against the words
// the simulated chip decoded.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include <string>

#include "every_program_registry.h"
#include "kxeval/parport_board.h"
#include "kxevalui/harness.h"
#include "kxevalui/sim_fixture.h"

namespace {

using kxeval::testing::RegisteredPrograms;

template <class L>
struct ToTypes;
template <class... R>
struct ToTypes<kxeval::testing::ProgramList<R...>> {
    using type = ::testing::Types<R...>;
};

struct ProgramNames {
    template <class R>
    static std::string GetName(int)
    {
        std::string name = kxeval::testing::kRegisteredNames[R::index];
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

template <class R>
class EveryProgram : public kxeval::testing::SimulatedBoard {
protected:
    template <class P>
    void runOnTheParallelPort();
};

template <class R>
template <class P>
void EveryProgram<R>::runOnTheParallelPort()
{
    const P probe;
    const kxeval::ProgramConstants& c = probe.constants();
    const std::unique_ptr<kxeval::ParallelPortBoard> port = kxeval::portBoardFor(c);
    ASSERT_TRUE(port) << "the program lists no board";
    kxeval::BoardChooser chooser = kxeval::boardsFor(c, *this->board_, port.get());
    kx::parport::SimulatedChip& chip = this->port_->chip();
    kxeval::testing::Harness<P> h({}, &chooser, &chooser);
    kxeval::EvalMain& m = h.panel();
    // Start-up claims the port it writes, and writes nothing yet.
    EXPECT_TRUE(port->claimed());
    EXPECT_NE(this->port_->log().find("claim 0x0378"), std::string::npos);
    EXPECT_TRUE(chip.words().empty());

    ASSERT_FALSE(c.updateAllOrder.empty());
    m.cmdUpdateAll->click();
    const bool transmitter = c.portBoard == kxeval::PortBoard::Transmitter;
    std::vector<kx::parport::ChipWord> expected;
    for (int reg : c.updateAllOrder) {
        const std::uint32_t word = kxeval::captionWord(h.caption(reg));
        expected.push_back({transmitter ? 24 : 32, word});
        EXPECT_EQ(transmitter ? chip.transmitterRegister(reg) : chip.transceiverRegister(reg), word) << "R" << reg;
        EXPECT_FALSE(h.pending(reg)) << "R" << reg;
    }
    EXPECT_EQ(chip.words(), expected);
    EXPECT_TRUE(chip.errors().empty());
    EXPECT_TRUE(h.messages.texts().empty());
    m.Exitmenu->trigger();
    EXPECT_EQ(h.ended, 1);
}

TYPED_TEST_SUITE(EveryProgram, typename ToTypes<RegisteredPrograms>::type, ProgramNames);

TYPED_TEST(EveryProgram, StartsConnectsUpdatesAllAndExits)
{
    using P = typename TypeParam::Program;
    {
        const P probe;
        const auto& kinds = probe.constants().boardKinds;
        bool usbListed = false;
        for (std::size_t i = 0; i < probe.constants().boardList.size(); ++i)
            usbListed = usbListed || i >= kinds.size() || kinds[i] == kxeval::BoardKind::Usb;
        if (!usbListed) {
            this->template runOnTheParallelPort<P>();
            return;
        }
    }
    kxeval::BoardChooser chooser = [this] {
        const P probe;
        return kxeval::boardsFor(probe.constants(), *this->board_);
    }();
    kxeval::testing::Harness<P> h({}, &chooser, &chooser);
    const kxeval::ProgramConstants& c = h.program.constants();
    kxeval::EvalMain& m = h.panel();
    // Nothing reaches the board before the link is opened.
    EXPECT_TRUE(this->sim_->calls().empty());

    int usb = -1;
    for (std::size_t i = 0; i < c.boardList.size() && usb < 0; ++i)
        if (i >= c.boardKinds.size() || c.boardKinds[i] == kxeval::BoardKind::Usb)
            usb = static_cast<int>(i);
    ASSERT_GE(usb, 0) << "the program lists no USB board";
    m.cmbMB->setCurrentIndex(usb);
    ASSERT_TRUE(m.ConnectUSB->isVisibleTo(&m));
    ASSERT_TRUE(m.ConnectUSB->isEnabled());

    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    EXPECT_TRUE(this->sim_->chipSelected());

    ASSERT_FALSE(c.updateAllOrder.empty());
    m.cmdUpdateAll->click();
    for (int reg : c.updateAllOrder) {
        const std::uint32_t word = kxeval::captionWord(h.caption(reg));
        EXPECT_EQ(this->sim_->chipRegister(word & 0xFu), word) << "R" << reg;
        EXPECT_FALSE(h.pending(reg)) << "R" << reg;
    }
    EXPECT_TRUE(h.messages.texts().empty());

    m.Exitmenu->trigger();
    EXPECT_EQ(h.ended, 1);
    EXPECT_FALSE(this->sim_->chipSelected());
}

}  // namespace
