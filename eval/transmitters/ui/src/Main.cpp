/*
 * Builds the transmitters' front panel and connects it to the program object. The constructor
 * creates the frames, then the menus, then the connections, and the later steps use the widgets
 * the earlier ones made. From then on a change on the panel goes to a TransmitterProgram handler,
 * while labels, menus and the Registers button open other windows by name. The panel does no
 * register arithmetic itself: it passes on positions, field values and register numbers. Closing
 * the window hands over to the program's unload once.
 */
#include "kxtxui/Main.h"
#include "kxevalui/Editing.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kxtxui/PanelHelpers.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/Widgets.h"
#include "kxtx/tx_calc.h"
#include "kxtxui/TransmitterProgram.h"

namespace kxtxui {

namespace {

using kxeval::named;
using kxtx::TxField;

// The length is passed explicitly because a string_view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

using panel::clickLabel;
using panel::label;
using panel::toggle;

// A PA level block: coarse and fine bars with their captions and power.
struct PaBlock {
    // The struct only carries the pointers back to buildFrames(), which copies them into the
    // public members. The widgets belong to the group box whose grid holds them.
    QScrollBar* coarse;
    QScrollBar* fine;
    QLabel* name;
    QLabel* low;
    QLabel* high;
    QLabel* power;
};

// Fills three grid rows, from row to row + 2, and four columns, so whatever a caller puts below
// must start at row + 3. The last six arguments are object names of the same type: two of them
// swapped would still compile but name the wrong widgets.
PaBlock paBlock(QWidget* box, QGridLayout* g, int row, const char* coarse, const char* fine, const char* name,
                const char* low, const char* high, const char* power)
{
    // The initialisers follow the order of the members in PaBlock. The coarse bar covers the four
    // PA codes 0 to 3 and the fine bar the 32 steps 0 to 31.
    PaBlock b{kxeval::makeScroll(box, coarse, Qt::Horizontal, 0, 3, 0),
              kxeval::makeScroll(box, fine, Qt::Horizontal, 0, 31, 0),
              label(box, name),
              label(box, low),
              label(box, high),
              label(box, power)};
    b.coarse->setMinimumWidth(120);
    b.fine->setMinimumWidth(120);
    g->addWidget(new QLabel(QStringLiteral("Coarse"), box), row, 0);
    g->addWidget(b.coarse, row, 1, 1, 2);
    g->addWidget(b.name, row, 3);
    g->addWidget(new QLabel(QStringLiteral("Fine"), box), row + 1, 0);
    // The low and high captions sit one row below the fine bar, near its two ends, since they give
    // the limits of the chosen coarse range.
    g->addWidget(b.low, row + 2, 0);
    g->addWidget(b.fine, row + 1, 1, 1, 2);
    g->addWidget(b.high, row + 2, 2);
    g->addWidget(b.power, row + 1, 3);
    return b;
}

}  // namespace

// The program is kept by reference and is used until the window closes, so it must outlive the
// panel. connectHandlers() has to come last: it dereferences the widgets made in the two steps
// before it.
Main::Main(TransmitterProgram& program, kxeval::EvalForms& forms)
    : kxeval::EvalMain(program, forms), tx_(program)
{
    setWindowTitle(QStringLiteral("Main Interface Page"));
    buildFrames();
    buildMenus();
    connectHandlers();
}

QLabel* Main::hexLabel(int reg) const { return registerCaption(reg); }

void Main::buildFrames()
{
    const kxtx::TxBuild& b = tx_.build();
    // The board is the parallel port: no board list, no USB controls.
    if (auto* board = findChild<QGroupBox*>(QStringLiteral("FrEvalBoard")))
        board->hide();
    // findChild() returns null when no group box has that name, and the step is then skipped. The
    // board frame above is guarded in the same way.
    if (auto* update = findChild<QGroupBox*>(QStringLiteral("FrUpdate")))
        update->setTitle(QStringLiteral("Update Registers !"));
    // These four buttons come from the shared skeleton's register rows. Only their captions change
    // here, and connectHandlers() adds no connection to them.
    cmdR = updateButton(kxtx::kRegR);
    cmdN = updateButton(kxtx::kRegN);
    cmdmod2 = updateButton(kxtx::kRegModulation);
    cmdfunction = updateButton(kxtx::kRegFunction);
    cmdR->setText(QStringLiteral("Update R  Register"));
    cmdN->setText(QStringLiteral("Update N  Register"));
    cmdmod2->setText(QStringLiteral("Update Mod    Register"));
    cmdfunction->setText(QStringLiteral("Update Function  Register"));
    Command1 = named(new QPushButton(QStringLiteral("Registers"), this), "Command1");
    boardButtons()->addWidget(Command1);

    // ---- modulation options
    QGroupBox* mod = addFrame(QStringLiteral("  Modulation Options"), "FrModulation");
    auto* mv = new QVBoxLayout(mod);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select Modulation "), mod));
    // The position in this list is the index cmbModulation_Click() receives: FSK 0, GFSK 1, ASK 2,
    // OOK 3. Reordering the entries changes what the handler is told.
    cmbModulation = kxeval::makeList(mod, "cmbModulation", {"FSK", "GFSK", "ASK", "OOK"});
    top->addWidget(cmbModulation);
    mv->addLayout(top);

    FrFSK = named(new QGroupBox(QStringLiteral("FSK"), mod), "FrFSK");
    auto* fv = new QVBoxLayout(FrFSK);
    FrFSKpower = named(new QGroupBox(QStringLiteral("PA Output Power"), FrFSK), "FrFSKpower");
    auto* fg = new QGridLayout(FrFSKpower);
    const PaBlock fsk = paBlock(FrFSKpower, fg, 0, "HScroll1", "HScroll2", "LblFSKPowercoarse", "lblFSKpowerlow",
                                "lblfskpowerhigh", "LblFSKpower");
    HScroll1 = fsk.coarse;
    HScroll2 = fsk.fine;
    LblFSKPowercoarse = fsk.name;
    lblFSKpowerlow = fsk.low;
    lblfskpowerhigh = fsk.high;
    LblFSKpower = fsk.power;
    fv->addWidget(FrFSKpower);
    auto* dev = new QGridLayout;
    dev->addWidget(new QLabel(QStringLiteral("Desired Deviation (kHz)"), FrFSK), 0, 0);
    TxtFSKdev = named(new QLineEdit(FrFSK), "TxtFSKdev");
    dev->addWidget(TxtFSKdev, 0, 1);
    dev->addWidget(new QLabel(QStringLiteral("Programmable Deviation (kHz)"), FrFSK), 1, 0);
    // A separate label for the result, because the register holds whole steps only: with a 19.6608
    // MHz PFD a wish of 60 kHz can be met with 57.600.
    Lblfskdev = label(FrFSK, "Lblfskdev");
    dev->addWidget(Lblfskdev, 1, 1);
    fv->addLayout(dev);
    lblGFSK = label(FrFSK, "lblGFSK", QStringLiteral("GFSK not available for use yet"));
    lblGFSK->setStyleSheet(QStringLiteral("color: red"));
    fv->addWidget(lblGFSK);
    CmdUpdateMod = named(new QPushButton(QStringLiteral("Update Mod    Register"), FrFSK), "CmdUpdateMod");
    fv->addWidget(CmdUpdateMod);
    mv->addWidget(FrFSK);

    frASK = named(new QGroupBox(QStringLiteral("ASK"), mod), "frASK");
    auto* ag = new QGridLayout(frASK);
    Lbldata1 = label(frASK, "Lbldata1", QStringLiteral("Data = 1"));
    ag->addWidget(Lbldata1, 0, 0, 1, 4);
    // The block starts at row 1, below the data caption, and takes rows 1 to 3; the Update button
    // therefore goes to row 4. The OOK frame follows the same plan.
    const PaBlock ask = paBlock(frASK, ag, 1, "HScrollASKPA1", "HScrollASKFine1", "lblASKcoarse", "LblASKmin",
                                "LblASKmax", "Lblpower1");
    HScrollASKPA1 = ask.coarse;
    HScrollASKFine1 = ask.fine;
    lblASKcoarse = ask.name;
    LblASKmin = ask.low;
    LblASKmax = ask.high;
    Lblpower1 = ask.power;
    cmdASK = named(new QPushButton(QStringLiteral("Update"), frASK), "cmdASK");
    ag->addWidget(cmdASK, 4, 0, 1, 4);
    mv->addWidget(frASK);

    FrOOK = named(new QGroupBox(QStringLiteral("OOK"), mod), "FrOOK");
    auto* og = new QGridLayout(FrOOK);
    Lbldata0 = label(FrOOK, "Lbldata0", QStringLiteral("Data = 0"));
    og->addWidget(Lbldata0, 0, 0, 1, 4);
    const PaBlock ook = paBlock(FrOOK, og, 1, "HScrollOOKPA1", "HScrollOOKfine1", "LblOOKcoarse", "LblOOKmin",
                                "LblOOKmax", "lblpower0");
    HScrollOOKPA1 = ook.coarse;
    HScrollOOKfine1 = ook.fine;
    LblOOKcoarse = ook.name;
    LblOOKmin = ook.low;
    LblOOKmax = ook.high;
    lblpower0 = ook.power;
    cmdpower1 = named(new QPushButton(QStringLiteral("Update"), FrOOK), "cmdpower1");
    og->addWidget(cmdpower1, 4, 0, 1, 4);
    mv->addWidget(FrOOK);
    // The stretch takes up the spare height, so the frames stay at the top when one of them is
    // hidden.
    mv->addStretch(1);
    // Spans three rows, to stand beside the PLL, powerdown and features frames stacked in the
    // second column.
    frames()->addWidget(mod, 0, 0, 3, 1);

    // ---- PLL options
    QGroupBox* pll = addFrame(QStringLiteral("   PLL Options"), "FrPLL");
    auto* pg = new QGridLayout(pll);
    togprescaler = toggle(pll, pg, 0, "togprescaler", QStringLiteral("RF Prescaler:"));
    // Starts at row 1 in its calls because the prescaler toggle holds row 0. It captures the local
    // pointers by reference, so it may only be used inside this function.
    const auto row = [&](int r, const char* caption, kx::forms::ClickLabel* l) {
        pg->addWidget(new QLabel(QString::fromLatin1(caption), pll), r, 0);
        pg->addWidget(l, r, 1);
    };
    // The first four labels are created empty and this function gives them no text; the three
    // after them start with a design text.
    lblvcofreq = clickLabel(pll, "lblvcofreq");
    lblpfd_freq = clickLabel(pll, "lblpfd_freq");
    lblcrystal = clickLabel(pll, "lblcrystal");
    lblchargepump = clickLabel(pll, "lblchargepump");
    LblClockout = clickLabel(pll, "LblClockout", qs(b.clockOutText));
    LblMuxOut = clickLabel(pll, "LblMuxOut", QStringLiteral("Lock Detect"));
    lblport = clickLabel(pll, "lblport", QStringLiteral("LPT1"));
    row(1, "RF Channel:", lblvcofreq);
    row(2, "PFD:", lblpfd_freq);
    row(3, "Crystal:", lblcrystal);
    row(4, "Charge Pump:", lblchargepump);
    row(5, "Clock Out:", LblClockout);
    row(6, "MUXOUT:", LblMuxOut);
    row(7, "Port:", lblport);
    frames()->addWidget(pll, 0, 1);

    QGroupBox* cp = addFrame(QStringLiteral("Charge Pump and Powerdown"), "FrPowerdown");
    auto* cg = new QGridLayout(cp);
    TogPLL = toggle(cp, cg, 0, "TogPLL", QStringLiteral("PLL"));
    TogOutput = toggle(cp, cg, 1, "TogOutput", QStringLiteral("Output Stage"));
    TogClockout = toggle(cp, cg, 2, "TogClockout", QStringLiteral("Clock Out"));
    TogVCO = toggle(cp, cg, 3, "TogVCO", QStringLiteral("Voltage Controlled Oscillator"));
    frames()->addWidget(cp, 1, 1);

    QGroupBox* features = addFrame(QStringLiteral("Features"), "FrFeatures");
    auto* xg = new QGridLayout(features);
    TogCrystal = toggle(features, xg, 0, "TogCrystal", QStringLiteral("Crystal Oscillator"));
    TogDataInvert = toggle(features, xg, 1, "TogDataInvert", QStringLiteral("Data Invert"));
    TogFastlock = toggle(features, xg, 2, "TogFastlock", QStringLiteral("Fast Lock"));
    TogLDP = toggle(features, xg, 3, "TogLDP", QStringLiteral("Lock Detect Precision"));
    frames()->addWidget(features, 2, 1);

    // ---- the design texts: the build's power-on state, shown before any
    // handler runs (and all a program whose start-up stopped shows).
    HScroll1->blockSignals(true);
    // With signals blocked, setValue() moves the bars without announcing a change, so placing the
    // power-on levels cannot pass for a user's move.
    HScroll2->blockSignals(true);
    HScroll1->setValue(b.paCoarse);
    HScroll2->setValue(b.paFine);
    // Signals must be let through again before the handlers are connected, or the two bars would
    // never report a move.
    HScroll1->blockSignals(false);
    HScroll2->blockSignals(false);
    const kxtx::PaCoarseText coarse = kxtx::paCoarseText(b.paCoarse);
    LblFSKPowercoarse->setText(qs(coarse.name));
    lblFSKpowerlow->setText(qs(coarse.low));
    lblfskpowerhigh->setText(qs(coarse.high));
    // The power text is taken from the build and not worked out from the bar positions. A build
    // whose paCoarse or paFine changes needs a matching fskPowerText, or the panel opens with a
    // wrong power.
    LblFSKpower->setText(qs(b.fskPowerText));
    Lblfskdev->setText(qs(b.programmedDeviationText));
    TxtFSKdev->setText(qs(b.desiredDeviationText));
    // Leaves FSK, the first entry of the modulation list, as the frame in view. Widgets hidden
    // explicitly stay hidden when the window is shown.
    frASK->hide();
    FrOOK->hide();
}

void Main::buildMenus()
{
    mnuGetSettings = menuEntry(fileMenu, "&Get Settings", "mnuGetSettings", mnuPrint);
    mnuSaveSettings = menuEntry(fileMenu, "&Save Settings", "mnuSaveSettings", mnuPrint);

    auto* settings = new QMenu(QStringLiteral("&Settings"), this);
    settings->setObjectName(QStringLiteral("mnuSettings"));
    crystalmenu = menuEntry(settings, "&Crystal", "crystalmenu");
    muxmenu = menuEntry(settings, "&Muxout", "muxmenu");
    testmodesmenu = menuEntry(settings, "&Test Modes", "testmodesmenu");
    registermenu = menuEntry(settings, "Re&gisters", "registermenu");
    auto* options = new QMenu(QStringLiteral("&Options"), this);
    options->setObjectName(QStringLiteral("mnuOptions"));
    portmenu = menuEntry(options, "&Port", "portmenu");
    convertermenu = menuEntry(options, "dB to Volt converter", "convertermenu");
    presetsmenu = menuEntry(options, "&Presets", "presetsmenu");
    hoppingmenu = menuEntry(options, "&Choosing Channels for hopping", "hoppingmenu");
    aboutmenu = menuEntry(options, "&About", "aboutmenu");
    // Both menus are inserted in front of Help, so the order on the bar is Settings, Options,
    // Help.
    menuBar()->insertMenu(helpMenu->menuAction(), settings);
    menuBar()->insertMenu(helpMenu->menuAction(), options);
    mnuRev = helpEntry("mnuRev");
}

void Main::connectHandlers()
{
    // Both are references to objects that live on after this function, which is why the handlers
    // below can capture them by reference. A local object captured that way would be gone by the
    // first click.
    TransmitterProgram& p = tx_;
    kxeval::EvalForms& f = forms_;
    // Makes a handler that opens one window. It keeps the two pointers and reads them only at the
    // click, so name and caption must be string literals or live as long. The name has to be one
    // under which the program provides a window.
    const auto opens = [&f](const char* name, const char* caption) {
        return [&f, name, caption] { f.showWindow(QString::fromLatin1(name), QString::fromLatin1(caption), true); };
    };
    // The FSK, ASK and OOK frames each have an update button of their own, but all three write the
    // same modulation register.
    for (QPushButton* b : {CmdUpdateMod, cmdASK, cmdpower1})
        connect(b, &QPushButton::clicked, this, [this] { writeSelected(kxtx::kRegModulation); });

    kxeval::onChosen(cmbModulation, [&p](int i) { p.cmbModulation_Click(i); });
    kxeval::onReleasedValue(HScroll1, [&p](int v) { p.fskCoarseChanged(v); });
    kxeval::onReleasedValue(HScroll2, [&p](int v) { p.fskFineChanged(v); });
    // Coarse and fine arrive through separate handlers, each with only its own half of the level.
    // The ASK frame's bars set the level for data 1; the OOK frame's bars go to the data0
    // handlers, in line with that frame's caption.
    kxeval::onReleasedValue(HScrollASKPA1, [&p](int v) { p.askCoarseChanged(v); });
    kxeval::onReleasedValue(HScrollASKFine1, [&p](int v) { p.askFineChanged(v); });
    kxeval::onReleasedValue(HScrollOOKPA1, [&p](int v) { p.data0CoarseChanged(v); });
    kxeval::onReleasedValue(HScrollOOKfine1, [&p](int v) { p.data0FineChanged(v); });
    // The text is taken when the box is left, not at each key, so the 6 typed on the way to 60 is
    // not treated as an entry.
    kxeval::onLeave(TxtFSKdev, "Desired Deviation", [&p] { p.TxtFSKdev_LostFocus(); });

    // Ties a toggle to one register field with the value for each of its positions. The inner
    // handler copies the field and both values, since the parameters are gone once this call
    // returns.
    const auto flag = [this, &p](kx::forms::Toggle* t, TxField field, int onValue, int offValue) {
        connect(t, &kx::forms::Toggle::Toggled, this,
                [&p, field, onValue, offValue](bool on) { p.setFlag(field, on, onValue, offValue); });
    };
    // On is 0 here and for the VCO, because these two fields switch their part off: turning the
    // crystal toggle on calls setFlag(OscillatorOff, true, 0, 1). Swapping the two numbers would
    // reverse the toggle.
    flag(TogCrystal, TxField::OscillatorOff, 0, 1);
    flag(TogLDP, TxField::LockDetectPrecision, 1, 0);
    // Fast lock writes 3 for on, where the other toggles use 0 and 1.
    flag(TogFastlock, TxField::Fastlock, 3, 0);
    flag(TogPLL, TxField::PllEnable, 1, 0);
    flag(TogOutput, TxField::PaEnable, 1, 0);
    flag(TogClockout, TxField::ClockOutEnable, 1, 0);
    flag(TogVCO, TxField::VcoDisable, 0, 1);
    flag(togprescaler, TxField::Prescaler, 1, 0);
    // Has its own handler, which gets only the toggle's state, so the value to store is left to
    // the program.
    connect(TogDataInvert, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.dataInvertToggled(on); });

    // RF, PFD and crystal are the three boxes of one synthesizer window, so the three labels and
    // the Crystal menu entry all lead there.
    for (kx::forms::ClickLabel* l : {lblvcofreq, lblpfd_freq, lblcrystal})
        connect(l, &kx::forms::ClickLabel::clicked, this, opens("synthform", "RF Output Frequency"));
    connect(crystalmenu, &QAction::triggered, this, opens("synthform", "RF Output Frequency"));
    connect(lblchargepump, &kx::forms::ClickLabel::clicked, this, opens("frmChargePump", "Charge Pump Setting"));
    connect(LblClockout, &kx::forms::ClickLabel::clicked, this, opens("frmClockOut", "Set Clock Out Frequency"));
    connect(LblMuxOut, &kx::forms::ClickLabel::clicked, this, opens("muxform", "Test Mode Options"));
    connect(muxmenu, &QAction::triggered, this, opens("muxform", "Test Mode Options"));
    // Not the window behind the MUXOUT label: that one is muxform, although its caption also
    // speaks of test modes.
    connect(testmodesmenu, &QAction::triggered, this, opens("TestModesNEW", "Test Modes"));
    connect(Command1, &QPushButton::clicked, this, opens("registerform", "Registerform"));
    connect(registermenu, &QAction::triggered, this, opens("registerform", "Registerform"));
    connect(lblport, &kx::forms::ClickLabel::clicked, this, opens("portform", "Port Connector"));
    connect(portmenu, &QAction::triggered, this, opens("portform", "Port Connector"));
    connect(convertermenu, &QAction::triggered, this, opens("conversionform", "Conversion Calculator"));
    connect(aboutmenu, &QAction::triggered, this, opens("aboutform", "Who's behind this software ?"));
    // Get Settings, Save Settings, Presets and hopping channels do nothing.
}

void Main::closeEvent(QCloseEvent* event)
{
    if (!unloading_) {
        // The flag is set before the call, so a second close event that arrives while formUnload()
        // is releasing the port and ending the program does not start it again.
        unloading_ = true;
        tx_.formUnload();
    }
    // Accepted on every pass, also when the unload has already run, so the window never refuses to
    // close.
    event->accept();
}

}  // namespace kxtxui
