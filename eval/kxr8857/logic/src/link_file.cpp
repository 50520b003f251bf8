/*
 * Prepares the rows for a link file in two stages. The first turns the text of the entry boxes
 * into checked numbers and stops at the first one that fails, leaving a message and no numbers.
 * The second takes numbers that passed and lists the profile entries in writing order. The create
 * flag has to be the same in both, since the channel frequency and beacon correction are filled in
 * only when it is set.
 */
#include "kxr8857/link_file.h"

#include <cmath>

#include "kx/conv.h"
#include "kx/linkconfig/link_config.h"
#include "kx/linkconfig/scan.h"
#include "kxeval/link_file.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

using kxeval::linkFileRefusal;

LinkFileNumbersResult linkFileNumbers(const std::string& crystalBox, const std::string& dataRateBox,
                                      const std::string& rfBox, bool create)
{
    LinkFileNumbersResult r;
    LinkFileNumbers n;
    const auto xtal = kxeval::boxKey(crystalBox, 10000, "Phy/xtal", "crystal frequency box", r.messages);
    if (!xtal)
        return r;
    n.xtal = *xtal;
    double baud = 0;
    const auto rate = kxeval::boxKey(dataRateBox, 1000, "Phy/baud_rate", "data rate box", r.messages, &baud);
    if (!rate)
        return r;
    // The host keeps the rate in 16 bits and divides by it.
    const double b = kxeval::readFormatted(*rate);
    // Written as a negated range so that a NaN is refused too.
    if (!(b >= 1 && b <= 65535)) {
        r.messages.push_back(linkFileRefusal("Phy/baud_rate", "must be 1 to 65535 bit/s; the data rate box gives " +
                                                                 *rate + "."));
        return r;
    }
    n.baudRate = *rate;
    if (create) {
        const auto rf = kxeval::boxKey(rfBox, 10000, "Mac/rfcn0_freq", "RF channel frequency box", r.messages);
        if (!rf)
            return r;
        n.rfcn0 = *rf;
        try {
            // For 9600 bit/s this is (152 / 9600 + 0.00496) * 128 = 2.66, which CInt rounds to 3.
            const std::int16_t beacon = kx::CInt((152.0 / b + 0.00496) * 128.0);
            n.beaconLengthCorrection = std::to_string(beacon);
        } catch (const kx::VbError&) {
            r.messages.push_back(linkFileRefusal("Mac/beacon_length_correction",
                                                 "does not fit 16 bits for a baud_rate of " + *rate + "."));
            return r;
        }
    }
    // Numbers are handed over only here, so an early return never exposes a half-filled set.
    r.numbers = n;
    return r;
}

std::vector<kx::ProfileEntry> linkFileWrites(const LinkFileInputs& in, bool create)
{
    std::vector<kx::ProfileEntry> w;
    // Register 11 is left out of this list; a create call passes an r11 value with the defaults
    // below.
    kxeval::appendRegisterRows(w, in.rxR0, in.txR0, in.captions, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15});
    w.push_back({"Phy", "chip_type", std::to_string(kx::linkconfig::kChipKxr8857)});
    kxeval::appendRadioRows(w, in.paLevel, in.numbers.xtal, in.rawR, in.numbers.baudRate, true);
    if (!create)
        return w;
    kxeval::appendLinkFileDefaults(w, {"r11", 0x891A2B3B, in.numbers.rfcn0, in.numbers.beaconLengthCorrection});
    return w;
}

}  // namespace kxr8857
