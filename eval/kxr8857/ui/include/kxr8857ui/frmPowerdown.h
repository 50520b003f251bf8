// The bias window ("Bias Settings"), modeless beside the front panel. Its
// sliders set their fields at once; the words are reassembled when the mixer
// linearity changes and when the window returns.
#pragma once

#include "kx/forms/form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace kxr8857ui {

class EvalForms;
class TransceiverProgram;

class frmPowerdown : public kx::forms::Form {
    Q_OBJECT
public:
    frmPowerdown(TransceiverProgram& program, EvalForms& forms);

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
    TransceiverProgram& program_;
};

}  // namespace kxr8857ui
