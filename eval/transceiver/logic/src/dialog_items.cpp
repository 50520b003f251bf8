/*
 * Supplies the fixed table of MUXOUT choices, each a short caption paired with a description that
 * may be empty.
 */
#include "kxtrx/dialog_items.h"

namespace kxtrx {

const std::array<MuxOption, kMuxCodes>& muxOptions()
{
    // Built once, on the first call; more than kMuxCodes entries would not compile, while fewer
    // would leave default ones at the end.
    static const std::array<MuxOption, kMuxCodes> options{{
        {"Regulator Ready", "Regulator has powered up"},
        {"End of Cal", "Fine IF Filter Cal is complete"},
        {"Digital Lock Detect", "PLL has locked"},
        {"RSSI Ready", "RSSI signal has settled. An RSSI readback may be performed"},
        {"Tx_Rx", "Gives the status of the Tx_Rx bit in Register 0 "},
        {"Logic Zero", ""},
        {"Tristate", ""},
        {"Logic One", ""},
    }};
    return options;
}

}  // namespace kxtrx
