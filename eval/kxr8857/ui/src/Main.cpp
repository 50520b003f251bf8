#include "kxr8857ui/Main.h"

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
#include <QVBoxLayout>

#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/EvalProgram.h"
#include "kxr8857ui/PrintThisForm.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxr8857ui/synthform.h"
#include "kxr8857ui/Widgets.h"

namespace kxr8857ui {

namespace {

QGroupBox* frame(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A caption in the first column and its control beside it.
void addRow(QGridLayout* g, int row, const char* caption, QWidget* control)
{
    g->addWidget(new QLabel(QString::fromLatin1(caption), control->parentWidget()), row, 0);
    g->addWidget(control, row, 1);
}

QPushButton* updateBtn(const char* name, const QString& tip, QWidget* parent)
{
    auto* b = named(new QPushButton(QStringLiteral("Update"), parent), name);
    b->setToolTip(tip);
    return b;
}

}  // namespace

Main::Main(EvalProgram& program, EvalForms& forms) : program_(program), forms_(forms)
{
    setObjectName(QStringLiteral("Main"));
    const ProgramConstants& c = program_.constants();
    setWindowTitle(QString::fromStdString(c.title));

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->addWidget(buildModeFrame(), 0, 0);
    grid->addWidget(buildPllFrame(), 1, 0);
    grid->addWidget(buildFeaturesFrame(), 2, 0);
    grid->addWidget(buildPowerFrame(), 3, 0);
    grid->addWidget(buildModulationFrame(), 0, 1, 3, 1);
    grid->addWidget(buildPaFrame(), 3, 1);
    grid->addWidget(buildAdvancedFrame(), 4, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(buildRegistersFrame(), 0, 2, 4, 1);
    grid->addWidget(buildBoardFrame(), 4, 2);

    // Controls outside the frames, without handlers.
    HScrollOOKFine = named(new QScrollBar(Qt::Horizontal, central), "HScrollOOKFine");
    HScrollASKPA = named(new QScrollBar(Qt::Horizontal, central), "HScrollASKPA");
    HScrollOOKFine->hide();
    HScrollASKPA->hide();
    setCentralWidget(central);

    buildMenus();
    connectHandlers();
}

QWidget* Main::buildModeFrame()
{
    const ProgramConstants& c = program_.constants();
    auto* box = frame(QStringLiteral("Mode"), "FrMode", this);
    auto* g = new QGridLayout(box);
    cmbInterface = makeList(box, "cmbInterface", c.interfaceItems);
    cmbVCO = makeList(box, "cmbVCO", c.vcoItems);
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

QWidget* Main::buildPllFrame()
{
    const ProgramConstants& c = program_.constants();
    auto* box = frame(QStringLiteral("PLL Options"), "FrPLL", this);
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
    auto* box = frame(QStringLiteral("Features"), "FrFeatures", this);
    auto* g = new QGridLayout(box);
    TogCrystal = named(new Toggle(box), "TogCrystal");
    LblMuxOut = named(new ClickLabel(QStringLiteral("Regulator Ready"), box), "LblMuxOut");
    LblClockout = named(new ClickLabel(QStringLiteral("OFF"), box), "LblClockout");
    addRow(g, 0, "Crystal Oscillator", TogCrystal);
    addRow(g, 1, "MUXOUT", LblMuxOut);
    addRow(g, 2, "Clock Out Frequency", LblClockout);
    return box;
}

QWidget* Main::buildPowerFrame()
{
    auto* box = frame(QStringLiteral(" PowerDown/Bias Currents"), "FrPowerDown", this);
    auto* g = new QGridLayout(box);
    Toggle1 = named(new Toggle(box), "Toggle1");
    Toggle2 = named(new Toggle(box), "Toggle2");
    Toggle3 = named(new Toggle(box), "Toggle3");
    cmdAdvanced = named(new QPushButton(QStringLiteral("  Bias Currents     VCO, LNA, Mixer"), box),
                        "cmdAdvanced");
    g->addWidget(new QLabel(QStringLiteral("Synth"), box), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("VCO"), box), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("PA"), box), 0, 2);
    g->addWidget(Toggle1, 1, 0);
    g->addWidget(Toggle2, 1, 1);
    g->addWidget(Toggle3, 1, 2);
    g->addWidget(cmdAdvanced, 2, 0, 1, 3);
    return box;
}

QWidget* Main::buildModulationFrame()
{
    const ProgramConstants& c = program_.constants();
    FrFSK = frame(QStringLiteral("Modulation"), "FrFSK", this);
    auto* g = new QGridLayout(FrFSK);
    cmbModulation = makeList(FrFSK, "cmbModulation", c.modulationItems);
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
    FrFSK->hide();
    return FrFSK;
}

QWidget* Main::buildPaFrame()
{
    const ProgramConstants& c = program_.constants();
    FrFSKpower = frame(QStringLiteral("Power Amplifier"), "FrFSKpower", this);
    auto* g = new QGridLayout(FrFSKpower);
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
    FrFSKpower->hide();
    return FrFSKpower;
}

QWidget* Main::buildAdvancedFrame()
{
    auto* box = frame(QStringLiteral("Advanced Receive Features"), "FrAdvanced", this);
    auto* g = new QGridLayout(box);
    Command8 = named(new QPushButton(QStringLiteral("OFF"), box), "Command8");
    Command9 = named(new QPushButton(QStringLiteral("Auto"), box), "Command9");
    Command10 = named(new QPushButton(QStringLiteral("No Cal"), box), "Command10");
    Command11 = named(new QPushButton(QStringLiteral("Low"), box), "Command11");
    Command5 = named(new QPushButton(QStringLiteral("Disabled"), box), "Command5");
    const char* heads[] = {"AFC", "AGC", "IF Filter Cal", "Sync Word Detect", "Test Modes"};
    QPushButton* buttons[] = {Command8, Command9, Command10, Command11, Command5};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(new QLabel(QString::fromLatin1(heads[i]), box), 0, i, Qt::AlignHCenter);
        g->addWidget(buttons[i], 1, i);
    }
    return box;
}

QWidget* Main::buildRegistersFrame()
{
    auto* box = frame(QStringLiteral("Update Registers!"), "FrUpdate", this);
    auto* g = new QGridLayout(box);
    struct Row {
        CaptionLabel** label;
        const char* labelName;
        QPushButton** button;
        const char* buttonName;
        const char* heading;
        const char* tip;
        const char* buttonTip;
    };
    const Row rows[] = {
        {&lblNhex, "lblNhex", &cmdN, "cmdN", "R0", "N Register", "N Register"},
        {&lblOSChex, "lblOSChex", &cmdOsc, "cmdOsc", "R1", "VCO/Oscillator Register",
         "VCO/Oscillator Register"},
        {&lblMODhex, "lblMODhex", &cmdTransmit, "cmdTransmit", "R2", "Transmit Modulation Register",
         "Transmit Modulation Register"},
        {&lblRxCLKhex, "lblRxCLKhex", &cmdRxClk, "cmdRxClk", "R3", "Tx/Rx Clock Register",
         "Tx/Rx Clock Register"},
        {&lblDEMODhex, "lblDEMODhex", &cmdDemod, "cmdDemod", "R4", "Demodulator Setup Register",
         "Demodulator Setup Register"},
        {&lblSyncHex, "lblSyncHex", &cmdSync, "cmdSync", "R5", "IF Filter Setup Regsiter",
         "IF Filter Setup Regsiter"},
        {&lblT4hex, "lblT4hex", &cmdT4, "cmdT4", "R6", "IF Fine Cal Setup Register",
         "IF Fine Cal Setup Register"},
        {&lblAGC9hex, "lblAGC9hex", &cmdReg9, "cmdReg9", "R9", "AGC Register", "AGC Register"},
        {&lbltest10hex, "lbltest10hex", &cmdReg10, "cmdReg10", "R10", "AFC Register", "AFC Register"},
        {&lbltest11hex, "lbltest11hex", &cmdReg11, "cmdReg11", "R11", "Sync Word Detect Register",
         "Sync Word Detect Register"},
        {&lbltest12hex, "lbltest12hex", &Command4, "Command4", "R12", "SWD/Threshold Register",
         "SWD/Threshold Register"},
        {&lblTFSK13hex, "lblTFSK13hex", &cmdReg13, "cmdReg13", "R13", "3SK Demod", "3FSK Demod"},
    };
    int r = 0;
    for (const Row& row : rows) {
        *row.label = makeCaption(box, row.labelName);
        (*row.label)->setToolTip(QString::fromLatin1(row.tip));
        *row.button = updateBtn(row.buttonName, QString::fromLatin1(row.buttonTip), box);
        g->addWidget(new QLabel(QString::fromLatin1(row.heading), box), r, 0);
        g->addWidget(*row.label, r, 1);
        g->addWidget(*row.button, r, 2);
        ++r;
    }
    ConnectUSB = named(new QPushButton(QStringLiteral("Connect USB"), box), "ConnectUSB");
    ConnectUSB->setToolTip(QStringLiteral("Click to connect to USB interface"));
    ConnectUSB->hide();
    g->addWidget(ConnectUSB, r, 0, 1, 3);
    return box;
}

QWidget* Main::buildBoardFrame()
{
    const ProgramConstants& c = program_.constants();
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    auto* dev = frame(QStringLiteral("Device In Use"), "FrDevice", w);
    device = named(new QLabel(QString::fromStdString(c.deviceName), dev), "device");
    (new QVBoxLayout(dev))->addWidget(device);
    auto* eb = frame(QStringLiteral("Eval Board"), "FrEvalBoard", w);
    cmbMB = makeList(eb, "cmbMB", c.boardList);
    (new QVBoxLayout(eb))->addWidget(cmbMB);
    auto* top = new QHBoxLayout;
    top->addWidget(dev);
    top->addWidget(eb);
    v->addLayout(top);
    Label50 = named(new QLabel(QStringLiteral("CHIP ENABLE"), w), "Label50");
    Toggle4 = named(new Toggle(w), "Toggle4");
    Label50->hide();
    Toggle4->hide();
    auto* ce = new QHBoxLayout;
    ce->addWidget(Label50);
    ce->addWidget(Toggle4);
    v->addLayout(ce);
    cmdReadback = named(new QPushButton(QStringLiteral("Readback "), w), "cmdReadback");
    Command1 = named(new QPushButton(QStringLiteral("Manual Register Edit"), w), "Command1");
    cmdUpdateAll = named(new QPushButton(QStringLiteral("Program Register 0 to 4 "), w), "cmdUpdateAll");
    cmdUpdateAll->setToolTip(QStringLiteral(
        "Click here to Update Registers 0 to 4, in the order 1, 3, 0, 4, 2"));
    v->addWidget(cmdReadback);
    v->addWidget(Command1);
    v->addWidget(cmdUpdateAll);
    return w;
}

void Main::buildMenus()
{
    auto act = [this](QMenu* menu, const char* text, const char* name) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    mnuOpen = act(file, "&Get Settings (.txt)", "mnuOpen");
    mnuSaveSettings = act(file, "&Save settings (.txt)", "mnuSaveSettings");
    mnuSave = act(file, "&Modify existing Velmora (.ini) file", "mnuSave");
    mnuCreatenewini = act(file, "&Create new Velmora .ini file with MAC defaults", "mnuCreatenewini");
    mnuPrint = act(file, "&Print This Form", "mnuPrint");
    file->addSeparator();
    Exitmenu = act(file, "E&xit", "Exitmenu");
    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    crystalmenu = act(settings, "&Synthesizer Settings", "crystalmenu");
    muxmenu = act(settings, "&Muxout", "muxmenu");
    mnuClockOut = act(settings, "&Clock Out Divide", "mnuClockOut");
    registermenu = act(settings, "Re&gisters", "registermenu");
    mnuReadback = act(settings, "&Readback (AFC/RSSI etc.)", "mnuReadback");
    mnuSync = act(settings, "&Sync Word Detect", "mnuSync");
    testmenu = act(settings, "&Test Modes", "testmenu");
    testmenu->setEnabled(false);
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    portmenu = act(options, "&Port", "portmenu");
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuRevHistory = act(help, "&Revision History", "mnuRevHistory");
    mnuRev = act(help, program_.constants().revisionMenu.c_str(), "mnuRev");
    mnuIBM = act(help, "&IBM Thinkpad Help", "mnuIBM");
}

CaptionLabel* Main::registerCaption(int n) const
{
    switch (n) {
    case 0: return lblNhex;
    case 1: return lblOSChex;
    case 2: return lblMODhex;
    case 3: return lblRxCLKhex;
    case 4: return lblDEMODhex;
    case 5: return lblSyncHex;
    case 6: return lblT4hex;
    case 9: return lblAGC9hex;
    case 10: return lbltest10hex;
    case 11: return lbltest11hex;
    case 12: return lbltest12hex;
    case 13: return lblTFSK13hex;
    default: return nullptr;
    }
}

QPushButton* Main::updateButton(int n) const
{
    switch (n) {
    case 0: return cmdN;
    case 1: return cmdOsc;
    case 2: return cmdTransmit;
    case 3: return cmdRxClk;
    case 4: return cmdDemod;
    case 5: return cmdSync;
    case 6: return cmdT4;
    case 9: return cmdReg9;
    case 10: return cmdReg10;
    case 11: return cmdReg11;
    case 12: return Command4;
    case 13: return cmdReg13;
    default: return nullptr;
    }
}

void Main::connectHandlers()
{
    EvalProgram& p = program_;
    onChosen(cmbInterface, [&p](int i) { p.interfaceChosen(i); });
    onChosen(cmbVCO, [&p](int i) { p.vcoChosen(i); });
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
    connect(TxtFSKdev, &QLineEdit::textChanged, this, [&p] { p.fskDevChange(); });
    connect(txtDatarate, &QLineEdit::textChanged, this, [&p] { p.datarateChange(); });

    // Update buttons.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        connect(updateButton(n), &QPushButton::clicked, this, [this, n] { writeSelected(n); });
    connect(cmdUpdateAll, &QPushButton::clicked, this, [this] { cmdUpdateAll_Click(); });
    connect(ConnectUSB, &QPushButton::clicked, this, [&p] { p.connectClicked(); });
    onChosen(cmbMB, [&p](int i) { p.boardChosen(i); });
    connect(Toggle4, &Toggle::Toggled, this, [&p](bool on) { p.chipEnableToggled(on); });
    connect(Exitmenu, &QAction::triggered, this, [&p] { p.exitProgram(); });

    // Windows.
    EvalForms& f = forms_;
    auto openSynth = [&f] { f.synth().showModal(); };
    connect(cmdSynthform, &QPushButton::clicked, this, openSynth);
    connect(lblcrystal, &ClickLabel::clicked, this, openSynth);
    connect(lblpfd_freq, &ClickLabel::clicked, this, openSynth);
    connect(lblvcofreq, &ClickLabel::clicked, this, openSynth);
    connect(crystalmenu, &QAction::triggered, this, openSynth);
    connect(Command5, &QPushButton::clicked, this, [&f] { f.testModes().showModal(); });

    auto later = [this, &f](auto* sender, const char* name, const char* caption, bool modal) {
        const QString n = QString::fromLatin1(name);
        const QString c = QString::fromLatin1(caption);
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
    later(cmdAdvanced, "frmPowerdown", "Bias Currents", false);
    later(cmdPARamp, "frmPARamp", "PA Ramp Testing", true);
    later(Command2, "frmDemod", "Advanced Demod Settings", true);
    later(cmdReadback, "frmReadback", "Readback", true);
    later(mnuReadback, "frmReadback", "Readback", true);
    later(mnuSync, "frmReadback", "Readback", true);
    later(Command8, "frmAFC", "AFC", false);
    later(Command9, "frmAGC", "AGC", true);
    later(Command11, "frmSWD", "Sync Word Detect", true);
    later(Command10, "frmIFCal", "IF Filter Calibration", true);
    later(Command1, "frmRegisters", "Manual Register Edit", true);
    later(registermenu, "frmRegisters", "Manual Register Edit", true);
    later(mnuRevHistory, "frmRevHistory", "Revision History", true);
    later(mnuRev, "frmAbout", "About", true);
    later(mnuIBM, "frmIBMHelp", "IBM Thinkpad Help", true);
    later(mnuOpen, "ImportSettings", "Get Settings", true);
    later(mnuSaveSettings, "ExportSettings", "Save Settings", true);
    later(mnuSave, "WriteHostIni", "Modify Velmora .ini file", true);
    later(mnuCreatenewini, "WriteHostIni", "Create Velmora .ini file", true);
    connect(mnuPrint, &QAction::triggered, this, [this] { printThisForm(*this, forms_); });
}

void Main::writeSelected(int selector)
{
    program_.setSelector(selector);
    program_.writeRegister();
}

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

void Main::cmdUpdateAll_Click()
{
    // The chip wants the oscillator and clocks set before the divider words.
    cmdOsc_Click();
    cmdRxClk_Click();
    cmdN_Click();
    cmdDemod_Click();
    cmdTransmit_Click();
}

void Main::Form_Load(const std::string& commandLine)
{
    program_.initialiseBoard();
    std::string path = commandLine;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (!path.empty())
        program_.importSettings(path);
}

void Main::closeEvent(QCloseEvent* event)
{
    if (!exiting_) {
        exiting_ = true;
        program_.exitProgram();
    }
    event->accept();
}

}  // namespace kxr8857ui
