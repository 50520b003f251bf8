// The settings file: its key table, the writer behind "Save settings" and the
// reader and checker behind "Get Settings". Qt-free: the program collects the
// controls' values into SettingsExport and applies SettingsImport to them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kx/profile.h"
#include "kxeval/profile_file.h"
#include "kxeval/messages.h"

namespace kxr8857 {

// How a value is written.
enum class SettingsForm {
    Constant,   // fixed text
    Path,       // the file's own path
    Text,       // a control's text as it stands (a list's text, a box, a label)
    HexText,    // "0x" and a control's text
    Integer,    // list index (-1: none), slider position, raw N/FRAC/R
    Number,     // a computed number, shortest text, '.'
    TrueFalse,  // "True" or "False"
};

struct SettingsKey {
    std::string_view section;
    std::string_view key;
    int step;        // the order of writes
    int secondStep;  // a second write of the same key (0: none)
    SettingsForm form;
};

// The keys in the layout of a new file (sections in the order of their first
// write, keys in the order they are appended). Alpha is written only for the
// raised-cosine modulations; Lext is written at step 4 and again at step 23.
inline constexpr std::array<SettingsKey, 40> kSettingsKeys{{
    {"File", "Version", 1, 0, SettingsForm::Constant},
    {"File", "path", 2, 0, SettingsForm::Path},
    {"Phy", "Chip", 3, 0, SettingsForm::Constant},
    {"Phy", "Modulation", 5, 0, SettingsForm::Text},
    {"Phy", "BaudRate", 6, 0, SettingsForm::Number},
    {"Phy", "Mode", 7, 0, SettingsForm::Text},
    {"Phy", "Deviation_kHz", 12, 0, SettingsForm::Text},
    {"Phy", "PABias", 13, 0, SettingsForm::Integer},
    {"Phy", "Alpha", 41, 0, SettingsForm::Text},
    {"VCO", "Lext", 4, 23, SettingsForm::Integer},
    {"VCO", "VCOBand", 21, 0, SettingsForm::Integer},
    {"VCO", "VCODivider", 22, 0, SettingsForm::Integer},
    {"VCO", "VCOBias", 24, 0, SettingsForm::Integer},
    {"Tx", "Frequency", 8, 0, SettingsForm::Text},
    {"Tx", "INT", 9, 0, SettingsForm::Integer},
    {"Tx", "FRAC", 10, 0, SettingsForm::Integer},
    {"Tx", "PALevel", 11, 0, SettingsForm::Integer},
    {"Rx", "IF_BW", 14, 0, SettingsForm::Integer},
    {"Rx", "MIXER_LINEARITY", 15, 0, SettingsForm::Integer},
    {"Rx", "LNA_MODE", 16, 0, SettingsForm::Number},
    {"Rx", "Demod", 17, 0, SettingsForm::Integer},
    {"PLL", "CrystalFreq", 18, 0, SettingsForm::Text},
    {"PLL", "IcpIndex", 19, 0, SettingsForm::Integer},
    {"PLL", "RefDivider", 20, 0, SettingsForm::Integer},
    {"Sync", "SyncDetect", 25, 0, SettingsForm::Integer},
    {"Sync", "SyncWord", 26, 0, SettingsForm::HexText},
    {"Sync", "Wordlength", 27, 0, SettingsForm::Integer},
    {"Sync", "NumErrors", 28, 0, SettingsForm::Text},
    {"AFC", "Status", 29, 0, SettingsForm::TrueFalse},
    {"AFC", "KI", 30, 0, SettingsForm::Integer},
    {"AFC", "KP", 31, 0, SettingsForm::Integer},
    {"AFC", "Range", 32, 0, SettingsForm::Text},
    {"IF_Filter", "Dwell", 33, 0, SettingsForm::Text},
    {"IF_Filter", "Upper", 34, 0, SettingsForm::Text},
    {"IF_Filter", "Lower", 35, 0, SettingsForm::Text},
    {"AGC", "Mode", 36, 0, SettingsForm::Integer},
    {"AGC", "Low", 37, 0, SettingsForm::Text},
    {"AGC", "High", 38, 0, SettingsForm::Text},
    {"AGC", "LNAGain", 39, 0, SettingsForm::Integer},
    {"AGC", "FilterGain", 40, 0, SettingsForm::Integer},
}};

// ---- export

// The sync-word, AFC, IF filter and AGC dialogs' values, saved and loaded (a
// section whose dialog the program does not have is left out of the file).
struct SyncSettings {
    int detect = 0;            // cmbInterupt index
    std::string pattern;       // txtPreamble
    int length = 0;            // cmbPreamble index
    std::string errors;        // txtErrors
};
struct AfcSettings {
    bool on = false;
    int ki = 0;
    int kp = 0;
    std::string range;         // txtAFCRange
    // On import: twice the range, rounded, at most 255 (the R10 range field).
    int rangeCount = 0;
};
struct IfFilterSettings {
    std::string dwell, upper, lower;
};
struct AgcSettings {
    int mode = 0;
    std::string low, high;
    int lnaGain = 0;
    int filterGain = 0;
};

struct SettingsExport {
    std::string path;
    std::string chip = "KXR8857";  // [Phy] Chip
    bool vcoBandBias = true;       // [VCO] VCOBand and VCOBias are written
    std::string modulationText;  // cmbModulation's text
    int modulationIndex = 0;
    std::string dataRateBox;
    bool rx = false;
    std::string deviationLabel;  // Lblfskdev
    int paBias = 0;
    int alphaIndex = -1;
    int vcoIndex = 0;
    int vcoBand = 0;
    bool divideBy2 = false;
    int vcoBias = 0;
    std::string frequencyBox;
    std::int64_t rawN = 0;
    std::int64_t rawFrac = 0;
    int paLevel = 0;
    int ifbwIndex = 0;
    int mixerLinearityIndex = 0;
    double lnaMode = 0;          // the R9 LNA mode variable (always 0 here)
    int demodIndex = 0;
    std::string crystalBox;
    int icpIndex = 0;
    std::int64_t rawR = 0;
    std::optional<SyncSettings> sync;
    std::optional<AfcSettings> afc;
    std::optional<IfFilterSettings> ifFilter;
    std::optional<AgcSettings> agc;
};

struct SettingsWrites {
    std::vector<kx::ProfileEntry> writes;  // in step order
    kxeval::Messages messages;                     // a refusal: nothing is written
};

// The writes of a save, in step order, as one profile write per key would
// give them (kxeval::writeProfileFile writes them). A data-rate box that is not
// a number refuses the save.
SettingsWrites settingsWrites(const SettingsExport& values);

// ---- import

// Names in the file and the modulation list index they choose (case matters);
// -1 for any other name.
int modulationIndexOf(std::string_view name);

struct SettingsReadOptions {
    // The chip name a file must carry, and whether [VCO] VCOBand and VCOBias
    // are read (a program whose bias window has no VCO settings ignores them).
    std::string chip = "KXR8857";
    bool vcoBandBias = true;
    int vcoItems = 2;
    int icpItems = 4;
    int ifbwItems = 3;
    int demodItems = 4;
    int mixerItems = 2;
    int paLevelMax = 63;
    int vcoBandMax = 3;
    int vcoBiasMax = 15;
    int paBiasMax = 3;
    int swdItems = 4;
    int syncLengthItems = 4;
    int kiItems = 16;
    int kpItems = 8;
    int agcModeItems = 3;
    int gainItems = 3;
};

struct ImportedModulation {
    int index = 0;
    std::string deviation;  // for TxtFSKdev
    int paLevel = 0;
};
// What an import sets, in the order it sets it. Every value has been
// converted and checked before the program touches a control.
struct SettingsImport {
    bool ok = false;
    kxeval::Messages messages;  // the version or chip message, or the refusal naming section and key
    int vcoIndex = 0;
    bool divideBy2 = false;
    std::string frequency;
    std::string crystal;
    std::string pfd;
    int icpIndex = 0;
    int vcoBand = 0;
    std::optional<int> vcoBias;      // only when nonzero
    std::optional<bool> rx;          // Mode "Rx" / "Tx"
    std::optional<ImportedModulation> modulation;
    std::string dataRate;
    std::optional<int> alphaIndex;   // 0 (0.5) or 1 (0.7) when the modulation is raised-cosine
    int paBias = 0;
    int ifbwIndex = 0;
    int mixerLinearity = 0;
    int demodIndex = 0;
    std::optional<SyncSettings> sync;
    std::optional<AfcSettings> afc;
    std::optional<IfFilterSettings> ifFilter;
    std::optional<AgcSettings> agc;
};

// Reads and checks a settings file. `modulationIndexNow` is the modulation
// list's index before the import (it decides Alpha when the file names no
// modulation of the table).
SettingsImport readSettingsFile(const std::string& path, int modulationIndexNow,
                                const SettingsReadOptions& limits = {});

}  // namespace kxr8857
