/*
 * Builds the window that picks the clock out divide ratio and shows the crystal and clock out
 * frequencies. The form holds only controls: a selector change, the load and the Return button are
 * passed on to the shared program object, and Return also assembles the registers before the
 * window unloads.
 */
#include "kxr8857ui/frmClockOut.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kx/forms/controls.h"
#include "kx/forms/selector.h"
#include "kxr8857/dialogs.h"
#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/EvalProgram.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/Widgets.h"

namespace kxr8857ui {

frmClockOut::frmClockOut(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmClockOut"));
    setWindowTitle(QStringLiteral("Set Clock Out Frequency"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Clock Out Divide Ratio"), this), 0, Qt::AlignHCenter);
    SelClockoutDivide = named(new kx::forms::Selector(this), "SelClockoutDivide");
    // Set before onChange is connected below, so setting the range does not run UpdateClockout on
    // a half-built window.
    SelClockoutDivide->setPositionCount(kxr8857::kClockOutPositions);
    outer->addWidget(SelClockoutDivide, 0, Qt::AlignHCenter);

    auto* g = new QGridLayout;
    lblcrystalfreq = named(new QLabel(this), "lblcrystalfreq");
    lblclkoutfrequency = named(new QLabel(this), "lblclkoutfrequency");
    g->addWidget(new QLabel(QStringLiteral("Crystal Frequency  :"), this), 0, 0);
    g->addWidget(lblcrystalfreq, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Clock Out Frequency  :"), this), 1, 0);
    g->addWidget(lblclkoutfrequency, 1, 1);
    outer->addLayout(g);

    cmdokclock = named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "cmdokclock");
    cmdokclock->setToolTip(QStringLiteral("Return to front panel"));
    outer->addWidget(cmdokclock);

    kx::forms::onChange(SelClockoutDivide, [this] { UpdateClockout(); });
    connect(cmdokclock, &QPushButton::clicked, this, [this] { cmdokclock_Click(); });
}

void frmClockOut::Form_Load() { program_.clockOutLoad(); }
void frmClockOut::UpdateClockout() { program_.updateClockout(); }

void frmClockOut::cmdokclock_Click()
{
    // The ratio is taken up once more before assembleRegisters, so the registers are built from
    // the one now selected; unload comes last because the steps before it may still need the
    // window's controls.
    program_.updateClockout();
    program_.assembleRegisters();
    unload();
}

}  // namespace kxr8857ui
