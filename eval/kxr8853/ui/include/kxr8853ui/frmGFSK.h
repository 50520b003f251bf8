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

namespace kxeval {
class EvalForms;
}

namespace kxr8853ui {

// The Gaussian calculator window (frmGFSK); the KXR8853 roles implement
// these.
class GaussianHandlers {
public:
    virtual ~GaussianHandlers() = default;
    virtual void gaussianLoad() {}
    virtual void gaussianCalculate() {}  // "Calculate !"
    virtual void gaussianUpdate() {}     // before the window unloads
};


class frmGFSK : public kx::forms::Form {
    Q_OBJECT
public:
    frmGFSK(GaussianHandlers& program, kxeval::EvalForms& forms);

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
    GaussianHandlers& program_;
};

}  // namespace kxr8853ui
