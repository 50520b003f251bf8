// The clock-out window ("Set Clock Out Frequency"): a 16-position selector
// knob, the crystal and clock-out frequencies, a return button and, where the
// program has one, "Load Now". The knob's meaning is the program's
// (MuxClockOutHandlers).
#pragma once

#include "kx/forms/form.h"

class QLabel;
class QPushButton;

namespace kx::forms {
class Selector;
}

namespace kxeval {

class EvalForms;
class MuxClockOutHandlers;

class frmClockOut : public kx::forms::Form {
    Q_OBJECT
public:
    static constexpr int kPositions = 16;
    frmClockOut(MuxClockOutHandlers& handlers, EvalForms& forms);

    void Form_Load() override;
    void UpdateClockout();
    void cmdokclock_Click();
    void cmdload_Click();

    kx::forms::Selector* SelClockoutDivide = nullptr;
    QLabel* lblcrystalfreq = nullptr;
    QLabel* lblclkoutfrequency = nullptr;
    QPushButton* cmdokclock = nullptr;
    QPushButton* cmdload = nullptr;  // when the program has it

private:
    MuxClockOutHandlers& handlers_;
};

}  // namespace kxeval
