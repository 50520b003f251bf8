// The AFC window ("AFC", modeless): register 10. Its entries assemble at once,
// so Main's captions follow while it is open. The settings files read and set
// its controls while it is hidden: a value set here runs the user's handler.
#pragma once

#include "kx/forms/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kx::forms {
class Toggle;
}

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

class frmAFC : public kx::forms::Form {
    Q_OBJECT
public:
    frmAFC(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    void Command2_Click();

    kx::forms::Toggle* Toggle1 = nullptr;  // AFC enable
    kx::forms::Toggle* Toggle2 = nullptr;  // IF filter calibration (programs whose window has it)
    QComboBox* cmbKi = nullptr;
    QComboBox* cmbKp = nullptr;
    QLineEdit* txtAFCScaling = nullptr;
    QLineEdit* txtAFCRange = nullptr;
    QLabel* Label6 = nullptr;  // range count
    QPushButton* Command2 = nullptr;

private:
    TransceiverProgram& program_;
};

}  // namespace kxtrxui
