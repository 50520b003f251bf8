// The KXR8857-N evaluation program: the KXR8857 program's windows and roles
// with the -N register 6 defaults, IF bandwidths and tone rule, synthesizer
// rule, the tone rule on opening the IF filter calibration and Do Fine Cal's
// checks.
#pragma once

#include "kxr8857ui/Kxr8857Roles.h"

namespace kxr8857napp {

class Kxr8857nProgram final : public kxr8857ui::Kxr8857Roles {
public:
    Kxr8857nProgram();
    const kxtrxui::TransceiverConstants& constants() const override;

    // The IF bandwidth list: the field, the tone rule, assembly.
    void ifbwChosen(int index) override;
    // Load and Auto Calculate: the tone rule with Main's list index, then the
    // window shows the fields.
    void ifCalLoad() override;
    void ifCalAutoCalculate() override;

protected:
    const kxr8857::SynthRule& synthRule() const override;
    kxr8857::FineCalRule fineCalRule() const override;

private:
    void applyToneRule(int index);
};

}  // namespace kxr8857napp
