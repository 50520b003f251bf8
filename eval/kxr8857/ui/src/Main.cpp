/*
 * Builds the main evaluation window from frames of controls and ties each control either to the
 * program object or to another window. The constructor runs in a fixed order: frames, register
 * rows, board buttons, menus, then handlers, because each later step uses pointers that the
 * earlier ones fill in. List items, some captions, the power range and optional menus come from
 * the program's constants, so they can differ without a change here. Choices in the frames go to
 * the TransceiverProgram, buttons and clickable labels that open windows go through EvalForms, and
 * the register buttons end in writeSelected.
 */
#include "kxr8857ui/Main.h"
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

#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/EvalProgram.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxr8857ui/synthform.h"
#include "kxr8857ui/Widgets.h"

namespace kxr8857ui {

namespace {

// A caption in the first column and its control beside it.
void addRow(QGridLayout* g, int row, const char* caption, QWidget* control)
{
    // The caption takes its parent from the control, so the control must already have the frame as
    // its parent when this is called. The label is then deleted together with that frame.
    g->addWidget(new QLabel(QString::fromLatin1(caption), control->parentWidget()), row, 0);
    g->addWidget(control, row, 1);
}

}  // namespace

// The handlers connected here refer to the program and forms objects for as long as the window can
// send signals, so both must outlive it.
Main::Main(TransceiverProgram& program, EvalForms& forms)
    : kxeval::EvalMain(program, forms), program_(program), forms_(forms)
{
    QGridLayout* grid = frames();
    grid->addWidget(buildModeFrame(), 0, 0);
    grid->addWidget(buildPllFrame(), 1, 0);
    grid->addWidget(buildFeaturesFrame(), 2, 0);
    grid->addWidget(buildPowerFrame(), 3, 0);
    // Spans rows 0 to 2 of the second column, beside the Mode, PLL and Features frames. That
    // leaves row 3 of the column for the power amplifier, next to the power-down frame.
    grid->addWidget(buildModulationFrame(), 0, 1, 3, 1);
    grid->addWidget(buildPaFrame(), 3, 1);
    grid->addWidget(buildAdvancedFrame(), 4, 0, 1, 2, Qt::AlignTop);
    takeRegisterRows();

    cmdReadback = named(new QPushButton(QStringLiteral("Readback "), this), "cmdReadback");
    Command1 = named(new QPushButton(QStringLiteral("Manual Register Edit"), this), "Command1");
    boardButtons()->addWidget(cmdReadback);
    boardButtons()->addWidget(Command1);

    // Controls outside the frames, without handlers.
    HScrollOOKFine = named(new QScrollBar(Qt::Horizontal, centralWidget()), "HScrollOOKFine");
    HScrollASKPA = named(new QScrollBar(Qt::Horizontal, centralWidget()), "HScrollASKPA");
    // Neither scroll bar is put in a layout. Without an explicit hide they would appear with the
    // window, at the top left corner of the central widget.
    HScrollOOKFine->hide();
    HScrollASKPA->hide();

    // The menus must exist before the handlers are connected, since connectHandlers uses the
    // QAction pointers that are set here.
    buildMenus();
    connectHandlers();
}

// The interface and VCO lists take their items from the constants. The frame is only built here;
// the constructor places it in the grid, as it does with the frames below.
QWidget* Main::buildModeFrame()
{
    const ProgramConstants& c = program_.constants();
    auto* box = addFrame(QStringLiteral("Mode"), "FrMode");
    auto* g = new QGridLayout(box);
    cmbInterface = makeList(box, "cmbInterface", c.interfaceItems);
    cmbVCO = makeList(box, "cmbVCO", c.vcoItems);
    // Both radio buttons have the box as parent, which makes Qt treat them as one exclusive pair:
    // checking one clears the other. Neither is checked at this point; showMode sets them from
    // code.
    optRx = named(new QRadioButton(QStringLiteral("Rx"), box), "optRx");
    optTx = named(new QRadioButton(QStringLiteral("Tx"), box), "optTx");
    addRow(g, 0, "TxRxDATA Interface", cmbInterface);
    addRow(g, 1, "VCO", cmbVCO);
    auto* rxtx = new QHBoxLayout;
    rxtx->addWidget(optRx);
    rxtx->addWidget(optTx);
    g->addLayout(rxtx, 2, 0, 1, 2);
    return box;
}

// The three frequency values start as empty clickable labels. A click on one of them opens the
// same window as the button below them, so they serve as both display and shortcut.
QWidget* Main::buildPllFrame()
{
    const ProgramConstants& c = program_.constants();
    auto* box = addFrame(QStringLiteral("PLL Options"), "FrPLL");
    auto* g = new QGridLayout(box);
    lblcrystal = named(new ClickLabel(QString(), box), "lblcrystal");
    lblpfd_freq = named(new ClickLabel(QString(), box), "lblpfd_freq");
    lblvcofreq = named(new ClickLabel(QString(), box), "lblvcofreq");
    cmdSynthform = named(new QPushButton(QStringLiteral("Synth Settings ... "), box), "cmdSynthform");
    cmbIcp = makeList(box, "cmbIcp", c.icpItems);
    addRow(g, 0, "Crystal  Frequency:", lblcrystal);
    addRow(g, 1, "PFD Frequency:", lblpfd_freq);
    addRow(g, 2, "Actual RF Channel Frequency", lblvcofreq);
    g->addWidget(cmdSynthform, 3, 0, 1, 2);
    addRow(g, 4, "Charge Pump Current", cmbIcp);
    return box;
}

QWidget* Main::buildFeaturesFrame()
{
    auto* box = addFrame(QStringLiteral("Features"), "FrFeatures");
    auto* g = new QGridLayout(box);
    TogCrystal = named(new Toggle(box), "TogCrystal");
    // These two labels show a starting text and also act as buttons: connectHandlers makes a click
    // on them open the window for that setting.
    LblMuxOut = named(new ClickLabel(QStringLiteral("Regulator Ready"), box), "LblMuxOut");
    LblClockout = named(new ClickLabel(QStringLiteral("OFF"), box), "LblClockout");
    addRow(g, 0, "Crystal Oscillator", TogCrystal);
    addRow(g, 1, "MUXOUT", LblMuxOut);
    addRow(g, 2, "Clock Out Frequency", LblClockout);
    return box;
}

// Uses three columns instead of addRow's two: a heading in row 0, its toggle in row 1, and the
// button across all three in row 2. The middle heading comes from the constants.
QWidget* Main::buildPowerFrame()
{
    const ProgramConstants& c = program_.constants();
    auto* box = addFrame(QStringLiteral(" PowerDown/Bias Currents"), "FrPowerDown");
    auto* g = new QGridLayout(box);
    Toggle1 = named(new Toggle(box), "Toggle1");
    Toggle2 = named(new Toggle(box), "Toggle2");
    Toggle3 = named(new Toggle(box), "Toggle3");
    cmdAdvanced = named(new QPushButton(QString::fromStdString(c.biasButtonCaption), box), "cmdAdvanced");
    g->addWidget(new QLabel(QStringLiteral("Synth"), box), 0, 0);
    g->addWidget(named(new QLabel(QString::fromStdString(c.vcoToggleLabel), box), "Label41"), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("PA"), box), 0, 2);
    g->addWidget(Toggle1, 1, 0);
    g->addWidget(Toggle2, 1, 1);
    g->addWidget(Toggle3, 1, 2);
    g->addWidget(cmdAdvanced, 2, 0, 1, 3);
    return box;
}

// Creates all the controls first and lays them out afterwards, so the order on screen is set by
// the second half alone. FrFSK is kept as a member as well as returned, and the frame leaves here
// hidden.
QWidget* Main::buildModulationFrame()
{
    const ProgramConstants& c = program_.constants();
    FrFSK = addFrame(QStringLiteral("Modulation"), "FrFSK");
    auto* g = new QGridLayout(FrFSK);
    cmbModulation = makeList(FrFSK, "cmbModulation", c.modulationItems);
    // The two entry fields start with 2 kHz deviation and 4 kbps data rate. Setting the text in
    // the constructor runs no handler, because none is connected yet.
    TxtFSKdev = named(new QLineEdit(QStringLiteral("2"), FrFSK), "TxtFSKdev");
    Lblfskdev = named(new QLabel(FrFSK), "Lblfskdev");
    txtDatarate = named(new QLineEdit(QStringLiteral("4"), FrFSK), "txtDatarate");
    lblRxCLK = named(new QLabel(FrFSK), "lblRxCLK");
    Combo1 = makeList(FrFSK, "Combo1", c.alphaItems);
    cmbTestdata = makeList(FrFSK, "cmbTestdata", c.testDataItems);
    cmbTestdata->setToolTip(QStringLiteral(
        "Use the internal test data generator to test modulation. Automatically writes to Test "
        "register 15 once selected to enable modulation."));
    cmbDemod = makeList(FrFSK, "cmbDemod", c.demodItems);
    cmbIFBW = makeList(FrFSK, "cmbIFBW", c.ifbwItems);
    lblDemodBW = named(new QLabel(FrFSK), "lblDemodBW");
    cmb3FSKDetect = makeList(FrFSK, "cmb3FSKDetect", c.detectItems);
    cmbVPathMem = makeList(FrFSK, "cmbVPathMem", c.pathMemItems);
    lbl3FSKDetect = named(new QLabel(QStringLiteral("3FSK Detector"), FrFSK), "Label3FSKDetect");
    lblVPathMem = named(new QLabel(QStringLiteral("Viterbi Path Memory"), FrFSK), "LabelVPathMem");
    Command2 = named(new QPushButton(QStringLiteral("Advanced Demod"), FrFSK), "Command2");
    Label23 = named(new QLabel(QStringLiteral("Data Rate"), FrFSK), "Label23");
    Label36_2 = named(new QLabel(QStringLiteral("kbps"), FrFSK), "Label36_2");
    Label26 = named(new QLabel(QStringLiteral("Desired Deviation "), FrFSK), "Label26");

    // The running row number goes up in the last call for each row, so cells before it must use
    // plain r. For the deviation row, the label and the field use r = 1, then the kHz label takes
    // 1 and leaves r at 2. The final button lands in row 12. A row can be inserted without
    // renumbering the others.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Modulation Scheme"), FrFSK), r, 0);
    g->addWidget(cmbModulation, r++, 1, 1, 2);
    g->addWidget(Label26, r, 0);
    g->addWidget(TxtFSKdev, r, 1);
    g->addWidget(new QLabel(QStringLiteral("kHz"), FrFSK), r++, 2);
    g->addWidget(new QLabel(QStringLiteral("Actual Deviation"), FrFSK), r, 0);
    g->addWidget(Lblfskdev, r, 1);
    g->addWidget(new QLabel(QStringLiteral("kHz"), FrFSK), r++, 2);
    g->addWidget(Label23, r, 0);
    g->addWidget(txtDatarate, r, 1);
    g->addWidget(Label36_2, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("TxRx Clock"), FrFSK), r, 0);
    g->addWidget(lblRxCLK, r, 1);
    g->addWidget(new QLabel(QStringLiteral("kHz"), FrFSK), r++, 2);
    g->addWidget(new QLabel(QStringLiteral("Raised Cosine Alpha"), FrFSK), r, 0);
    g->addWidget(Combo1, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Internal Test Data"), FrFSK), r, 0);
    g->addWidget(cmbTestdata, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Demod Type"), FrFSK), r, 0);
    g->addWidget(cmbDemod, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("IF BandWidth"), FrFSK), r, 0);
    g->addWidget(cmbIFBW, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Post Demod B/W"), FrFSK), r, 0);
    g->addWidget(lblDemodBW, r++, 1);
    g->addWidget(lbl3FSKDetect, r, 0);
    g->addWidget(cmb3FSKDetect, r++, 1, 1, 2);
    g->addWidget(lblVPathMem, r, 0);
    g->addWidget(cmbVPathMem, r++, 1, 1, 2);
    g->addWidget(Command2, r++, 0, 1, 3);
    // An explicit hide outlasts the window's own show, so the frame stays out of sight and takes
    // no room in the grid until show is called on the frame itself.
    FrFSK->hide();
    return FrFSK;
}

QWidget* Main::buildPaFrame()
{
    const ProgramConstants& c = program_.constants();
    FrFSKpower = addFrame(QStringLiteral("Power Amplifier"), "FrFSKpower");
    auto* g = new QGridLayout(FrFSKpower);
    // The range runs from 0 to paLevelMax and starts at paLevelDesign. The caption below is made
    // from the same constant, so the text and the bar agree before the first move.
    HScroll2 = makeScroll(FrFSKpower, "HScroll2", Qt::Horizontal, 0, c.paLevelMax, c.paLevelDesign);
    HScroll2->setMinimumWidth(180);
    LblFSKpower = named(new QLabel(QStringLiteral("Setting %1").arg(c.paLevelDesign), FrFSKpower),
                        "LblFSKpower");
    cmdPARamp = named(new QPushButton(QStringLiteral("PA Ramp Testing"), FrFSKpower), "cmdPARamp");
    g->addWidget(LblFSKpower, 0, 0, 1, 3, Qt::AlignHCenter);
    g->addWidget(new QLabel(QString::fromStdString(c.paLowEnd), FrFSKpower), 1, 0);
    g->addWidget(HScroll2, 1, 1);
    g->addWidget(new QLabel(QString::fromStdString(c.paHighEnd), FrFSKpower), 1, 2);
    g->addWidget(cmdPARamp, 2, 0, 1, 3);
    // Hidden for the same reason as the modulation frame: it appears only after an explicit show.
    FrFSKpower->hide();
    return FrFSKpower;
}

// The five buttons carry the present state as their text, and the headings above say what each
// belongs to. Connecting them is left to connectHandlers.
QWidget* Main::buildAdvancedFrame()
{
    auto* box = addFrame(QString::fromStdString(program_.constants().advancedFrameCaption), "FrAdvanced");
    auto* g = new QGridLayout(box);
    Command8 = named(new QPushButton(QStringLiteral("OFF"), box), "Command8");
    Command9 = named(new QPushButton(QStringLiteral("Auto"), box), "Command9");
    Command10 = named(new QPushButton(QStringLiteral("No Cal"), box), "Command10");
    Command11 = named(new QPushButton(QStringLiteral("Low"), box), "Command11");
    Command5 = named(new QPushButton(QStringLiteral("Disabled"), box), "Command5");
    // Headings and buttons are matched by position: i = 2 puts "IF Filter Cal" above Command10 in
    // column 2. A new pair needs an entry at the same index in both arrays and a higher loop
    // limit.
    const char* heads[] = {"AFC", "AGC", "IF Filter Cal", "Sync Word Detect", "Test Modes"};
    QPushButton* buttons[] = {Command8, Command9, Command10, Command11, Command5};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(new QLabel(QString::fromLatin1(heads[i]), box), 0, i, Qt::AlignHCenter);
        g->addWidget(buttons[i], 1, i);
    }
    return box;
}

// Creates nothing: it stores pointers to widgets that already exist, so the rows must have been
// built before it runs.
void Main::takeRegisterRows()
{
    // The skeleton built the rows from the program's list; the handlers and
    // roles know them by their own names.
    CaptionLabel** labels[] = {&lblNhex, &lblOSChex, &lblMODhex, &lblRxCLKhex, &lblDEMODhex, &lblSyncHex,
                               &lblT4hex, &lblAGC9hex, &lbltest10hex, &lbltest11hex, &lbltest12hex,
                               &lblTFSK13hex};
    // The three arrays are read with one index and must keep the same order and length. Index 7
    // gives lblAGC9hex, cmdReg9 and register 9; index 11 gives lblTFSK13hex, cmdReg13 and register
    // 13.
    QPushButton** buttons[] = {&cmdN, &cmdOsc, &cmdTransmit, &cmdRxClk, &cmdDemod, &cmdSync,
                               &cmdT4, &cmdReg9, &cmdReg10, &cmdReg11, &Command4, &cmdReg13};
    // Registers 7 and 8 have no entry, so index and register number are equal only up to 6. The
    // number from this list, not the index, has to be used for the lookup.
    const int regs[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
    for (int i = 0; i < 12; ++i) {
        *labels[i] = registerCaption(regs[i]);
        *buttons[i] = updateButton(regs[i]);
    }
}

// Relies on fileMenu, helpMenu and mnuPrint being set before it is called, as they mark where the
// new entries and menus are inserted.
void Main::buildMenus()
{
    // File: the settings and link-file entries go above the skeleton's Print.
    mnuOpen = menuEntry(fileMenu, "&Get Settings (.txt)", "mnuOpen", mnuPrint);
    mnuSaveSettings = menuEntry(fileMenu, "&Save settings (.txt)", "mnuSaveSettings", mnuPrint);
    mnuSave = menuEntry(fileMenu, "&Modify existing Velmora (.ini) file", "mnuSave", mnuPrint);
    mnuCreatenewini = menuEntry(fileMenu, "&Create new Velmora .ini file with MAC defaults", "mnuCreatenewini", mnuPrint);
    QMenu* settings = new QMenu(QStringLiteral("&Settings"), this);
    // Inserting before Help keeps Help last. The optional menu further down is inserted at the
    // same place, so it ends up between Settings and Help.
    menuBar()->insertMenu(helpMenu->menuAction(), settings);
    crystalmenu = menuEntry(settings, "&Synthesizer Settings", "crystalmenu");
    muxmenu = menuEntry(settings, "&Muxout", "muxmenu");
    mnuClockOut = menuEntry(settings, "&Clock Out Divide", "mnuClockOut");
    registermenu = menuEntry(settings, "Re&gisters", "registermenu");
    mnuReadback = menuEntry(settings, "&Readback (AFC/RSSI etc.)", "mnuReadback");
    mnuSync = menuEntry(settings, "&Sync Word Detect", "mnuSync");
    testmenu = menuEntry(settings, "&Test Modes", "testmenu");
    // The entry starts greyed out. The test modes window is opened by the Command5 button instead.
    testmenu->setEnabled(false);
    // Stays null when the constants ask for no port menu, so code that uses portmenu has to check
    // it first.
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

// Must run after all controls and menu entries exist, because it uses their pointers directly.
// Most handlers only pass the new index or state on to the program and keep nothing in the window.
void Main::connectHandlers()
{
    // The lambdas capture p by reference, which binds them to the program object itself and not to
    // this local name, so they stay valid after the method returns. The same holds for f below.
    TransceiverProgram& p = program_;
    onChosen(cmbInterface, [&p](int i) { p.interfaceChosen(i); });
    onChosen(cmbVCO, [&p](int i) { p.vcoChosen(i); });
    // The state is read when the signal arrives, not when the connection is made, so the program
    // gets the button's current value.
    onSelected(optRx, [this, &p] { p.rxChosen(optRx->isChecked()); });
    onSelected(optTx, [this, &p] { p.txChosen(optTx->isChecked()); });
    onChosen(cmbIcp, [&p](int i) { p.icpChosen(i); });
    connect(TogCrystal, &Toggle::Toggled, this, [&p](bool on) { p.crystalToggled(on); });
    connect(Toggle1, &Toggle::Toggled, this, [&p](bool on) { p.synthToggled(on); });
    connect(Toggle2, &Toggle::Toggled, this, [&p](bool on) { p.vcoToggled(on); });
    connect(Toggle3, &Toggle::Toggled, this, [&p](bool on) { p.paToggled(on); });
    onChosen(cmbModulation, [&p](int i) { p.modulationChosen(i); });
    onChosen(cmbDemod, [&p](int i) { p.demodChosen(i); });
    onChosen(cmbIFBW, [&p](int i) { p.ifbwChosen(i); });
    onChosen(cmb3FSKDetect, [&p](int i) { p.detectorChosen(i); });
    onChosen(cmbVPathMem, [&p](int i) { p.pathMemoryChosen(i); });
    onChosen(Combo1, [&p](int i) { p.alphaChosen(i); });
    onChosen(cmbTestdata, [&p](int i) { p.testDataChosen(i); });
    onReleasedValue(HScroll2, [&p](int v) { p.paLevelChanged(v); });
    // Unlike the list handlers, these two pass no value along; the program is only told that the
    // entry changed.
    kxeval::onEntry(TxtFSKdev, "Desired Deviation", [&p] { p.fskDevChange(); });
    kxeval::onEntry(txtDatarate, "Data Rate", [&p] { p.datarateChange(); });

    // Windows.
    EvalForms& f = forms_;
    // One handler serves five senders: the button, the three frequency labels and the menu entry.
    // The window is requested from the forms object at each click, not while connecting.
    auto openSynth = [&f] { f.synth().showModal(); };
    connect(cmdSynthform, &QPushButton::clicked, this, openSynth);
    connect(lblcrystal, &ClickLabel::clicked, this, openSynth);
    connect(lblpfd_freq, &ClickLabel::clicked, this, openSynth);
    connect(lblvcofreq, &ClickLabel::clicked, this, openSynth);
    connect(crystalmenu, &QAction::triggered, this, openSynth);
    connect(Command5, &QPushButton::clicked, this, [&f] { f.testModes().showModal(); });

    // Connects a sender to a window that is opened by name. The name and caption are copied into
    // QStrings that the handler owns, and modal is passed on unchanged to showWindow.
    auto later = [this, &f](auto* sender, const char* name, const char* caption, bool modal) {
        const QString n = QString::fromLatin1(name);
        const QString c = QString::fromLatin1(caption);
        // The signal depends on the sender's type: triggered for a QAction, clicked for labels and
        // buttons. The choice has to be made at compile time, since a QAction has no clicked
        // signal and a plain if would not compile. Another kind of sender needs its own branch.
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(sender)>, QAction>)
            connect(sender, &QAction::triggered, this, [&f, n, c, modal] { f.showWindow(n, c, modal); });
        else if constexpr (std::is_same_v<std::remove_pointer_t<decltype(sender)>, ClickLabel>)
            connect(sender, &ClickLabel::clicked, this, [&f, n, c, modal] { f.showWindow(n, c, modal); });
        else
            connect(sender, &QPushButton::clicked, this, [&f, n, c, modal] { f.showWindow(n, c, modal); });
    };
    later(LblMuxOut, "muxform", "MUXOUT", true);
    later(muxmenu, "muxform", "MUXOUT", true);
    later(LblClockout, "frmClockOut", "Clock Out", true);
    later(mnuClockOut, "frmClockOut", "Clock Out", true);
    // The one window here with a fixed false for modal; the AFC window below takes its value from
    // the constants.
    later(cmdAdvanced, "frmPowerdown", "Bias Currents", false);
    later(cmdPARamp, "frmPARamp", "PA Ramp Testing", true);
    later(Command2, "frmDemod", "Advanced Demod Settings", true);
    later(cmdReadback, "frmReadback", "Readback", true);
    later(mnuReadback, "frmReadback", "Readback", true);
    later(mnuSync, "frmReadback", "Readback", true);
    // The constant is negated: afcModeless = true gives modal = false.
    later(Command8, "frmAFC", "AFC", !program_.constants().afcModeless);
    later(Command9, "frmAGC", "AGC", true);
    later(Command11, "frmSWD", "Sync Word Detect", true);
    {
        // Window name and caption come from the constants as std::string, while the helper above
        // takes character pointers, so this button is connected by hand. The lambda keeps its own
        // copies of both strings.
        const QString n = QString::fromStdString(program_.constants().ifCalButtonWindow);
        const QString c = QString::fromStdString(program_.constants().ifCalButtonCaption);
        connect(Command10, &QPushButton::clicked, this, [&f, n, c] { f.showWindow(n, c, true); });
    }
    later(Command1, "frmRegisters", "Manual Register Edit", true);
    later(registermenu, "frmRegisters", "Manual Register Edit", true);
    // The lambdas drop the checked flag that triggered carries, so the click methods need no
    // parameter.
    connect(mnuOpen, &QAction::triggered, this, [this] { mnuOpen_Click(); });
    connect(mnuSaveSettings, &QAction::triggered, this, [this] { mnuSaveSettings_Click(); });
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });
    connect(mnuCreatenewini, &QAction::triggered, this, [this] { mnuCreatenewini_Click(); });
}

// Sets the Rx or Tx button from code, as opposed to a click by the user, without reporting the
// change back to the program through that button.
void Main::showMode(bool rx)
{
    QRadioButton* option = rx ? optRx : optTx;
    // Keeps the button that is being checked from calling rxChosen or txChosen in turn. Its
    // signals come back when the blocker goes out of scope at the end of the method.
    QSignalBlocker quiet(option);
    option->setChecked(true);
}

// Each method passes a fixed register number to writeSelected. The numbers repeat the pairing in
// takeRegisterRows, for example cmdT4 with 6 and Command4 with 12, so a change to one must be made
// in the other.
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

}  // namespace kxr8857ui
