// The AGC window ("AGC"): register 9's gain control.
#pragma once

#include "kx/forms/form.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

class frmAGC : public kx::forms::Form {
    Q_OBJECT
public:
    frmAGC(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    void Command2_Click();

    QComboBox* Combo1 = nullptr;  // mode
    QLineEdit* Text1 = nullptr;   // low threshold
    QLineEdit* Text2 = nullptr;   // high threshold
    QComboBox* Combo2 = nullptr;  // LNA gain
    QComboBox* Combo3 = nullptr;  // IF filter gain
    QPushButton* Command2 = nullptr;

private:
    TransceiverProgram& program_;
};

}  // namespace kxtrxui
