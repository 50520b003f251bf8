/*
 * Supplies display texts and step lists for dialogs: a clock output table for the crystal, a bias
 * label counted in 5 uA steps from 20, the ramp choices, and the steps that play each power
 * amplifier test.
 */
#include "kxr8857/dialogs.h"

#include <cmath>

#include "kx/conv.h"

namespace kxr8857 {

ClockOutLoad clockOutOnLoad(float crystalMHz, std::uint32_t divideField)
{
    return kxeval::clockOutOnLoad(crystalMHz, divideField, "#0.000");
}

std::string xtalBiasLabel(int v) { return kx::Str(5.0 * v + 20) + "uA"; }

const std::vector<std::string>& paRampItems()
{
    static const std::vector<std::string> items{
        "No Ramp",          "0.25 x Bit period", "0.5 x Bit period", "1 x Bit period",
        "2 x Bit period",   "4 x Bit period",    "8 x Bit period",   "16 x Bit period"};
    return items;
}

// OnOffFiveTimes gives ten steps, off then on, so it ends on. An unknown test gives an empty list.
std::vector<PaStep> paTestSteps(kxtrx::PaTest test)
{
    switch (test) {
    case kxtrx::PaTest::On: return {{1, false}};
    case kxtrx::PaTest::Off: return {{0, false}};
    case kxtrx::PaTest::OnThenOff: return {{0, true}, {1, true}, {0, false}};
    case kxtrx::PaTest::OnOffFiveTimes: {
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
