// The KXR8859 program on the simulated mother board and the simulated
// parallel port: start-up, the board list, "Program Registers 0 - 6" on either
// board, readback, the direct register window and the synthesizer window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>

#include "Kxr8859Program.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/toggle.h"
#include "kxeval/parport_board.h"
#include "kxevalui/Editing.h"
#include "kxevalui/harness.h"
#include "kxevalui/sim_fixture.h"
#include "kxevalui/typing.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/frmDemod.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmReadback.h"
#include "kxevalui/frmRegisters.h"
#include "kxtrxui/synthform.h"

namespace {

using kx::parport::Access;
using kx::parport::ChipWord;
using kxr8859app::Kxr8859Program;

using Harness = kxeval::testing::Harness<Kxr8859Program>;

// Returns the lines of text that contain the given string, in their order and without line ends. A
// last line with no line end counts too; no match gives an empty list.
std::vector<std::string> lines(const std::string& text, const std::string& containing)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(containing) != std::string::npos)
            out.push_back(line);
    return out;
}

// Runs the program against a simulated USB board and a simulated parallel port at once, so a test
// can check that a word went to one and that the other stayed quiet.
class Kxr8859Sim : public kxeval::testing::SimulatedBoard {
protected:
    void SetUp() override
    {
        // The base comes first because the chooser below is built on its board_.
        SimulatedBoard::SetUp();
        port = kxeval::portBoardFor(kxr8859app::kxr8859Constants());
        chooser = kxeval::boardsFor(kxr8859app::kxr8859Constants(), *board_, port.get());
        // The program gets pointers to chooser, which in turn holds the port, so both must outlive
        // it. They are members declared before h for that reason, and TearDown resets h first.
        h = std::make_unique<Harness>(std::string(), &chooser, &chooser);
    }
    void TearDown() override
    {
        // The program goes while the simulated boards still exist, since closing may still reach
        // them; the base takes them down last.
        h.reset();
        Harness::settle();
        SimulatedBoard::TearDown();
    }

    kxr8853ui::Kxr8853Main& m() { return static_cast<kxr8853ui::Kxr8853Main&>(h->forms.main()); }
    template <class W>
    W& window(const char* name)
    {
        // Dereferenced without a test, so the name and the type must belong to a window the
        // program has.
        return *h->forms.windowAs<W>(QString::fromLatin1(name));
    }
    std::vector<std::string> messageTexts()
    {
        std::vector<std::string> out;
        for (const QString& t : h->messages.texts())
            out.push_back(t.toStdString());
        return out;
    }
    // The words sent over USB, rebuilt from calls 0x11 with four bytes, highest byte first: 72 95
    // E4 70 becomes 0x7295E470.
    std::vector<std::uint32_t> usbWrites()
    {
        std::vector<std::uint32_t> out;
        for (const boardsim::CallRecord& c : sim_->calls())
            if (c.id == 0x11 && c.args.size() == 4)
                out.push_back(static_cast<std::uint32_t>(c.args[0]) << 24 | c.args[1] << 16 | c.args[2] << 8 |
                              c.args[3]);
        return out;
    }
    // Keeps the 32-bit words and leaves out shorter ones, such as the 16-bit word a readback sends
    // first.
    std::vector<std::uint32_t> portWords()
    {
        std::vector<std::uint32_t> out;
        for (const ChipWord& w : port_->chip().words())
            if (w.bits == 32)
                out.push_back(w.value);
        return out;
    }
    // Counts writes to 0x378, the data register of the first parallel port; its control register,
    // used by the set-up, is 0x37A and is not counted.
    std::size_t dataWrites()
    {
        const auto a = port_->bus().accesses();
        return static_cast<std::size_t>(std::count_if(a.begin(), a.end(), [](const Access& x) {
            return x.kind == Access::Out && x.address == 0x378;
        }));
    }

    std::unique_ptr<kxeval::ParallelPortBoard> port;
    kxeval::BoardChooser chooser;
    std::unique_ptr<Harness> h;
};

// Listed in the order of sending. The low hex digit of a word is its register number, so the order
// can be read off as 0, 1, 2, 3, 4, 6, 5, 9.
const std::vector<std::uint32_t> kStartWords = {0x7295E470, 0x7C9011, 0x80946012, 0x6F0253,
                                                0x01314,    0xDD800E6, 0x2AA05,   0xB278F9};

// Checks the panel after start-up with nothing connected. Both simulated boards must have seen no
// traffic, although the USB entry has been selected.
TEST_F(Kxr8859Sim, StartUpShowsTheDefaultsAndWritesNothing)
{
    EXPECT_TRUE(sim_->calls().empty());
    EXPECT_TRUE(port_->chip().words().empty());
    EXPECT_TRUE(h->messages.texts().empty());
    const std::vector<std::pair<int, const char*>> captions = {
        {0, "0x7295E470"}, {1, "0x7C9011"}, {2, "0x80946012"}, {3, "0x6F0253"}, {4, "0x01314"},
        {5, "0x2AA05"},    {6, "0xDD800E6"}, {9, "0xB278F9"},  {10, "0x0AA2A"}, {11, "0x02F7B"},
        {12, "0x0000C"},   {13, "0x0032D"}};
    for (const auto& [reg, text] : captions) {
        EXPECT_EQ(m().registerCaption(reg)->text().toStdString(), text) << "R" << reg;
        // R0 to R6 and R9 wait to be written. R10 to R13 do not, and the update button does not
        // send them either.
        EXPECT_EQ(m().registerCaption(reg)->isPending(), reg <= 9) << "R" << reg;
    }
    EXPECT_EQ(m().windowTitle(), "KXR8859 Config SW");
    EXPECT_EQ(m().cmbIFBW->currentText(), "900kHz");
    // The deviation goes in steps of 11.0592 MHz / 16384 = 675 Hz. The wanted 200 kHz rounds to
    // 296 steps, and 296 x 0.675 = 199.8, so the realised value differs from the entry of 200.
    EXPECT_EQ(m().Lblfskdev->text(), "199.800");
    EXPECT_EQ(m().lblRxCLK->text(), "172.80");
    EXPECT_EQ(m().txtDatarate->text(), "172.8");
    EXPECT_EQ(m().TxtFSKdev->text(), "200");
    EXPECT_EQ(m().cmbDemod->currentText(), "2FSK Correlator");
    EXPECT_EQ(m().LblMuxOut->text(), "Regulator Ready");
    EXPECT_EQ(m().cmbMB->currentIndex(), 1);
    EXPECT_EQ(m().cmdUpdateAll->text(), "Program Registers 0 - 6");
    EXPECT_EQ(m().cmdUpdateAll->toolTip().toStdString(),
              "Click here to Update Registers 0 to 6. Minimum Register writes for Tx mode is Regs  0,1,2. For Rx "
              "mode its Regs 0,1,3,4 and 6 ");
    EXPECT_EQ(m().devinuse->text(), "Check Readback");
    EXPECT_FALSE(m().ConnectUSB->isHidden());
    // The KXR8853's own controls and the KXR8857's Test Modes are not built here.
    for (const char* name : {"chkInductor", "cmbTestdata", "Command8", "Command10", "FrASK", "Command5"})
        for (QWidget* w : m().findChildren<QWidget*>(QString::fromLatin1(name)))
            EXPECT_NE(w->window(), &m()) << name;
    EXPECT_EQ(m().chkInductor, nullptr);
    EXPECT_EQ(m().FrASK, nullptr);
    kx::forms::screenshotIfRequested(m(), QStringLiteral("kxr8859-eval-Main"));
}

TEST_F(Kxr8859Sim, ProgramRegistersOnTheUsbBoard)
{
    m().ConnectUSB->click();
    ASSERT_EQ(m().ConnectUSB->text(), "Disconnect USB");
    // No MAC stop: initialise the target, then chip select.
    const auto connect = sim_->calls();
    // Exactly two calls are expected; a further one, such as a stop of the MAC, would fail here
    // before the order is looked at.
    ASSERT_EQ(connect.size(), 2u);
    EXPECT_EQ(connect[0].id, boardsim::kInitialiseTarget);
    EXPECT_EQ(connect[1].id, boardsim::kChipSel);

    m().cmdUpdateAll->click();
    // The whole list is compared, so a missing, repeated or reordered word fails as well as a
    // wrong one.
    EXPECT_EQ(usbWrites(), kStartWords);
    const auto writes = lines(simLog(), "0x11 ");
    ASSERT_FALSE(writes.empty());
    EXPECT_NE(writes.front().find("args=[72 95 E4 70]"), std::string::npos) << writes.front();
    EXPECT_NE(writes.back().find("args=[00 B2 78 F9]"), std::string::npos) << writes.back();
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9})
        EXPECT_FALSE(m().registerCaption(reg)->isPending()) << "R" << reg;
    EXPECT_TRUE(port_->chip().words().empty());
    EXPECT_TRUE(h->messages.texts().empty());
}

TEST_F(Kxr8859Sim, ParallelPortBoardClaimsSetsUpAndProgramsRegisters)
{
    // The USB link is brought up first, so that choosing the port entry has a link to take down.
    m().ConnectUSB->click();
    m().cmbMB->setCurrentIndex(0);
    // The USB link went down with the choice, and its controls away.
    EXPECT_EQ(m().ConnectUSB->text(), "Connect USB");
    EXPECT_TRUE(m().ConnectUSB->isHidden());
    EXPECT_TRUE(m().Synth_EN->isHidden());
    const auto accesses = port_->bus().accesses();
    ASSERT_GE(accesses.size(), 3u);
    EXPECT_EQ(accesses[0].kind, Access::Claim);
    EXPECT_EQ(accesses[1], (Access{Access::In, 0x37A, 0x0C}));
    // The control register read as 0x0C, binary 1100. Clearing bits 0, 1, 3 and 5 leaves bit 2,
    // which is 0x04.
    EXPECT_EQ(accesses[2], (Access{Access::Out, 0x37A, 0x04}));  // bits 0, 1, 3 and 5 clear
    EXPECT_FALSE(lines(port_->log(), "claim").empty()) << port_->log();

    port_->bus().clearAccesses();
    // Noted so that programming over the port can be shown to add no USB call.
    const std::size_t usbCalls = sim_->calls().size();
    m().cmdUpdateAll->click();
    EXPECT_EQ(portWords(), kStartWords);
    // For eight words this averages 101 data writes a word, so a change in how a word is clocked
    // out shows here even when the words still arrive intact.
    EXPECT_EQ(dataWrites(), 808u);
    EXPECT_EQ(lines(port_->log(), "word 32").size(), 8u);
    EXPECT_EQ(sim_->calls().size(), usbCalls);
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9})
        EXPECT_FALSE(m().registerCaption(reg)->isPending()) << "R" << reg;
    EXPECT_EQ(m().registerCaption(4)->text(), "0x01314");

    // Choosing it again releases the port before claiming it again.
    port_->bus().clearAccesses();
    // Moves to the USB entry and back, because choosing the entry already shown would be no
    // change.
    m().cmbMB->setCurrentIndex(1);
    m().cmbMB->setCurrentIndex(0);
    const auto again = port_->bus().accesses();
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[0].kind, Access::Release);
    EXPECT_FALSE(m().ConnectUSB->isHidden() && m().cmbMB->currentIndex() == 1);

    m().Exitmenu->trigger();
    EXPECT_EQ(h->ended, 1);
    // The last access must be the release, so leaving the program does not keep the port claimed.
    EXPECT_EQ(port_->bus().accesses().back().kind, Access::Release);
}

TEST_F(Kxr8859Sim, SiliconRevisionReadbackOnBothBoards)
{
    m().ConnectUSB->click();
    // The chip's readback model behind the board, as QVUSB_SIM_CHIP=kxr8859 gives it.
    auto chip = std::make_shared<kx::parport::ReadbackModel>();
    // The readback function holds the model by shared pointer, so the model lasts as long as the
    // simulated board can ask it.
    sim_->setReadback([chip](std::uint8_t request) -> std::uint32_t { return chip->answer(request); });
    m().cmdReadback->click();
    auto& rb = window<kxtrxui::frmReadback>("frmReadback");
    rb.cmbReadback->setCurrentIndex(5);
    rb.cmdReadback->click();
    EXPECT_EQ(rb.lblReadbackSpecificDisplay->text(), "Silicon Code is 2506h");
    EXPECT_EQ(m().devinuse->text(), "KXR8859");
    EXPECT_EQ(m().Labelrev->text(), "2506");
    ASSERT_FALSE(sim_->calls().empty());
    EXPECT_EQ(sim_->calls().back().id, 0x10);
    // The request byte. Over the port the same request is the 16-bit word 0x1C7 checked below:
    // 0x1C followed by register number 7.
    EXPECT_EQ(sim_->calls().back().args, (std::vector<std::uint8_t>{0x1C}));
    kx::forms::screenshotIfRequested(rb, QStringLiteral("kxr8859-eval-frmReadback"));

    // Emptied so that the expectations after the second read cannot be met by texts left from the
    // USB read.
    rb.lblReadbackSpecificDisplay->clear();
    m().devinuse->clear();
    m().cmbMB->setCurrentIndex(0);
    rb.cmdReadback->click();
    EXPECT_EQ(rb.lblReadbackSpecificDisplay->text(), "Silicon Code is 2506h");
    EXPECT_EQ(m().devinuse->text(), "KXR8859");
    ASSERT_FALSE(port_->chip().words().empty());
    EXPECT_EQ(port_->chip().words().back(), (ChipWord{16, 0x1C7}));
    EXPECT_TRUE(h->messages.texts().empty());
}

// Without a link the read must not turn its missing answer into a revision: both displays stay
// empty, the device label keeps its start text, and one message is shown.
TEST_F(Kxr8859Sim, ReadbackWithTheLinkDownIsNotDecoded)
{
    m().cmdReadback->click();
    auto& rb = window<kxtrxui::frmReadback>("frmReadback");
    rb.cmbReadback->setCurrentIndex(5);
    rb.cmdReadback->click();
    EXPECT_EQ(rb.lblReadbackDisplay->text(), "");
    EXPECT_EQ(rb.lblReadbackSpecificDisplay->text(), "");
    EXPECT_EQ(m().devinuse->text(), "Check Readback");
    EXPECT_EQ(h->messages.texts().size(), 1u);
}

TEST_F(Kxr8859Sim, DirectRegisterBoxWritesItsWordOnEitherBoard)
{
    m().ConnectUSB->click();
    m().Command1->click();
    auto& w = window<kxeval::frmRegisters>("frmRegisters");
    EXPECT_EQ(w.Text[0]->text(), "0x7295E470");
    EXPECT_EQ(w.Text[10]->text(), "0x0AA2A");
    // R7 and R8 have no caption on the panel, but they do have a box here, whose last digit is
    // again the register number.
    EXPECT_EQ(w.Text[7]->text(), "007");
    EXPECT_EQ(w.Text[8]->text(), "00008");
    // The window has boxes and buttons beyond the chip's direct registers; those from 14 on are
    // hidden.
    EXPECT_TRUE(w.Text[14]->isHidden());
    EXPECT_TRUE(w.cmd[15]->isHidden());
    w.cmd[10]->click();
    ASSERT_FALSE(usbWrites().empty());
    EXPECT_EQ(usbWrites().back(), 0xAA2Au);

    // The board changes while the register window stays open, and the same button must follow the
    // new choice.
    m().cmbMB->setCurrentIndex(0);
    w.cmd[10]->click();
    ASSERT_FALSE(port_->chip().words().empty());
    EXPECT_EQ(port_->chip().words().back(), (ChipWord{32, 0xAA2A}));
    // The caption and its colour stay.
    EXPECT_EQ(m().registerCaption(10)->text(), "0x0AA2A");
    EXPECT_FALSE(m().registerCaption(10)->isPending());
}

TEST_F(Kxr8859Sim, FailedConnectKeepsTheProgramAndItsEntries)
{
    // With the simulated board absent the connect fails. The program must stay open, offer Connect
    // USB again and keep the 100 typed before.
    sim_->setPresent(false);
    m().txtDatarate->setText("100");
    m().ConnectUSB->click();
    EXPECT_EQ(h->ended, 0);
    EXPECT_EQ(m().ConnectUSB->text(), "Connect USB");
    const std::vector<std::string> shown = messageTexts();  // one copy: its iterators are compared
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "Failed to initialise RPC link to target board. Check USB connection."),
              shown.end());
    EXPECT_EQ(m().txtDatarate->text(), "100");
}

TEST_F(Kxr8859Sim, SynthesizerWindowLowBandAndRefusal)
{
    m().cmdSynthform->click();
    auto& s = h->forms.synth();
    EXPECT_EQ(s.txtVCOout1->text(), "915.000000");
    s.txtVCOout1->setText("440");
    s.CmdCalculate->click();
    // In this band the synthesizer runs at twice the output and halves it: (79 + 18736/32768) x
    // 11.0592 is about 880.0002 MHz, half of which is about 440.0001. The box shows the frequency
    // reached, not the 440 typed.
    EXPECT_EQ(s.txtVCOout1->text(), "440.00012");
    EXPECT_EQ(s.LblN->text(), "79");
    EXPECT_EQ(s.LblF->text(), "18736");
    EXPECT_EQ(s.Text1->text(), "880.000 MHz");
    EXPECT_TRUE(s.lblVCOdiv2->value());
    EXPECT_FALSE(s.lblVCOdiv2->isEnabled());
    // The front panel shows the realised RF the box shows.
    EXPECT_EQ(m().lblvcofreq->text(), "440.00012MHz");
    // The note on the divide-by-2 shows all its lines.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(s.NoteText->isVisible());
    EXPECT_GE(s.NoteText->height(), s.NoteText->heightForWidth(s.NoteText->width()));
    kx::forms::screenshotIfRequested(s, QStringLiteral("kxr8859-eval-synthform"));

    // Noted before the refused entry. 465 must give the range message and leave R0 as the 440
    // calculation set it.
    const QString before = m().registerCaption(0)->text();
    s.txtVCOout1->setText("465");
    s.CmdCalculate->click();
    ASSERT_FALSE(messageTexts().empty());
    EXPECT_EQ(messageTexts().back(), "Frequency outside of VCO Range for KXR8859");
    EXPECT_EQ(m().registerCaption(0)->text(), before);
    // Doubling 200 kHz asks for 400 / 0.675, about 593 steps, where the upper band needed 296.
    s.Command1->click();
    // 200 kHz doubles beyond the deviation field in the low band: refused on Return.
    ASSERT_FALSE(messageTexts().empty());
    EXPECT_EQ(messageTexts().back(),
              "Deviation frequency is too large. Increase the PFD frequency to allow a a larger FSK deviation.");
}

TEST_F(Kxr8859Sim, ReadbackListHasItsCaption)
{
    m().cmdReadback->click();
    auto& rb = window<kxtrxui::frmReadback>("frmReadback");
    QStringList texts;
    // The caption is looked for by its text among the window's labels, so the test does not depend
    // on the label's name or place.
    for (QLabel* l : rb.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Type of readback"));
}

TEST_F(Kxr8859Sim, BiasButtonOpensBiasSettings)
{
    QPushButton* bias = m().cmdAdvanced;
    // Asks whether the button would be visible with the panel shown, so the panel itself need not
    // be on screen.
    ASSERT_TRUE(bias->isVisibleTo(&m()));
    EXPECT_EQ(bias->text(), "  Bias Currents     VCO, LNA, Mixer");
    bias->click();
    auto& b = window<kxeval::frmPowerdown>("frmPowerdown");
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.windowTitle(), "Bias Settings");
    // Changing the list is enough: the field in the model must follow without a button being
    // pressed.
    b.cmbMixerLinearity->setCurrentIndex(1);
    EXPECT_EQ(h->program.model().fields.value(kxr8853::F::R6MixerLinearity), 1u);
}

TEST_F(Kxr8859Sim, ClaimRuleOnThePortEntry)
{
    // Operating system not determined: the critical box, no set-up.
    kx::parport::injectOSVersion(-1);
    m().cmbMB->setCurrentIndex(0);
    ASSERT_FALSE(messageTexts().empty());
    EXPECT_EQ(messageTexts().back(), "Failed to determine operating system");
    auto a = port_->bus().accesses();
    // The check is on the control register alone, since a refused claim may itself be recorded as
    // an access. No access to 0x37A means the set-up did not begin.
    EXPECT_TRUE(std::none_of(a.begin(), a.end(), [](const Access& x) { return x.address == 0x37A; }));

    // An NT-family system whose claim is refused: its message, no set-up.
    m().cmbMB->setCurrentIndex(1);
    kx::parport::injectOSVersion(2000);
    port_->bus().refuseClaims(true);
    port_->bus().clearAccesses();
    m().cmbMB->setCurrentIndex(0);
    ASSERT_FALSE(messageTexts().empty());
    EXPECT_EQ(messageTexts().back(), "Failed to claim Parallel Port");
    a = port_->bus().accesses();
    EXPECT_TRUE(std::none_of(a.begin(), a.end(), [](const Access& x) { return x.address == 0x37A; }));
    EXPECT_EQ(h->ended, 0);
}

TEST_F(Kxr8859Sim, BoardListEditedByHandWritesNothingButTheDirectWindowUsesUsb)
{
    m().ConnectUSB->click();
    const std::size_t calls = sim_->calls().size();
    // The index stays on the USB entry while the text no longer matches it, so boardIndex() gives
    // -1. The update then sends nothing, and R0 remains pending.
    m().cmbMB->setEditText(QStringLiteral("my board"));
    m().cmdUpdateAll->click();
    EXPECT_EQ(sim_->calls().size(), calls);
    EXPECT_TRUE(port_->chip().words().empty());
    EXPECT_TRUE(m().registerCaption(0)->isPending());

    m().Command1->click();
    auto& w = window<kxeval::frmRegisters>("frmRegisters");
    w.cmd[0]->click();
    ASSERT_FALSE(usbWrites().empty());
    // The direct window does not need a matching entry: the same hand-edited list that stopped the
    // update still lets this word out over USB.
    EXPECT_EQ(usbWrites().back(), 0x7295E470u);
}

// By default an editable QComboBox adds typed text as a new item when Return is pressed. A further
// entry would have no board behind it, so the count must stay.
TEST_F(Kxr8859Sim, TextTypedIntoTheBoardListAddsNoEntry)
{
    QComboBox* list = m().cmbMB;
    const int entries = list->count();
    kxeval::testing::emptyBox(list->lineEdit());
    kxeval::testing::typeInto(list->lineEdit(), QStringLiteral("Eval Board"));
    kxeval::testing::pressKey(list->lineEdit(), Qt::Key_Return);
    emit list->lineEdit()->editingFinished();  // what leaving the list does
    EXPECT_EQ(list->count(), entries);
    EXPECT_EQ(list->currentText(), "Eval Board");
}

TEST_F(Kxr8859Sim, DataRateWhoseDivideDoesNotFitIsRefusedOnThePanel)
{
    const QString r3 = m().registerCaption(3)->text();
    // The clock divide is 345.6 / rate, with 345.6 kHz being 11.0592 MHz / 32. A rate of 1.2 needs
    // 288, more than the 255 that eight bits hold; the start rate 172.8 needs 2.
    m().txtDatarate->setText("1.2");
    // Held while the box is being typed in: the box is marked with the reason.
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_TRUE(kxeval::entryMarked(m().txtDatarate));
    EXPECT_NE(m().txtDatarate->toolTip().indexOf("288"), -1) << m().txtDatarate->toolTip().toStdString();
    EXPECT_EQ(m().registerCaption(3)->text(), r3);
    EXPECT_EQ(m().lblRxCLK->text(), "172.80");
    m().txtDatarate->setText("1.4");
    EXPECT_FALSE(kxeval::entryMarked(m().txtDatarate));
    // 345.6 / 1.4 rounds to 247, which is 0xF7 and fits. It replaces the 02 in R3's start word
    // 0x6F0253.
    EXPECT_EQ(m().registerCaption(3)->text(), "0x6FF753");
    m().txtDatarate->setText("1.2");
    // Leaving the box settles the matter: it goes back to the last accepted rate, 1.4 and not the
    // start value, and the reason held until now is shown as one message.
    kxeval::testing::leaveBox(m().txtDatarate);
    EXPECT_EQ(m().txtDatarate->text(), "1.4");
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts().back().find("288"), std::string::npos) << messageTexts().back();
}

TEST_F(Kxr8859Sim, ReceiveAndTransmitDifferOnlyInTheRxBit)
{
    // Switches to receive and back, so the return to transmit must restore the first word exactly
    // and leave no other bit of R0 changed.
    m().optRx->setChecked(true);
    EXPECT_EQ(m().registerCaption(0)->text(), "0x7A95E470");
    m().optTx->setChecked(true);
    EXPECT_EQ(m().registerCaption(0)->text(), "0x7295E470");
    EXPECT_TRUE(h->messages.texts().empty());
}

// The dividers shown come from the register words: 2 and 111 are the bytes 0x02 and 0x6F of R3's
// 0x6F0253, and bits 6 to 15 of R4's 0x1314 hold 76.
TEST_F(Kxr8859Sim, DemodulatorWindowShowsTheDividers)
{
    m().Command2->click();
    auto& d = window<kxtrxui::frmDemod>("frmDemod");
    EXPECT_EQ(d.txtIFFilter->text(), "221");
    EXPECT_EQ(d.txtCDR->text(), "2");
    EXPECT_EQ(d.txtSeq->text(), "111");
    EXPECT_EQ(d.lblDemodBW_disp->text(), "R4_DB(6:15) = 76");
    // 789.943 kHz is 11.0592 MHz divided by 14.
    EXPECT_EQ(d.lblT4Frequency->text(), "789.943 kHz");
    EXPECT_EQ(d.cmbLockmode->currentIndex(), 0);
    kx::forms::screenshotIfRequested(d, QStringLiteral("kxr8859-eval-frmDemod"));
}

}  // namespace
