// How the calibration results round a figure: half to even, once, where it
// becomes text. Every figure of the results goes through Rounded, so the
// rounding rule is decided in one place.
#pragma once

#include <string>

#include "curves/curve_text.h"  // FixedText

namespace quelvarin::calibration {

// x with `decimals` decimals (0 to 15), halves to even, trailing zeros kept.
std::string Rounded(double x, int decimals);

// The same, on the exact value `exact()` (values/exact_figure.h) next to a half.
template <class ExactTwin>
std::string Rounded(double x, int decimals, const ExactTwin& exact) {
    return FixedText(x, decimals, exact);
}

// x to `digits` significant digits (1 to 15), through Rounded; "0" for 0.
std::string Significant(double x, int digits);

}  // namespace quelvarin::calibration
