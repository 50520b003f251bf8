// Modulation, data rate and deviation: the front panel's modulation list, the
// demodulator list, the PA sliders, Main.txtDatarate_Change and
// Main.TxtFSKdev_Change. Captions land in model.panel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kxr8853/model.h"

namespace kxr8853 {

struct DataRateResult {
    Messages messages;
    // The fields were worked out and stored (and the registers assembled);
    // false when the box was not a rate to act on or the rate was refused.
    bool calculated = false;
};

// Main.txtDatarate_Change on model.panel.dataRate.
DataRateResult dataRateChange(Model& model);

struct DeviationResult {
    Messages messages;
    bool calculated = false;  // the actual deviation was worked out again
};

// Main.TxtFSKdev_Change on model.panel.deviation. The R2 deviation field takes
// the code only in FSK: in the other modulations it holds the ASK low level or
// the Gaussian divider, which the deviation box leaves alone. Always ends
// with AssembleRegisters.
DeviationResult deviationChange(Model& model);

// The correlator's K bits and the discriminator for an actual deviation:
// K = CInt(200 / deviation), discriminator = CInt(demod clock x 10^6 x K / 800000).
struct Discriminator {
    std::int32_t k = 0;
    std::int32_t value = 0;
};
// Nothing when the deviation is not above 0 or K does not fit a whole number.
std::optional<Discriminator> discriminatorFor(float actualDeviationKHz, float demodClockMHz);

// The discriminator and, with the correlator, the K parity bits for an actual
// deviation, as writes (none when the deviation is not above 0).
std::vector<kxeval::FieldWrite> discriminatorWrites(const Model& model, float actualDeviationKHz,
                                                    float demodClockMHz);

// What the modulation list shows; the window sets its frames and controls by it.
struct ModulationView {
    std::string frameCaption;          // FrFSK's caption
    bool fskPowerVisible = false;      // FrFSKpower
    bool askVisible = false;           // FrASK
    std::optional<std::string> askCaption;
    bool deviationVisible = false;     // TxtFSKdev with "Desired Deviation "
    bool deviationEnabled = false;
    bool actualVisible = false;        // "Actual Deviation" and Lblfskdev
    bool dataRateEnabled = false;
    bool demodBwVisible = false;       // "DemodBW" and LbldemodBW
    bool rxClkVisible = false;         // "TxRx Clock" and lblRxCLK
    bool lowLevelVisible = false;      // the ASK low-level slider and its end labels
    std::optional<int> lowLevel;       // HScrollOOKfine1 (ASK)
    std::optional<std::string> lblPower0;
    std::optional<int> highLevel;      // HScrollASKFine1 (ASK, OOK, GOOK)
    std::optional<std::string> lblPower1;
};

struct ModulationResult {
    Messages messages;
    bool acted = false;  // false for an index outside the list
    ModulationView view;
};

// cmbModulation Click by list index (0 FSK, 1 GFSK, 2 ASK, 3 OOK, 4 GOOK).
// `gaussian` stands for the Gaussian dialog (shown modally, or its Calculate
// and Update during an import) and returns its messages.
ModulationResult chooseModulation(Model& model, int index, const std::function<Messages()>& gaussian);

// cmbDemod Click: 0 linear, 1 correlator (runs the data rate), 2 ASK.
Messages chooseDemodulator(Model& model, int index);

// The PA sliders (0-63): the field, "Setting " & Str(value), AssembleRegisters.
enum class PaSlider { FskPower, AskHigh, AskLow };
struct SliderResult {
    Messages messages;
    std::optional<std::string> caption;
};
SliderResult paSliderChange(Model& model, PaSlider slider, int value);

}  // namespace kxr8853
