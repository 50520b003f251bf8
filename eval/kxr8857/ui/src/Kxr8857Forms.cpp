/*
 * Registers this family's dialogs with the shared form registry under their window names, and
 * keeps the test-mode window in a holder of its own that can be asked whether it is loaded and
 * told to unload. The factories pass on the program and this object, so a dialog can reach both.
 */
#include "kxr8857ui/Kxr8857Forms.h"

#include "kxr8857ui/Kxr8857Main.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxr8857ui/frmIRcal.h"
#include "kxr8857ui/frmPARamp.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxevalui/Editing.h"
#include "kxtrxui/TransceiverProgram.h"

namespace kxr8857ui {

Kxr8857Forms::Kxr8857Forms(kxtrxui::TransceiverProgram& roles, kxeval::FormsServices services)
    : kxtrxui::EvalForms(roles, std::move(services))
{
    testModes_ = std::make_unique<kx::forms::FormHolder<frmTestModes>>(
        [this] { return kxeval::leavingEntries(std::make_unique<frmTestModes>(program(), *this)); });
    provide(QStringLiteral("frmPARamp"), [this] { return std::make_unique<frmPARamp>(program(), *this); });
    provide(QStringLiteral("frmIFCal"), [this] { return std::make_unique<frmIFCal>(program(), *this); });
    provide(QStringLiteral("frmIRcal"), [this] { return std::make_unique<frmIRcal>(program(), *this); });
}

Kxr8857Forms::~Kxr8857Forms()
{
    // Dialogs first: they are children of the front panel.
    closeWindows();
    // Explicit resets fix the order, fallback window before test-mode holder, whatever order the
    // members are declared in.
    paRampFallback_.reset();
    testModes_.reset();
}

// Unchecked cast: the front panel must be a Kxr8857Main, as the one from Kxr8857Roles::createPanel
// is.
Kxr8857Main& Kxr8857Forms::main() { return static_cast<Kxr8857Main&>(kxtrxui::EvalForms::main()); }

frmTestModes& Kxr8857Forms::testModes() { return (*testModes_)(); }
bool Kxr8857Forms::testModesLoaded() const { return testModes_->loaded(); }
void Kxr8857Forms::unloadTestModes() { testModes_->unload(); }

frmPARamp& Kxr8857Forms::paRamp()
{
    return typed(QStringLiteral("frmPARamp"), paRampFallback_,
                 [this] { return std::make_unique<frmPARamp>(program(), *this); });
}

}  // namespace kxr8857ui
