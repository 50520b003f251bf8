// The KXR8859 program's settings file: the 23 keys that "Save settings"
// writes and the steps in which "Get Settings" (and a file named on the
// command line) puts them back into the controls. Qt-free: the program hands
// its controls' values to the export and lets the import set its controls
// through SettingsTarget, so each control's own handler sets the fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kx/profile.h"
#include "kxeval/messages.h"
#include "kxeval/profile_file.h"

namespace kxr8859 {

using kxeval::Message;
using kxeval::Messages;

// ---- the keys

// Where the value of a key comes from when the file is saved.
enum class SettingsSource {
    Version,              // "1"
    Path,                 // the file's own name
    ModulationText,       // Main cmbModulation's text
    BaudRate,             // the data-rate box x 1000
    FrequencyBox,         // synthform txtVCOout1
    RawN,
    RawFrac,
    PaLevel,              // Main HScroll2
    DeviationBox,         // Main TxtFSKdev, as entered
    IfBwIndex,            // Main cmbIFBW
    MixerLinearityIndex,  // frmPowerdown cmbMixerLinearity
    LnaMode,              // register 6 LNA mode field / 2^15
    ModulationIndex,      // Main cmbModulation (the DEMOD key)
    CrystalBox,           // synthform TxtCrystal1
    IcpIndex,             // Main Chgpumpvalue
    RawR,
    VcoAdjust,            // frmPowerdown HScrVCOAdjust
    VcoDivider,           // synthform lblVCOdiv2, "True"/"False"
    VcoBias,              // frmPowerdown HScrVCObias
    SyncDetect,           // frmSWD cmbInterupt
    SyncWordBox,          // frmSWD txtPreamble, with its "0x"
    WordLength,           // frmSWD cmbPreamble
    NumErrorsBox,         // frmSWD txtErrors
};

struct SettingsKey {
    std::string_view section;
    std::string_view key;
    SettingsSource source;
};

// The keys in the order the save writes them (which is also the layout of a
// new file).
inline constexpr std::array<SettingsKey, 23> kSettingsKeys{{
    {"File", "Version", SettingsSource::Version},
    {"File", "path", SettingsSource::Path},
    {"Phy", "Modulation", SettingsSource::ModulationText},
    {"Phy", "BaudRate", SettingsSource::BaudRate},
    {"Tx", "Frequency", SettingsSource::FrequencyBox},
    {"Tx", "INT", SettingsSource::RawN},
    {"Tx", "FRAC", SettingsSource::RawFrac},
    {"Tx", "PALevel", SettingsSource::PaLevel},
    {"Phy", "Deviation_kHz", SettingsSource::DeviationBox},
    {"Rx", "IF_BW", SettingsSource::IfBwIndex},
    {"Rx", "MIXER_LINEARITY", SettingsSource::MixerLinearityIndex},
    {"Rx", "LNA_MODE", SettingsSource::LnaMode},
    {"Rx", "DEMOD", SettingsSource::ModulationIndex},
    {"PLL", "CrystalFreq", SettingsSource::CrystalBox},
    {"PLL", "IcpIndex", SettingsSource::IcpIndex},
    {"PLL", "RefDivider", SettingsSource::RawR},
    {"VCO", "VCOBand", SettingsSource::VcoAdjust},
    {"VCO", "VCODivider", SettingsSource::VcoDivider},
    {"VCO", "VCOBias", SettingsSource::VcoBias},
    {"Sync", "SyncDetect", SettingsSource::SyncDetect},
    {"Sync", "SyncWord", SettingsSource::SyncWordBox},
    {"Sync", "Wordlength", SettingsSource::WordLength},
    {"Sync", "NumErrors", SettingsSource::NumErrorsBox},
}};

// ---- save

// The controls' values as the save finds them (dialogs that are not open are
// loaded hidden first, and their load fills them).
struct SettingsExport {
    std::string path;
    std::string modulationText;
    int modulationIndex = 0;
    std::string dataRateBox;
    // The data-rate calculation's refusal of the rate in the box, when it
    // refuses it: the fields still hold an earlier rate, so nothing is saved.
    Messages dataRateRefusal;
    std::string frequencyBox;
    std::int64_t rawN = 0;
    std::int64_t rawFrac = 0;
    int paLevel = 0;
    std::string deviationBox;
    int ifbwIndex = 0;
    int mixerLinearityIndex = 0;
    int lnaMode = 0;  // the register 6 LNA mode field (bit 15) as a number
    std::string crystalBox;
    int icpIndex = 0;
    std::int64_t rawR = 0;
    int vcoAdjust = 0;
    bool vcoDivider = false;
    int vcoBias = 0;
    int syncDetect = 0;
    std::string syncWordBox;
    int wordLength = 0;
    std::string numErrorsBox;
};

struct SettingsWrites {
    std::vector<kx::ProfileEntry> writes;  // kSettingsKeys' order
    Messages messages;                     // a refusal: nothing is to be written
};

// The 23 writes of a save. Refused (no writes) when the data-rate box is not
// a number or the data-rate calculation refuses it.
SettingsWrites settingsWrites(const SettingsExport& values);

// Save: the writes as one rewrite; keys of an existing file that the save
// does not write stay. The messages to show (none when it worked).
Messages exportSettings(const std::string& path, const SettingsExport& values);

// ---- load

// The controls an import sets. Each is set from code, as the user would, so
// its own handler runs (and its window is loaded hidden first when it is not
// loaded).
enum class SettingsControl {
    Frequency,       // synthform txtVCOout1 (text)
    Crystal,         // synthform TxtCrystal1 (text)
    Pfd,             // synthform txtpfd1 (text)
    ChargePump,      // Main Chgpumpvalue (list index)
    VcoDivider,      // synthform lblVCOdiv2 (0 off, 1 on)
    VcoAdjust,       // frmPowerdown HScrVCOAdjust (position)
    VcoBias,         // frmPowerdown HScrVCObias (position)
    Deviation,       // Main TxtFSKdev (text)
    PaLevel,         // Main HScroll2 (position)
    Modulation,      // Main cmbModulation (list index)
    DataRate,        // Main txtDatarate (text)
    IfBw,            // Main cmbIFBW (list index)
    MixerLinearity,  // register 6 mixer linearity field and frmPowerdown cmbMixerLinearity (0 or 1)
    LnaMode,         // register 6 LNA mode field (0 or 1)
    SyncDetect,      // frmSWD cmbInterupt (list index)
    SyncWord,        // frmSWD txtPreamble (text)
    WordLength,      // frmSWD cmbPreamble (list index)
    NumErrors,       // frmSWD txtErrors (text)
};

// The program's side of an import.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;
    // Sets a text control. False when the control cannot take it.
    virtual bool setText(SettingsControl control, const std::string& text) = 0;
    // Sets a list index, position, toggle or field. Values have been checked
    // against SettingsLimits; false when the control still refuses.
    virtual bool setNumber(SettingsControl control, int value) = 0;
    // synthform.CmdCalculate_Click on the boxes as they stand.
    virtual void calculate() = 0;
    // The program's AssembleRegisters.
    virtual void assembleRegisters() = 0;
};

// How each value is read and checked before it reaches its control.
enum class ImportRule {
    Text,            // the text as read
    PfdFromCrystal,  // integer: nonzero gives the crystal text's number / it, zero the crystal text
    ListIndex,       // integer, -1 (no selection) to the list's last entry
    Toggle,          // integer, nonzero = on
    Position,        // integer, within the control's range
    NonzeroPosition, // as Position, and set only when nonzero
    Calculate,       // no key: the synthesizer calculation
    ModulationGate,  // text: the next FskOnly steps run only when it is "FSK"
    Deviation,       // number rounded half to even to 3 decimals, as text
    FixedIndex,      // no key: the list index `fixed`
    Thousandths,     // number / 1000, as text
    FieldBit,        // integer, 0 or 1
    IntegerText,     // integer, as decimal text
    Assemble,        // no key: AssembleRegisters
};

struct ImportStep {
    int step;  // the import's step number (1-17)
    std::string_view section;
    std::string_view key;
    ImportRule rule;
    SettingsControl control;
    bool fskOnly = false;
    int fixed = 0;
};

// Everything after the version check, in order.
inline constexpr std::array<ImportStep, 22> kImportSteps{{
    {2, "Tx", "Frequency", ImportRule::Text, SettingsControl::Frequency},
    {3, "PLL", "CrystalFreq", ImportRule::Text, SettingsControl::Crystal},
    {4, "PLL", "RefDivider", ImportRule::PfdFromCrystal, SettingsControl::Pfd},
    {5, "PLL", "IcpIndex", ImportRule::ListIndex, SettingsControl::ChargePump},
    {6, "VCO", "VCODivider", ImportRule::Toggle, SettingsControl::VcoDivider},
    {7, "VCO", "VCOBand", ImportRule::Position, SettingsControl::VcoAdjust},
    {8, "VCO", "VCOBias", ImportRule::NonzeroPosition, SettingsControl::VcoBias},
    {9, "", "", ImportRule::Calculate, SettingsControl::Frequency},
    {10, "Phy", "Modulation", ImportRule::ModulationGate, SettingsControl::Modulation},
    {10, "Phy", "Deviation_kHz", ImportRule::Deviation, SettingsControl::Deviation, true},
    {10, "Tx", "PALevel", ImportRule::Position, SettingsControl::PaLevel, true},
    {10, "", "", ImportRule::FixedIndex, SettingsControl::Modulation, true, 0},
    {11, "Phy", "BaudRate", ImportRule::Thousandths, SettingsControl::DataRate},
    {12, "Rx", "IF_BW", ImportRule::ListIndex, SettingsControl::IfBw},
    {13, "Rx", "MIXER_LINEARITY", ImportRule::FieldBit, SettingsControl::MixerLinearity},
    {14, "Rx", "LNA_MODE", ImportRule::FieldBit, SettingsControl::LnaMode},
    {15, "Rx", "DEMOD", ImportRule::ListIndex, SettingsControl::Modulation},
    {16, "Sync", "SyncDetect", ImportRule::ListIndex, SettingsControl::SyncDetect},
    {16, "Sync", "SyncWord", ImportRule::Text, SettingsControl::SyncWord},
    {16, "Sync", "Wordlength", ImportRule::ListIndex, SettingsControl::WordLength},
    {16, "Sync", "NumErrors", ImportRule::IntegerText, SettingsControl::NumErrors},
    {17, "", "", ImportRule::Assemble, SettingsControl::Frequency},
}};

// The sizes of the program's lists and scroll bars.
struct SettingsLimits {
    int chargePumpItems = 4;
    int modulationItems = 1;
    int ifbwItems = 3;
    int syncDetectItems = 3;
    int wordLengthItems = 4;
    int vcoAdjustMax = 3;
    int vcoBiasMax = 15;
    int paLevelMax = 63;
};

// "Get Settings" and the command line's file. A file whose [File] Version is
// not 1 (also a missing file) changes nothing and gives the version message.
// Otherwise the steps run in order; a value that cannot be applied stops the
// import at its key with a message naming it, what was applied stays, and
// AssembleRegisters still runs so the captions show what the fields hold.
// The messages to show (none when every key was applied).
Messages importSettings(const std::string& path, SettingsTarget& target, const SettingsLimits& limits = {});

}  // namespace kxr8859
