// How a transceiver's readback window shows an RSSI reading.
#pragma once

namespace kxtrx {

// The lines a readback window shows under an RSSI reading: the LNA and filter
// gains and the ADC level, or the gain correction and the ADC value.
enum class RssiLines { GainsAndAdc, CorrectionAndValue };

}  // namespace kxtrx
