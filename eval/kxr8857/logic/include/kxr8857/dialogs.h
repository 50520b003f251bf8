// Texts and sequences of the front panel's small dialogs: MUXOUT, clock out,
// bias currents and PA ramp, and the page size of a printed front panel.
#pragma once

#include "kxeval/dialog_texts.h"
#include "kxeval/print_size.h"
#include "kxtrx/dialog_items.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxr8857 {

// ---- clock out: the shared texts; the KXR8857 shows the crystal with three decimals.
using kxeval::ClockOutLoad;
using kxeval::clockOutCaption;
using kxeval::clockOutFrequency;
using kxeval::kClockOutPositions;
// What the dialog shows when it opens with the given CLKOUT divide field.
ClockOutLoad clockOutOnLoad(float crystalMHz, std::uint32_t divideField);

// ---- bias currents: the shared texts, and the crystal bias of this chip.
using kxeval::mixerLinearityItems;
using kxeval::paBiasLabel;
using kxeval::vcoAdjustLabel;
using kxeval::vcoAdjustLoadLabel;
using kxeval::vcoBiasCurrentLabel;
using kxeval::vcoBiasSettingLabel;
std::string xtalBiasLabel(int v);

// ---- PA ramp.
const std::vector<std::string>& paRampItems();

// One R2 write of a PA test: the PA enable bit it carries and whether the
// short pause follows it.
struct PaStep {
    int enable = 0;
    bool pauseAfter = false;
    friend bool operator==(const PaStep&, const PaStep&) = default;
};
std::vector<PaStep> paTestSteps(kxtrx::PaTest test);

using kxeval::PrintSize;
using kxeval::printSize;

}  // namespace kxr8857
