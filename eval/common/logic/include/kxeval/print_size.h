// The size of a window printed on a page ("Print This Form").
#pragma once

namespace kxeval {

// ---- printing the front panel: its size on the page, in the page's units.
// Scaled down to the printable width when wider, never up; a zero or negative
// size gives 0 x 0 (nothing to draw).
struct PrintSize {
    long width = 0;
    long height = 0;
    friend bool operator==(const PrintSize&, const PrintSize&) = default;
};
PrintSize printSize(double formWidth, double formHeight, double printableWidth);

}  // namespace kxeval
