/*
 * Builds the test mode window, whose controls set register 15. Changes of the check boxes, the
 * slicer list and the DAC gain scroll are passed to the shared program, and Label2 is there for
 * the resulting register word. Loading and Return are passed on as well, so this class decides
 * nothing about register contents or about when the window goes away.
 */
#include "kxr8857ui/frmTestModes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kx/forms/controls.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxevalui/Widgets.h"

namespace kxr8857ui {

frmTestModes::frmTestModes(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program), forms_(forms)
{
    setObjectName(QStringLiteral("frmTestModes"));
    setWindowTitle(QStringLiteral("Test Modes"));
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Set Test Register "), this);
    outer->addWidget(box);
    auto* g = new QGridLayout(box);

    Check1 = kxeval::named(new QCheckBox(QStringLiteral("Analog RSSI on Test_A (pin 23)"), box), "Check1");
    // The items come from the program's constants, and testSlicerChosen gets the index, so their
    // order is part of the meaning.
    cmbTestList = kxeval::makeList(box, "cmbTestList", program_.constants().slicerItems);
    Check2 = kxeval::named(new QCheckBox(QStringLiteral("Enable Test DAC O/P on SWD (pin 36)"), box), "Check2");
    VScroll1 = kxeval::makeScroll(box, "VScroll1", Qt::Vertical, 0, 15, 0);
    Label4 = kxeval::named(new QLabel(QStringLiteral("Test DAC Gain"), box), "Label4");
    Text1 = kxeval::named(new QLineEdit(QStringLiteral("0"), box), "Text1");
    // Text1 only shows the gain; the scroll is the way to change it, and the 0 agrees with the
    // scroll's lower end.
    Text1->setReadOnly(true);
    Label2 = kxeval::makeCaption(box, "Label2");
    Command2 = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command2");
    setCancelButton(Command2);
    // Closed by its close box it behaves as Return: the window reloads hidden,
    // since it carries register 15's caption.
    setCloseBoxPressesCancel(true);
    Command2->setDefault(true);

    g->addWidget(Check1, 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Slicer output on TxRXDATA"), box), 1, 0);
    g->addWidget(cmbTestList, 1, 1, 1, 2);
    g->addWidget(Check2, 2, 0, 1, 3);
    g->addWidget(Label4, 3, 0);
    g->addWidget(Text1, 3, 1);
    g->addWidget(VScroll1, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Register 15"), box), 4, 0);
    g->addWidget(Label2, 4, 1, 1, 2);
    outer->addWidget(Command2);
    Label4->hide();
    Text1->hide();
    VScroll1->hide();

    // Connected last, after the controls have their first values, so building the window does not
    // call the program.
    kx::forms::onChange(Check1, [this] { program_.testRssiChecked(Check1->isChecked()); });
    kxeval::onChosen(cmbTestList, [this](int i) { program_.testSlicerChosen(i); });
    kx::forms::onChange(Check2, [this] { program_.testDacChecked(Check2->isChecked()); });
    kxeval::onReleasedValue(VScroll1, [this](int v) { program_.testDacGainChanged(v); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmTestModes::Form_Load() { program_.testModesLoad(); }
// There is no unload here: testModesReturn has the say over the window, which has to be loaded
// again hidden to keep carrying the register 15 caption.
void frmTestModes::Command2_Click() { program_.testModesReturn(); }

}  // namespace kxr8857ui
