// The KXR8859 readback dialog and the direct register window: what they read
// from and write to the board the board list shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kxr8859/model.h"
#include "kxr8859/write_register.h"

namespace kxr8859 {

// ---------------------------------------------------------------- readback

// The type list: "RSSI", "Battery Voltage", "Temp Sensor", "External Pin",
// "Filter Cal", "Silicon Revision".
const std::vector<std::string>& readbackItems();

// frmReadback cmbReadback Click: the R7 ADC select and mode fields and the
// readback type; false (nothing changed) outside the list.
bool chooseReadbackKind(kxr8853::Model& model, int index);

// The decoded line for a readback word of a type (0-5); silicon revisions are
// decoded by readback() as they also name the device.
std::string decodeReadback(int type, std::uint32_t word);

struct ReadbackResult {
    Messages messages;
    bool reached = false;
    std::string raw;      // lblReadbackDisplay
    std::string decoded;  // lblReadbackSpecificDisplay
    // Main's Labelrev and devinuse, after a silicon-revision readback.
    std::optional<std::string> labelRev, devInUse;
};
// frmReadback cmdReadback Click: readback enable, the register-7 readback on
// the chosen board and its decoding. A readback that did not reach the board
// leaves both lines empty and the device name as it was.
ReadbackResult readback(kxr8853::Model& model, const Boards& boards, PortState& state);

struct ReadbackLoad {
    bool adcEnabled = false;  // the "ADC Status" frame and its toggle
    bool adcToggle = false;
};
// frmReadback Form_Load: writes nothing (the toggle shows the ADC field).
ReadbackLoad readbackOnLoad(const kxr8853::Model& model);

// Tog_ADC_Enable Toggled: the R8 ADC enable bit, then register 8 at once.
WriteResult adcToggle(kxr8853::Model& model, bool on, const Boards& boards, PortState& state);

// ---------------------------------------------------------------- frmRegisters

// frmRegisters' boxes (the shared window fills them from Main's captions).
inline constexpr int kDirectRegisters = 14;

struct DirectWrite {
    std::optional<std::uint32_t> word;  // the word sent
    bool reached = false;
};
// frmRegisters cmdN Click: the box's hex digits after its first two
// characters (none: 0), unchanged, to the port board (entry 0) or else over
// USB. A box of fewer than two characters writes nothing.
DirectWrite directWrite(const std::string& box, const Boards& boards, PortState& state);

}  // namespace kxr8859
