// The front panel of the KXR8853 and the programs built on it: the shared
// transceiver panel with their charge-pump list, OSC/PA/Chip Enable toggles,
// silicon revision and device in use; the KXR8853 adds its own controls with
// addKxr8853Controls.
#pragma once

#include "kxtrxui/Main.h"

class QCheckBox;

namespace kxr8853ui {

class Kxr8853Roles;

class Kxr8853Main : public kxtrxui::Main {
    Q_OBJECT
public:
    Kxr8853Main(Kxr8853Roles& program, kxtrxui::EvalForms& forms);

    // The KXR8853's own: the test data list, the AFC and IF Filter Cal
    // buttons, the external-inductor box and the ASK power frame.
    void addKxr8853Controls();

    // ---- "PLL Options"
    QCheckBox* chkInductor = nullptr;
    QComboBox* Chgpumpvalue = nullptr;
    // ---- power toggles
    kx::forms::Toggle* OSC_EN = nullptr;
    kx::forms::Toggle* PA_EN = nullptr;
    kx::forms::Toggle* Synth_EN = nullptr;  // the skeleton's chip-enable toggle
    QLabel* Label35 = nullptr;              // "Chip Enable"
    // ---- "PA Output Power ASK Mode"
    QGroupBox* FrASK = nullptr;
    QScrollBar* HScrollOOKfine1 = nullptr;  // PA low level
    QScrollBar* HScrollASKFine1 = nullptr;  // PA high level
    QLabel* Lblpower0 = nullptr;
    QLabel* Lblpower1 = nullptr;
    QLabel* lblOOKmin = nullptr;
    QLabel* lblOOKmax = nullptr;
    QLabel* Label28 = nullptr;  // "PA Low Leve (=0)"
    // ---- silicon revision and device in use
    QLabel* Labelrev = nullptr;
    QLabel* devinuse = nullptr;  // the skeleton's device label

    // Shows or hides a control with the caption and units of its row.
    static void setRowVisible(QWidget* control, bool visible);

private:
    Kxr8853Roles& roles_;
};

}  // namespace kxr8853ui
