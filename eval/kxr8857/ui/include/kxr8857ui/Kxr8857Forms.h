// The windows of a KXR8857-family program: the transceiver forms plus this
// family's own windows (test modes, IF filter and image-rejection calibration,
// PA ramp).
#pragma once

#include "kxtrxui/EvalForms.h"

namespace kxr8857ui {

class Kxr8857Main;
class frmPARamp;
class frmTestModes;

class Kxr8857Forms : public kxtrxui::EvalForms {
public:
    Kxr8857Forms(kxtrxui::TransceiverProgram& program, kxeval::FormsServices services);
    ~Kxr8857Forms() override;

    // The front panel as the family's type: every program of the family makes
    // a Kxr8857Main (Kxr8857Roles::createPanel is final).
    Kxr8857Main& main();

    // The test modes window; it carries register 15's caption, so it is loaded
    // (hidden) by the first register assembly.
    frmTestModes& testModes();
    bool testModesLoaded() const;
    void unloadTestModes();

    // The PA ramp window by its type (a hidden one of this type when the
    // program provided its own under that name).
    frmPARamp& paRamp();
    bool paRampLoaded() const { return windowLoaded(QStringLiteral("frmPARamp")); }

private:
    std::unique_ptr<kx::forms::FormHolder<frmTestModes>> testModes_;
    std::unique_ptr<kx::forms::FormHolder<frmPARamp>> paRampFallback_;
};

}  // namespace kxr8857ui
