// The shared front panel and forms with a program that is not a KXR8857: a
// 24-bit, four-register layout, its own frame, and a board list that switches
// between a parallel-port and a USB board at run time.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "kx/sim_chip.h"
#include "kxeval/parport_board.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Startup.h"
#include "kxevalui/aboutform.h"
#include "kx/forms/active_window.h"
#include "kxevalui/harness.h"
#include "toy_program.h"

namespace {

using Toy = kxeval::testing::Harness<toyeval::ToyProgram>;

TEST(SharedLayer, TheSkeletonCarriesTheProgramsRegistersAndItsOwnFrame)
{
    Toy p;
    kxeval::EvalMain& m = p.main();
    EXPECT_EQ(m.windowTitle(), "Toy Evaluation Software");
    EXPECT_EQ(m.device->text(), "TOY24");
    for (int r = 0; r < 4; ++r) {
        ASSERT_NE(m.registerCaption(r), nullptr) << r;
        EXPECT_EQ(m.registerCaption(r)->objectName(), QString("lblR%1").arg(r));
        EXPECT_EQ(m.registerCaption(r)->text().toStdString(), p.caption(r));
        EXPECT_TRUE(p.pending(r));
    }
    EXPECT_EQ(m.registerCaption(4), nullptr);
    EXPECT_EQ(m.updateButton(13), nullptr);
    // 24-bit words with the address in bits 0-1.
    EXPECT_EQ(p.caption(0), "0xABC554");
    EXPECT_EQ(p.caption(1), "0x000A9");
    EXPECT_EQ(p.caption(2), "0xFFFF02");
    EXPECT_EQ(p.caption(3), "0x00007");
    ASSERT_NE(m.findChild<QGroupBox*>("FrLevel"), nullptr);
    EXPECT_EQ(m.cmdUpdateAll->text(), "Update All");

    // The program's own control drives its own field.
    p.program.txtLevel->setText("1");
    EXPECT_EQ(p.caption(0), "0xABC004");
    // A level that does not fit waits as the box's mark until the box is left.
    p.program.txtLevel->setText("1024");
    EXPECT_TRUE(p.messages.texts().empty());
    EXPECT_EQ(p.program.txtLevel->toolTip(), "The level is a number from 0 to 1023.");
    EXPECT_EQ(p.caption(0), "0xABC004");
    m.cmdUpdateAll->click();
    EXPECT_EQ(p.program.txtLevel->text(), "1");
    ASSERT_EQ(p.messages.texts().size(), 1u);
    EXPECT_EQ(p.messages.texts().back(), "Level: \"1024\" was not taken. The level is a number from 0 to 1023. "
                                         "The box shows the value in effect, \"1\", again.");
}

TEST(SharedLayer, TheBoardListSwitchesBoardsAtRunTime)
{
    std::vector<std::string> portLog, usbLog;
    kxeval::testing::RecordingBoard port(portLog, true), usb(usbLog, true);
    toyeval::ToyProgram probe;
    kxeval::BoardChooser chooser = kxeval::boardsFor(probe.constants(), usb, &port);
    Toy p({}, &chooser, &chooser);
    kxeval::EvalMain& m = p.main();
    // Form_Load chose the first entry: the parallel-port board.
    EXPECT_EQ(chooser.chosen(), 0);
    m.updateButton(1)->click();
    EXPECT_EQ(port.reached, std::vector<std::uint32_t>{0xA9u});
    EXPECT_FALSE(p.pending(1));

    m.cmbMB->setCurrentIndex(1);
    EXPECT_EQ(chooser.chosen(), 1);
    m.cmdUpdateAll->click();
    EXPECT_EQ(usb.reached, (std::vector<std::uint32_t>{0xABC554u, 0xA9u, 0xFFFF02u, 0x7u}));
    EXPECT_EQ(port.reached.size(), 1u);
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(p.pending(r)) << r;
}

TEST(SharedLayer, APortEntryGetsTheBoardOnTheParallelPortWithItsProtocol)
{
    kxeval::ProgramConstants c;
    c.boardList = {"USB"};
    EXPECT_EQ(kxeval::portBoardFor(c), nullptr);
    c.boardList = {"USB", "Parallel Port"};
    c.boardKinds = {kxeval::BoardKind::Usb, kxeval::BoardKind::ParallelPort};
    auto bus = std::make_unique<kx::parport::SimulatedBus>();
    auto chip = std::make_shared<kx::parport::SimulatedChip>();
    bus->attach(0x378, chip);
    std::unique_ptr<kx::parport::PortBus> previous = kx::parport::replaceProcessBus(std::move(bus));
    const std::pair<kxeval::PortBoard, int> kinds[] = {{kxeval::PortBoard::Kxr8859, 32},
                                                       {kxeval::PortBoard::Transmitter, 24}};
    for (const auto& [kind, bits] : kinds) {
        c.portBoard = kind;
        const std::unique_ptr<kxeval::ParallelPortBoard> board = kxeval::portBoardFor(c);
        ASSERT_TRUE(board);
        EXPECT_TRUE(board->writeRegister(0x0020CF));
        ASSERT_FALSE(chip->words().empty());
        ASSERT_FALSE(chip->words().empty());
        EXPECT_EQ(chip->words().back(), (kx::parport::ChipWord{bits, 0x0020CF})) << bits;
    }
    kx::parport::replaceProcessBus(std::move(previous));
}

// A program names what it cannot run without; what it forgets, or a port
// board that frames the chip's words in another width, stops it at start-up.
TEST(SharedLayer, AProgramThatForgetsWhatItNeedsOrMisframesItsWordsDoesNotStart)
{
    const kxeval::WordShape bits24{24, 2, 4};
    const kxeval::WordShape bits32{32, 4, 16};
    struct Case {
        const char* what;
        std::function<void(kxeval::ProgramConstants&)> change;
        kxeval::WordShape shape;
        bool starts;
    };
    using C = kxeval::ProgramConstants;
    const Case cases[] = {
        {"as built", [](C&) {}, bits24, true},
        {"no title", [](C& c) { c.title.clear(); }, bits24, false},
        {"no device", [](C& c) { c.deviceName.clear(); }, bits24, false},
        {"no about description", [](C& c) { c.aboutDescription.clear(); }, bits24, false},
        {"no about revision", [](C& c) { c.aboutRevision.clear(); }, bits24, false},
        {"no about box in its Help menu", [](C& c) { c.aboutRevision.clear(), c.helpMenu.clear(); }, bits24, true},
        {"no board named for its port entry", [](C& c) { c.portBoard.reset(); }, bits24, false},
        {"32-bit port board for 24-bit words", [](C& c) { c.portBoard = kxeval::PortBoard::Kxr8859; }, bits24, false},
        {"24-bit port board for 32-bit words", [](C&) {}, bits32, false},
        {"32-bit port board for 32-bit words", [](C& c) { c.portBoard = kxeval::PortBoard::Kxr8859; }, bits32, true},
        {"USB alone, no port board",
         [](C& c) { c.boardList = {"USB"}, c.boardKinds = {kxeval::BoardKind::Usb}, c.portBoard.reset(); }, bits32,
         true},
    };
    for (const Case& k : cases) {
        kxeval::ProgramConstants c = toyeval::ToyProgram().constants();
        k.change(c);
        const std::optional<std::string> fault = kxeval::programFault(c, k.shape);
        EXPECT_EQ(!fault, k.starts) << k.what << ": " << fault.value_or("starts");
    }
    // A port entry without a named board gets no board to misframe words on.
    kxeval::ProgramConstants unnamed = toyeval::ToyProgram().constants();
    unnamed.portBoard.reset();
    EXPECT_EQ(kxeval::portBoardFor(unnamed), nullptr);
}

// The start-up ends a program that cannot start before any window or board is
// made, and before the application object: where no display can be opened
// (none named, the X platform asked for) the line still says why.
TEST(SharedLayerDeathTest, TheStartUpEndsAProgramThatCannotStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Faulty : toyeval::ToyProgram {
        explicit Faulty(std::function<void(kxeval::ProgramConstants&)> change)
            : constants_([&] {
                  kxeval::ProgramConstants k = toyeval::ToyProgram().constants();
                  change(k);
                  return k;
              }())
        {
        }
        const kxeval::ProgramConstants& constants() const override { return constants_; }
        kxeval::ProgramConstants constants_;
    };
    struct Case {
        const char* what;
        std::function<void(kxeval::ProgramConstants&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"no board for its port entry", [](kxeval::ProgramConstants& c) { c.portBoard.reset(); },
         "parallel-port entry, and the program names no board"},
        {"a port board of 32-bit words for its 24-bit words",
         [](kxeval::ProgramConstants& c) { c.portBoard = kxeval::PortBoard::Kxr8859; },
         "takes 32-bit words; the chip's register words have 24 bits"},
    };
    static char name[] = "faulty-eval";
    static char* argv[] = {name, nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ::setenv("QT_QPA_PLATFORM", "xcb", 1);
                ::unsetenv("DISPLAY");
                ::unsetenv("WAYLAND_DISPLAY");
                const int code = kxeval::runEvalProgram(
                    1, argv,
                    [&c] { return std::unique_ptr<kxeval::EvalProgram>(std::make_unique<Faulty>(c.change)); },
                    [](kxeval::EvalProgram&, kxeval::FormsServices) -> std::unique_ptr<kxeval::EvalForms> {
                        std::fprintf(stderr, "forms made\n");
                        std::_Exit(3);
                    });
                std::_Exit(code);
            },
            ::testing::ExitedWithCode(1), std::string("faulty-eval cannot start: .*") + c.says);
    }
}

TEST(SharedLayer, AWriteThatDidNotReachTheBoardStaysPending)
{
    Toy p;  // the recording board's link is down
    p.main().updateButton(2)->click();
    EXPECT_EQ(p.log.back(), "write 00FFFF02");
    EXPECT_TRUE(p.pending(2));
    EXPECT_TRUE(p.recorder.reached.empty());
}

TEST(SharedLayer, WindowsAreProvidedByNameAndReachedTypedWithoutExceptions)
{
    Toy p;
    struct Own : kx::forms::Form {
        using kx::forms::Form::Form;
    };
    kx::forms::Form& placeholder = p.forms.window("frmAbout", "About");
    EXPECT_NE(placeholder.findChild<QLabel*>("NotBuiltText"), nullptr);
    EXPECT_EQ(p.forms.windowAs<Own>("frmAbout"), nullptr);
    p.forms.provide("frmAbout", [] { return std::make_unique<Own>(); });
    EXPECT_FALSE(p.forms.windowLoaded("frmAbout"));
    EXPECT_NE(p.forms.windowAs<Own>("frmAbout"), nullptr);
    EXPECT_TRUE(p.forms.windowLoaded("frmAbout"));
}

// A program that says nothing of its Help menu gets the about box, under the
// constants' revisionMenu when it gives one.
TEST(SharedLayer, TheHelpMenuByDefaultOpensTheAboutBox)
{
    Toy p;
    kxeval::EvalMain& m = p.main();
    const QList<QAction*> entries = m.helpMenu->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), "&About");
    EXPECT_EQ(entries[0], m.helpEntry("mnuAbout"));
    entries[0]->trigger();
    auto* about = p.forms.windowAs<kxeval::aboutform>("aboutform");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->lblDescription->text().toStdString(), p.program.constants().aboutDescription);
}

TEST(SharedLayer, ConnectExitAndTheCommandLine)
{
    Toy p("\"settings.txt\"");
    EXPECT_EQ(p.messages.texts().back(),
              "Importing a settings file is not available in this version; \"settings.txt\" was not read.");
    kxeval::EvalMain& m = p.main();
    m.cmbMB->setCurrentIndex(1);
    p.log.clear();
    m.ConnectUSB->click();
    EXPECT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    EXPECT_EQ(p.log, (std::vector<std::string>{"open", "pause 500", "target", "pause 200", "chipsel 1"}));
    p.log.clear();
    m.close();
    m.Exitmenu->trigger();  // a second exit after the close box does nothing more
    EXPECT_EQ(p.ended, 1);
    EXPECT_EQ(p.log, (std::vector<std::string>{"chipsel 0", "close"}));
}

// The KXR8857's panel once sent Tab from "CHIP ENABLE" straight to "update all"
// and met the buttons its program adds under the board frame only after every
// frame, before the Update buttons: Tab now follows the layout.
TEST(SharedLayer, TabFollowsThePanelsLayoutAndStartsAtItsFirstControl)
{
    Toy p;
    kxeval::EvalMain& m = p.main();
    // The USB board: its Connect USB and CHIP ENABLE are on the panel.
    m.cmbMB->setCurrentIndex(1);
    ASSERT_TRUE(kx::forms::test::showActive(m));
    ASSERT_TRUE(m.ConnectUSB->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), p.program.txtLevel);

    QStringList order;
    p.program.txtLevel->setFocus(Qt::TabFocusReason);
    for (QWidget* at = QApplication::focusWidget(); at && order.size() < 40;) {
        order << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == p.program.txtLevel)
            break;
    }
    EXPECT_EQ(order, (QStringList{"txtLevel", "cmdR0", "cmdR1", "cmdR2", "cmdR3", "ConnectUSB", "cmbMB",
                                  "Toggle4", "cmdRead", "cmdUpdateAll"}));
}

}  // namespace
