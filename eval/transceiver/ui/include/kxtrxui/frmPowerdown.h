// The bias window ("Bias Settings"), modeless beside the front panel. Its
// sliders set their fields at once; the words are reassembled when the mixer
// linearity changes and when the window returns.
#pragma once

#include <string>

#include "kx/forms/form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace kxeval {
class EvalForms;
}

namespace kxtrxui {

class BiasHandlers;
class EvalForms;
class TransceiverProgram;

// The parts of the bias window a program has; the defaults are the
// transceivers' window.
struct BiasWindowView {
    std::string caption = "Bias Settings";
    bool vcoFrame = true;
    std::string vcoCaption = "VCO Settings";
    bool xtalBias = true;
    bool mixerLinearity = true;
    int paBiasMax = 3;
};

class frmPowerdown : public kx::forms::Form {
    Q_OBJECT
public:
    frmPowerdown(TransceiverProgram& program, EvalForms& forms);
    // A program of another family: its own bias handlers and parts; Return
    // only unloads the window.
    frmPowerdown(BiasHandlers& handlers, kxeval::EvalForms& forms, const BiasWindowView& view);

    void Form_Load() override;
    void Command1_Click();

    // The VCO settings (null in a program whose window has none).
    QScrollBar* HScrVCOAdjust = nullptr;
    QLabel* lblVCOAdjust = nullptr;
    QScrollBar* HScrVCObias = nullptr;
    QLabel* lblVCObias = nullptr;
    QLabel* lblVCOB = nullptr;
    QScrollBar* HScrXtalBias = nullptr;
    QLabel* lblXtalBias = nullptr;
    QComboBox* cmbMixerLinearity = nullptr;
    QScrollBar* HScrPABias = nullptr;
    QLabel* lblPABias = nullptr;
    QPushButton* Command1 = nullptr;

private:
    void build(const BiasWindowView& view);

    BiasHandlers& handlers_;
    TransceiverProgram* program_ = nullptr;  // reassembles on Return
};

}  // namespace kxtrxui
