/*
 * Describes the toy chip's registers and fields in one table, built on first use and shared by
 * later callers.
 */
#include "toyport/layout.h"

namespace toyport {

const kxeval::RegisterLayout& layout()
{
    static const kxeval::RegisterLayout l = [] {
        kxeval::RegisterLayout t;
        t.shape = {24, 2, 4};
        // Rows follow the order of Field.
        t.fields = {
            {"R0 divider field", 0, 2, 12, 0x123, kxeval::FieldKind::Int32},
            {"R0 mode field", 0, 14, 2, 1, kxeval::FieldKind::Int16},
            {"R1 power field", 1, 8, 6, 0x2A, kxeval::FieldKind::Int16},
        };
        return t;
    }();
    return l;
}

}  // namespace toyport
