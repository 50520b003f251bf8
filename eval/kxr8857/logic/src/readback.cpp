/*
 * Chooses what the chip is to read back and turns the word that returns into display text. The
 * kind index is first translated into the two select fields of register 7. The returned word is
 * then decoded according to its type, and the view also carries the number to be stored, which for
 * some types is only the low seven bits. RSSI decoding is shared, so the level shown and the level
 * used as a number come from the same formula.
 */
#include "kxr8857/readback.h"

#include <cmath>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

namespace {

struct GainRow {
    std::int32_t code;
    double offset;
    const char* lna;
    const char* filter;
};
// Offsets are in ADC counts of half a dB, added before the halving in decodeRssi. Codes not listed
// here have no row.
constexpr GainRow kGains[] = {
    {0, 86, "Low", "Low"}, {4, 58, "Medium", "Low"}, {5, 38, "Medium", "Medium"},
    {6, 24, "Medium", "High"}, {10, 0, "High", "High"},
};

const GainRow* gainRow(std::int32_t code) {
    for (const GainRow& g : kGains)
        if (g.code == code) return &g;
    return nullptr;
}

}  // namespace

bool chooseReadbackKind(int index, Kxr8857Fields& fields) {
    const auto k = kxeval::readbackKindBits(index);
    if (!k) return false;
    // False also covers a field that did not accept its value, not just an unknown index.
    return fields.setAll({write(F::R7ReadbackMode, k->mode), write(F::R7AdcSelect, k->select)}) ==
           std::nullopt;
}

RssiReading decodeRssi(std::uint32_t word) {
    RssiReading r;
    // The word is a signed 32-bit number: Int(v / 128) floors.
    const auto v = static_cast<std::int32_t>(word);
    r.gainCode = static_cast<std::int32_t>(std::floor(v / 128.0));
    r.adc = word & 127u;
    const GainRow* g = gainRow(r.gainCode);
    // Word 1340 splits into gain code 10 and ADC 60, giving (0 + 60) / 2 - 130 = -100 dBm. Word 60
    // has gain code 0, so (86 + 60) / 2 - 130 = -57 dBm. An unlisted code counts as offset 0.
    r.levelDbm = ((g ? g->offset : 0.0) + r.adc) / 2.0 - 130.0;
    return r;
}

// Going through the caption text rounds the number to exactly what the user sees.
double shownRssi(const RssiReading& r) { return kxeval::readFormatted(kxeval::fmt(r.levelDbm, "#0.0")); }

ReadbackView decodeReadback(int type, std::uint32_t word, bool reached, float demodClockMHz, kxtrx::RssiLines lines) {
    ReadbackView view;
    view.storedWord = word;
    if (!reached) {
        view.specific = kReadbackNotReached;
        return view;
    }
    const auto v = static_cast<std::int32_t>(word);
    view.raw = kx::NumText(v);
    switch (type) {
    case Rssi: {
        const RssiReading r = decodeRssi(word);
        const GainRow* g = gainRow(r.gainCode);
        view.storedWord = r.adc;
        view.specific = "RSSI Level is " + kxeval::fmt(r.levelDbm, "#0.0") + " dBm";
        // This choice replaces the gain names and ADC level with the offset and count behind the
        // result.
        if (lines == kxtrx::RssiLines::CorrectionAndValue) {
            view.gainCorrection = "Gain Correction factor is is " + kxeval::fmt(g ? g->offset : 0.0, "#0.0") + " ";
            view.adcValue = "Readback Value is is " + kxeval::fmt(r.adc, "#0.0") + " ";
            break;
        }
        view.lnaGain = std::string("LNA gain = ") + (g ? g->lna : "");
        view.filterGain = std::string("Filter gain = ") + (g ? g->filter : "");
        view.adcLevel = "ADC level = " + kxeval::fmt(r.adc, "#0");
        break;
    }
    case Battery: view.specific = kxeval::batteryText(word); break;
    case Temperature:
        view.storedWord = word & 127u;
        view.specific = kxeval::temperatureText(view.storedWord);
        break;
    case ExternalPin: view.specific = kxeval::externalPinText(word); break;
    case FrequencyError:
        // The count is unsigned: no sign extension.
        view.specific = "IF frequency is " +
                        kxeval::fmt(static_cast<double>(demodClockMHz) * word * 1000 / 262144.0 - 100, "#0.000") +
                        " kHz";
        break;
    case FilterCal: view.specific.clear(); break;
    case Silicon: view.specific = kxeval::siliconCodeText(word); break;
    default: break;
    }
    return view;
}

}  // namespace kxr8857
