/*
 * Lays out the IR calibration window: the source and demodulator settings, the starting point and
 * stop conditions, the RF and image frequencies, and boxes for the best and current points. The
 * constructor connects just two buttons, Update RF and Start Calibration, to the shared program;
 * the other controls get no handler here, so changing one starts nothing by itself.
 */
#include "kxr8857ui/frmIRcal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxevalui/Widgets.h"

namespace kxr8857ui {

frmIRcal::frmIRcal(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmIRcal"));
    setWindowTitle(QStringLiteral("IR Calibration"));
    auto* outer = new QVBoxLayout(this);
    // Makes a named entry box holding the text Text1 until something else is set. Passing false
    // for enabled stops typing, but setText still works, which suits boxes that only display a
    // value.
    auto box = [](QWidget* parent, const char* name, bool enabled = true) {
        auto* b = kxeval::named(new QLineEdit(QStringLiteral("Text1"), parent), name);
        b->setEnabled(enabled);
        return b;
    };
    auto label = [](const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); };

    auto* source = new QGroupBox(this);
    auto* sg = new QGridLayout(source);
    cmbCalsrc = kxeval::makeList(source, "cmbCalsrc", {"Internal", "External"});
    // Mode is the R5 IR mode bit itself.
    cmbMode = kxeval::makeList(source, "cmbMode", {"0", "1"});
    sclOversample = kxeval::makeScroll(source, "sclOversample", Qt::Horizontal, 0, 10, 0);
    Check1 = kxeval::named(new QCheckBox(QStringLiteral("Override Calculated Demod Divide"), source), "Check1");
    std::vector<std::string> dividers;
    // Item i reads i + 1: index 0 is divider 1 and index 14 is divider 15, so code that turns the
    // list index into a divider has to add one. There is no entry for 0.
    for (int d = 1; d <= 15; ++d)
        dividers.push_back(std::to_string(d));
    Combo1 = kxeval::makeList(source, "Combo1", dividers);
    // Disabled because the demod clock is shown, not typed; code can still fill it.
    Text1 = box(source, "Text1", false);
    sg->addWidget(label("Cal Source", source), 0, 0);
    sg->addWidget(cmbCalsrc, 0, 1);
    sg->addWidget(label("Mode", source), 1, 0);
    sg->addWidget(cmbMode, 1, 1);
    sg->addWidget(label("Oversample", source), 2, 0);
    sg->addWidget(sclOversample, 2, 1);
    sg->addWidget(Check1, 3, 0, 1, 2);
    sg->addWidget(label("Demod Divider", source), 4, 0);
    sg->addWidget(Combo1, 4, 1);
    sg->addWidget(label("Demod Clock", source), 5, 0);
    sg->addWidget(Text1, 5, 1);
    outer->addWidget(source);

    auto* start = new QGroupBox(QStringLiteral("Initial Point"), this);
    auto* ig = new QGridLayout(start);
    txtGainInit = box(start, "txtGainInit");
    txtPhaseInit = box(start, "txtPhaseInit");
    ig->addWidget(label("Gain", start), 0, 0);
    ig->addWidget(txtGainInit, 0, 1);
    ig->addWidget(label("Phase", start), 1, 0);
    ig->addWidget(txtPhaseInit, 1, 1);
    auto* stop = new QGroupBox(QStringLiteral("Terminating Conditions"), this);
    auto* tg = new QGridLayout(stop);
    txtIter = box(stop, "txtIter");
    txtSubopt = box(stop, "txtSubopt");
    tg->addWidget(label("Iterations", stop), 0, 0);
    tg->addWidget(txtIter, 0, 1);
    tg->addWidget(label("Suboptimal", stop), 1, 0);
    tg->addWidget(txtSubopt, 1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(start);
    row->addWidget(stop);
    outer->addLayout(row);

    auto* rf = new QGridLayout;
    Command1 = kxeval::named(new QPushButton(QStringLiteral("Update RF"), this), "Command1");
    // Disabled like Text1 above: both frequency boxes are for display.
    Text2 = box(this, "Text2", false);
    Text3 = box(this, "Text3", false);
    rf->addWidget(Command1, 0, 0, 2, 1);
    rf->addWidget(label("RF Channel Frequency", this), 0, 1);
    rf->addWidget(Text2, 0, 2);
    rf->addWidget(label("Image Frequency", this), 1, 1);
    rf->addWidget(Text3, 1, 2);
    outer->addLayout(rf);

    cmdStartCal = kxeval::named(new QPushButton(QStringLiteral("Start Calibration"), this), "cmdStartCal");
    outer->addWidget(cmdStartCal);

    auto* best = new QGroupBox(QStringLiteral("BEST"), this);
    auto* bg = new QGridLayout(best);
    txtRSSIbest = box(best, "txtRSSIbest");
    txtGainbest = box(best, "txtGainbest");
    txtPhasebest = box(best, "txtPhasebest");
    txtAttempts = box(best, "txtAttempts");
    // Each pair joins a caption to its box and the array order is the row order, so RSSI is row 0
    // and Attempts row 3. The loop bound of 4 is written separately and has to follow the array
    // when a pair is added or removed.
    const std::pair<const char*, QLineEdit*> bests[] = {
        {"RSSI", txtRSSIbest}, {"Gain", txtGainbest}, {"Phase", txtPhasebest}, {"Attempts", txtAttempts}};
    for (int i = 0; i < 4; ++i) {
        bg->addWidget(label(bests[i].first, best), i, 0);
        bg->addWidget(bests[i].second, i, 1);
    }
    auto* current = new QGroupBox(QStringLiteral("Current Point"), this);
    auto* cg = new QGridLayout(current);
    txtGaincur = box(current, "txtGaincur");
    txtPhasecur = box(current, "txtPhasecur");
    txtItercur = box(current, "txtItercur");
    // Same scheme with three rows; here too the loop bound must match the array.
    const std::pair<const char*, QLineEdit*> currents[] = {
        {"Gain", txtGaincur}, {"Phase", txtPhasecur}, {"Iterations", txtItercur}};
    for (int i = 0; i < 3; ++i) {
        cg->addWidget(label(currents[i].first, current), i, 0);
        cg->addWidget(currents[i].second, i, 1);
    }
    auto* results = new QHBoxLayout;
    results->addWidget(best);
    results->addWidget(current);
    outer->addLayout(results);

    // The lambdas capture the program object through p, not the form, so they need the program to
    // outlive the window. Passing this as context drops the connections when the form is
    // destroyed.
    kxtrxui::TransceiverProgram& p = program_;
    connect(Command1, &QPushButton::clicked, this, [&p] { p.irCalUpdateRf(); });
    connect(cmdStartCal, &QPushButton::clicked, this, [&p] { p.irCalStart(); });
}

}  // namespace kxr8857ui
