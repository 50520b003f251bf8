/*
 * Builds the secondary windows of the transmitter program and wires their controls to it. Each
 * constructor creates and names the widgets and connects them; for the four setting windows,
 * Form_Load then asks the program to fill in current values. The windows hold no settings of their
 * own: handlers call back into the program, which reads the widgets and stores the results. The
 * program must therefore outlive its windows.
 */
#include "kxtxui/Windows.h"

#include "kxevalui/Editing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kx/forms/controls.h"
#include "kx/forms/selector.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Widgets.h"
#include "kxtx/tx_calc.h"
#include "kxtxui/TransmitterProgram.h"

namespace kxtxui {

namespace {

using kxeval::named;

// The parent passed in owns the label under Qt's rules, so callers keep a plain pointer and never
// delete it.
QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    return named(new QLabel(text, parent), name);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    return named(new QPushButton(text, parent), name);
}

// Keeps the order of the source list, which matters because the test mode handlers store the
// chosen index as the field code.
QStringList itemsOf(const std::vector<std::string_view>& items)
{
    QStringList out;
    for (std::string_view s : items)
        out << QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- synthform

synthform::synthform(SynthWindowHandlers& program, kxeval::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    // The view decides which optional parts this window gets, so programs with different
    // synthesizers can share it through SynthWindowHandlers.
    const SynthWindowView view = program_.synthView();
    setObjectName(QStringLiteral("synthform"));
    setWindowTitle(QStringLiteral("RF Output Frequency"));
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Synthesizer Frequency"), this);
    auto* g = new QGridLayout(frame);
    txtVCOout1 = named(new QLineEdit(frame), "txtVCOout1");
    txtpfd1 = named(new QLineEdit(frame), "txtpfd1");
    TxtCrystal1 = named(new QLineEdit(frame), "TxtCrystal1");
    g->addWidget(new QLabel(view.rfCaption, frame), 0, 0);
    g->addWidget(txtVCOout1, 0, 1);
    g->addWidget(new QLabel(view.pfdCaption, frame), 1, 0);
    g->addWidget(txtpfd1, 1, 1);
    g->addWidget(new QLabel(view.crystalCaption, frame), 2, 0);
    g->addWidget(TxtCrystal1, 2, 1);
    // These two controls exist only for views that ask for them, so code using them has to test
    // the pointer first, as the connections below do.
    if (view.doublerAndDivider) {
        optDoubler = named(new QCheckBox(QStringLiteral("Doubler"), frame), "optDoubler");
        cmbVCODivide = kxeval::makeList(frame, "cmbVCODivide",
                                        {"NO VCO Divider", "Divide by 2", "Divide by 4", "Divide by 8"});
        g->addWidget(optDoubler, 3, 0);
        g->addWidget(cmbVCODivide, 4, 0, 1, 2);
    }
    outer->addWidget(frame);
    auto* results = new QGridLayout;
    LblN = label(this, "LblN");
    LblF = label(this, "LblF");
    LblR = label(this, "LblR");
    Lblprescaler1 = label(this, "Lblprescaler1");
    // Reserves room for five digits, so the layout does not shift when a result first appears or
    // grows longer.
    for (QLabel* l : {LblN, LblF, LblR})
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    LblF->setAlignment(Qt::AlignCenter);
    results->addWidget(new QLabel(QStringLiteral("N: (integer)"), this), 0, 0);
    results->addWidget(LblN, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("F:"), this), 1, 0);
    auto* fraction = new QVBoxLayout;
    fraction->addWidget(LblF, 0, Qt::AlignHCenter);
    auto* bar = new QFrame(this);
    bar->setFrameShape(QFrame::HLine);
    fraction->addWidget(bar);
    // F is drawn as the top of a fraction over 4096: an F of 2752 reads as 2752/4096, or 0.671875.
    fraction->addWidget(new QLabel(QStringLiteral("4096"), this), 0, Qt::AlignHCenter);
    results->addLayout(fraction, 1, 1);
    CmdFup = button(this, "CmdFup", QStringLiteral("\u25B2"));
    CmdFup->setToolTip(QStringLiteral("Click to increment F"));
    cmdfdown = button(this, "cmdfdown", QStringLiteral("\u25BC"));
    cmdfdown->setToolTip(QStringLiteral("Click to decrement F"));
    auto* steps = new QVBoxLayout;
    steps->addWidget(CmdFup);
    steps->addWidget(cmdfdown);
    results->addLayout(steps, 1, 2);
    results->addWidget(new QLabel(QStringLiteral("R:"), this), 2, 0);
    results->addWidget(LblR, 2, 1);
    results->addWidget(new QLabel(QStringLiteral("P:"), this), 3, 0);
    results->addWidget(Lblprescaler1, 3, 1);
    outer->addLayout(results);
    if (!view.note.isEmpty())
        outer->addWidget(new QLabel(view.note, this));

    auto* buttons = new QHBoxLayout;
    CmdCalculate = button(this, "CmdCalculate", QStringLiteral("Calculate"));
    CmdCalculate->setDefault(true);
    cmdloadnow = button(this, "cmdloadnow", QStringLiteral("Load Now !"));
    // The button is created even when the view does not want it and is merely hidden, so the
    // pointer stays usable.
    cmdloadnow->setVisible(view.loadNow);
    Command1 = button(this, "Command1", view.returnCaption);
    setCancelButton(Command1);
    buttons->addWidget(CmdCalculate);
    buttons->addWidget(cmdloadnow);
    buttons->addWidget(Command1);
    outer->addLayout(buttons);

    // The lambdas capture this reference instead of the window. It refers to the program object
    // itself, so it stays valid after the constructor returns.
    SynthWindowHandlers& p = program_;
    if (optDoubler) {
        connect(optDoubler, &QCheckBox::toggled, this, [&p](bool on) { p.synthDoublerClicked(on); });
        kxeval::onChosen(cmbVCODivide, [&p](int i) { p.synthVcoDivideChosen(i); });
    }
    connect(CmdCalculate, &QPushButton::clicked, this, [&p] { p.synthCalculate_Click(); });
    // Up and down share one handler; the sign gives the direction of the step in F.
    connect(CmdFup, &QPushButton::clicked, this, [&p] { p.synthStepF(1); });
    connect(cmdfdown, &QPushButton::clicked, this, [&p] { p.synthStepF(-1); });
    connect(cmdloadnow, &QPushButton::clicked, this, [&p] { p.synthLoadNow(); });
    connect(Command1, &QPushButton::clicked, this, [this] { unload(); });
}

void synthform::Form_Load() { program_.synthLoad(); }

// Checks the three boxes as text and hands back the parsed values or the failure. On a failure it
// empties the box at fault and puts the cursor there, leaving the other two as typed. Showing the
// messages is left to the caller.
kxtx::SynthEntries synthform::checkEntries()
{
    const kxtx::SynthEntries e = kxtx::checkSynthEntries(
        txtVCOout1->text().toStdString(), txtpfd1->text().toStdString(), TxtCrystal1->text().toStdString());
    if (e.failed != kxtx::SynthBox::None) {
        // Whatever is neither Rf nor Pfd falls to the crystal box, so a further SynthBox value
        // would need its own case here.
        QLineEdit* box = e.failed == kxtx::SynthBox::Rf ? txtVCOout1 : e.failed == kxtx::SynthBox::Pfd ? txtpfd1 : TxtCrystal1;
        box->clear();
        box->setFocus();
    }
    return e;
}

// ---------------------------------------------------------------- frmChargePump

frmChargePump::frmChargePump(TransmitterProgram& program, kxeval::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmChargePump"));
    setWindowTitle(QStringLiteral("Charge Pump Setting"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Select the desired Current Setting value (mA):"), this));
    SelChargepump = named(new kx::forms::Selector(this), "SelChargepump");
    // The same constant bounds the position test and the caption loops in TransmitterProgram, so
    // knob and captions cover the same range.
    SelChargepump->setPositionCount(kxtx::kChargePumpPositions);
    outer->addWidget(SelChargepump, 0, Qt::AlignHCenter);
    auto* rset = new QGroupBox(QStringLiteral("R Set"), this);
    auto* rv = new QVBoxLayout(rset);
    Text2 = named(new QLineEdit(rset), "Text2");
    rv->addWidget(Text2);
    auto* note = new QLabel(QStringLiteral("Changes the current setting values depending on the value of R Set"), rset);
    note->setWordWrap(true);
    rv->addWidget(note);
    outer->addWidget(rset);
    auto* buttons = new QHBoxLayout;
    Command3 = button(this, "Command3", QStringLiteral("Load Now"));
    Command1 = button(this, "Command1", QStringLiteral("Return to Front Panel"));
    setCancelButton(Command1);
    // This is both the default and the cancel button, and its handler takes in the knob and R Set
    // before closing. Leaving through it therefore keeps the edits and does not discard them.
    Command1->setDefault(true);
    buttons->addWidget(Command3);
    buttons->addWidget(Command1);
    outer->addLayout(buttons);

    TransmitterProgram& p = program_;
    // Leaving the box applies the new resistor at once, so the knob captions show the matching
    // currents before a button is pressed.
    kxeval::onLeave(Text2, "R Set", [&p] { p.UpdateChargePump(); });
    connect(Command3, &QPushButton::clicked, this, [&p] { p.chargePumpLoadNow(); });
    connect(Command1, &QPushButton::clicked, this, [&p] { p.chargePumpReturn(); });
}

// The program finds this window by name, which cannot work while the constructor is still running,
// so the values are filled in at load time.
void frmChargePump::Form_Load() { program_.chargePumpLoad(); }

// ---------------------------------------------------------------- TestModesNEW

TestModesNEW::TestModesNEW(TransmitterProgram& program, kxeval::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("TestModesNEW"));
    setWindowTitle(QStringLiteral("Test Modes"));
    auto* outer = new QGridLayout(this);
    cmbRTestmodes = named(new QComboBox(this), "cmbRTestmodes");
    cmbSDTestModes = named(new QComboBox(this), "cmbSDTestModes");
    // Qt ignores setEditText on a list that is not editable, and testModesLoad depends on it to
    // show its opening text.
    kxeval::makeEditable(cmbRTestmodes);
    kxeval::makeEditable(cmbSDTestModes);
    kx::forms::fillList(cmbRTestmodes, itemsOf(kxtx::regularTestModes()));
    kx::forms::fillList(cmbSDTestModes, itemsOf(kxtx::sigmaDeltaTestModes()));
    outer->addWidget(new QLabel(QStringLiteral("Regular Test Modes"), this), 0, 0);
    outer->addWidget(cmbRTestmodes, 1, 0);
    outer->addWidget(new QLabel(QStringLiteral("Sigma Delta Test Modes"), this), 0, 1);
    outer->addWidget(cmbSDTestModes, 1, 1);
    cmdLOADtest = button(this, "cmdLOADtest", QStringLiteral("Load Function       Register"));
    cmdReturn = button(this, "cmdReturn", QStringLiteral("Return to Front        Panel"));
    setCancelButton(cmdReturn);
    outer->addWidget(cmdLOADtest, 2, 0);
    outer->addWidget(cmdReturn, 2, 1);

    TransmitterProgram& p = program_;
    // A choice goes into the fields as soon as it is made, without waiting for the load button.
    kxeval::onChosen(cmbRTestmodes, [&p](int i) { p.testModeChosen(i); });
    kxeval::onChosen(cmbSDTestModes, [&p](int i) { p.sigmaDeltaChosen(i); });
    // The fields already hold the choices, so the button just selects the function register and
    // sends it.
    connect(cmdLOADtest, &QPushButton::clicked, this, [&p] {
        p.setSelector(kxtx::kRegFunction);
        p.writeRegister();
    });
    // Closing does not undo a choice: it stays in the fields and goes out with the next write of
    // the function register.
    connect(cmdReturn, &QPushButton::clicked, this, [this] { unload(); });
}

void TestModesNEW::Form_Load() { program_.testModesLoad(); }

// ---------------------------------------------------------------- portform

portform::portform(TransmitterProgram& program, kxeval::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("portform"));
    setWindowTitle(QStringLiteral("Port Connector"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Choose which active port the cable is conected to on the PC:"), this));
    // Qt makes radio buttons exclusive among those with the same parent, so the three share a
    // widget of their own.
    auto* group = new QWidget(this);
    auto* gv = new QVBoxLayout(group);
    // The order of the three options has to follow kPorts in TransmitterProgram, where the
    // position of the checked button picks the address.
    Option1 = named(new QRadioButton(QStringLiteral("LPT1 (The usual choice) "), group), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("LPT2"), group), "Option2");
    Option3 = named(new QRadioButton(QStringLiteral("PRN"), group), "Option3");
    gv->addWidget(Option1);
    gv->addWidget(Option2);
    gv->addWidget(Option3);
    outer->addWidget(group);
    auto* buttons = new QHBoxLayout;
    Command1 = button(this, "Command1", QStringLiteral("OK"));
    Command1->setDefault(true);
    Command2 = button(this, "Command2", QStringLiteral("Cancel"));
    Command3 = button(this, "Command3", QStringLiteral("Command3"));
    Command3->hide();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    outer->addLayout(buttons);
    // Cancel only unloads the window. The port is changed in portOk alone, so a selection made
    // here is dropped.
    setCancelButton(Command2);

    TransmitterProgram& p = program_;
    connect(Command1, &QPushButton::clicked, this, [&p] { p.portOk(); });
    connect(Command3, &QPushButton::clicked, this, [&p] { p.portOk(); });
    connect(Command2, &QPushButton::clicked, this, [this] { unload(); });
}

// Checks the option of the port in use, so pressing OK straight away selects that same port again.
void portform::Form_Load() { program_.portLoad(); }

// ---------------------------------------------------------------- text windows

TextWindow::TextWindow(kxeval::EvalForms& forms, const char* name, const QString& title, const QString& heading,
                       const QString& text, const char* buttonName, const QString& buttonTip)
    : kx::forms::Form(&forms.main())
{
    // The object name comes from the caller, since this one class serves several windows.
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    // An empty heading adds no label at all, so the body text moves up without leaving a gap.
    if (!heading.isEmpty()) {
        auto* h = new QLabel(heading, this);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        outer->addWidget(h);
    }
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    outer->addWidget(body);
    okButton = button(this, buttonName, QStringLiteral("OK"));
    // Being the default and the cancel button at once, it closes the window for either key; there
    // is nothing here to confirm or discard.
    okButton->setDefault(true);
    setCancelButton(okButton);
    if (!buttonTip.isEmpty())
        okButton->setToolTip(buttonTip);
    outer->addWidget(okButton, 0, Qt::AlignHCenter);
    connect(okButton, &QPushButton::clicked, this, [this] { unload(); });
}

}  // namespace kxtxui
