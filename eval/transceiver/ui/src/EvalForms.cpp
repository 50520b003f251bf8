/*
 * Registers a factory for each named window of the transceiver programs and gives typed access to
 * the front panel and to the synthesizer, MUXOUT, clock and bias windows. The factories capture
 * this object and build each window against program_, so they are usable only while it lives. The
 * front panel comes from makeMain, which also records the typed pointer that main() hands out.
 * Teardown closes the windows first and releases the holders after them.
 */
#include "kxtrxui/EvalForms.h"

#include "kxevalui/Editing.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxtrxui/Main.h"
#include "kxevalui/frmClockOut.h"
#include "kxevalui/frmPowerdown.h"
#include "kxevalui/frmRegisters.h"
#include "kxevalui/frmSaveReg.h"
#include "kxevalui/muxform.h"
#include "kxtrxui/synthform.h"
#include "kxevalui/conversionform.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxtrxui/frmDemod.h"
#include "kxtrxui/frmSWD.h"
#include "kxevalui/infoforms.h"
#include "kxtrxui/portform.h"
#include "kxtrxui/frmReadback.h"

namespace kxtrxui {

EvalForms::EvalForms(TransceiverProgram& program, FormsServices services)
    : kxeval::EvalForms(program, std::move(services)), program_(program)
{
    // The synthesizer window has its own holder instead of a registered name, so it is reached
    // through synth() and not through showWindow.
    synth_ = std::make_unique<kx::forms::FormHolder<synthform>>(
        [this] { return kxeval::leavingEntries(std::make_unique<synthform>(program_, *this)); });
    provide(QStringLiteral("muxform"), [this] { return std::make_unique<kxeval::muxform>(program_, *this); });
    provide(QStringLiteral("frmClockOut"), [this] { return std::make_unique<kxeval::frmClockOut>(program_, *this); });
    provide(QStringLiteral("frmPowerdown"), [this] { return makeBiasWindow(); });
    // The receiver dialogs and the information and utility windows.
    provide(QStringLiteral("frmDemod"), [this] { return std::make_unique<frmDemod>(program_, *this); });
    provide(QStringLiteral("frmAFC"), [this] { return std::make_unique<frmAFC>(program_, *this); });
    provide(QStringLiteral("frmAGC"), [this] { return std::make_unique<frmAGC>(program_, *this); });
    provide(QStringLiteral("frmSWD"), [this] { return std::make_unique<frmSWD>(program_, *this); });
    // The history is rebuilt from the program's constants each time the factory runs; each line
    // keeps its text and its indent flag.
    provide(QStringLiteral("revform"), [this] {
        const TransceiverConstants& c = program_.constants();
        kxeval::revform::History history;
        for (const TransceiverConstants::HistoryLine& line : c.revisionHistory)
            history.emplace_back(line.text, line.indented);
        return std::make_unique<kxeval::revform>(*this, c.revisionFrame, history);
    });
    provide(QStringLiteral("IBMhelpform"), [this] { return std::make_unique<kxeval::IBMhelpform>(*this); });
    provide(QStringLiteral("portform"), [this] { return std::make_unique<portform>(*this); });
    provide(QStringLiteral("conversionform"), [this] { return std::make_unique<kxeval::conversionform>(*this); });
    provide(QStringLiteral("frmReadback"), [this] { return std::make_unique<frmReadback>(program_, *this); });
    // The callback routes an Update button's number and raw box text to the program's
    // directRegisterUpdate, so the shared window needs no knowledge of the transceiver type.
    provide(QStringLiteral("frmRegisters"), [this] {
        return std::make_unique<kxeval::frmRegisters>(
            program_, *this, program_.constants().registerWindow,
            [this](int n, const std::string& boxText) { program_.directRegisterUpdate(n, boxText); });
    });
    provide(QStringLiteral("frmSaveReg"), [this] { return std::make_unique<kxeval::frmSaveReg>(program_, *this); });
}

// Shared by the "frmPowerdown" factory and by bias(), so both routes give a window with the same
// caption, VCO frame and crystal slider settings.
std::unique_ptr<kxeval::frmPowerdown> EvalForms::makeBiasWindow()
{
    const TransceiverConstants& c = program_.constants();
    kxeval::BiasWindowView view;
    view.caption = c.biasCaption;
    view.vcoFrame = c.vcoBiasSettings;
    view.xtalBias = c.biasXtalSlider;
    return std::make_unique<kxeval::frmPowerdown>(program_, *this, view, &program_);
}

EvalForms::~EvalForms()
{
    // Dialogs first: they are children of the front panel.
    closeWindows();
    biasFallback_.reset();
    clockOutFallback_.reset();
    muxFallback_.reset();
    synth_.reset();
}

std::unique_ptr<kxeval::EvalMain> EvalForms::makeMain()
{
    // The raw pointer is taken before ownership passes to the caller; panel_ never owns the panel.
    std::unique_ptr<Main> panel = program_.createPanel(*this);
    panel_ = panel.get();
    return panel;
}

Main& EvalForms::main()
{
    // Called for its effect, not its result: panel_ is set only in makeMain, so the panel has to
    // exist before it is dereferenced.
    kxeval::EvalForms::main();
    return *panel_;
}

synthform& EvalForms::synth() { return (*synth_)(); }
bool EvalForms::synthLoaded() const { return synth_->loaded(); }
void EvalForms::unloadSynth() { synth_->unload(); }

kxeval::muxform& EvalForms::mux()
{
    // The name must match the one given to provide(); the holder and factory passed with it are of
    // the same window type.
    return typed(QStringLiteral("muxform"), muxFallback_,
                 [this] { return std::make_unique<kxeval::muxform>(program_, *this); });
}

kxeval::frmClockOut& EvalForms::clockOut()
{
    return typed(QStringLiteral("frmClockOut"), clockOutFallback_,
                 [this] { return std::make_unique<kxeval::frmClockOut>(program_, *this); });
}

kxeval::frmPowerdown& EvalForms::bias()
{
    return typed(QStringLiteral("frmPowerdown"), biasFallback_, [this] { return makeBiasWindow(); });
}

}  // namespace kxtrxui
