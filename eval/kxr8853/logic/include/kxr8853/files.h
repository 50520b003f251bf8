// The KXR8853 settings file and link configuration file: the key set, the
// checked reads the import takes one key at a time, and the link writer's
// keys. Qt-free; the writes go through every program's file writer,
// kxeval::writeProfileFile (one atomic rewrite in key order, the failing key named).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kx/profile.h"
#include "kxr8853/model.h"

namespace kxr8853 {

// ---------------------------------------------------------------- settings export

// What a save reads from the windows (the dialogs it touches are loaded).
struct SettingsExport {
    std::string path;
    bool inductor = false;       // chkInductor
    std::string modulationText;  // cmbModulation's text
    std::string dataRateBox;     // txtDatarate
    std::string frequencyBox;    // synthform txtVCOout1
    std::int64_t rawN = 0, rawFrac = 0, rawR = 0;
    int fskPaLevel = 0;          // HScroll2
    std::string deviationBox;    // TxtFSKdev
    std::string deviationLabel;  // Lblfskdev
    int askHigh = 0;             // HScrollASKFine1
    int askLow = 0;              // HScrollOOKfine1
    std::uint32_t indexCounter = 0, dividerFactor = 0, modControl = 0;  // R2 Gaussian fields
    int ifbwIndex = -1;
    int mixerIndex = -1;         // frmPowerdown cmbMixerLinearity
    std::uint32_t lnaMode = 0;   // R6 LNA mode field
    std::string crystalBox;      // synthform TxtCrystal1
    int icpIndex = -1;           // Chgpumpvalue
    int vcoBand = 0;             // frmPowerdown HScrVCOAdjust
    bool divideBy2 = false;      // synthform lblVCOdiv2
    int vcoBias = 0;             // frmPowerdown HScrVCObias
    int syncDetect = -1;         // frmSWD cmbInterupt
    std::string syncWord;        // frmSWD txtPreamble
    int wordLength = -1;         // frmSWD cmbPreamble
    std::string numErrors;       // frmSWD txtErrors
};

struct SettingsWrites {
    std::vector<kx::ProfileEntry> writes;  // in step order
    Messages messages;                     // a refusal: nothing is written
};

// The writes of a save in step order. A data-rate box that is not a number
// refuses the save, naming Phy/BaudRate.
SettingsWrites settingsWrites(const SettingsExport& v);

// ---------------------------------------------------------------- settings import

// Reads one key at a time as the import takes it. The first key that cannot
// be used stops the import: its message names the key, and what the import
// set before it stays.
class SettingsReader {
public:
    explicit SettingsReader(std::string path) : path_(std::move(path)) {}

    bool stopped() const { return stopped_; }
    const Messages& messages() const { return messages_; }

    // File/Version is 1.
    bool versionOk() const;
    std::string text(std::string_view section, std::string_view key) const;
    // An integer read taken as a 16-bit integer.
    std::optional<int> integer(std::string_view section, std::string_view key);
    // An integer within lo..hi (a list index, slider position, check box or
    // field value); outside it stops the import.
    std::optional<int> within(std::string_view section, std::string_view key, int lo, int hi,
                              std::string_view what);
    // A text that must be a number (as files hold them, with '.').
    std::optional<double> number(std::string_view section, std::string_view key, const std::string& value);
    // VCODivider: "True"/"False" in any case, or a number (2 or more on,
    // 0 or 1 off, the KXR8857 program's "2"/"1").
    std::optional<bool> divider(std::string_view section, std::string_view key);
    // A sync word pattern "0x" and at most 24 bits of hexadecimal digits.
    std::optional<std::string> syncWord(std::string_view section, std::string_view key);

    void stop(std::string_view section, std::string_view key, const std::string& why);

private:
    std::string path_;
    bool stopped_ = false;
    Messages messages_;
};

// ---------------------------------------------------------------- link configuration file

struct LinkNumbers {
    std::string xtal;      // crystal MHz x 10000
    std::string baudRate;  // Tx/Rx clock kbit/s x 1000
    std::string rfcn0;     // RF MHz x 10000 (create)
    std::string beaconLengthCorrection;  // from the data-rate box (create)
};
struct LinkNumbersResult {
    std::optional<LinkNumbers> numbers;
    Messages messages;  // the refusal, naming the key
};
// Checks and converts before anything changes: a crystal, Tx/Rx clock, RF or
// data-rate text that is not a number, a baud_rate outside 1-65535, a data
// rate of 0 (beacon_length_correction would divide by zero) or a correction
// beyond 16 bits refuse the file.
LinkNumbersResult linkNumbers(const std::string& crystalBox, const std::string& rxClockCaption,
                              const std::string& dataRateBox, const std::string& rfBox, bool create);

struct LinkInputs {
    std::string rxR0, txR0;                     // R0 with the Rx bit set / clear
    std::array<std::string, 16> captions{};     // 1-4, 6, 9-13 (R4 with lock mode 2)
    bool inductor = false;
    int paLevel = 0;                            // HScroll2
    std::int64_t rawR = 0;
    bool gfsk = false;                          // the modulation list reads "GFSK"
    LinkNumbers numbers;
};
// The writes in the order the file gets them; modify mode stops after use_hw_tx_clk.
std::vector<kx::ProfileEntry> linkFileWrites(const LinkInputs& in, bool create);

}  // namespace kxr8853
