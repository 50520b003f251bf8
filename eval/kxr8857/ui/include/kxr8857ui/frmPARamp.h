// The PA ramp window ("PA Ramp Settings and Testing"): the ramp profile, and
// test buttons that write R2 at once to switch the PA on and off.
#pragma once

#include "kx/forms/form.h"

class QComboBox;
class QPushButton;

namespace kxtrxui {
class EvalForms;
class TransceiverProgram;
}  // namespace kxtrxui

namespace kxr8857ui {

class frmPARamp : public kx::forms::Form {
    Q_OBJECT
public:
    frmPARamp(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms);

    void Form_Load() override;
    void Command2_Click();

    QComboBox* cmbPARamp = nullptr;
    QPushButton* cmdRampUp = nullptr;
    QPushButton* cmdRampDown = nullptr;
    QPushButton* cmdPAMulti1 = nullptr;
    QPushButton* cmdPAMulti2 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    kxtrxui::TransceiverProgram& program_;
};

}  // namespace kxr8857ui
