/*
 * Adapts the KXR8857 model to this variant. The layout and the synthesizer rule start from the
 * KXR8857's and override a few values, so everything else follows that model; the tone table is
 * spelled out here. Those three are built once, on first call, and returned by reference to the
 * same static object.
 */
#include "kxr8857n/rules.h"

namespace kxr8857n {

using kxr8857::F;

const kxr8857::RegisterLayout& layout()
{
    static const kxr8857::RegisterLayout l = kxr8857::withR3Top(kxr8857::kxr8857Layout(), 13).withPowerOn(
        {{static_cast<std::size_t>(F::R6UpperTone), 83},
         {static_cast<std::size_t>(F::R6LowerTone), 126},
         {static_cast<std::size_t>(F::R6DwellTime), 80}});
    return l;
}

const kxr8857::IfbwToneTable& toneTable()
{
    // The 18.5 kHz upper quotient is rounded to single precision first.
    static const kxr8857::IfbwToneTable t{{{232.6, 156.2, false, false},
                                           {232.6, 158.8, false, false},
                                           {238.0, 156.2, true, false}},
                                          80};
    return t;
}

const kxr8857::SynthRule& synthRule()
{
    static const kxr8857::SynthRule r = [] {
        kxr8857::SynthRule rule = kxr8857::kxr8857SynthRule();
        // An empty divisor means Calculate writes no tone divide, so the values set by the tone
        // table survive it.
        rule.upperToneDivisor.reset();
        rule.lowerToneDivisor.reset();
        rule.afcScaling = false;
        return rule;
    }();
    return r;
}

kxr8857::CalibrationResult fineCalibration(const kxr8857::IfCalBoxes& boxes, kxr8857::Kxr8857Fields& fields,
                                           const kxr8857::CalibrationPorts& ports)
{
    return kxr8857::fineCalibration(boxes, fields, ports, kxr8857::variantFineCalRule());
}

}  // namespace kxr8857n
