// The Velmora link configuration file as the KXR8859 program writes it:
// "Modify existing Velmora (.ini) file" rewrites the register words and radio
// keys of a host file, "Create new Velmora .ini file with MAC defaults" also
// writes the version, demonstration and MAC keys. Qt-free: the program answers
// LinkFileSource, this module checks everything, forms the values and writes
// them as one rewrite that keeps every key it does not write.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kx/profile.h"
#include "kxeval/messages.h"

namespace kxr8859 {

using kxeval::Message;
using kxeval::Messages;

// The numbers the file derives from the boxes, as number text.
struct LinkFileNumbers {
    std::string xtal;                    // crystal MHz x 10000 (units of 100 Hz)
    std::string baudRate;                // data rate kbit/s x 1000
    std::string rfcn0;                   // RF MHz x 10000 (create mode only)
    std::string beaconLengthCorrection;  // create mode only
};

struct LinkFileNumbersResult {
    std::optional<LinkFileNumbers> numbers;
    Messages messages;  // the refusal, naming the key
};

// Checks and converts the boxes before anything is written. Refused: a crystal
// or (create mode) RF box that is not a number; a data rate that is not a
// positive number, or that the data-rate calculation refuses
// (`dataRateRefusal`, shown first); a beacon_length_correction beyond 32 bits.
// The host keeps baud_rate in 16 bits: a rate above 65.535 kbit/s is written
// as it is and the host takes its low 16 bits.
LinkFileNumbersResult linkFileNumbers(const std::string& crystalBox, const std::string& dataRateBox,
                                      const std::string& rfBox, bool create,
                                      const Messages& dataRateRefusal = {});

// What the file takes from the front panel.
struct LinkFileInputs {
    std::string rxR0;                        // R0 caption as a receive word
    std::string txR0;                        // R0 caption as a transmit word
    std::array<std::string, 16> captions{};  // captions 1-4, 6, 9-13 (4 with the lock set)
    int paLevel = 0;
    int rawR = 0;
    LinkFileNumbers numbers;
};

// The host's chip choice for this chip.
inline constexpr int kChipType = 5;

// The profile writes in the order the file gets them: rows 1-23, chip_type
// when `writeChipType`, then in create mode rows 24-54.
std::vector<kx::ProfileEntry> linkFileWrites(const LinkFileInputs& in, bool create, bool writeChipType);

// Modify mode needs a file the host takes: one that exists and holds [Config]
// ConfigVersion 2. The refusal (pointing to Create) when it is not so.
std::optional<Message> modifyRefusal(const std::string& path);

// What the writer asks of the program.
class LinkFileSource {
public:
    virtual ~LinkFileSource() = default;
    // Whether the register 0 Tx/Rx field holds receive.
    virtual bool receive() const = 0;
    // The register hex caption as the front panel shows it.
    virtual std::string caption(int reg) const = 0;
    // R0's caption for the other direction: the Tx/Rx field flipped, the
    // synthesizer calculation run, the caption taken, the field put back and
    // the calculation run again; R0's word and caption colour end as they were.
    // Nothing when either calculation stopped (the program is then left as it
    // was before the call).
    virtual std::optional<std::string> otherR0() = 0;
    // R4's caption with the threshold-lock part set to 2^24 (not set yet).
    virtual std::string lockedR4() const = 0;
    // Sets that lock part and reassembles: done once the file is written, and
    // kept afterwards.
    virtual void keepLock() = 0;
    virtual int paLevel() const = 0;  // Main HScroll2
    virtual int rawR() const = 0;
    virtual std::string crystalBox() const = 0;   // synthform TxtCrystal1
    virtual std::string dataRateBox() const = 0;  // Main txtDatarate
    virtual std::string rfBox() const = 0;        // synthform txtVCOout1
    // The data-rate calculation's refusal of the rate in the box (empty when
    // it takes it).
    virtual Messages dataRateRefusal() const = 0;
};

// WriteHostIni: create or modify mode into `path`. Everything is checked
// before the first key is written; on a refusal the file is not touched.
// The messages to show (none when the file was written).
Messages writeHostIni(const std::string& path, bool create, LinkFileSource& program);

}  // namespace kxr8859
