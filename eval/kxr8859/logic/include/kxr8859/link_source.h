// The link configuration writer's questions answered from the KXR8859
// register model: the program's WriteHostIni hands this to writeHostIni with
// the synthesizer dialog's boxes and the front panel's PA level.
#pragma once

#include "kxeval/synth_entries.h"
#include "kxr8859/link_file.h"
#include "kxr8859/model.h"

namespace kxr8859 {

class ModelLinkSource : public LinkFileSource {
public:
    // `synthBoxes` as synthform shows them (its load fills them when it was
    // not loaded); the data rate is the panel's (model.panel.dataRate).
    ModelLinkSource(kxr8853::Model& model, ThresholdLock& lock, kxeval::SynthEntries synthBoxes, int paLevel);

    bool receive() const override;
    std::string caption(int reg) const override;
    // The synthesizer run with the Tx/Rx field flipped and again with it put
    // back. Every caption whose text ends as it was gets back its colour, so
    // R0 keeps the colour it had. A refused run puts the whole model back.
    std::optional<std::string> otherR0() override;
    std::string lockedR4() const override;
    // The lock's double-precision part := 2^24, then AssembleRegisters.
    void keepLock() override;
    int paLevel() const override { return paLevel_; }
    int rawR() const override;
    std::string crystalBox() const override { return boxes_.crystal; }
    std::string dataRateBox() const override;
    std::string rfBox() const override { return boxes_.rf; }
    Messages dataRateRefusal() const override;

    // What the synthesizer runs said, in order (shown before the writer's own).
    const Messages& synthMessages() const { return synthMessages_; }

private:
    ThresholdLock locked() const;

    kxr8853::Model& model_;
    ThresholdLock& lock_;
    kxeval::SynthEntries boxes_;
    int paLevel_;
    Messages synthMessages_;
};

}  // namespace kxr8859
