/*
 * Holds the register map: a table that places each named field in a register word and gives its
 * starting value. The table is built once and shared by reference. Its rows follow the enumeration
 * F, so the handlers name a field and leave registers, shifts and widths to this map.
 */
#include "kxr8853/layout.h"

namespace kxr8853 {

namespace {

using kxeval::FieldKind;
// One-letter names keep each field on a single line of the table.
constexpr FieldKind I = FieldKind::Int16;
constexpr FieldKind L = FieldKind::Int32;
constexpr FieldKind D = FieldKind::Double;

// The columns are name, register, lowest bit, width in bits, starting value and number kind. The
// R2 deviation field, for example, covers 9 bits from bit 15, so it ends at bit 23, holds up to
// 511 and starts as 68 << 15 = 0x220000 in the word. A row added, removed or moved needs the same
// change in F, or the entries after it would describe the wrong bits.
kxeval::RegisterLayout build() {
    kxeval::RegisterLayout l;
    l.shape = kxeval::WordShape{32, 4, 16};
    // Same order as the enumeration F.
    l.fields = {
        {"R0 FRAC field", 0, 4, 15, 16244, L},
        {"R0 N field", 0, 19, 8, 78, L},
        {"R0 Rx bit", 0, 27, 1, 0, L},
        {"R0 bit 28", 0, 28, 1, 1, L},
        {"R0 MUXOUT field", 0, 29, 3, 3, D},

        {"R1 R field", 1, 4, 3, 0, I},
        {"R1 CLKOUT divide field", 1, 8, 4, 0, I},
        {"R1 XOSC enable bit", 1, 12, 1, 1, L},
        {"R1 RF divide-by-2 bit", 1, 13, 1, 0, L},
        {"R1 charge pump field", 1, 14, 2, 2, L},
        {"R1 VCO bias field", 1, 16, 4, 10, L},
        {"R1 VCO adjust field", 1, 20, 2, 0, L},
        {"R1 IF bandwidth field", 1, 22, 2, 1, L},
        {"R1 VCO inductor bit", 1, 25, 1, 0, L},

        {"R2 PA enable bit", 2, 4, 1, 1, I},
        {"R2 modulation scheme field", 2, 6, 3, 0, I},
        {"R2 PA level field", 2, 9, 6, 48, I},
        {"R2 deviation field", 2, 15, 9, 68, L},
        {"R2 Gaussian mod control field", 2, 24, 3, 0, L},
        {"R2 Gaussian index counter field", 2, 27, 2, 0, L},
        {"R2 TxData invert bit", 2, 29, 1, 0, L},
        {"R2 PA bias field", 2, 30, 2, 2, D},

        {"R3 BBOS clock divide field", 3, 4, 2, 1, L},
        {"R3 demod clock divide field", 3, 6, 2, 1, I},
        {"R3 CDR clock divide field", 3, 8, 8, 10, L},
        {"R3 SEQ clock divide field", 3, 16, 8, 120, L},

        {"R4 demodulator type field", 4, 4, 2, 1, I},
        {"R4 post-demod bandwidth field", 4, 6, 10, 16, L},
        {"R4 lock mode field", 4, 23, 2, 0, D},

        {"R5 sync word length field", 5, 4, 2, 0, I},
        {"R5 matching errors field", 5, 6, 2, 0, L},
        {"R5 sync word field", 5, 8, 24, 682, D},

        {"R6 discriminator bandwidth field", 6, 4, 10, 138, L},
        {"R6 K parity bit", 6, 14, 1, 0, L},
        {"R6 LNA mode bit", 6, 15, 1, 0, L},
        {"R6 mixer linearity bit", 6, 18, 1, 0, L},
        {"R6 IF filter cal enable bit", 6, 19, 1, 0, L},
        {"R6 IF filter divider field", 6, 20, 9, 240, D},
        {"R6 K half-parity bit", 6, 29, 1, 1, L},

        {"R7 readback ADC select field", 7, 4, 2, 0, L},
        {"R7 readback mode field", 7, 6, 2, 0, L},
        {"R7 readback enable bit", 7, 8, 1, 0, L},

        {"R8 LNA bit", 8, 6, 1, 0, D},
        {"R8 filter bit", 8, 7, 1, 0, D},
        {"R8 ADC enable bit", 8, 8, 1, 0, D},
        {"R8 demod bit", 8, 9, 1, 0, D},
        {"R8 log amp bit", 8, 10, 1, 0, D},

        {"R9 AGC low threshold field", 9, 4, 7, 30, L},
        {"R9 AGC high threshold field", 9, 11, 7, 70, L},
        {"R9 AGC mode field", 9, 18, 2, 0, L},
        {"R9 LNA gain field", 9, 20, 2, 3, L},
        {"R9 filter gain field", 9, 22, 2, 2, L},

        {"R10 bits 4-7", 10, 4, 4, 2, L},
        {"R10 bits 8-11", 10, 8, 4, 10, L},
        {"R10 bits 12-15", 10, 12, 4, 10, L},

        {"R11 AFC scaling factor field", 11, 4, 12, 759, D},
        {"R11 AFC enable bit", 11, 20, 1, 0, L},

        {"R13 AFC KP field", 13, 4, 4, 2, L},
        {"R13 AFC KI field", 13, 8, 4, 3, L},
    };
    // No row starts below bit 4, so the low four bits of a word stay clear of fields. Registers
    // 12, 14 and 15 have no rows.
    return l;
}

}  // namespace

const kxeval::RegisterLayout& kxr8853Layout() {
    // A function-local static is built on the first call, and the language makes that safe with
    // several threads. It also avoids depending on the order in which globals in other files are
    // set up, and the returned reference stays valid for the life of the program.
    static const kxeval::RegisterLayout layout = build();
    return layout;
}

}  // namespace kxr8853
