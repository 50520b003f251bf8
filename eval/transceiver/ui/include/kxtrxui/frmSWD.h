// The sync word detection window (titled "Form1"): registers 11 and 12.
#pragma once

#include "kx/forms/form.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

class frmSWD : public kx::forms::Form {
    Q_OBJECT
public:
    frmSWD(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    void return_Click();

    QComboBox* cmbInterupt = nullptr;  // SWD mode
    QLineEdit* txtDPL = nullptr;
    QComboBox* cmbPreamble = nullptr;  // sync word length
    QLineEdit* txtErrors = nullptr;
    QLineEdit* txtPreamble = nullptr;  // sync word pattern, hex
    QPushButton* cmdReturn = nullptr;  // named "return"

private:
    TransceiverProgram& program_;
};

}  // namespace kxtrxui
