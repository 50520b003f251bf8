// The Gaussian calculator window ("Gaussian ASK/FSK Form"): the Gaussian
// modulation's divider, index counter and mod control, with the deviation and
// data rate they give. The program's Gaussian handlers do the work; during a
// settings import they run without the window being shown.
#pragma once

#include "kx/forms/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kxr8857ui {

class EvalForms;
class TransceiverProgram;

class frmGFSK : public kx::forms::Form {
    Q_OBJECT
public:
    frmGFSK(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    void CmdCalculate_Click();
    // "Update and Return to Front Panel": the program's update, then unload.
    void cmdUpdate_Click();

    QComboBox* cmbModCtrl = nullptr;
    QComboBox* cmbIndexCount = nullptr;
    QLineEdit* txtDivider = nullptr;
    QLabel* lblFdev = nullptr;
    QLabel* lblDatarate = nullptr;
    QLabel* Label6 = nullptr;     // the divide-by-2 and index counter note
    QLabel* LabelGOOK = nullptr;  // the GOOK power note
    QPushButton* cmdCalculate = nullptr;
    QPushButton* cmdUpdate = nullptr;

private:
    TransceiverProgram& program_;
};

}  // namespace kxr8857ui
