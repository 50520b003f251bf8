/*
 * Lets the user turn a selector to set the clock-out divide ratio and see the resulting frequency.
 * The window holds only the controls: loading, turning, sending and returning are all passed to
 * the handlers, which also supply the texts that differ between programs. Form_Load calls them for
 * the starting state after the constructor has built the controls.
 */
#include "kxevalui/frmClockOut.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kx/forms/controls.h"
#include "kx/forms/selector.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/MuxClockOut.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

frmClockOut::frmClockOut(MuxClockOutHandlers& handlers, EvalForms& forms)
    : kx::forms::Form(&forms.main()), handlers_(handlers)
{
    // Taken once, before any control exists, so the handlers must be able to answer without this
    // window. Later changes to the view do not alter headings, tips or buttons.
    const ClockOutWindowView view = handlers_.clockOutView();
    setObjectName(QStringLiteral("frmClockOut"));
    setWindowTitle(QStringLiteral("Set Clock Out Frequency"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Clock Out Divide Ratio"), this), 0, Qt::AlignHCenter);
    SelClockoutDivide = named(new kx::forms::Selector(this), "SelClockoutDivide");
    SelClockoutDivide->setPositionCount(kPositions);
    outer->addWidget(SelClockoutDivide, 0, Qt::AlignHCenter);

    auto* g = new QGridLayout;
    lblcrystalfreq = named(new QLabel(this), "lblcrystalfreq");
    lblclkoutfrequency = named(new QLabel(this), "lblclkoutfrequency");
    g->addWidget(new QLabel(qs(view.crystalHeading), this), 0, 0);
    g->addWidget(lblcrystalfreq, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Clock Out Frequency  :"), this), 1, 0);
    g->addWidget(lblclkoutfrequency, 1, 1);
    outer->addLayout(g);

    auto* buttons = new QHBoxLayout;
    // Without loadNow the button is not created at all, not merely hidden, so code that uses
    // cmdload has to allow for that.
    if (view.loadNow) {
        cmdload = named(new QPushButton(QStringLiteral("Load Now"), this), "cmdload");
        cmdload->setToolTip(qs(view.loadNowTip));
        buttons->addWidget(cmdload);
        connect(cmdload, &QPushButton::clicked, this, [this] { cmdload_Click(); });
    }
    cmdokclock = named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "cmdokclock");
    setCancelButton(cmdokclock);
    cmdokclock->setToolTip(qs(view.returnTip));
    buttons->addWidget(cmdokclock);
    outer->addLayout(buttons);

    // Connected after the position count is set, so building the window does not call the
    // handlers; from here on each reported change does, including one made from code if onChange
    // reports it.
    kx::forms::onChange(SelClockoutDivide, [this] { UpdateClockout(); });
    connect(cmdokclock, &QPushButton::clicked, this, [this] { cmdokclock_Click(); });
}

void frmClockOut::Form_Load() { handlers_.clockOutLoad(); }
void frmClockOut::UpdateClockout() { handlers_.clockOutTurned(); }
void frmClockOut::cmdload_Click() { handlers_.clockOutLoadNow(); }

void frmClockOut::cmdokclock_Click()
{
    // Runs before unload, so the handlers can still read the controls of an open window.
    handlers_.clockOutReturn();
    unload();
}

}  // namespace kxeval
