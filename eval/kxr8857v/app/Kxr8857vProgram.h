// The KXR8857-V evaluation program: the KXR8857 program's windows and roles
// for a chip with an external VCO only: its power-on values, IF bandwidth
// tone rule, synthesizer rule and PLL diagram, its VCO, board and VCO-buffer
// controls, the -N program's Do Fine Cal and its own texts.
#pragma once

#include "kxr8857ui/Kxr8857Roles.h"

namespace kxr8857vapp {

class PllDiagram;

class Kxr8857vProgram final : public kxr8857ui::Kxr8857Roles {
public:
    Kxr8857vProgram();
    const kxtrxui::TransceiverConstants& constants() const override;

    QWidget* createSynthDiagram(kxtrxui::synthform& window) override;
    // The shared load, then the patch over the output the mode leaves unused.
    void synthLoad() override;

    // The IF bandwidth list: the field, the tone rule, assembly.
    void ifbwChosen(int index) override;
    // "External VCO": the external VCO bit, VCO bias 3, the divide-by-2
    // toggle enabled.
    void vcoChosen(int index) override;
    // "VCO Input Buffer impedance": on clears register 1 bit 17.
    void vcoToggled(bool on) override;
    // Either entry: the link closed, then the shared USB board handling.
    void boardChosen(int index) override;

protected:
    const kxr8857::SynthRule& synthRule() const override;
    void showSynthDiagram(const kxr8857::SynthDisplay& display) override;
    std::string_view discriminatorWarning() const override;
    kxr8857::FineCalRule fineCalRule() const override;

private:
    PllDiagram* diagram();
};

}  // namespace kxr8857vapp
