// The bias window ("Bias Settings"), modeless beside the front panel. Its
// sliders set their fields at once; the words are reassembled when the mixer
// linearity changes and when the window returns.
#pragma once

#include <string>

#include "kx/forms/form.h"
#include "kxevalui/BiasHandlers.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace kxeval {

class EvalForms;
class EvalProgram;

class frmPowerdown : public kx::forms::Form {
    Q_OBJECT
public:
    // Return reassembles the register words of `reassembling` (a transceiver
    // program); without one it only unloads the window.
    frmPowerdown(BiasHandlers& handlers, EvalForms& forms, const BiasWindowView& view,
                 EvalProgram* reassembling = nullptr);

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
    EvalProgram* program_ = nullptr;  // reassembles on Return
};

}  // namespace kxeval
