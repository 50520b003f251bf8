// The KXR8857 family's front panel: the transceiver panel plus this family's
// controls (interface and VCO lists, charge pump list, crystal toggle,
// Synth/VCO/PA toggles, raised cosine alpha, post-demod bandwidth, 3FSK
// detector and Viterbi path memory, PA Ramp Testing and Test Modes), the
// internal test data list and the AFC and IF Filter Cal buttons.
#pragma once

#include "kxtrxui/Main.h"

namespace kxr8857ui {

class Kxr8857Main : public kxtrxui::Main {
    Q_OBJECT
public:
    Kxr8857Main(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms);

    // ---- "Mode"
    QComboBox* cmbInterface;
    QComboBox* cmbVCO;
    // ---- "PLL Options"
    QComboBox* cmbIcp;
    // ---- "Features"
    kx::forms::Toggle* TogCrystal;
    // ---- " PowerDown/Bias Currents"
    kx::forms::Toggle* Toggle1;
    kx::forms::Toggle* Toggle2;
    kx::forms::Toggle* Toggle3;
    // ---- "Modulation"
    QComboBox* Combo1;
    QLabel* lblDemodBW;
    QComboBox* cmb3FSKDetect;
    QComboBox* cmbVPathMem;
    QLabel* lbl3FSKDetect;
    QLabel* lblVPathMem;
    // ---- "Power Amplifier"
    QPushButton* cmdPARamp;
    // ---- "Advanced Receive Features"
    QPushButton* Command5;
};

}  // namespace kxr8857ui
