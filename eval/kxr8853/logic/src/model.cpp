#include "kxr8853/model.h"

#include "kxeval/numbers.h"
#include "kxr8853/modulation.h"
#include "kxr8853/synth.h"

namespace kxr8853 {

void assembleRegisters(Model& m) {
    kxeval::assembleWords(m.fields, kAssemblyOrder, 0, m.display, m.selector);
}

std::uint32_t powerDownWord(Model& m) {
    // Rx: every receiver block on. Tx: all off but the ADC, which keeps
    // what the readback dialog's toggle gave it.
    const bool rx = m.fields.value(F::R0Rx) != 0;
    for (F f : {F::R8LogAmp, F::R8Demod, F::R8Filter, F::R8Lna}) m.fields.set(f, rx ? 1 : 0);
    if (rx) m.fields.set(F::R8AdcEnable, 1);
    return m.fields.word(8);
}

std::uint32_t readbackRequestWord(const Model& m) {
    return m.fields.shifted(F::R7AdcSelect) + m.fields.shifted(F::R7ReadbackMode) +
           m.fields.shifted(F::R7ReadbackEnable) + kxeval::kSelectReadback;
}

WriteResult writeRegister(Model& m, IBoard& board) {
    const std::uint8_t sel = m.selector;
    if (sel <= 6 || (sel >= 9 && sel <= 13)) return kxeval::writeCaption(m, sel, board);
    if (sel == kxeval::kSelectReadback) {
        const std::uint32_t request = (readbackRequestWord(m) >> 4) & 0x1Fu;
        return kxeval::readBack(m, request, board);
    }
    if (sel == kxeval::kSelectPowerDown) return kxeval::sendWord(powerDownWord(m), board);
    return {};
}

kxeval::FrequencyLabels showFrequencies(const Values& v) {
    auto text = [](float mhz) { return kxeval::fmtSingle(mhz, "#0.00000") + "MHz"; };
    return {text(v.rfMHz), text(v.pfdMHz), text(v.crystalMHz)};
}

namespace {

void append(Messages& to, const Messages& from) { to.insert(to.end(), from.begin(), from.end()); }

// synthform's Calculate and Return as the start-up and the front panel call
// them: the dialog loads first, so the boxes hold the stored frequencies.
void calculateAndReturn(Model& m, Messages& out) {
    const SynthLoad load = synthOnLoad(m);
    append(out, calculateSynth(m, load.boxes).messages);
    append(out, synthReturn(m));
}

}  // namespace

Messages initialiseBoard(Model& m) {
    Messages out;
    m.fields.resetToPowerOn();
    m.values = Values{};
    m.panel = Panel{};
    m.panel.modulationIndex = -1;
    m.panel.demodIndex = -1;
    m.display = kxeval::RegisterDisplay{};
    m.selector = 0;
    m.readbackWord = 0;
    m.readbackReached = false;

    // InitialiseFrontPanel: the PA and OSC toggles (their fields already hold 1).
    m.fields.set(F::R2PaEnable, 1);
    assembleRegisters(m);
    m.fields.set(F::R1XoscEnable, 1);
    assembleRegisters(m);
    append(out, chooseModulation(m, 0, {}).messages);
    if (m.panel.demodIndex != 1) append(out, chooseDemodulator(m, 1));
    calculateAndReturn(m, out);
    append(out, deviationChange(m).messages);
    append(out, dataRateChange(m).messages);

    calculateAndReturn(m, out);
    for (int reg : {9, 10, 11, 12, 13}) m.display.captions[static_cast<std::size_t>(reg)].pending = false;
    return out;
}

}  // namespace kxr8853
