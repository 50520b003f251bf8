// The KXR8879 program's own dialogs: other features (data invert, RF
// prescaler, lock detect precision) and the test modes.
#pragma once

#include "kx/forms/form.h"
#include "kxevalui/Controls.h"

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

    kxeval::Toggle* TogDataInvert = nullptr;
    kxeval::Toggle* togprescaler = nullptr;
    kxeval::Toggle* TogLDP = nullptr;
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
