/*
 * Builds the window for the Gaussian ASK/FSK setup and passes its events on. The constructor lays
 * out the entry controls, the result labels, the notes and the buttons, and does no arithmetic
 * itself. Loading, calculating and updating are each one call on program_, and updating also
 * closes the form.
 */
#include "kxr8853ui/frmGFSK.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxtrxui/Main.h"
#include "kxevalui/Widgets.h"

namespace kxr8853ui {

frmGFSK::frmGFSK(GaussianHandlers& program, kxeval::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmGFSK"));
    setWindowTitle(QStringLiteral("Gaussian ASK/FSK Form"));
    auto* outer = new QVBoxLayout(this);

    auto* setup = new QGroupBox(QStringLiteral("Gaussian Setup"), this);
    auto* g = new QGridLayout(setup);
    cmbModCtrl = kxeval::makeList(setup, "cmbModCtrl", {"0", "1", "2", "3", "4", "5", "6", "7"});
    // The entries double from 16, so a text is 16 shifted left by its position: position 2 gives
    // 16 << 2 = 64. An entry inserted or moved breaks that relation.
    cmbIndexCount = kxeval::makeList(setup, "cmbIndexCount", {"16", "32", "64", "128"});
    txtDivider = kxeval::named(new QLineEdit(QStringLiteral("64"), setup), "txtDivider");
    g->addWidget(new QLabel(QStringLiteral("Mod Control"), setup), 0, 0);
    g->addWidget(cmbModCtrl, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Index Counter"), setup), 1, 0);
    g->addWidget(cmbIndexCount, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Divider Number"), setup), 2, 0);
    g->addWidget(txtDivider, 2, 1);
    outer->addWidget(setup);

    // Made without a parent; the addLayout call below hands it to the outer layout, which then
    // owns it.
    auto* results = new QGridLayout;
    // Both value labels start empty, and nothing in this constructor fills them.
    lblFdev = kxeval::named(new QLabel(this), "lblFdev");
    lblDatarate = kxeval::named(new QLabel(this), "lblDatarate");
    results->addWidget(new QLabel(QStringLiteral("Deviation"), this), 0, 0);
    results->addWidget(lblFdev, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("Data Rate"), this), 1, 0);
    results->addWidget(lblDatarate, 1, 1);
    outer->addLayout(results);

    auto* note = new QGroupBox(QStringLiteral("Note"), this);
    auto* nv = new QVBoxLayout(note);
    Label6 = kxeval::named(new QLabel(QStringLiteral(
                       "If operating with VCO Divide-by-2 enabled then the Tx Deviation will be halved. Index "
                       "Counter sets the number of transitions between the 0 and 1 frequencies"),
                                 note),
                   "Label6");
    LabelGOOK = kxeval::named(new QLabel(QStringLiteral(
                          "In GOOK mode the ON power level is set to the maximum PA setting. To adjust the ON "
                          "power you can use the PA bias bits"),
                                    note),
                      "LabelGOOK");
    for (QLabel* l : {Label6, LabelGOOK}) {
        l->setWordWrap(true);
        l->setMinimumWidth(300);
        nv->addWidget(l);
    }
    outer->addWidget(note);

    cmdCalculate = kxeval::named(new QPushButton(QStringLiteral("Calculate !"), this), "cmdCalculate");
    cmdUpdate = kxeval::named(new QPushButton(QStringLiteral("Update and Return to Front Panel"), this), "cmdUpdate");
    // The update button doubles as the cancel button, so neither of the form's two buttons leaves
    // without updating.
    setCancelButton(cmdUpdate);
    outer->addWidget(cmdCalculate);
    outer->addWidget(cmdUpdate);
    // Passing this as the context ties the connections to the form, so the lambdas cannot run once
    // it is destroyed.
    connect(cmdCalculate, &QPushButton::clicked, this, [this] { CmdCalculate_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
}

void frmGFSK::Form_Load() { program_.gaussianLoad(); }
void frmGFSK::CmdCalculate_Click() { program_.gaussianCalculate(); }

void frmGFSK::cmdUpdate_Click()
{
    // The update runs first, while the form and its entries are still loaded.
    program_.gaussianUpdate();
    unload();
}

}  // namespace kxr8853ui
