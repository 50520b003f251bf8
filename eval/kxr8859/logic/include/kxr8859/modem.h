// The KXR8859's FSK modem settings: the modulation and demodulator lists,
// Main.txtDatarate_Change, Main.TxtFSKdev_Change, the advanced demodulator
// dialog and the two lists that set the threshold lock. Captions land in
// model.panel; every procedure stores all of its fields or none.
#pragma once

#include <optional>
#include <string>

#include "kxr8853/dialogs.h"
#include "kxr8853/modulation.h"
#include "kxr8859/model.h"

namespace kxr8859 {

using kxr8853::DataRateResult;
using kxr8853::DeviationResult;

// Main.txtDatarate_Change on model.panel.dataRate. A text of more than five
// characters, empty, not a number, negative, or reading as 0 or above 385
// changes nothing. A rate whose fields do not fit is refused with a message.
DataRateResult dataRateChange(kxr8853::Model& model);

// The refusal the data-rate box's present text meets, without storing
// anything: nothing when the rate is accepted or is no rate to act on. The
// settings export and the link writer refuse while there is one.
std::optional<Message> dataRateRefusal(const kxr8853::Model& model);

// Main.TxtFSKdev_Change on model.panel.deviation; always ends with
// AssembleRegisters except after the code refusal.
DeviationResult deviationChange(kxr8853::Model& model);

// What the modulation list's one entry shows on the front panel.
struct ModulationView {
    std::string frameCaption;  // FrFSK
    bool fskPowerVisible = false;
    bool deviationVisible = false, deviationEnabled = false;
    bool actualVisible = false;  // Label26, Label28, Lblfskdev
    bool dataRateEnabled = false;
    bool demodBwVisible = true;  // Label25 and lblDemodBW
    bool rxClkVisible = false;   // Label10 and lblRxCLK
};
struct ModulationResult {
    Messages messages;
    bool acted = false;  // entry 0 ("FSK")
    ModulationView view;
};
// Main cmbModulation Click; AssembleRegisters for any index.
ModulationResult chooseModulation(kxr8853::Model& model, int index);

// Main cmbDemod Click: 0 linear, 1 correlator (the data rate again).
Messages chooseDemodulator(kxr8853::Model& model, int index);

// ---------------------------------------------------------------- frmDemod

// The dialog's texts are the KXR8853 program's; lockModeIndex is -1 when no
// entry matches, and lblT4Frequency stays empty while the setting is 0.
using kxr8853::DemodLoad;
// frmDemod.Form_Load: clears R6 bit 29 and runs the discriminator box's
// handler with the setting the actual deviation keeps; does not assemble.
DemodLoad demodOnLoad(kxr8853::Model& model, const ThresholdLock& lock);

// frmDemod txtDemodBW LostFocus, then AssembleRegisters.
kxr8853::DemodBandwidth demodBandwidthChange(kxr8853::Model& model, const std::string& text);

// The lock-mode list's entry for a threshold lock; -1 when none matches.
int lockModeIndexFor(const ThresholdLock& lock);
// frmDemod cmbLockmode LostFocus: entry i gives the sum i x 2^23.
bool lockModeChange(kxr8853::Model& model, ThresholdLock& lock, int index);

// ---------------------------------------------------------------- frmSWD

// The sync-word dialog's load, its mode list taken from the lock's
// double-precision part ("Off", "SWD On - Free Running", "SWD On - Lock Threshold").
kxr8853::SwdLoad swdOnLoad(kxr8853::Model& model, const ThresholdLock& lock);
// frmSWD cmbInterupt Click: the double-precision part 0, 2^24 or 3 x 2^23.
bool swdModeClick(kxr8853::Model& model, ThresholdLock& lock, int index);
// The front panel's sync-word state caption after the dialog, then AssembleRegisters.
std::optional<std::string> swdReturn(kxr8853::Model& model, const ThresholdLock& lock);

}  // namespace kxr8859
