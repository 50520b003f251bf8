/*
 * Makes and hands out the program's windows on demand. The synth and test-modes windows sit in
 * holders of their own, while the rest are registered by name as factories with provide(). The
 * front panel comes from the program through makeMain(), and main() returns it under its concrete
 * type. Code that needs a concrete dialog goes through typed(), which looks the name up and falls
 * back on a private holder when the registered window is of another type.
 */
#include "kxr8857ui/EvalForms.h"

#include "kxevalui/Editing.h"
#include "kxr8857ui/EvalProgram.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/frmClockOut.h"
#include "kxr8857ui/frmPARamp.h"
#include "kxr8857ui/frmPowerdown.h"
#include "kxr8857ui/frmRegisters.h"
#include "kxr8857ui/frmSaveReg.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxr8857ui/muxform.h"
#include "kxr8857ui/synthform.h"
#include "kxevalui/conversionform.h"
#include "kxr8857ui/frmAFC.h"
#include "kxr8857ui/frmAGC.h"
#include "kxr8857ui/frmDemod.h"
#include "kxr8857ui/frmSWD.h"
#include "kxr8857ui/infoforms.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxr8857ui/frmIRcal.h"
#include "kxr8857ui/frmReadback.h"
#include "kxr8857ui/frmGFSK.h"

namespace kxr8857ui {

EvalForms::EvalForms(TransceiverProgram& program, FormsServices services)
    : kxeval::EvalForms(program, std::move(services)), program_(program)
{
    // The holder takes a factory instead of a window, so the form can be unloaded and later built
    // afresh. The lambda captures this and uses program_, not the constructor's parameter, because
    // it can run long after the constructor has returned.
    synth_ = std::make_unique<kx::forms::FormHolder<synthform>>(
        [this] { return kxeval::leavingEntries(std::make_unique<synthform>(program_, *this)); });
    testModes_ = std::make_unique<kx::forms::FormHolder<frmTestModes>>(
        [this] { return kxeval::leavingEntries(std::make_unique<frmTestModes>(program_, *this)); });
    // The strings are lookup keys: windowAs() finds a window by the same name, so a change here
    // must be repeated in the accessors at the end and in the role code that asks for names such
    // as "frmIFCal".
    provide(QStringLiteral("muxform"), [this] { return std::make_unique<muxform>(program_, *this); });
    provide(QStringLiteral("frmClockOut"), [this] { return std::make_unique<frmClockOut>(program_, *this); });
    provide(QStringLiteral("frmPowerdown"), [this] { return std::make_unique<frmPowerdown>(program_, *this); });
    provide(QStringLiteral("frmPARamp"), [this] { return std::make_unique<frmPARamp>(program_, *this); });
    // The receiver dialogs and the information and utility windows.
    provide(QStringLiteral("frmDemod"), [this] { return std::make_unique<frmDemod>(program_, *this); });
    provide(QStringLiteral("frmAFC"), [this] { return std::make_unique<frmAFC>(program_, *this); });
    provide(QStringLiteral("frmAGC"), [this] { return std::make_unique<frmAGC>(program_, *this); });
    provide(QStringLiteral("frmSWD"), [this] { return std::make_unique<frmSWD>(program_, *this); });
    provide(QStringLiteral("aboutform"), [this] { return std::make_unique<aboutform>(*this); });
    provide(QStringLiteral("revform"), [this] { return std::make_unique<revform>(*this); });
    provide(QStringLiteral("IBMhelpform"), [this] { return std::make_unique<IBMhelpform>(*this); });
    provide(QStringLiteral("portform"), [this] { return std::make_unique<portform>(*this); });
    provide(QStringLiteral("conversionform"), [this] { return std::make_unique<kxeval::conversionform>(*this); });
    provide(QStringLiteral("frmReadback"), [this] { return std::make_unique<frmReadback>(program_, *this); });
    provide(QStringLiteral("frmIFCal"), [this] { return std::make_unique<frmIFCal>(program_, *this); });
    provide(QStringLiteral("frmIRcal"), [this] { return std::make_unique<frmIRcal>(program_, *this); });
    provide(QStringLiteral("frmRegisters"), [this] { return std::make_unique<frmRegisters>(program_, *this); });
    provide(QStringLiteral("frmSaveReg"), [this] { return std::make_unique<frmSaveReg>(program_, *this); });
    provide(QStringLiteral("frmGFSK"), [this] { return std::make_unique<frmGFSK>(program_, *this); });
}

EvalForms::~EvalForms()
{
    // Dialogs first: they are children of the front panel.
    closeWindows();
    // These holders belong to this class and not to the registry filled by provide(), so they are
    // emptied here by hand.
    paRampFallback_.reset();
    biasFallback_.reset();
    clockOutFallback_.reset();
    muxFallback_.reset();
    testModes_.reset();
    synth_.reset();
}

std::unique_ptr<kxeval::EvalMain> EvalForms::makeMain()
{
    std::unique_ptr<Main> panel = program_.createPanel(*this);
    // A typed pointer without ownership, taken before the panel is handed to the caller; main()
    // depends on it.
    panel_ = panel.get();
    return panel;
}

Main& EvalForms::main()
{
    // Called for its effect, not its result: panel_ is set in makeMain(), so the base must have
    // its panel before the dereference below.
    kxeval::EvalForms::main();
    return *panel_;
}

// Asking for the form loads it, so code that must not create it tests synthLoaded() first.
synthform& EvalForms::synth() { return (*synth_)(); }
bool EvalForms::synthLoaded() const { return synth_->loaded(); }
void EvalForms::unloadSynth() { synth_->unload(); }

frmTestModes& EvalForms::testModes() { return (*testModes_)(); }
bool EvalForms::testModesLoaded() const { return testModes_->loaded(); }
void EvalForms::unloadTestModes() { testModes_->unload(); }

template <class W>
W& EvalForms::typed(const QString& name, std::unique_ptr<kx::forms::FormHolder<W>>& fallback)
{
    if (W* w = windowAs<W>(name))
        return *w;
    // Built once and kept, so repeated calls return the same window and callers get a reference
    // without a null test.
    if (!fallback)
        fallback = std::make_unique<kx::forms::FormHolder<W>>(
            [this] { return std::make_unique<W>(program_, *this); });
    return (*fallback)();
}

muxform& EvalForms::mux() { return typed(QStringLiteral("muxform"), muxFallback_); }
frmClockOut& EvalForms::clockOut() { return typed(QStringLiteral("frmClockOut"), clockOutFallback_); }
frmPowerdown& EvalForms::bias() { return typed(QStringLiteral("frmPowerdown"), biasFallback_); }
frmPARamp& EvalForms::paRamp() { return typed(QStringLiteral("frmPARamp"), paRampFallback_); }

}  // namespace kxr8857ui
