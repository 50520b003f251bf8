/*
 * Holds the fixed choice texts of the receiver dialogs, one function per list; each builds its
 * vector on the first call and then returns that same read-only object by reference, so callers
 * share it without copying.
 */
#include "kxtrx/receiver_items.h"

namespace kxtrx {

const std::vector<std::string>& agcModeItems()
{
    static const std::vector<std::string> items{"Auto", "Manual", "Freeze"};
    return items;
}

const std::vector<std::string>& agcGainItems()
{
    static const std::vector<std::string> items{"Low", "Medium", "High"};
    return items;
}

const std::vector<std::string>& swdModeItems()
{
    static const std::vector<std::string> items{"Interupt Pin Low", "Int High after Syncword",
                                                "Int High after sync for DPL Bytes", "Int Pin High"};
    return items;
}

const std::vector<std::string>& syncLengthItems()
{
    // Lengths rise by 4 bits per entry from 12, so index 2 reads 12 + 2 * 4 = 20 bits.
    static const std::vector<std::string> items{"12 Bits", "16 Bits", "20 Bits", "24 Bits"};
    return items;
}

const std::vector<std::string>& discriminatorItems()
{
    // The multiplier is the index plus one: index 0 reads 1x, index 3 reads 4x.
    static const std::vector<std::string> items{"Discrim B/W = 1x", "Discrim B/W = 2x", "Discrim B/W = 3x",
                                                "Discrim B/W = 4x"};
    return items;
}

const std::vector<std::string>& lockModeItems()
{
    static const std::vector<std::string> items{"Threshold Free Running", "Lock Threshold after next Syncw'd",
                                                "Lock Threshold after next Syncw'd for DPL Bytes",
                                                "Lock Threshold"};
    return items;
}

}  // namespace kxtrx
