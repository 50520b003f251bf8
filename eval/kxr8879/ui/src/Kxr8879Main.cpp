/*
 * Builds the front panel and turns its signals into calls on the program. Construction runs in a
 * fixed order: frames, then menus, then connections, because the last step dereferences widgets
 * and actions made by the first two. Edits, list choices, sliders and toggles go straight to
 * Kxr8879Program, which does the register work. Labels, buttons and menu entries that open dialogs
 * go through forms_ by window name, and the two file entries ask for a path before handing it to
 * the program.
 */
#include "kxtxui/Kxr8879Main.h"
#include "kxevalui/Editing.h"

#include <QAction>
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
#include "kxtx/kxr8879.h"
#include "kxtxui/Kxr8879Program.h"

namespace kxtxui {

namespace {

using kxeval::named;
using F = kxtx::Kxr8879Field;

using panel::clickLabel;
using panel::label;
using panel::toggle;

// Fills columns 0 to 2 of the given row with the low-end label, the bar and the high-end label,
// which is why the captions above span three columns. The bar runs from 0 to 63 and starts at
// value; the caller creates the text label that shows the level.
QScrollBar* paBar(QWidget* box, QGridLayout* g, int row, const char* name, int value)
{
    QScrollBar* bar = kxeval::makeScroll(box, name, Qt::Horizontal, 0, 63, value);
    bar->setMinimumWidth(140);
    g->addWidget(new QLabel(QStringLiteral("-16dBm"), box), row, 0);
    g->addWidget(bar, row, 1);
    g->addWidget(new QLabel(QStringLiteral("+14dBm"), box), row, 2);
    return bar;
}

}  // namespace

// The base constructor has to run first, since buildFrames looks up its evaluation board frame and
// buildMenus inserts into its file and help menus.
Kxr8879Main::Kxr8879Main(Kxr8879Program& program, kxeval::EvalForms& forms)
    : kxeval::EvalMain(program, forms), tx_(program)
{
    setWindowTitle(QStringLiteral("Main Interface Page"));
    buildFrames();
    buildMenus();
    connectHandlers();
}

QLabel* Kxr8879Main::hexLabel(int reg) const { return registerCaption(reg); }

void Kxr8879Main::buildFrames()
{
    // The board frame belongs to the base class and is found by object name. If the name or the
    // layout type does not match, the title or the extra labels are simply skipped and the rest of
    // the panel is still built.
    if (auto* board = findChild<QGroupBox*>(QStringLiteral("FrEvalBoard"))) {
        board->setTitle(QStringLiteral("Evaluation Board"));
        if (auto* v = qobject_cast<QVBoxLayout*>(board->layout())) {
            v->insertWidget(0, new QLabel(QStringLiteral("Select Mother Board:"), board));
            v->addWidget(new QLabel(QStringLiteral("Part Used:        KXR8879"), board));
        }
    }
    // These four buttons are obtained from the base class by register number, and connectHandlers
    // adds no click handler for them.
    cmdR = updateButton(kxtx::kRegR8879);
    cmdN = updateButton(kxtx::kRegN8879);
    cmdmod2 = updateButton(kxtx::kRegMod8879);
    cmdfunction = updateButton(kxtx::kRegFunction8879);
    cmdBias = named(new QPushButton(QStringLiteral("  Bias Currents     VCO, PA..."), this), "cmdBias");
    cmdTestMod = named(new QPushButton(QStringLiteral("Test Modes"), this), "cmdTestMod");
    Command3 = named(new QPushButton(QStringLiteral("Other Features"), this), "Command3");
    Command1 = named(new QPushButton(QStringLiteral("Manual Register Edit"), this), "Command1");
    // The order of this list is the order in which the buttons are added to the layout.
    for (QPushButton* b : {cmdBias, cmdTestMod, Command3, Command1})
        boardButtons()->addWidget(b);

    // ---- modulation
    FrFSK = addFrame(QStringLiteral("FSK"), "FrFSK");
    auto* fv = new QVBoxLayout(FrFSK);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Modulation Scheme"), FrFSK));
    // The position in this list is what cmbModulation_Click receives, from 0 for FSK to 4 for
    // GOOK, so reordering the entries changes the meaning of each choice.
    cmbModulation = kxeval::makeList(FrFSK, "cmbModulation", {"FSK", "GFSK", "ASK", "OOK", "GOOK"});
    top->addWidget(cmbModulation);
    fv->addLayout(top);
    // The deviation controls share one container, so a single hide or show covers both rows.
    auto* devRows = named(new QWidget(FrFSK), "deviationRows");
    deviationRows = devRows;
    auto* dg = new QGridLayout(devRows);
    dg->setContentsMargins(0, 0, 0, 0);
    TxtFSKdev = named(new QLineEdit(QStringLiteral("60"), devRows), "TxtFSKdev");
    Lblfskdev = label(devRows, "Lblfskdev");
    dg->addWidget(new QLabel(QStringLiteral("Desired Deviation"), devRows), 0, 0);
    dg->addWidget(TxtFSKdev, 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("kHz"), devRows), 0, 2);
    dg->addWidget(new QLabel(QStringLiteral("Actual Deviation"), devRows), 1, 0);
    dg->addWidget(Lblfskdev, 1, 1, 1, 2);
    fv->addWidget(devRows);
    // Shown over the deviation rows for the schemes without a deviation.
    frHideFSK = named(new QWidget(FrFSK), "frHideFSK");
    frHideFSK->hide();
    fv->addWidget(frHideFSK);
    frGaussian = named(new QWidget(FrFSK), "frGaussian");
    auto* gg = new QGridLayout(frGaussian);
    gg->setContentsMargins(0, 0, 0, 0);
    lblTitleModCtrl = label(frGaussian, "lblTitleModCtrl", QStringLiteral("Mod Control"));
    cmbModCtrl = kxeval::makeList(frGaussian, "cmbModCtrl", {"0", "1", "2", "3", "4", "5", "6", "7"});
    cmbIndexCount = kxeval::makeList(frGaussian, "cmbIndexCount", {"16", "32", "64", "128"});
    txtDivider = named(new QLineEdit(QStringLiteral("64"), frGaussian), "txtDivider");
    gg->addWidget(lblTitleModCtrl, 0, 0);
    gg->addWidget(cmbModCtrl, 1, 0);
    gg->addWidget(new QLabel(QStringLiteral("Index Counter"), frGaussian), 0, 1);
    gg->addWidget(cmbIndexCount, 1, 1);
    gg->addWidget(new QLabel(QStringLiteral("Divider Number"), frGaussian), 0, 2);
    gg->addWidget(txtDivider, 1, 2);
    fv->addWidget(frGaussian);
    auto* rate = new QHBoxLayout;
    lblTitleDateRate = label(FrFSK, "lblTitleDateRate", QStringLiteral("Data Rate"));
    lblDatarate = label(FrFSK, "lblDatarate");
    rate->addWidget(lblTitleDateRate);
    rate->addWidget(lblDatarate);
    fv->addLayout(rate);
    fv->addStretch(1);
    // The data rate labels sit in their own row outside frGaussian, so they need hiding
    // separately; hiding the container alone would leave them visible.
    frGaussian->hide();
    lblTitleDateRate->hide();
    lblDatarate->hide();
    frames()->addWidget(FrFSK, 0, 0);

    // ---- power amplifier
    FrFSKpower = addFrame(QStringLiteral("Power Amplifier"), "FrFSKpower");
    auto* pg = new QGridLayout(FrFSKpower);
    Lbldata0 = label(FrFSKpower, "Lbldata0", QStringLiteral("PA Level"));
    pg->addWidget(Lbldata0, 0, 0, 1, 3);
    // The starting level 56 appears twice, here and in the label text below. No handler is
    // connected yet, so nothing else brings the two into step; change them together. The same
    // holds for the 40 of the second bar.
    HScroll2 = paBar(FrFSKpower, pg, 1, "HScroll2", 56);
    LblFSKpower = label(FrFSKpower, "LblFSKpower", QString::fromStdString(kxtx::kxr8879PaLevelText(56)));
    pg->addWidget(LblFSKpower, 2, 1);
    // The second level has its own container in row 3 of the frame, so it can appear and disappear
    // without touching the first bar. It starts hidden.
    frASK = named(new QWidget(FrFSKpower), "frASK");
    auto* ag = new QGridLayout(frASK);
    ag->setContentsMargins(0, 0, 0, 0);
    Lbldata1 = label(frASK, "Lbldata1", QStringLiteral("Data = 0"));
    ag->addWidget(Lbldata1, 0, 0, 1, 3);
    HScrollASKFine1 = paBar(frASK, ag, 1, "HScrollASKFine1", 40);
    Lblpower1 = label(frASK, "Lblpower1", QString::fromStdString(kxtx::kxr8879PaLevelText(40)));
    ag->addWidget(Lblpower1, 2, 1);
    pg->addWidget(frASK, 3, 0, 1, 3);
    frASK->hide();
    frames()->addWidget(FrFSKpower, 1, 0);

    // ---- PLL options
    QGroupBox* pll = addFrame(QStringLiteral("PLL Options"), "FrPLL");
    auto* lg = new QGridLayout(pll);
    lg->addWidget(new QLabel(QStringLiteral("Charge Pump Current"), pll), 0, 0);
    // cmbIcp_Click gets the position in this list. The entries rise by 0.6 mA from 0.3 mA, so
    // index 2 is 0.3 + 2 x 0.6 = 1.5 mA.
    cmbIcp = kxeval::makeList(pll, "cmbIcp", {"Icp = 0.3mA", "Icp = 0.9mA", "Icp = 1.5mA", "Icp = 2.1mA"});
    lg->addWidget(cmbIcp, 0, 1);
    // Puts a caption beside a clickable read-out. Row 0 already holds the charge pump list, so
    // callers use rows 1 to 5 and the button below takes row 6.
    const auto row = [&](int r, const char* caption, kx::forms::ClickLabel* l) {
        lg->addWidget(new QLabel(QString::fromLatin1(caption), pll), r, 0);
        lg->addWidget(l, r, 1);
    };
    lblvcofreq = clickLabel(pll, "lblvcofreq");
    lblpfd_freq = clickLabel(pll, "lblpfd_freq");
    lblcrystal = clickLabel(pll, "lblcrystal");
    LblClockout = clickLabel(pll, "LblClockout", QStringLiteral("Off"));
    LblMuxOut = clickLabel(pll, "LblMuxOut", QStringLiteral("Digital Lock Detect"));
    row(1, "RF Channel:", lblvcofreq);
    row(2, "PFD:", lblpfd_freq);
    row(3, "Crystal:", lblcrystal);
    row(4, "Clock Out:", LblClockout);
    row(5, "MUXOUT:", LblMuxOut);
    Command2 = named(new QPushButton(QStringLiteral("Synth Settings..."), pll), "Command2");
    lg->addWidget(Command2, 6, 0, 1, 2);
    frames()->addWidget(pll, 0, 1);

    QGroupBox* power = addFrame(QStringLiteral("Power Down"), "FrPowerdown");
    auto* wg = new QGridLayout(power);
    TogCrystal = toggle(power, wg, 0, "TogCrystal", QStringLiteral("Crystal Oscillator"));
    TogPLL = toggle(power, wg, 1, "TogPLL", QStringLiteral("PLL"));
    TogOutput = toggle(power, wg, 2, "TogOutput", QStringLiteral("PA"));
    TogVCO = toggle(power, wg, 3, "TogVCO", QStringLiteral("VCO"));
    frames()->addWidget(power, 1, 1);
}

void Kxr8879Main::buildMenus()
{
    mnuOpen = menuEntry(fileMenu, "&Get Settings (.txt)", "mnuOpen", mnuPrint);
    mnuSave = menuEntry(fileMenu, "&Save Settings (.txt)", "mnuSave", mnuPrint);

    // The menu bar does not take ownership of an inserted menu, so the window is made its parent
    // and deletes it.
    auto* settings = new QMenu(QStringLiteral("&Settings"), this);
    settings->setObjectName(QStringLiteral("mnuSettings"));
    mnuSynth = menuEntry(settings, "&Synthesizer Settings", "mnuSynth");
    mnuClockOut = menuEntry(settings, "&Clock Out Divide", "mnuClockOut");
    mnuMuxout = menuEntry(settings, "&Muxout", "mnuMuxout");
    mnuRegisters = menuEntry(settings, "&Registers", "mnuRegisters");
    mnuTestModes = menuEntry(settings, "&Test Modes", "mnuTestModes");
    mnuPowerDown = menuEntry(settings, "&Bias Currents", "mnuPowerDown");
    // Inserting before the help menu's action places Settings directly to the left of Help instead
    // of at the end of the bar.
    menuBar()->insertMenu(helpMenu->menuAction(), settings);
    mnuAbout = helpEntry("mnuAbout");
    mnuRev = helpEntry("mnuRev");
    mnuIBM = helpEntry("mnuIBM");
}

// Runs once, after every widget and action exists. Calling it again would connect the signals a
// second time, and each click would then act twice.
void Kxr8879Main::connectHandlers()
{
    // p and f are references, so the lambdas that capture them by reference refer to the program
    // and the forms, not to this function's stack, and stay valid after it returns.
    Kxr8879Program& p = tx_;
    kxeval::EvalForms& f = forms_;
    // Returns a slot that opens the named window. The inner lambda stores the two character
    // pointers, not copies of the text, so pass string literals or other text that lives as long
    // as the window.
    const auto opens = [&f](const char* name, const char* caption, bool modal = true) {
        return [&f, name, caption, modal] {
            f.showWindow(QString::fromLatin1(name), QString::fromLatin1(caption), modal);
        };
    };
    kxeval::onChosen(cmbModulation, [&p](int i) { p.cmbModulation_Click(i); });
    kxeval::onEntry(TxtFSKdev, "Desired Deviation", [&p] { p.TxtFSKdev_Change(); });
    // Both Gaussian lists drop their index and share one handler, which therefore has to find the
    // current selections itself.
    kxeval::onChosen(cmbModCtrl, [&p](int) { p.gaussianListClicked(); });
    kxeval::onChosen(cmbIndexCount, [&p](int) { p.gaussianListClicked(); });
    kxeval::onEntry(txtDivider, "Divider", [&p] { p.txtDivider_Change(); });
    kxeval::onReleasedValue(HScroll2, [&p](int v) { p.HScroll2_Change(v); });
    kxeval::onReleasedValue(HScrollASKFine1, [&p](int v) { p.HScrollASKFine1_Change(v); });
    kxeval::onChosen(cmbIcp, [&p](int i) { p.cmbIcp_Click(i); });

    // Copies the field and its two values into the slot, because the parameters are gone by the
    // time the toggle fires. Using this as the context object ends the connection when the window
    // is destroyed.
    const auto flag = [this, &p](kx::forms::Toggle* t, F field, int onValue, int offValue) {
        connect(t, &kx::forms::Toggle::Toggled, this,
                [&p, field, onValue, offValue](bool on) { p.setFlag(field, on, onValue, offValue); });
    };
    // Note the reversed values for the off and disable fields: switching TogCrystal on passes 0
    // for OscillatorOff, while switching TogPLL on passes 1 for PllEnable. Swapping a pair would
    // invert that toggle.
    flag(TogCrystal, F::OscillatorOff, 0, 1);
    flag(TogPLL, F::PllEnable, 1, 0);
    flag(TogOutput, F::PaEnable, 1, 0);
    flag(TogVCO, F::VcoDisable, 0, 1);

    // The three frequency read-outs, Command2 and mnuSynth all open the same window, so its name
    // and caption must be changed in each place.
    for (kx::forms::ClickLabel* l : {lblvcofreq, lblpfd_freq, lblcrystal})
        connect(l, &kx::forms::ClickLabel::clicked, this, opens("synthform", "RF Output Frequency"));
    connect(Command2, &QPushButton::clicked, this, opens("synthform", "RF Output Frequency"));
    connect(mnuSynth, &QAction::triggered, this, opens("synthform", "RF Output Frequency"));
    connect(LblClockout, &kx::forms::ClickLabel::clicked, this, opens("frmClockOut", "Set Clock Out Frequency"));
    connect(mnuClockOut, &QAction::triggered, this, opens("frmClockOut", "Set Clock Out Frequency"));
    connect(LblMuxOut, &kx::forms::ClickLabel::clicked, this, opens("muxform", "Muxout Options"));
    connect(mnuMuxout, &QAction::triggered, this, opens("muxform", "Muxout Options"));
    connect(Command1, &QPushButton::clicked, this, opens("frmRegisters", "Directly Program Registers"));
    connect(mnuRegisters, &QAction::triggered, this, opens("frmRegisters", "Directly Program Registers"));
    // The button passes false for modal while the menu entry below keeps the default of true, so
    // the same window opens in a different mode depending on the route.
    connect(cmdTestMod, &QPushButton::clicked, this, opens("frmTestModes", "Testmodes", false));
    connect(mnuTestModes, &QAction::triggered, this, opens("frmTestModes", "Testmodes"));
    connect(Command3, &QPushButton::clicked, this, opens("frmOtherFeatures", "Other Features", false));
    connect(cmdBias, &QPushButton::clicked, this, opens("frmPowerdown", "Bias Settings"));
    connect(mnuPowerDown, &QAction::triggered, this, opens("frmPowerdown", "Bias Settings"));
    connect(mnuOpen, &QAction::triggered, this, [this] { mnuOpen_Click(); });
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });
}

namespace {

// One description and pattern pair, shared by open and save; both select it with filter index 1.
const QString kSettingsFilter = QStringLiteral("Test Files (*.txt)|*.txt");

}  // namespace

// The dialog object comes from the shared forms, so the filter is set before each use instead of
// relying on what an earlier caller left. An empty name means no file was chosen, and the current
// settings then stay as they are. The path is passed on as UTF-8.
void Kxr8879Main::mnuOpen_Click()
{
    kx::forms::CommonDialog& dialog = forms_.fileDialog();
    dialog.setFilter(kSettingsFilter);
    dialog.setFilterIndex(1);
    const QString name = dialog.showOpen(this);
    if (!name.isEmpty())
        tx_.importSettings(name.toStdString());
}

// Follows the same steps as mnuOpen_Click but with the save dialog; an empty name writes nothing.
void Kxr8879Main::mnuSave_Click()
{
    kx::forms::CommonDialog& dialog = forms_.fileDialog();
    dialog.setFilter(kSettingsFilter);
    dialog.setFilterIndex(1);
    const QString name = dialog.showSave(this);
    if (!name.isEmpty())
        tx_.exportSettings(name.toStdString());
}

}  // namespace kxtxui
