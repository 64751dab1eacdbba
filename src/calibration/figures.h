// How the calibration results round a figure: half to even, once, where it
// becomes text. Every figure of the results goes through Rounded, so the
// rounding rule is decided in one place.
#pragma once

#include <string>

namespace quelvarin::calibration {

// x with `decimals` decimals (0 to 15), halves to even, trailing zeros kept.
std::string Rounded(double x, int decimals);

// x to `digits` significant digits (1 to 15), through Rounded; "0" for 0.
std::string Significant(double x, int digits);

}  // namespace quelvarin::calibration
