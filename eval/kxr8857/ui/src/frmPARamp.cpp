/*
 * Builds the window for choosing the PA ramp and switching the PA on and off to test it. The list
 * and the four test buttons go straight to the shared program. Loading goes through paRampLoad,
 * and leaving with Return runs paRampReturn before the window unloads, so the state set for
 * testing is not simply left as it is.
 */
#include "kxr8857ui/frmPARamp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxr8857/dialogs.h"
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxevalui/Widgets.h"

namespace kxr8857ui {

using kxtrx::PaTest;

frmPARamp::frmPARamp(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmPARamp"));
    setWindowTitle(QStringLiteral("PA Ramp Settings and Testing"));
    auto* outer = new QVBoxLayout(this);

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    auto* sg = new QGridLayout(settings);
    // The item order matters: paRampChosen receives the chosen index, not the text.
    cmbPARamp = kxeval::makeList(settings, "cmbPARamp", kxr8857::paRampItems());
    sg->addWidget(new QLabel(QStringLiteral("PA Ramp"), settings), 0, 0);
    sg->addWidget(cmbPARamp, 0, 1);
    outer->addWidget(settings);

    auto* testing = new QGroupBox(QStringLiteral("Testing"), this);
    auto* tg = new QGridLayout(testing);
    cmdRampUp = kxeval::named(new QPushButton(QStringLiteral("PA On"), testing), "cmdRampUp");
    cmdRampDown = kxeval::named(new QPushButton(QStringLiteral("PA Off"), testing), "cmdRampDown");
    cmdPAMulti1 = kxeval::named(new QPushButton(QStringLiteral("PA On then Off"), testing), "cmdPAMulti1");
    cmdPAMulti2 = kxeval::named(new QPushButton(QStringLiteral("PA On/Off 5 times"), testing), "cmdPAMulti2");
    tg->addWidget(cmdRampUp, 0, 0);
    tg->addWidget(cmdRampDown, 0, 1);
    tg->addWidget(cmdPAMulti1, 1, 0);
    tg->addWidget(cmdPAMulti2, 1, 1);
    outer->addWidget(testing);

    auto* note = new QLabel(QStringLiteral("Note: Return to Front Panel automatically sets the PA to ON and "
                                           "the ramp profile to No Ramp"),
                            this);
    note->setWordWrap(true);
    outer->addWidget(note);
    Command2 = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command2");
    setCancelButton(Command2);
    Command2->setDefault(true);
    outer->addWidget(Command2);

    // p refers to the program itself, so the captures outlast this constructor; the program must
    // outlive the window.
    kxtrxui::TransceiverProgram& p = program_;
    kxeval::onChosen(cmbPARamp, [&p](int i) { p.paRampChosen(i); });
    // The four buttons share one method and differ only in the PaTest value they pass.
    connect(cmdRampUp, &QPushButton::clicked, this, [&p] { p.paRampTest(kxtrx::PaTest::On); });
    connect(cmdRampDown, &QPushButton::clicked, this, [&p] { p.paRampTest(kxtrx::PaTest::Off); });
    connect(cmdPAMulti1, &QPushButton::clicked, this, [&p] { p.paRampTest(kxtrx::PaTest::OnThenOff); });
    connect(cmdPAMulti2, &QPushButton::clicked, this, [&p] { p.paRampTest(kxtrx::PaTest::OnOffFiveTimes); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmPARamp::Form_Load() { program_.paRampLoad(); }

void frmPARamp::Command2_Click()
{
    // Must run before unload: the note in the window promises PA on and No Ramp after Return, and
    // this call is what stands behind it.
    program_.paRampReturn();
    unload();
}

}  // namespace kxr8857ui
