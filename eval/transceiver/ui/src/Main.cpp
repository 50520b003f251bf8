/*
 * Builds the front panel of a transceiver program and ties its controls to the program's roles and
 * to the other windows. The constructor lays out the frames, takes over the register rows, adds
 * buttons and menus, and connects handlers last. Captions, list items and ranges come from the
 * program's constants, and the grids are kept in members so that optional controls can be added to
 * the gaps left for them. User choices go to TransceiverProgram, while window openers go through
 * EvalForms by name, except for the synthesizer window.
 */
#include "kxtrxui/Main.h"
#include "kxevalui/Editing.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxtrxui/synthform.h"
#include "kxevalui/Widgets.h"

namespace kxtrxui {

namespace {

// The modulation frame's rows; the lists a program adds go in theirs. Rows 5
// and 9 to 11 hold the rows of the programs that have them (raised cosine
// alpha; post-demod bandwidth, 3FSK detector and Viterbi path memory).
enum ModulationRow {
    kSchemeRow = 0,
    kDeviationRow = 1,
    kActualDeviationRow = 2,
    kDataRateRow = 3,
    kClockRow = 4,
    // Used only by addTestDataList; in a program that never calls it the row stays empty, and an
    // empty grid row takes no height.
    kTestDataRow = 6,
    kDemodRow = 7,
    kIfBandwidthRow = 8,
    kAdvancedDemodRow = 12,
};

// `sender` (a button, a clickable label or a menu entry) opens the window `name`.
template <class Sender>
void opensWindow(QObject* context, EvalForms& f, Sender* sender, const char* name, const char* caption, bool modal)
{
    // The name and caption are converted once, and the lambda holds its own copies. The forms
    // object is captured by reference and must outlive the connection, which ends when the context
    // object or the sender is destroyed.
    const QString n = QString::fromLatin1(name);
    const QString c = QString::fromLatin1(caption);
    const auto open = [&f, n, c, modal] { f.showWindow(n, c, modal); };
    // The signal is picked at compile time from the exact sender type. Anything that is neither
    // QAction nor ClickLabel is taken as a QPushButton, so a new kind of sender needs its own
    // branch.
    if constexpr (std::is_same_v<Sender, QAction>)
        QObject::connect(sender, &QAction::triggered, context, open);
    else if constexpr (std::is_same_v<Sender, kx::forms::ClickLabel>)
        QObject::connect(sender, &kx::forms::ClickLabel::clicked, context, open);
    else
        QObject::connect(sender, &QPushButton::clicked, context, open);
}

}  // namespace

// The order matters: connectHandlers dereferences the controls, buttons and menu entries made by
// the steps before it. Connecting last also means that the starting texts, list items and slider
// position set while building do not reach the program through these handlers.
Main::Main(TransceiverProgram& program, EvalForms& forms)
    : kxeval::EvalMain(program, forms), program_(program), forms_(forms)
{
    QGridLayout* grid = frames();
    grid->addWidget(buildModeFrame(), 0, 0);
    grid->addWidget(buildPllFrame(), 1, 0);
    grid->addWidget(buildFeaturesFrame(), 2, 0);
    grid->addWidget(buildPowerFrame(), 3, 0);
    // Spans grid rows 0 to 2 in column 1, beside the mode, PLL and features frames, which leaves
    // row 3 for the amplifier frame beside the power frame.
    grid->addWidget(buildModulationFrame(), 0, 1, 3, 1);
    grid->addWidget(buildPaFrame(), 3, 1);
    grid->addWidget(buildAdvancedFrame(), 4, 0, 1, 2, Qt::AlignTop);
    takeRegisterRows();

    cmdReadback = kxeval::named(new QPushButton(QStringLiteral("Readback "), this), "cmdReadback");
    Command1 = kxeval::named(new QPushButton(QStringLiteral("Manual Register Edit"), this), "Command1");
    boardButtons()->addWidget(cmdReadback);
    boardButtons()->addWidget(Command1);

    buildMenus();
    connectHandlers();
}

QWidget* Main::buildModeFrame()
{
    auto* box = addFrame(QStringLiteral("Mode"), "FrMode");
    auto* g = modeGrid_ = new QGridLayout(box);
    // Both buttons have the frame as parent, which makes them mutually exclusive without a button
    // group.
    optRx = kxeval::named(new QRadioButton(QStringLiteral("Rx"), box), "optRx");
    optTx = kxeval::named(new QRadioButton(QStringLiteral("Tx"), box), "optTx");
    // Rows 0 and 1 hold the interface and VCO lists of the programs that have them.
    auto* rxtx = new QHBoxLayout;
    rxtx->addWidget(optRx);
    rxtx->addWidget(optTx);
    g->addLayout(rxtx, 2, 0, 1, 2);
    return box;
}

QWidget* Main::buildPllFrame()
{
    auto* box = addFrame(QStringLiteral("PLL Options"), "FrPLL");
    auto* g = pllGrid_ = new QGridLayout(box);
    // The three values are clickable labels that start empty; a click on one opens the synthesizer
    // window, as the button below them does.
    lblcrystal = kxeval::named(new kx::forms::ClickLabel(QString(), box), "lblcrystal");
    lblpfd_freq = kxeval::named(new kx::forms::ClickLabel(QString(), box), "lblpfd_freq");
    lblvcofreq = kxeval::named(new kx::forms::ClickLabel(QString(), box), "lblvcofreq");
    cmdSynthform = kxeval::named(new QPushButton(QStringLiteral("Synth Settings ... "), box), "cmdSynthform");
    addRow(g, 0, "Crystal  Frequency:", lblcrystal);
    addRow(g, 1, "PFD Frequency:", lblpfd_freq);
    addRow(g, 2, "Actual RF Channel Frequency", lblvcofreq);
    g->addWidget(cmdSynthform, 3, 0, 1, 2);
    return box;
}

QWidget* Main::buildFeaturesFrame()
{
    auto* box = addFrame(QStringLiteral("Features"), "FrFeatures");
    auto* g = featuresGrid_ = new QGridLayout(box);
    // The text is only a starting display; nothing is sent to the program here.
    LblMuxOut = kxeval::named(new kx::forms::ClickLabel(QStringLiteral("Regulator Ready"), box), "LblMuxOut");
    LblClockout = kxeval::named(new kx::forms::ClickLabel(QStringLiteral("OFF"), box), "LblClockout");
    // Row 0 holds the crystal toggle of the programs that have it.
    addRow(g, 1, "MUXOUT", LblMuxOut);
    addRow(g, 2, "Clock Out Frequency", LblClockout);
    return box;
}

QWidget* Main::buildPowerFrame()
{
    const TransceiverConstants& c = program_.constants();
    auto* box = addFrame(QStringLiteral(" PowerDown/Bias Currents"), "FrPowerDown");
    powerGrid_ = new QGridLayout(box);
    cmdAdvanced = kxeval::named(new QPushButton(QString::fromStdString(c.biasButtonCaption), box), "cmdAdvanced");
    // Under the program's toggles (addPowerToggles) when it has any.
    powerGrid_->addWidget(cmdAdvanced, 2, 0);
    return box;
}

QWidget* Main::buildModulationFrame()
{
    const TransceiverConstants& c = program_.constants();
    // FrFSK and modulationGrid_ must be set before the first addModulationList call, which parents
    // its widgets to the one and places them in the other.
    FrFSK = addFrame(QStringLiteral("Modulation"), "FrFSK");
    auto* g = modulationGrid_ = new QGridLayout(FrFSK);
    TxtFSKdev = kxeval::named(new QLineEdit(QStringLiteral("2"), FrFSK), "TxtFSKdev");
    Lblfskdev = kxeval::named(new QLabel(FrFSK), "Lblfskdev");
    txtDatarate = kxeval::named(new QLineEdit(QStringLiteral("4"), FrFSK), "txtDatarate");
    lblRxCLK = kxeval::named(new QLabel(FrFSK), "lblRxCLK");
    Command2 = kxeval::named(new QPushButton(QStringLiteral("Advanced Demod"), FrFSK), "Command2");
    Label23 = kxeval::named(new QLabel(QStringLiteral("Data Rate"), FrFSK), "Label23");
    Label36_2 = kxeval::named(new QLabel(QStringLiteral("kbps"), FrFSK), "Label36_2");
    Label26 = kxeval::named(new QLabel(QStringLiteral("Desired Deviation "), FrFSK), "Label26");

    cmbModulation = addModulationList(kSchemeRow, "Modulation Scheme", "cmbModulation", c.modulationItems);
    g->addWidget(Label26, kDeviationRow, 0);
    g->addWidget(TxtFSKdev, kDeviationRow, 1);
    g->addWidget(new QLabel(QStringLiteral("kHz"), FrFSK), kDeviationRow, 2);
    g->addWidget(new QLabel(QStringLiteral("Actual Deviation"), FrFSK), kActualDeviationRow, 0);
    g->addWidget(Lblfskdev, kActualDeviationRow, 1);
    g->addWidget(new QLabel(QStringLiteral("kHz"), FrFSK), kActualDeviationRow, 2);
    g->addWidget(Label23, kDataRateRow, 0);
    g->addWidget(txtDatarate, kDataRateRow, 1);
    g->addWidget(Label36_2, kDataRateRow, 2);
    g->addWidget(new QLabel(QStringLiteral("TxRx Clock"), FrFSK), kClockRow, 0);
    g->addWidget(lblRxCLK, kClockRow, 1);
    g->addWidget(new QLabel(QStringLiteral("kHz"), FrFSK), kClockRow, 2);
    cmbDemod = addModulationList(kDemodRow, "Demod Type", "cmbDemod", c.demodItems);
    cmbIFBW = addModulationList(kIfBandwidthRow, "IF BandWidth", "cmbIFBW", c.ifbwItems);
    g->addWidget(Command2, kAdvancedDemodRow, 0, 1, 3);
    // The frame starts hidden, as the amplifier frame does, and stays so until other code shows
    // it.
    FrFSK->hide();
    return FrFSK;
}

// Adds a captioned list to one row of the modulation grid and returns it unconnected; the caller
// attaches the handler. The list spans columns 1 and 2 because, unlike the deviation and data rate
// boxes, it has no unit label.
QComboBox* Main::addModulationList(int row, const char* caption, const char* name,
                                   const std::vector<std::string>& items)
{
    QComboBox* list = kxeval::makeList(FrFSK, name, items);
    modulationGrid_->addWidget(new QLabel(QString::fromLatin1(caption), FrFSK), row, 0);
    modulationGrid_->addWidget(list, row, 1, 1, 2);
    return list;
}

QWidget* Main::buildPaFrame()
{
    const TransceiverConstants& c = program_.constants();
    FrFSKpower = addFrame(QStringLiteral("Power Amplifier"), "FrFSKpower");
    auto* g = paGrid_ = new QGridLayout(FrFSKpower);
    // The slider runs from 0 to paLevelMax and starts at paLevelDesign. The label below is built
    // from the same constant, so the two agree before any change is reported.
    HScroll2 = kxeval::makeScroll(FrFSKpower, "HScroll2", Qt::Horizontal, 0, c.paLevelMax, c.paLevelDesign);
    HScroll2->setMinimumWidth(180);
    LblFSKpower = kxeval::named(new QLabel(QStringLiteral("Setting %1").arg(c.paLevelDesign), FrFSKpower),
                        "LblFSKpower");
    g->addWidget(LblFSKpower, 0, 0, 1, 3, Qt::AlignHCenter);
    g->addWidget(new QLabel(QString::fromStdString(c.paLowEnd), FrFSKpower), 1, 0);
    g->addWidget(HScroll2, 1, 1);
    g->addWidget(new QLabel(QString::fromStdString(c.paHighEnd), FrFSKpower), 1, 2);
    FrFSKpower->hide();
    return FrFSKpower;
}

QWidget* Main::buildAdvancedFrame()
{
    auto* box = addFrame(QString::fromStdString(program_.constants().advancedFrameCaption), "FrAdvanced");
    advancedGrid_ = new QGridLayout(box);
    // Columns 0, 2 and 4 hold the AFC, IF Filter Cal and Test Modes buttons
    // of the programs that have them.
    Command9 = addAdvancedButton(1, "AGC", "Auto", "Command9");
    Command11 = addAdvancedButton(3, "Sync Word Detect", "Low", "Command11");
    return box;
}

// Puts a heading in row 0 and its button in row 1 of the given column. advancedGrid_ must already
// be installed on its frame, since the parent of the new widgets is read from it.
QPushButton* Main::addAdvancedButton(int column, const char* heading, const char* caption, const char* name)
{
    QWidget* box = advancedGrid_->parentWidget();
    auto* button = kxeval::named(new QPushButton(QString::fromLatin1(caption), box), name);
    advancedGrid_->addWidget(new QLabel(QString::fromLatin1(heading), box), 0, column, Qt::AlignHCenter);
    advancedGrid_->addWidget(button, 1, column);
    return button;
}

// Gives each heading and toggle pair a column of its own, then widens the bias button beneath
// them. With three pairs, headings and toggles fill columns 0 to 2 and the button spans all three
// in row 2. The pairs' order is their order from left to right.
void Main::addPowerToggles(const std::vector<std::pair<QLabel*, QWidget*>>& headedToggles)
{
    const int n = static_cast<int>(headedToggles.size());
    for (int i = 0; i < n; ++i) {
        powerGrid_->addWidget(headedToggles[static_cast<std::size_t>(i)].first, 0, i);
        powerGrid_->addWidget(headedToggles[static_cast<std::size_t>(i)].second, 1, i);
    }
    // Takes the button out of the layout only; it remains a child of the frame, so the same widget
    // and its connections carry on in the wider cell.
    powerGrid_->removeWidget(cmdAdvanced);
    powerGrid_->addWidget(cmdAdvanced, 2, 0, 1, n);
}

// The caption label takes its parent from the control, so the control must have been created
// inside its frame before this call.
void Main::addRow(QGridLayout* g, int row, const char* caption, QWidget* control)
{
    g->addWidget(new QLabel(QString::fromLatin1(caption), control->parentWidget()), row, 0);
    g->addWidget(control, row, 1);
}

// Gives the programs' own buttons the same opening behaviour as the standard ones, without
// exposing the local template.
void Main::opensOnClick(QPushButton* button, const char* name, const char* caption, bool modal)
{
    opensWindow(this, forms_, button, name, caption, modal);
}

// Adds the optional list in the row kept for it and connects it at once, since connectHandlers
// knows nothing of this control. It needs the modulation frame, so it can run only after that has
// been built.
void Main::addTestDataList()
{
    TransceiverProgram& p = program_;
    cmbTestdata = addModulationList(kTestDataRow, "Internal Test Data", "cmbTestdata",
                                    program_.constants().testDataItems);
    cmbTestdata->setToolTip(QStringLiteral(
        "Use the internal test data generator to test modulation. Automatically writes to Test "
        "register 15 once selected to enable modulation."));
    // Connected after the items are in place, so filling the list does not count as a choice.
    kxeval::onChosen(cmbTestdata, [&p](int i) { p.testDataChosen(i); });
}

// Adds two optional buttons and their openers in one step. AFC opens modally unless the constants
// say afcModeless, while the window behind IF Filter Cal is named by the constants, so programs
// can attach different ones.
void Main::addAfcAndIfCalButtons()
{
    EvalForms& f = forms_;
    const TransceiverConstants& c = program_.constants();
    Command8 = addAdvancedButton(0, "AFC", "OFF", "Command8");
    Command10 = addAdvancedButton(2, "IF Filter Cal", "No Cal", "Command10");
    opensWindow(this, f, Command8, "frmAFC", "AFC", !c.afcModeless);
    const QString n = QString::fromStdString(c.ifCalButtonWindow);
    const QString caption = QString::fromStdString(c.ifCalButtonCaption);
    // The lambda copies the name and caption, so it does not depend on the local strings, and it
    // always asks for a modal window.
    connect(Command10, &QPushButton::clicked, this, [&f, n, caption] { f.showWindow(n, caption, true); });
}

void Main::takeRegisterRows()
{
    // The skeleton built the rows from the program's list; the handlers and
    // roles know them by their own names.
    kx::forms::RegisterCaption** labels[] = {&lblNhex, &lblOSChex, &lblMODhex, &lblRxCLKhex, &lblDEMODhex, &lblSyncHex,
                               &lblT4hex, &lblAGC9hex, &lbltest10hex, &lbltest11hex, &lbltest12hex,
                               &lblTFSK13hex};
    QPushButton** buttons[] = {&cmdN, &cmdOsc, &cmdTransmit, &cmdRxClk, &cmdDemod, &cmdSync,
                               &cmdT4, &cmdReg9, &cmdReg10, &cmdReg11, &Command4, &cmdReg13};
    // The three arrays run in parallel, and the register numbers skip 7 and 8. Index 7, for
    // example, stands for register 9, so lblAGC9hex and cmdReg9 get that row's caption and button;
    // index 10 gives register 12 to lbltest12hex and Command4. An entry added to one array must be
    // added at the same place in the others, and the loop count changed with them.
    const int regs[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
    for (int i = 0; i < 12; ++i) {
        *labels[i] = registerCaption(regs[i]);
        *buttons[i] = updateButton(regs[i]);
    }
}

void Main::buildMenus()
{
    // File: the settings and link-file entries go above the skeleton's Print.
    mnuOpen = menuEntry(fileMenu, "&Get Settings (.txt)", "mnuOpen", mnuPrint);
    // Each entry is inserted directly before Print, so the file commands appear in the order of
    // these calls.
    mnuSaveSettings = menuEntry(fileMenu, "&Save settings (.txt)", "mnuSaveSettings", mnuPrint);
    mnuSave = menuEntry(fileMenu, "&Modify existing Velmora (.ini) file", "mnuSave", mnuPrint);
    mnuCreatenewini = menuEntry(fileMenu, "&Create new Velmora .ini file with MAC defaults", "mnuCreatenewini", mnuPrint);
    QMenu* settings = new QMenu(QStringLiteral("&Settings"), this);
    // Inserted before Help, and Options is later inserted before Help too, so the bar reads
    // Settings, Options, Help at its end.
    menuBar()->insertMenu(helpMenu->menuAction(), settings);
    crystalmenu = menuEntry(settings, "&Synthesizer Settings", "crystalmenu");
    muxmenu = menuEntry(settings, "&Muxout", "muxmenu");
    mnuClockOut = menuEntry(settings, "&Clock Out Divide", "mnuClockOut");
    registermenu = menuEntry(settings, "Re&gisters", "registermenu");
    mnuReadback = menuEntry(settings, "&Readback (AFC/RSSI etc.)", "mnuReadback");
    mnuSync = menuEntry(settings, "&Sync Word Detect", "mnuSync");
    testmenu = menuEntry(settings, "&Test Modes", "testmenu");
    // Starts disabled and gets no handler in connectHandlers.
    testmenu->setEnabled(false);
    // Stays null in a program without the port menu, so code that uses portmenu must check it
    // first.
    portmenu = nullptr;
    if (program_.constants().portMenu) {
        QMenu* options = new QMenu(QStringLiteral("&Options"), this);
        menuBar()->insertMenu(helpMenu->menuAction(), options);
        portmenu = menuEntry(options, "&Port", "portmenu");
    }
    mnuRevHistory = helpEntry("mnuRevHistory");
    mnuRev = helpEntry("mnuRev");
    mnuIBM = helpEntry("mnuIBM");
}

// Connects controls in two groups: choices and entries go to the program's roles, and buttons,
// clickable labels and menu entries open windows. Controls that only some programs have are left
// out, because they do not exist yet when the constructor calls this.
void Main::connectHandlers()
{
    TransceiverProgram& p = program_;
    // The handler passes the button's state at the moment it runs, so the role sees whether Rx is
    // checked then; Tx works the same way.
    kxeval::onSelected(optRx, [this, &p] { p.rxChosen(optRx->isChecked()); });
    kxeval::onSelected(optTx, [this, &p] { p.txChosen(optTx->isChecked()); });
    kxeval::onChosen(cmbModulation, [&p](int i) { p.modulationChosen(i); });
    kxeval::onChosen(cmbDemod, [&p](int i) { p.demodChosen(i); });
    kxeval::onChosen(cmbIFBW, [&p](int i) { p.ifbwChosen(i); });
    // Reports through the release helper, unlike the list choices above, and passes the slider's
    // value straight to the role.
    kxeval::onReleasedValue(HScroll2, [&p](int v) { p.paLevelChanged(v); });
    kxeval::onEntry(TxtFSKdev, "Desired Deviation", [&p] { p.fskDevChange(); });
    kxeval::onEntry(txtDatarate, "Data Rate", [&p] { p.datarateChange(); });

    // Windows.
    EvalForms& f = forms_;
    // The window is looked up on each click, not when connecting, so building the panel does not
    // create it. The button, the three labels and the menu entry share this one opener.
    auto openSynth = [&f] { f.synth().showModal(); };
    connect(cmdSynthform, &QPushButton::clicked, this, openSynth);
    connect(lblcrystal, &kx::forms::ClickLabel::clicked, this, openSynth);
    connect(lblpfd_freq, &kx::forms::ClickLabel::clicked, this, openSynth);
    connect(lblvcofreq, &kx::forms::ClickLabel::clicked, this, openSynth);
    connect(crystalmenu, &QAction::triggered, this, openSynth);

    // A generic lambda, so the sender keeps its static type and opensWindow can choose the
    // matching signal. Only the name is bound here; the window is asked for when the sender fires.
    const auto later = [this, &f](auto* sender, const char* name, const char* caption, bool modal) {
        opensWindow(this, f, sender, name, caption, modal);
    };
    later(LblMuxOut, "muxform", "MUXOUT", true);
    later(muxmenu, "muxform", "MUXOUT", true);
    later(LblClockout, "frmClockOut", "Clock Out", true);
    later(mnuClockOut, "frmClockOut", "Clock Out", true);
    // Passes false for modal, the only entry in this table to do so, so the front panel stays
    // usable while the bias window is open.
    later(cmdAdvanced, "frmPowerdown", "Bias Currents", false);
    later(Command2, "frmDemod", "Advanced Demod Settings", true);
    later(cmdReadback, "frmReadback", "Readback", true);
    later(mnuReadback, "frmReadback", "Readback", true);
    later(mnuSync, "frmReadback", "Readback", true);
    later(Command9, "frmAGC", "AGC", true);
    later(Command11, "frmSWD", "Sync Word Detect", true);
    later(Command1, "frmRegisters", "Manual Register Edit", true);
    later(registermenu, "frmRegisters", "Manual Register Edit", true);
    // The four file commands are members of this class; each asks for a file name and hands it to
    // the program, or does nothing on Cancel.
    connect(mnuOpen, &QAction::triggered, this, [this] { mnuOpen_Click(); });
    connect(mnuSaveSettings, &QAction::triggered, this, [this] { mnuSaveSettings_Click(); });
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });
    connect(mnuCreatenewini, &QAction::triggered, this, [this] { mnuCreatenewini_Click(); });
}

// Lets the program show a mode without the button's own signal calling rxChosen or txChosen back,
// which would otherwise rerun the mode change from inside itself. The blocker lasts until the
// function returns, and checking one option unchecks the other.
void Main::showMode(bool rx)
{
    QRadioButton* option = rx ? optRx : optTx;
    QSignalBlocker quiet(option);
    option->setChecked(true);
}

// These handlers pass a register number, not a row index, to writeSelected. The numbers must agree
// with the list in takeRegisterRows, which is why they go from 6 to 9, and why Command4 stands for
// register 12.
void Main::cmdN_Click() { writeSelected(0); }
void Main::cmdOsc_Click() { writeSelected(1); }
void Main::cmdTransmit_Click() { writeSelected(2); }
void Main::cmdRxClk_Click() { writeSelected(3); }
void Main::cmdDemod_Click() { writeSelected(4); }
void Main::cmdSync_Click() { writeSelected(5); }
void Main::cmdT4_Click() { writeSelected(6); }
void Main::cmdReg9_Click() { writeSelected(9); }
void Main::cmdReg10_Click() { writeSelected(10); }
void Main::cmdReg11_Click() { writeSelected(11); }
void Main::Command4_Click() { writeSelected(12); }
void Main::cmdReg13_Click() { writeSelected(13); }

// The one procedure that shows the image-rejection calibration window of a
// program that has one; nothing in the program calls it.
void Main::ShowIRcal()
{
    // Tests that a factory is registered under this name first, so in a program without the window
    // the call does nothing. The window's name also serves as its caption.
    if (forms_.provided(QStringLiteral("frmIRcal")))
        forms_.window(QStringLiteral("frmIRcal"), QStringLiteral("frmIRcal")).showModal();
}

}  // namespace kxtrxui
