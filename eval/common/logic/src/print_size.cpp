/*
 * Fits a form to the printable width without enlarging it, keeping its proportions: 800 by 600 on
 * a width of 400 gives 400 by 300.
 */
#include "kxeval/print_size.h"

#include <cmath>

#include "kx/conv.h"

namespace kxeval {

PrintSize printSize(double formWidth, double formHeight, double printableWidth)
{
    // Written as a negated test so that a NaN is turned away along with zero and negative sizes.
    if (!(formWidth > 0 && formHeight > 0 && printableWidth > 0))
        return {};
    if (printableWidth >= formWidth)
        return {std::lround(kx::Round(formWidth)), std::lround(kx::Round(formHeight))};
    return {std::lround(kx::Round(printableWidth)),
            std::lround(kx::Round(formHeight * printableWidth / formWidth))};
}

}  // namespace kxeval
