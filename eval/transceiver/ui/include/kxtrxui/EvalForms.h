// The windows of a transceiver program: the shared forms of every program plus
// the transceiver windows, reached by their types.
#pragma once

#include "kxevalui/EvalForms.h"

namespace kxeval {
class muxform;
class frmClockOut;
class frmPowerdown;
}  // namespace kxeval

namespace kxtrxui {

class TransceiverProgram;
class Main;
class synthform;

using kxeval::FormsServices;

class EvalForms : public kxeval::EvalForms {
public:
    EvalForms(TransceiverProgram& program, FormsServices services);
    ~EvalForms() override;

    TransceiverProgram& program() { return program_; }

    // The front panel, created on first use (its Form_Load is the caller's).
    Main& main();

    synthform& synth();
    bool synthLoaded() const;
    void unloadSynth();

    // The windows the roles fill in, by their types. When a program provided
    // a window of its own under the same name, these give a hidden window of
    // the shared type instead of failing; the program's window is the one shown.
    kxeval::muxform& mux();
    kxeval::frmClockOut& clockOut();
    kxeval::frmPowerdown& bias();
    bool muxLoaded() const { return windowLoaded(QStringLiteral("muxform")); }
    bool clockOutLoaded() const { return windowLoaded(QStringLiteral("frmClockOut")); }
    bool biasLoaded() const { return windowLoaded(QStringLiteral("frmPowerdown")); }

protected:
    std::unique_ptr<kxeval::EvalMain> makeMain() override;
    // The window provided under `name` as type W, or (when the program
    // provided one of its own type) a hidden W made by `make`, held in `fallback`.
    template <class W, class Make>
    W& typed(const QString& name, std::unique_ptr<kx::forms::FormHolder<W>>& fallback, Make make)
    {
        if (W* w = windowAs<W>(name))
            return *w;
        if (!fallback)
            fallback = std::make_unique<kx::forms::FormHolder<W>>(std::move(make));
        return (*fallback)();
    }

private:
    // The bias window with this program's parts; Return reassembles.
    std::unique_ptr<kxeval::frmPowerdown> makeBiasWindow();

    TransceiverProgram& program_;
    Main* panel_ = nullptr;
    std::unique_ptr<kx::forms::FormHolder<synthform>> synth_;
    std::unique_ptr<kx::forms::FormHolder<kxeval::muxform>> muxFallback_;
    std::unique_ptr<kx::forms::FormHolder<kxeval::frmClockOut>> clockOutFallback_;
    std::unique_ptr<kx::forms::FormHolder<kxeval::frmPowerdown>> biasFallback_;
};

}  // namespace kxtrxui
