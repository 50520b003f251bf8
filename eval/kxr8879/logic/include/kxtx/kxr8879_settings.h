// The KXR8879 program's settings file: INI text with the sections File, Phy,
// Tx, PLL, VCO and Other. The writer takes what the controls hold and writes
// every key in one atomic rewrite that keeps the keys and sections it does not
// write. The reader takes the keys in the order the program applies them and
// stops at the first value a control would refuse, naming the key; what it
// read before stays to be applied.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kx/profile.h"
#include "kxeval/messages.h"
#include "kxeval/profile_file.h"

namespace kxtx {

// What the controls hold when the file is saved.
struct Kxr8879SettingsState {
    std::string modulation;  // cmbModulation's text ("FSK", "GFSK", "ASK", "OOK", "GOOK")
    std::string rfBox;       // synthform txtVCOout1
    std::string crystalBox;  // synthform TxtCrystal1
    int rawN = 0;
    int rawF = 0;
    int rawR = 0;            // the R-counter field
    bool doubler = false;    // the doubler field
    int icpIndex = 0;
    bool prescaler89 = false;
    int vcoDivideIndex = -1;  // -1: no entry selected
    int paLevel = 0;
    std::string deviationBox;  // TxtFSKdev
    int indexCountIndex = -1;
    std::string dividerBox;  // txtDivider
    int modControlIndex = -1;
    int askLevel = 0;        // HScrollASKFine1
    int vcoAdjust = 0;
    int vcoBias = 0;
    int paBias = 0;
    int clockOutPosition = 0;
    int muxout = 0;          // the MUXOUT field's code
    bool dataInvert = false;
    bool lockDetectPrecision = false;
};

// The writes of a save, in the file's key order (kxeval::writeProfileFile writes them).
std::vector<kx::ProfileEntry> kxr8879SettingsWrites(const std::string& path, const Kxr8879SettingsState& s);

// What a file gives the controls, in the order they take it. A member is set
// only when the reader got that far and the value is one its control takes.
struct Kxr8879SettingsImport {
    bool accepted = false;  // Version 1; otherwise nothing is applied
    kxeval::Messages messages;
    bool stopped = false;   // a key was refused (named in messages)

    std::optional<std::string> rfBox;
    std::optional<std::string> crystalBox;
    std::optional<std::string> pfdBox;
    std::optional<bool> doubler;
    std::optional<int> vcoDivideIndex;
    std::optional<int> icpIndex;
    std::optional<bool> prescaler89;
    bool calculate = false;  // run the synthesizer calculation here

    std::optional<int> modulationIndex;
    std::optional<std::string> deviationBox;  // FSK
    std::optional<int> indexCountIndex;       // GFSK, GOOK
    std::optional<std::string> dividerBox;    // GFSK, GOOK
    std::optional<int> modControlIndex;       // GFSK
    std::optional<int> paLevel;
    std::optional<int> askLevel;              // ASK
    bool gaussian = false;                    // run the Gaussian update after these

    bool other = false;
    std::optional<int> vcoAdjust;
    std::optional<int> vcoBias;
    std::optional<int> paBias;
    std::optional<int> clockOutPosition;
    std::optional<int> muxout;
    std::optional<bool> dataInvert;
    std::optional<bool> lockDetectPrecision;
};

Kxr8879SettingsImport readKxr8879Settings(const std::string& path);

}  // namespace kxtx
