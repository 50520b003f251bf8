/*
 * Builds the three constant objects that adapt the shared KXR8857 code to this chip. Each is a
 * function-local static, built on the first call and handed out by reference, so every caller
 * reads the same instance. synthRule() keeps a pointer to toneTable()'s static, so the table must
 * outlive the rule and cannot become a temporary.
 */
#include "kxr8857v/rules.h"

namespace kxr8857v {

using kxr8857::F;

const kxr8857::RegisterLayout& layout()
{
    static const kxr8857::RegisterLayout l = kxr8857::withR3Top(kxr8857::kxr8857Layout(), 33).withPowerOn(
        {{static_cast<std::size_t>(F::R6UpperTone), 83},
         {static_cast<std::size_t>(F::R6LowerTone), 126},
         {static_cast<std::size_t>(F::R6DwellTime), 80},
         {static_cast<std::size_t>(F::R10Ki), 9}});
    return l;
}

const kxr8857::IfbwToneTable& toneTable()
{
    // Upper and lower tone in kHz; the divide is the crystal over the tone, rounded: 19680 / 231.6
    // = 84.97 gives 85.
    static const kxr8857::IfbwToneTable t{{{231.6, 156.2, false, false},
                                           {231.6, 158.8, false, false},
                                           {237.2, 156.2, false, false}},
                                          std::nullopt};
    return t;
}

const kxr8857::SynthRule& synthRule()
{
    static const kxr8857::SynthRule r = [] {
        kxr8857::SynthRule rule;
        // The channel ranges lie inside the VCO range, so Calculate never
        // reaches the VCO range's own message.
        rule.externalVco = {70, 960};
        rule.externalDivided = {70, 480};
        rule.externalUndivided = {150, 960};
        rule.datasheet = "KXR8857-V";
        rule.ifbwTones = &toneTable();
        rule.afcScaling = true;
        rule.divideBy2Note = false;
        rule.fStepRange = kxr8857::SynthRule::Range{80, 960};
        return rule;
    }();
    return r;
}

}  // namespace kxr8857v
