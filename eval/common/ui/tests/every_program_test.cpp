// Every registered evaluation program, on the simulated mother board: start-up,
// the board list's USB entry, Connect USB, the "update all" button and Exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include <string>

#include "every_program_registry.h"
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
class EveryProgram : public kxeval::testing::SimulatedBoard {};

TYPED_TEST_SUITE(EveryProgram, typename ToTypes<RegisteredPrograms>::type, ProgramNames);

TYPED_TEST(EveryProgram, StartsConnectsUpdatesAllAndExits)
{
    using P = typename TypeParam::Program;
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
