#include "kxeval/dialog_texts.h"

#include "kx/conv.h"
#include "kxeval/numbers.h"

namespace kxeval {

ClockOutLoad clockOutOnLoad(float crystalMHz, std::uint32_t divideField, std::string_view crystalMask)
{
    ClockOutLoad r;
    // The crystal is kept as a single: the mask rounds the digits it shows, not its binary value.
    r.crystal = fmtSingle(crystalMHz, crystalMask) + " MHz";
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
std::string paBiasLabel(int v) { return kx::Str(2.0 * v + 5) + "uA"; }

const std::vector<std::string>& mixerLinearityItems()
{
    static const std::vector<std::string> items{"Normal", "High"};
    return items;
}

}  // namespace kxeval
