// The Velmora link configuration file as the KXR8857 program writes it from its
// front panel: the register words, the radio keys and, in create mode, the
// version, demonstration and MAC keys with fixed defaults. Qt-free: the caller
// collects the captions and box texts, this module checks and forms the values
// and writes them as one rewrite of the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kx/profile.h"
#include "kxeval/messages.h"

namespace kxr8857 {

// The numbers the file derives from the front panel's boxes, as number text.
struct LinkFileNumbers {
    std::string xtal;      // crystal MHz x 10000
    std::string baudRate;  // data rate x 1000
    std::string rfcn0;     // RF MHz x 10000 (create mode only)
    std::string beaconLengthCorrection;  // create mode only
};

struct LinkFileNumbersResult {
    std::optional<LinkFileNumbers> numbers;
    kxeval::Messages messages;  // the refusal, naming the section and key
};

// Checks and converts the boxes before anything changes. Refused: a crystal,
// data-rate or (create mode) RF box that is not a number; a baud_rate outside
// 1-65535 or a beacon_length_correction beyond 16 bits, which the host would
// wrap (a baud_rate of 0 divides by zero).
LinkFileNumbersResult linkFileNumbers(const std::string& crystalBox, const std::string& dataRateBox,
                                      const std::string& rfBox, bool create);

// What the file takes from the front panel, read after the R0 flip and the
// SWD mode change.
struct LinkFileInputs {
    std::string rxR0;                        // R0 caption with the Rx bit set
    std::string txR0;                        // R0 caption with the Rx bit clear
    std::array<std::string, 16> captions{};  // register captions (1-6, 9, 10, 12, 13 used)
    int paLevel = 0;
    int rawR = 0;
    LinkFileNumbers numbers;
};

// The profile writes in the order the file gets them (kxeval::writeProfileFile
// writes them); modify mode stops after the Phy keys every file has.
std::vector<kx::ProfileEntry> linkFileWrites(const LinkFileInputs& in, bool create);

}  // namespace kxr8857
