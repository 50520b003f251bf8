#include "kxr8857/dialogs.h"

#include <cmath>

#include "kx/conv.h"
#include "numbers.h"

namespace kxr8857 {

const std::array<MuxOption, kMuxCodes>& muxOptions()
{
    static const std::array<MuxOption, kMuxCodes> options{{
        {"Regulator Ready", "Regulator has powered up"},
        {"End of Cal", "Fine IF Filter Cal is complete"},
        {"Digital Lock Detect", "PLL has locked"},
        {"RSSI Ready", "RSSI signal has settled. An RSSI readback may be performed"},
        {"Tx_Rx", "Gives the status of the Tx_Rx bit in Register 0 "},
        {"Logic Zero", ""},
        {"Tristate", ""},
        {"Logic One", ""},
    }};
    return options;
}

ClockOutLoad clockOutOnLoad(float crystalMHz, std::uint32_t divideField)
{
    ClockOutLoad r;
    // The crystal is kept as a single: the mask rounds the digits it shows, not its binary value.
    r.crystal = detail::fmtSingle(crystalMHz, "#0.000") + " MHz";
    const std::int64_t ratio = std::int64_t{divideField} * 2;
    r.position = static_cast<int>(ratio / 2);
    // On opening the unit follows the number directly; a turn adds the blank.
    r.frequency = ratio == 0 ? "OFF" : kx::Format(double{crystalMHz} / double(ratio), "#0.00") + "MHz";
    return r;
}

std::string clockOutFrequency(float crystalMHz, std::uint32_t divideField)
{
    const std::int64_t ratio = std::int64_t{divideField} * 2;
    if (ratio <= 0)
        return "OFF";
    return kx::Format(double{crystalMHz} / double(ratio), "#0.00") + " MHz";
}

std::string clockOutCaption(int position)
{
    return position == 0 ? "OFF" : kx::NumText(2.0 * position);
}

std::string vcoAdjustLoadLabel(int v) { return "Setting " + kx::NumText(v); }
std::string vcoAdjustLabel(int v) { return "Setting " + kx::Str(v); }

std::string vcoBiasCurrentLabel(int v)
{
    // The bias current is 0.25 mA per step above a 0.25 mA floor, whether the
    // setting came from the register or from the slider.
    return kx::NumText(v / 4.0 + 0.25) + " mA";
}

std::string vcoBiasSettingLabel(int v) { return "Setting " + kx::NumText(v); }
std::string xtalBiasLabel(int v) { return kx::Str(5.0 * v + 20) + "uA"; }
std::string paBiasLabel(int v) { return kx::Str(2.0 * v + 5) + "uA"; }

const std::vector<std::string>& mixerLinearityItems()
{
    static const std::vector<std::string> items{"Normal", "High"};
    return items;
}

const std::vector<std::string>& paRampItems()
{
    static const std::vector<std::string> items{
        "No Ramp",          "0.25 x Bit period", "0.5 x Bit period", "1 x Bit period",
        "2 x Bit period",   "4 x Bit period",    "8 x Bit period",   "16 x Bit period"};
    return items;
}

std::vector<PaStep> paTestSteps(PaTest test)
{
    switch (test) {
    case PaTest::On: return {{1, false}};
    case PaTest::Off: return {{0, false}};
    case PaTest::OnThenOff: return {{0, true}, {1, true}, {0, false}};
    case PaTest::OnOffFiveTimes: {
        std::vector<PaStep> steps;
        for (int i = 0; i < 5; ++i) {
            steps.push_back({0, true});
            steps.push_back({1, true});
        }
        return steps;
    }
    }
    return {};
}


}  // namespace kxr8857
