// The clock-out window ("Set Clock Out Frequency"): a selector knob whose
// position p divides the crystal by 2p (0: off).
#pragma once

#include "kx/forms/form.h"

class QLabel;
class QPushButton;

namespace kx::forms {
class Selector;
}

namespace kxr8857ui {

class EvalForms;
class TransceiverProgram;

class frmClockOut : public kx::forms::Form {
    Q_OBJECT
public:
    frmClockOut(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    // The role procedure: the knob's position into the CLKOUT divide field.
    void UpdateClockout();
    void cmdokclock_Click();

    kx::forms::Selector* SelClockoutDivide = nullptr;
    QLabel* lblcrystalfreq = nullptr;
    QLabel* lblclkoutfrequency = nullptr;
    QPushButton* cmdokclock = nullptr;

private:
    TransceiverProgram& program_;
};

}  // namespace kxr8857ui
