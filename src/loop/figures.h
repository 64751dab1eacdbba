// Figures as the loop check, the sensitivity and the uncertainty budget print
// them: a double becomes text once, here, rounded half to even.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "curves/curve.h"
#include "curves/curve_text.h"  // FixedText
#include "values/units.h"

namespace quelvarin {

// x to `digits` significant digits in plain notation ("39.450", "0.39083",
// "0.0012346"), or d.dddde-XX when plain notation would need more than 15
// decimals. Zero is "0"; x must be finite.
std::string SignificantText(double x, int digits);

// The same, rounded by RoundFigure with the exact twin `exact` deciding next
// to a half (values/exact_figure.h).
template <class ExactTwin>
std::string SignificantText(double x, int digits, const ExactTwin& exact) {
    if (x == 0.0 || !std::isfinite(x)) return SignificantText(x, digits);
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    int decimals = std::max(0, digits - 1 - exponent);
    if (decimals > 15) return SignificantText(x, digits);
    // Rounding may carry into the next power of ten (9.99996 to 10.000): one
    // decimal fewer then keeps the digits significant.
    const double rounded = RoundFigure(x, decimals, exact).value_or(x);
    if (decimals > 0 && std::fabs(rounded) >= std::pow(10.0, exponent + 1)) --decimals;
    return FixedText(x, decimals, exact);
}

// A value the user gave, as the messages and headers repeat it: its
// shortest exact text ("5", "0.1", "19725.01").
std::string GivenText(double x);

// A temperature given in `unit`, in °C. One that lies within 1e-9 °C of an
// end of `range` is that end, so the ends typed in °F or K (-454 °F for type
// K) are inside; none when it lies outside.
std::optional<double> CelsiusInRange(double value, TemperatureUnit unit, TemperatureRange range);

// "type K's range, -270 to 1372 °C" with the ends in `unit`.
std::string RangeText(const Curve& curve, TemperatureUnit unit);

// The unit of a curve's value: "µV" or "mV" for EMF (by `emf`), "Ω", or ""
// for a resistance ratio.
std::string_view ValueUnit(const Curve& curve, EmfScale emf);

// A curve's value in µV (or its own unit) from a figure in `emf`.
double ValueFromFigure(const Curve& curve, double figure, EmfScale emf);

// Parses a number typed by hand: surrounding spaces are ignored and a single
// "," stands for the decimal point when there is no "."; the typographic
// minus reads as "-".
std::optional<double> ParseTypedNumber(std::string_view text);

}  // namespace quelvarin
