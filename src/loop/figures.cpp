#include "loop/figures.h"

#include <cmath>
#include <cstdio>

#include "values/text_number.h"

namespace quelvarin {

namespace {

// Within this of a range's end a temperature converted from °F or K is the
// end itself: the conversion's rounding, not the user's figure.
constexpr double kEndSlack = 1e-9;

}  // namespace

std::string SignificantText(double x, int digits) {
    if (x == 0.0) return "0";
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    int decimals = std::max(0, digits - 1 - exponent);
    if (decimals > 15) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
        return text;
    }
    // Rounding may carry into the next power of ten (9.99996 to 10.000): one
    // decimal fewer then keeps the digits significant.
    const double rounded = RoundHalfEven(x, decimals).value_or(x);
    if (decimals > 0 && std::fabs(rounded) >= std::pow(10.0, exponent + 1)) --decimals;
    return FixedText(x, decimals);
}

std::string GivenText(double x) { return NumberToText(x == 0.0 ? 0.0 : x); }

std::optional<double> CelsiusInRange(double value, TemperatureUnit unit, TemperatureRange range) {
    const double celsius = ToCelsius(value, unit);
    if (!(celsius >= range.lowest - kEndSlack && celsius <= range.highest + kEndSlack)) return std::nullopt;
    if (celsius < range.lowest) return range.lowest;
    if (celsius > range.highest) return range.highest;
    return celsius;
}

std::string RangeText(const Curve& curve, TemperatureUnit unit) {
    const TemperatureRange r = curve.range();
    auto end = [unit](double celsius) {
        return NumberToText(RoundHalfEven(FromCelsius(celsius, unit), 2).value_or(0));
    };
    return curve.name() + "'s range, " + end(r.lowest) + " to " + end(r.highest) + " " + std::string(UnitSymbol(unit));
}

std::string_view ValueUnit(const Curve& curve, EmfScale emf) {
    switch (curve.quantity()) {
        case Quantity::Emf: return UnitSymbol(emf);
        case Quantity::Resistance: return "\u03A9";
        case Quantity::Ratio: break;
    }
    return "";
}

double ValueFromFigure(const Curve& curve, double figure, EmfScale emf) {
    return curve.quantity() == Quantity::Emf && emf == EmfScale::Millivolt ? figure * 1000.0 : figure;
}

std::optional<double> ParseTypedNumber(std::string_view text) {
    std::string s(Trim(text));
    constexpr std::string_view kTypographicMinus = "\u2212";
    if (s.starts_with(kTypographicMinus)) s.replace(0, kTypographicMinus.size(), "-");
    if (const auto comma = s.find(',');
        comma != std::string::npos && s.find(',', comma + 1) == std::string::npos && s.find('.') == std::string::npos) {
        s[comma] = '.';
    }
    return TextToNumber(s);
}

}  // namespace quelvarin
