/*
 * Builds the KXR8853's own controls on top of the shared kxtrxui::Main panel and wires them to
 * Kxr8853Roles. Building has two steps: the constructor fits the charge-pump list, power toggles
 * and device labels into frames found by object name, then addKxr8853Controls adds the test data
 * list, the inductor box and the ASK power frame. The handlers only pass their value on to the
 * program object, which must outlive the panel because the lambdas keep a reference to it.
 */
#include "kxr8853ui/Kxr8853Main.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "kxevalui/Editing.h"
#include "kxr8853ui/Kxr8853Roles.h"
#include "kxtrxui/EvalForms.h"
#include "kxevalui/Widgets.h"

namespace kxr8853ui {

using kxeval::makeScroll;
using kxeval::named;
using kx::forms::Toggle;

namespace {

// Gives null for a null control, a control without a parent, or a parent whose layout is missing
// or not a grid, so callers have one case to test.
QGridLayout* gridOf(QWidget* control)
{
    QWidget* parent = control ? control->parentWidget() : nullptr;
    return parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
}

}  // namespace

// Shows or hides everything in the control's grid row, so a caption beside a box goes with it. The
// control must sit directly in its parent's grid, as the row is found from its index there.
void Kxr8853Main::setRowVisible(QWidget* control, bool visible)
{
    QGridLayout* g = gridOf(control);
    if (!g) {
        control->setVisible(visible);
        return;
    }
    int row = 0, col = 0, rs = 0, cs = 0;
    g->getItemPosition(g->indexOf(control), &row, &col, &rs, &cs);
    // Empty cells and nested layouts are skipped; a widget that spans into this row from another
    // is switched too.
    for (int c = 0; c < g->columnCount(); ++c)
        if (QLayoutItem* item = g->itemAtPosition(row, c))
            if (QWidget* w = item->widget())
                w->setVisible(visible);
}

Kxr8853Main::Kxr8853Main(Kxr8853Roles& program, kxtrxui::EvalForms& forms)
    : kxtrxui::Main(program, forms), roles_(program)
{
    FrFSKpower->setTitle(QStringLiteral("PA Output Power FSK Mode "));
    cmbDemod->setToolTip(QStringLiteral("Correlator/Linear for FSK GFSK only"));

    // ---- PLL Options: the charge-pump list.
    auto* pll = findChild<QGroupBox*>(QStringLiteral("FrPLL"));
    auto* pg = qobject_cast<QGridLayout*>(pll->layout());
    Chgpumpvalue = kxeval::makeEditableList(
        pll, "Chgpumpvalue", {"Icp = 0.3mA", "Icp = 0.9mA", "Icp = 1.5mA", "Icp = 2.1mA"});
    Chgpumpvalue->setEditText(QStringLiteral("Icp = 1.5mA"));
    // Read once for both widgets: the first addWidget raises rowCount, and a second reading would
    // put the list one row below its label.
    const int pr = pg->rowCount();
    pg->addWidget(new QLabel(QStringLiteral("Charge Pump Current"), pll), pr, 0);
    pg->addWidget(Chgpumpvalue, pr, 1);

    // ---- the power toggles: OSC and PA in the power-down frame, Chip Enable
    // is the skeleton's chip-enable toggle under this program's names.
    auto* power = findChild<QGroupBox*>(QStringLiteral("FrPowerDown"));
    OSC_EN = named(new Toggle(power), "OSC_EN");
    PA_EN = named(new Toggle(power), "PA_EN");
    addPowerToggles({{new QLabel(QStringLiteral("OSC"), power), OSC_EN},
                     {new QLabel(QStringLiteral("PA"), power), PA_EN}});
    Synth_EN = named(Toggle4, "Synth_EN");
    Synth_EN->setToolTip(QStringLiteral(
        "This performs a hardware powerdown where the part draws less than 1uA. The part has to be "
        "re-programmed after toggling CE"));
    Label35 = named(Label50, "Label35");
    Label35->setText(QStringLiteral("Chip Enable"));

    // ---- silicon revision and device in use.
    devinuse = named(device, "devinuse");
    auto* dev = findChild<QGroupBox*>(QStringLiteral("FrDevice"));
    // Holds this text until initialiseBoard replaces it with the model's silicon revision.
    Labelrev = named(new QLabel(QString::fromLatin1(kxr8853::kCheckReadback), dev), "Labelrev");
    dev->layout()->addWidget(new QLabel(QStringLiteral("Silicon Revision"), dev));
    dev->layout()->addWidget(Labelrev);

    // A failed or dropped link leaves the button in this colour.
    ConnectUSB->setStyleSheet(QStringLiteral("background-color: #FFC0C0"));

    // Connected last, so the edit text set above reaches no handler while the panel is being
    // built.
    Kxr8853Roles& p = roles_;
    kxeval::onChosen(Chgpumpvalue, [&p](int i) { p.icpChosen(i); });
    connect(OSC_EN, &Toggle::Toggled, this, [&p](bool on) { p.crystalToggled(on); });
    connect(PA_EN, &Toggle::Toggled, this, [&p](bool on) { p.paToggled(on); });
}

void Kxr8853Main::addKxr8853Controls()
{
    Kxr8853Roles& p = roles_;
    addTestDataList();
    cmbTestdata->setPlaceholderText(QStringLiteral("Off"));
    addAfcAndIfCalButtons();

    // ---- PLL Options: the external inductor under the charge-pump list.
    auto* pll = findChild<QGroupBox*>(QStringLiteral("FrPLL"));
    auto* pg = qobject_cast<QGridLayout*>(pll->layout());
    chkInductor = named(new QCheckBox(QStringLiteral("KXR8853-1 (External Inductor)"), pll), "chkInductor");
    chkInductor->setToolTip(QStringLiteral(
        "Click when using the KXR8853-1. Please ensure an appropriate inductance value has been placed "
        "between pins 44 and 46"));
    // The constructor has already added the charge-pump row, so rowCount gives the free row below
    // it.
    pg->addWidget(chkInductor, pg->rowCount(), 0, 1, 2);
    connect(chkInductor, &QCheckBox::toggled, this, [&p](bool on) { p.inductorClicked(on); });

    // ---- PA Output Power ASK Mode (shown by the modulation list).
    FrASK = addFrame(QStringLiteral("PA Output Power ASK Mode"), "FrASK");
    auto* ag = new QGridLayout(FrASK);
    Label28 = named(new QLabel(QStringLiteral("PA Low Leve (=0)"), FrASK), "Label28");
    // Both sliders must keep the range 0 to 63, which the settings import accepts for PALevelLow
    // and PALevel.
    HScrollOOKfine1 = makeScroll(FrASK, "HScrollOOKfine1", Qt::Horizontal, 0, 63, 0);
    HScrollASKFine1 = makeScroll(FrASK, "HScrollASKFine1", Qt::Horizontal, 0, 63, 0);
    HScrollOOKfine1->setMinimumWidth(160);
    HScrollASKFine1->setMinimumWidth(160);
    Lblpower0 = named(new QLabel(FrASK), "Lblpower0");
    Lblpower1 = named(new QLabel(FrASK), "Lblpower1");
    lblOOKmin = named(new QLabel(QStringLiteral("-16dBm"), FrASK), "lblOOKmin");
    lblOOKmax = named(new QLabel(QStringLiteral("+13dBm"), FrASK), "lblOOKmax");
    ag->addWidget(Label28, 0, 0, 1, 2);
    ag->addWidget(Lblpower0, 0, 2);
    ag->addWidget(lblOOKmin, 1, 0);
    ag->addWidget(HScrollOOKfine1, 1, 1);
    ag->addWidget(lblOOKmax, 1, 2);
    // Needs no member: applyModulationView hides the low level's widgets one by one, but the high
    // level only with the whole frame.
    ag->addWidget(new QLabel(QStringLiteral("PA High Level (=1)"), FrASK), 2, 0, 1, 2);
    ag->addWidget(Lblpower1, 2, 2);
    ag->addWidget(HScrollASKFine1, 3, 1);
    frames()->addWidget(FrASK, 3, 1);
    FrASK->hide();

    kxeval::onReleasedValue(HScrollOOKfine1, [&p](int v) { p.askLowChanged(v); });
    kxeval::onReleasedValue(HScrollASKFine1, [&p](int v) { p.askHighChanged(v); });
}

}  // namespace kxr8853ui
