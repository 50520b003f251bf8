/*
 * Edits the bias settings of the chip with sliders and a list. Each change goes straight to the
 * handlers, so the return button has nothing left to collect; it closes the window and, if a
 * program was given, has the register words assembled again. The view decides which groups are
 * shown and how far the PA slider goes, and biasLoad fills in the state when the window loads.
 */
#include "kxevalui/frmPowerdown.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kxeval/dialog_texts.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {

// A slider row: caption, "Min" end, slider, "Max" end.
void addSlider(QGridLayout* g, int row, const QString& caption, QScrollBar* bar, QWidget* parent)
{
    // Takes two grid rows: the caption on the given row, the slider on the next. A second slider
    // therefore starts two rows down, and readouts belong in column 3 of the slider's row: row 0
    // puts its readout at 1,3 and row 2 at 3,3.
    g->addWidget(new QLabel(caption, parent), row, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Min"), parent), row + 1, 0);
    bar->setMinimumWidth(160);
    g->addWidget(bar, row + 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Max"), parent), row + 1, 2);
}

}  // namespace

// A null reassembling means that closing by the button leaves the register words alone.
frmPowerdown::frmPowerdown(BiasHandlers& handlers, EvalForms& forms, const BiasWindowView& view,
                           EvalProgram* reassembling)
    : kx::forms::Form(&forms.main()), handlers_(handlers), program_(reassembling)
{
    build(view);
}

void frmPowerdown::build(const BiasWindowView& view)
{
    setObjectName(QStringLiteral("frmPowerdown"));
    setWindowTitle(QString::fromStdString(view.caption));
    auto* outer = new QVBoxLayout(this);

    // This group is not built at all when the view leaves it out, unlike the ones below, which are
    // built and then hidden. Its sliders and labels must not be used without a check.
    if (view.vcoFrame) {
        auto* vco = new QGroupBox(QString::fromStdString(view.vcoCaption), this);
        auto* vg = new QGridLayout(vco);
        // Sliders start at 0 only as a placeholder; the handlers are connected at the end of
        // build, so these first values are not reported as changes.
        HScrVCOAdjust = kxeval::makeScroll(vco, "HScrVCOAdjust", Qt::Horizontal, 0, 3, 0);
        lblVCOAdjust = kxeval::named(new QLabel(vco), "lblVCOAdjust");
        addSlider(vg, 0, QStringLiteral("VCO Adjust (Center Frequency)"), HScrVCOAdjust, vco);
        vg->addWidget(lblVCOAdjust, 1, 3);
        HScrVCObias = kxeval::makeScroll(vco, "HScrVCObias", Qt::Horizontal, 0, 15, 0);
        lblVCObias = kxeval::named(new QLabel(vco), "lblVCObias");
        lblVCOB = kxeval::named(new QLabel(vco), "lblVCOB");
        addSlider(vg, 2, QStringLiteral("VCO Bias"), HScrVCObias, vco);
        vg->addWidget(lblVCObias, 3, 3);
        vg->addWidget(lblVCOB, 3, 4);
        outer->addWidget(vco);
    }

    auto* xtal = new QGroupBox(this);
    auto* xg = new QGridLayout(xtal);
    HScrXtalBias = kxeval::makeScroll(xtal, "HScrXtalBias", Qt::Horizontal, 0, 3, 0);
    lblXtalBias = kxeval::named(new QLabel(xtal), "lblXtalBias");
    addSlider(xg, 0, QStringLiteral("Xtal Bias"), HScrXtalBias, xtal);
    xg->addWidget(lblXtalBias, 1, 3);
    outer->addWidget(xtal);
    // Hidden rather than left out, so the slider can be connected and set without a test for its
    // presence.
    xtal->setVisible(view.xtalBias);

    auto* mixer = new QGroupBox(QStringLiteral("Mixer Linearity"), this);
    cmbMixerLinearity = kxeval::makeList(mixer, "cmbMixerLinearity", kxeval::mixerLinearityItems());
    (new QVBoxLayout(mixer))->addWidget(cmbMixerLinearity);
    outer->addWidget(mixer);
    mixer->setVisible(view.mixerLinearity);

    auto* pa = new QGroupBox(QStringLiteral("PA Bias"), this);
    auto* pg = new QGridLayout(pa);
    // The upper end comes from the view: a paBiasMax of 63 gives the positions 0 to 63.
    HScrPABias = kxeval::makeScroll(pa, "HScrPABias", Qt::Horizontal, 0, view.paBiasMax, 0);
    lblPABias = kxeval::named(new QLabel(pa), "lblPABias");
    pg->addWidget(new QLabel(QStringLiteral("Min"), pa), 0, 0);
    pg->addWidget(HScrPABias, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Max"), pa), 0, 2);
    pg->addWidget(lblPABias, 0, 3);
    outer->addWidget(pa);

    Command1 = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command1");
    setCancelButton(Command1);
    Command1->setDefault(true);
    outer->addWidget(Command1);

    // Capturing this reference binds the lambdas to the handlers object, not to the local name, so
    // they remain valid after build returns. The handlers have to live as long as the window.
    BiasHandlers& p = handlers_;
    // One test covers both sliders, since they are created together.
    if (HScrVCOAdjust) {
        kxeval::onReleasedValue(HScrVCOAdjust, [&p](int v) { p.vcoAdjustChanged(v); });
        kxeval::onReleasedValue(HScrVCObias, [&p](int v) { p.vcoBiasChanged(v); });
    }
    kxeval::onReleasedValue(HScrXtalBias, [&p](int v) { p.xtalBiasChanged(v); });
    kxeval::onReleasedValue(HScrPABias, [&p](int v) { p.paBiasChanged(v); });
    // Applied as soon as an entry is chosen, so closing the window by its close
    // box keeps the choice.
    kxeval::onChosen(cmbMixerLinearity, [&p](int i) { p.mixerLinearityChosen(i); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmPowerdown::Form_Load() { handlers_.biasLoad(); }

void frmPowerdown::Command1_Click()
{
    unload();
    // Read after unload, so the form object has to be still alive at this point. Assembling also
    // repaints the front panel's captions.
    if (program_)
        program_->assembleRegisters();
}

}  // namespace kxeval
