/*
 * Describes the chip's registers as a table of bit fields, plus fixed bits that no field covers.
 * The table is built once, on the first call for the shared layout, and handed out by const
 * reference from then on. A variant with other fixed bits in register 3 is made by copying a
 * layout, so the shared one stays as it was. Row order matters as much as row content, because
 * fields are looked up by their position in the table.
 */
#include "kxr8857/kxr8857_layout.h"

namespace kxr8857 {

namespace {

// Short names keep each table row on one line. The kind is set per field and does not follow from
// its width: among the one-bit fields, the R2 PA enable is Int16, the R1 XOSC enable is Int32 and
// the R1 VCO enable is Double.
constexpr FieldKind I = FieldKind::Int16;
constexpr FieldKind L = FieldKind::Int32;
constexpr FieldKind D = FieldKind::Double;

RegisterLayout build() {
    // Each row gives caption, register, lowest bit, width, a value and the number kind. The
    // post-demod row, 4, 20, 10, covers bits 20 to 29 of register 4, the span the receiver code
    // prints as R4_DB(20:29). A row inserted, dropped or moved without the same change in F would
    // pair names with the wrong bits.
    RegisterLayout l;
    // Same order as the enumeration F.
    l.fields = {
        {"R0 FRAC field", 0, 4, 15, 5795, L},
        {"R0 N field", 0, 19, 8, 44, L},
        {"R0 Rx bit", 0, 27, 1, 1, L},
        {"R0 interface bit", 0, 28, 1, 0, L},
        {"R0 MUXOUT field", 0, 29, 3, 0, D},

        {"R1 R field", 1, 4, 3, 0, I},
        {"R1 CLKOUT divide field", 1, 7, 4, 0, I},
        {"R1 XOSC enable bit", 1, 12, 1, 1, L},
        {"R1 XTAL bias field", 1, 13, 2, 2, L},
        {"R1 charge pump field", 1, 15, 2, 2, L},
        {"R1 VCO enable bit", 1, 17, 1, 1, D},
        {"R1 RF divide-by-2 bit", 1, 18, 1, 0, L},
        {"R1 VCO bias field", 1, 19, 4, 10, L},
        {"R1 VCO adjust field", 1, 23, 2, 0, L},
        {"R1 external inductor bit", 1, 25, 1, 0, L},

        {"R2 modulation scheme field", 2, 4, 3, 0, I},
        {"R2 PA enable bit", 2, 7, 1, 1, I},
        {"R2 PA ramp field", 2, 8, 3, 0, D},
        {"R2 PA bias field", 2, 11, 2, 2, D},
        {"R2 PA level field", 2, 13, 6, 46, L},
        {"R2 deviation field", 2, 19, 9, 20, L},
        {"R2 RC alpha bit", 2, 30, 1, 0, L},

        {"R3 BBOS divide field", 3, 4, 2, 2, L},
        {"R3 demod divide field", 3, 6, 4, 2, I},
        {"R3 CDR divide field", 3, 10, 8, 32, L},
        {"R3 SEQ divide field", 3, 18, 8, 197, L},

        {"R4 demodulator field", 4, 4, 3, 1, I},
        {"R4 K parity bit", 4, 7, 1, 0, L},
        {"R4 K half-parity field", 4, 8, 2, 2, L},
        {"R4 discriminator bandwidth field", 4, 10, 10, 344, L},
        {"R4 post-demod bandwidth field", 4, 20, 10, 5, L},
        {"R4 IF bandwidth field", 4, 30, 2, 2, D},

        {"R5 IF cal enable bit", 5, 4, 1, 1, I},
        {"R5 IF filter divider field", 5, 5, 9, 394, D},
        {"R5 IF filter adjust field", 5, 14, 6, 0, L},
        {"R5 IR phase magnitude field", 5, 20, 4, 0, L},
        {"R5 IR phase sign bit", 5, 24, 1, 0, L},
        {"R5 IR gain magnitude field", 5, 25, 5, 0, L},
        {"R5 IR gain sign bit", 5, 30, 1, 0, L},
        {"R5 IR mode bit", 5, 31, 1, 0, L},

        {"R6 fine cal enable bit", 6, 4, 1, 0, I},
        {"R6 lower tone divide field", 6, 5, 8, 123, L},
        {"R6 upper tone divide field", 6, 13, 8, 82, L},
        {"R6 dwell time field", 6, 21, 7, 40, L},
        {"R6 IR cal source field", 6, 28, 2, 0, L},

        {"R7 ADC select field", 7, 4, 2, 0, L},
        {"R7 readback mode field", 7, 6, 2, 0, L},
        {"R7 readback enable bit", 7, 8, 1, 0, L},

        {"R8 synthesizer enable bit", 8, 4, 1, 0, D},
        {"R8 LNA/mixer enable bit", 8, 6, 1, 0, D},
        {"R8 filter enable bit", 8, 7, 1, 0, D},
        {"R8 ADC enable bit", 8, 8, 1, 0, D},
        {"R8 demodulator enable bit", 8, 9, 1, 0, D},
        {"R8 log amp enable bit", 8, 10, 1, 0, D},
        {"R8 Tx/Rx switch bit", 8, 11, 1, 0, D},
        {"R8 bits 13-14 field", 8, 13, 2, 0, D},

        {"R9 AGC low threshold field", 9, 4, 7, 30, L},
        {"R9 AGC high threshold field", 9, 11, 7, 70, L},
        {"R9 AGC mode field", 9, 18, 2, 0, L},
        {"R9 LNA gain field", 9, 20, 2, 0, L},
        {"R9 filter gain field", 9, 22, 2, 0, L},
        {"R9 mixer linearity bit", 9, 28, 1, 0, L},

        {"R10 AFC enable bit", 10, 4, 1, 0, L},
        {"R10 AFC scaling field", 10, 5, 12, 426, D},
        {"R10 KI field", 10, 17, 4, 11, L},
        {"R10 KP field", 10, 21, 3, 4, L},
        {"R10 AFC range field", 10, 24, 8, 50, D},

        {"R11 sync word length field", 11, 4, 2, 3, I},
        {"R11 matching errors field", 11, 6, 2, 0, L},
        {"R11 sync word field", 11, 8, 24, 0, D},

        {"R12 lock mode field", 12, 4, 2, 0, D},
        {"R12 SWD mode field", 12, 6, 2, 0, L},
        {"R12 DPL field", 12, 8, 8, 1, L},

        {"R13 threshold field", 13, 4, 7, 0, I},
        {"R13 Viterbi bit", 13, 11, 1, 0, I},
        // The power-on assignments place the path memory code in bits 13-14
        // and the 3FSK bit in bit 12; every writer here uses those positions.
        {"R13 path memory field", 13, 13, 2, 0, I},
        {"R13 3FSK bit", 13, 12, 1, 0, I},
        {"R13 3FSK CDR threshold field", 13, 15, 7, 0, L},
        {"R13 3FSK preamble field", 13, 22, 4, 0, L},

        {"R15 slicer select field", 15, 4, 4, 0, L},
        {"R15 test data field", 15, 8, 3, 0, L},
        {"R15 SPI test field", 15, 17, 3, 0, L},
        {"R15 analog RSSI test field", 15, 24, 4, 0, L},
    };
    // The SEQ divide field ends at bit 25 (18 + 8 - 1), so bits 26 to 31 of register 3 belong to
    // no row and are filled here: 10 << 26 is 0x28000000. Keep a constant clear of bits that a row
    // owns.
    l.constants[3] = 10u << 26;
    return l;
}

}  // namespace

const RegisterLayout& kxr8857Layout() {
    // A function-local static is initialised once, even with several threads calling, and lives
    // until the program ends, so callers may keep the reference.
    static const RegisterLayout layout = build();
    return layout;
}

RegisterLayout withR3Top(const RegisterLayout& base, std::uint32_t top) {
    RegisterLayout l = base;
    // Only six bits fit above bit 25, so higher bits of top are dropped: 0x4A is cut to 0x0A,
    // which gives the same constant as build(). Without the mask the shift would lose them just
    // the same; the mask makes the range plain.
    l.constants[3] = (top & 0x3Fu) << 26;
    return l;
}

}  // namespace kxr8857
