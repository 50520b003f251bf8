#include "kxr8859/model.h"

#include "kxr8859/modem.h"
#include "kxr8859/synth.h"

namespace kxr8859 {

namespace {

kxeval::RegisterLayout build() {
    using P = kxeval::RegisterLayout::PowerOn;
    auto at = [](F f) { return static_cast<std::size_t>(f); };
    kxeval::RegisterLayout l = kxr8853::kxr8853Layout().withPowerOn({
        P{at(F::R9AgcLow), 15},
        P{at(F::R9AgcHigh), 79},
        P{at(F::R6IfCalEnable), 1},
    });
    auto& lock = l.fields[at(F::R4LockMode)];
    lock.name = "R4 threshold lock field";
    lock.width = 3;
    return l;
}

}  // namespace

const kxeval::RegisterLayout& kxr8859Layout() {
    static const kxeval::RegisterLayout layout = build();
    return layout;
}

Model::Model() { kxr8859::setStartValues(*this, lock); }

void installLayout(kxr8853::Model& m) { m.fields = kxeval::FieldSetOf<F>(kxr8859Layout()); }

void setThresholdLock(kxr8853::Model& m, ThresholdLock& lock, ThresholdLock value) {
    // Each part is one of its setters' values, so the sum is at most 2^25.
    lock = value;
    m.fields.set(F::R4LockMode, value.sum() >> 23);
}

void setStartValues(kxr8853::Model& m, ThresholdLock& lock) {
    kxr8859::installLayout(m);
    m.fields.resetToPowerOn();
    lock = ThresholdLock{};
    m.values = kxr8853::Values{};
    m.values.rfMHz = 915.0f;
    m.values.pfdMHz = 11.0592f;
    m.values.crystalMHz = 11.0592f;
    m.panel = kxr8853::Panel{};
    m.panel.dataRate = "172.8";
    m.panel.deviation = "200";
    m.panel.modulationIndex = -1;
    m.panel.demodIndex = -1;
    m.panel.lblDemodBw.clear();
    m.panel.lblFskDev.clear();
    m.panel.lblRxClk.clear();
    m.display = kxeval::RegisterDisplay{};
    m.selector = 0;
    m.readbackWord = 0;
    m.readbackReached = false;
}

namespace {

void append(Messages& to, const Messages& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

Messages initialiseBoard(kxr8853::Model& m, ThresholdLock& lock) {
    Messages out;
    kxr8859::setStartValues(m, lock);

    // InitialiseFrontPanel. The PA and OSC toggles store what the fields
    // already hold; the chip-enable toggle only talks to the board.
    m.fields.set(F::R2PaEnable, 1);
    kxr8853::assembleRegisters(m);
    kxr8853::assembleRegisters(m);
    m.fields.set(F::R1XoscEnable, 1);
    kxr8853::assembleRegisters(m);
    append(out, kxr8859::chooseModulation(m, 0).messages);
    if (m.panel.demodIndex != 1) append(out, kxr8859::chooseDemodulator(m, 1));
    // The IF bandwidth list takes its index from the field and stores it back.
    kxr8853::assembleRegisters(m);
    append(out, kxr8859::calculateAndReturn(m));
    append(out, kxr8859::deviationChange(m).messages);
    append(out, kxr8859::dataRateChange(m).messages);

    append(out, kxr8859::calculateAndReturn(m));
    for (int reg : {10, 11, 12, 13}) m.display.captions[static_cast<std::size_t>(reg)].pending = false;
    return out;
}

}  // namespace kxr8859
