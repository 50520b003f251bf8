/*
 * Builds the link configuration file that the host loads, either as a new file or as changes to an
 * existing one. writeHostIni drives the work: it checks the file to be modified, turns the box
 * texts into key values, gets the R0 word for the other direction, gathers the remaining register
 * words and hands the rows of linkFileWrites to the file writer. A refusal at any of these steps
 * ends the run before anything is written. The program's own lock setting changes last, once the
 * write has worked.
 */
#include "kxr8859/link_file.h"

#include <filesystem>

#include "kx/conv.h"
#include "kx/linkconfig/link_config.h"
#include "kx/linkconfig/scan.h"
#include "kxeval/link_file.h"
#include "kxeval/profile_file.h"

namespace kxr8859 {

namespace {


using kxeval::linkFileRefusal;

const char* const kUseCreate =
    " Choose \"Create new Velmora .ini file with MAC defaults\" to write a new link configuration file.";

}  // namespace

LinkFileNumbersResult linkFileNumbers(const std::string& crystalBox, const std::string& dataRateBox,
                                      const std::string& rfBox, bool create, const Messages& dataRateRefusal)
{
    // The values are collected in n and reach the result only at the end, so a result without
    // numbers means that an input was refused.
    LinkFileNumbersResult r;
    LinkFileNumbers n;
    const auto xtal = kxeval::boxKey(crystalBox, 10000, "Phy/xtal", "crystal frequency box", r.messages);
    if (!xtal)
        return r;
    n.xtal = *xtal;
    // The modem's own refusal goes first and the key that lacks its value second, so the user
    // reads the cause before the consequence. The box alone cannot show this: its text may be a
    // valid number and still give a rate that the program refuses.
    if (!dataRateRefusal.empty()) {
        r.messages = dataRateRefusal;
        r.messages.push_back(linkFileRefusal("Phy/baud_rate", "needs a data rate that the program takes (\"" +
                                                             dataRateBox + "\")."));
        return r;
    }
    double rate = 0;
    const auto baud = kxeval::boxTimes(dataRateBox, 1000, &rate);
    // beacon_length_correction divides by it.
    if (!baud || !(kx::Val(*baud) > 0)) {
        r.messages.push_back(linkFileRefusal("Phy/baud_rate", "needs a positive number in the data rate box (\"" +
                                                             dataRateBox + "\")."));
        return r;
    }
    n.baudRate = *baud;
    // Only a new file needs the RF channel and the beacon correction, so a bad RF box does not
    // stop a modification.
    if (create) {
        const auto rf = kxeval::boxKey(rfBox, 10000, "Mac/rfcn0_freq", "RF channel frequency box", r.messages);
        if (!rf)
            return r;
        n.rfcn0 = *rf;
        try {
            // A baud_rate of 4800 gives 152 / 4800 + 0.00496 = 0.0366, times 128 = 4.69, which
            // CLng rounds to 5. The quotient grows as the rate falls, so a tiny positive rate
            // passes the check above and still overflows here.
            n.beaconLengthCorrection = std::to_string(kx::CLng((152.0 / kx::Val(*baud) + 0.00496) * 128.0));
        } catch (const kx::VbError&) {
            r.messages.push_back(linkFileRefusal("Mac/beacon_length_correction",
                                            "does not fit 32 bits for a baud_rate of " + *baud + "."));
            return r;
        }
    }
    r.numbers = n;
    return r;
}

std::vector<kx::ProfileEntry> linkFileWrites(const LinkFileInputs& in, bool create, bool writeChipType)
{
    std::vector<kx::ProfileEntry> w;
    w.reserve(56);
    // Register 5 is left out of the list: its word is handed over with the defaults of a new file
    // below.
    kxeval::appendRegisterRows(w, in.rxR0, in.txR0, in.captions, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    kxeval::appendRadioRows(w, in.paLevel, in.numbers.xtal, in.rawR, in.numbers.baudRate, false);
    // The host refuses a file without it.
    if (writeChipType)
        w.push_back({"Phy", "chip_type", std::to_string(kChipType)});
    if (!create)
        return w;
    kxeval::appendLinkFileDefaults(w, {"r05", 0x891A2B35, in.numbers.rfcn0, in.numbers.beaconLengthCorrection});
    return w;
}

std::optional<Message> modifyRefusal(const std::string& path)
{
    // With the error code the check does not throw; a path that cannot be examined, or that is a
    // directory, is refused like a missing file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return linkFileRefusal("\"" + path + "\"",
                               "does not exist, so there is no file to modify." + std::string(kUseCreate));
    const std::string version = kx::GetProfileString(path, "Config", "ConfigVersion", "", 256);
    const auto v = kx::linkconfig::ScanValue(version, kx::linkconfig::ScanForm::Unsigned);
    if (!v || *v != kx::linkconfig::kConfigVersion)
        return linkFileRefusal("\"" + path + "\"", "has no [Config] ConfigVersion 2, so the host would not load it." +
                                                         std::string(kUseCreate));
    return std::nullopt;
}

Messages writeHostIni(const std::string& path, bool create, LinkFileSource& program)
{
    if (!create) {
        if (auto refused = modifyRefusal(path))
            return {*refused};
    }
    const LinkFileNumbersResult numbers = linkFileNumbers(program.crystalBox(), program.dataRateBox(),
                                                          program.rfBox(), create, program.dataRateRefusal());
    if (!numbers.numbers)
        return numbers.messages;

    // The host needs R0 as the receive and as the transmit word; the one the
    // front panel does not hold comes from the synthesizer run the other way
    // (on this chip the two words differ in the Tx/Rx bit only).
    const bool rx = program.receive();
    // The direction is read before this call because the source may switch it while it calculates.
    const std::optional<std::string> other = program.otherR0();
    if (!other)
        return {linkFileRefusal(rx ? "TxRegs/r00" : "RxRegs/r00",
                           "needs the synthesizer calculation for the " + std::string(rx ? "transmit" : "receive") +
                               " word, which did not complete.")};

    LinkFileInputs in;
    in.rxR0 = rx ? program.caption(0) : *other;
    in.txR0 = rx ? *other : program.caption(0);
    for (int reg : {1, 2, 3, 6, 9, 10, 11, 12, 13})
        in.captions[static_cast<std::size_t>(reg)] = program.caption(reg);
    in.captions[4] = program.lockedR4();
    in.paLevel = program.paLevel();
    in.rawR = program.rawR();
    in.numbers = *numbers.numbers;
    // A chip_type already in the file is kept; the key is added only where it is absent.
    const bool chipType = create || !kx::HasProfileKey(path, "Phy", "chip_type");
    Messages failed = kxeval::writeProfileFile(path, linkFileWrites(in, create, chipType));
    if (!failed.empty())
        return failed;
    // The file now holds lockedR4's word, so the program takes on the same lock; after a failed
    // write it keeps its old one.
    program.keepLock();
    return {};
}

}  // namespace kxr8859
