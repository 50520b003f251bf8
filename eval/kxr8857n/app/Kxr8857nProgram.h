// The KXR8857-N evaluation program: the KXR8857 program's windows and roles
// with the -N register 6 defaults, IF bandwidths and tone rule, synthesizer
// rule and calibration handlers.
#pragma once

#include "kxr8857ui/Kxr8857Roles.h"

namespace kxr8857napp {

class Kxr8857nProgram final : public kxr8857ui::Kxr8857Roles {
public:
    Kxr8857nProgram();
    const kxr8857ui::ProgramConstants& constants() const override;

    // The IF bandwidth list: the field, the tone rule, assembly.
    void ifbwChosen(int index) override;
    // Load and Auto Calculate: the tone rule with Main's list index, then the
    // window shows the fields.
    void ifCalLoad() override;
    void ifCalAutoCalculate() override;
    void ifCalFine() override;

protected:
    const kxr8857::SynthRule& synthRule() const override;

private:
    void applyToneRule(int index);
};

}  // namespace kxr8857napp
