// Number helpers every program's calculations share: reading a box as the
// user typed it and showing numbers (singles with the digits they show).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kxeval {

// A box text as the user typed it (the user's decimal separator); nothing
// when it is not a finite number.
std::optional<double> readBox(std::string_view text);

// A value as it reads back from a text that Format produced.
double readFormatted(const std::string& text);

// x as a single, or fallback when it is beyond single precision.
float toSingleOr(double x, float fallback);

// The decimal value a single shows (at most 7 significant digits).
double singleAsDecimal(float x);

// Format(x, mask), never throwing (non-finite values give an empty text).
std::string fmt(double x, std::string_view mask);
// Format of a single: the mask rounds the digits the single shows.
std::string fmtSingle(float x, std::string_view mask);

}  // namespace kxeval
