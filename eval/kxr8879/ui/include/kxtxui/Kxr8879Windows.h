// The KXR8879 program's own dialogs: other features (data invert, RF
// prescaler, lock detect precision) and the test modes.
#pragma once

#include "kx/forms/form.h"
#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

class QPushButton;

namespace kxeval {
class EvalForms;
}

namespace kxtxui {

class Kxr8879Program;

class frmOtherFeatures : public kx::forms::Form {
    Q_OBJECT
public:
    frmOtherFeatures(Kxr8879Program& program, kxeval::EvalForms& forms);
    void Form_Load() override;

    kx::forms::Toggle* TogDataInvert = nullptr;
    kx::forms::Toggle* togprescaler = nullptr;
    kx::forms::Toggle* TogLDP = nullptr;
    QPushButton* Command1 = nullptr;

private:
    Kxr8879Program& program_;
};

class frmTestModes : public kx::forms::Form {
    Q_OBJECT
public:
    frmTestModes(Kxr8879Program& program, kxeval::EvalForms& forms);

    QPushButton* cmdNormTest = nullptr;
    QPushButton* cmdWriteTest = nullptr;
    QPushButton* Command2 = nullptr;
};

}  // namespace kxtxui
