/*
 * Defines where each transmitter field sits in the register words and what each build stores at
 * power-on. txLayout hands out one shared, read-only layout, and field sets built on it take a
 * TxBuild's values through initialiseFields. powerOnWords runs that same function on a scratch
 * set, so the words it reports follow any change made to the start-up values.
 */
#include "kxtx/tx_model.h"

namespace kxtx {

namespace {

using kxeval::FieldKind;
using kxeval::FieldSpec;

kxeval::RegisterLayout makeLayout()
{
    // TxField values are used as indexes into this list, as deviationFor does, so a row added,
    // removed or moved here needs the same change in the enum; otherwise later fields land on the
    // wrong bits.
    kxeval::RegisterLayout l;
    // In the rows below, the numbers after the register are the lowest bit and the width: the R
    // counter takes bits 13-16 and so holds 0 to 15. No row starts below bit 2, where the register
    // number sits. Fields of one register must not overlap.
    l.shape = kxeval::WordShape{24, 2, 4};
    // Order follows TxField.
    l.fields = {
        FieldSpec{"R-counter field", kRegR, 13, 4, 0, FieldKind::Int32},
        FieldSpec{"oscillator-off field", kRegR, 17, 1, 0, FieldKind::Int32},
        FieldSpec{"clock-out divide field", kRegR, 18, 4, 0, FieldKind::Int32},
        FieldSpec{"F field", kRegN, 2, 12, 0, FieldKind::Int16},
        FieldSpec{"N field", kRegN, 14, 8, 0, FieldKind::Int32},
        FieldSpec{"VCO band field", kRegN, 22, 1, 0, FieldKind::Int32},
        FieldSpec{"lock detect precision field", kRegN, 23, 1, 0, FieldKind::Int32},
        FieldSpec{"modulation scheme field", kRegModulation, 2, 2, 0, FieldKind::Int16},
        FieldSpec{"PA fine field", kRegModulation, 4, 5, 0, FieldKind::Int16},
        FieldSpec{"PA coarse field", kRegModulation, 9, 2, 0, FieldKind::Int16},
        FieldSpec{"deviation field", kRegModulation, 11, 7, 0, FieldKind::Int32},
        FieldSpec{"prescaler field", kRegModulation, 23, 1, 0, FieldKind::Int32},
        FieldSpec{"PLL enable field", kRegFunction, 2, 1, 0, FieldKind::Int16},
        FieldSpec{"PA enable field", kRegFunction, 3, 1, 0, FieldKind::Int16},
        FieldSpec{"clock-out enable field", kRegFunction, 4, 1, 0, FieldKind::Int16},
        FieldSpec{"data invert field", kRegFunction, 5, 1, 0, FieldKind::Int16},
        FieldSpec{"charge pump field", kRegFunction, 6, 2, 0, FieldKind::Int16},
        FieldSpec{"fastlock field", kRegFunction, 8, 2, 0, FieldKind::Int16},
        FieldSpec{"VCO disable field", kRegFunction, 10, 1, 0, FieldKind::Int16},
        FieldSpec{"MUXOUT field", kRegFunction, 11, 4, 0, FieldKind::Int32},
        FieldSpec{"test mode field", kRegFunction, 15, 5, 0, FieldKind::Int32},
        FieldSpec{"sigma-delta test mode field", kRegFunction, 20, 4, 0, FieldKind::Int32},
    };
    return l;
}

}  // namespace

const kxeval::RegisterLayout& txLayout()
{
    // Built on the first call and kept until the program ends, so references to it stay valid and
    // other files' static initialisers can use it.
    static const kxeval::RegisterLayout layout = makeLayout();
    return layout;
}

// Values go by position in TxBuild, with F before N. The texts are typed in, not computed, so they
// must change along with the numbers: divide index 4 means 19.6608 / 8 = 2.4576 MHz, and deviation
// 12 at 4.8 kHz a step is 57.6.
const TxBuild kKxr8873{
    "kxr8873-eval", "KXR8873 Evaluation Software", "KXR8873",
    1, 4, 2271, 46, 0, 31, 3, 12, 0,
    915.3f, 19.6608f, 19.6608f, false,
    "2.4576 MHz", "11.688dBm", "57.6", "60"};

// R = 5 brings the 22.1184 MHz crystal down to the 4.42368 MHz PFD. The prescaler field and its
// toggle are both on here and both off in the other builds; keep them in step.
const TxBuild kKxr8877Eb1{
    "kxr8877eb1-eval", "KXR8877 Evaluation Software", "KXR8877",
    5, 4, 1165, 196, 0, 25, 2, 55, 1,
    868.3f, 4.42368f, 22.1184f, true,
    "2.7648 MHz", "1.813dBm", "59.4", "60"};

// The band field is 1 because 433.6 MHz lies in the 400-500 MHz band.
const TxBuild kKxr8877Eb2{
    "kxr8877eb2-eval", "KXR8877 Evaluation Software", "KXR8877",
    1, 4, 1638, 108, 1, 23, 3, 61, 0,
    433.6f, 4.0f, 4.0f, false,
    "0.5 MHz", "9.188dBm", "59.57", "60"};

void initialiseFields(TxFields& f, const TxBuild& b)
{
    using F = TxField;
    // Every value here fits its field (the table test checks the words).
    const std::vector<kxeval::FieldWrite> writes = {
        kxeval::write(F::RCounter, b.rawR),
        kxeval::write(F::OscillatorOff, 0),
        kxeval::write(F::ClockOutDivide, b.clockOutDivide),
        kxeval::write(F::F, b.rawF),
        kxeval::write(F::N, b.rawN),
        kxeval::write(F::VcoBand, b.vcoBand),
        kxeval::write(F::LockDetectPrecision, 0),
        kxeval::write(F::ModulationScheme, 0),
        kxeval::write(F::PaFine, b.paFine),
        kxeval::write(F::PaCoarse, b.paCoarse),
        kxeval::write(F::Deviation, b.deviation),
        kxeval::write(F::Prescaler, b.prescaler),
        kxeval::write(F::PllEnable, 1),
        kxeval::write(F::PaEnable, 1),
        kxeval::write(F::ClockOutEnable, 0),
        kxeval::write(F::DataInvert, 0),
        kxeval::write(F::ChargePump, kPowerOnChargePump),
        kxeval::write(F::Fastlock, 0),
        kxeval::write(F::VcoDisable, 0),
        kxeval::write(F::Muxout, kPowerOnMuxout),
        kxeval::write(F::TestMode, 0),
    };
    // The result is not looked at, so a new build's values must be checked against the field
    // widths beforehand.
    f.setAll(writes);
}

std::array<std::uint32_t, 4> powerOnWords(const TxBuild& build)
{
    // A fresh set starts at 0, so the sigma-delta bits are 0 in these words, whatever a live set
    // holds. For kKxr8873, R is 1 << 13 plus 4 << 18, or 0x102000.
    TxFields f(txLayout());
    initialiseFields(f, build);
    // The order is that of the register numbers, so the array can be indexed with kRegR to
    // kRegFunction.
    return {f.word(kRegR), f.word(kRegN), f.word(kRegModulation), f.word(kRegFunction)};
}

}  // namespace kxtx
