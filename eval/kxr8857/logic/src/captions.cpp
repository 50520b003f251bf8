#include "kxr8857/captions.h"

namespace kxr8857 {

bool hasCaption(int reg) { return (reg >= 0 && reg <= 6) || (reg >= 9 && reg <= 13) || reg == 15; }

void assembleWords(const kxeval::FieldSet& fields, bool r6FineCal, RegisterDisplay& display,
                   std::uint8_t& selector)
{
    assembleWords(fields, kAssemblyOrder, r6FineCal, display, selector);
}

void assembleWords(const kxeval::FieldSet& fields, std::span<const int> order, bool r6FineCal,
                   RegisterDisplay& display, std::uint8_t& selector)
{
    const std::uint32_t changed = kxeval::assembleWords(fields, order, 1u << 15, display, selector);
    // The fine calibration reads R5's filter setting, so a new R6 needs R5 again.
    if ((changed & (1u << 6)) && r6FineCal)
        display.captions[5].pending = true;
}

}  // namespace kxr8857
