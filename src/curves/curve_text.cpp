#include "curves/curve_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "explain/why_error.h"
#include "values/exact_figure.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// A temperature this close past a range's end (from converting units) is
// taken as the end.
constexpr double kEndSlack = 1e-9;

bool InMillivolts(const Curve& curve, CurveUnits units) {
    return curve.quantity() == Quantity::Emf && units.emf == EmfScale::Millivolt;
}

// A figure of a message: the resolution's decimals at most, no trailing zeros.
std::string Figure(double x, int decimals) { return NumberToText(RoundHalfEven(x, decimals).value_or(x)); }

std::string WithUnit(std::string_view figure, std::string_view unit) {
    std::string s(figure);
    if (!unit.empty()) {
        s += ' ';
        s += unit;
    }
    return s;
}

CurveResult Failed(std::string reason) { return {std::nullopt, "Error", std::move(reason)}; }

std::string RangeInUnit(const Curve& curve, TemperatureUnit unit) {
    const TemperatureRange r = curve.range();
    const int decimals = curve.resolution().temperatureDecimals;
    return Figure(FromCelsius(r.lowest, unit), decimals) + " to " +
           WithUnit(Figure(FromCelsius(r.highest, unit), decimals), UnitSymbol(unit));
}

std::string JunctionOutside(const Curve& curve, CurveUnits units, double junctionCelsius) {
    return "the reference junction " +
           WithUnit(Figure(FromCelsius(junctionCelsius, units.temperature), curve.resolution().temperatureDecimals),
                    UnitSymbol(units.temperature)) +
           " lies outside " + curve.name() + "'s range, " + RangeInUnit(curve, units.temperature);
}

CurveResult ToTemperature(const Curve& curve, double reading, std::string_view shown, CurveUnits units,
                          double junctionCelsius) {
    const bool millivolts = InMillivolts(curve, units);
    const double scale = millivolts ? 1000.0 : 1.0;
    const CurveInverse r = TemperatureOfReading(curve, reading * scale, junctionCelsius);
    if (r.celsius) {
        const double t = FromCelsius(*r.celsius, units.temperature);
        const int decimals = curve.resolution().temperatureDecimals;
        const double figure =
            NearTie(t, decimals, kRootSlack)
                ? InverseFigure(curve, t, units.temperature, decimals,
                                mpq_class(DecimalOf(reading) * (millivolts ? 1000 : 1)), junctionCelsius)
                : t;
        return {t, FixedText(figure, decimals), ""};
    }
    const std::string_view unit = ValueUnit(curve, units);
    const std::string value = WithUnit(shown, unit);
    switch (r.failure) {
        case CurveFailure::JunctionOutside: return Failed(JunctionOutside(curve, units, junctionCelsius));
        case CurveFailure::DoubleValued:
            return Failed(value + " lies where " + curve.name() +
                          " has two temperatures for each value (its curve falls before it rises)");
        case CurveFailure::BetweenSets:
            return Failed(value + " falls between two parts of " + curve.name() +
                          "'s curve that do not meet, where no temperature has that value");
        default: break;
    }
    const TemperatureRange range = curve.range();
    const double atLowest = Reading(curve, range.lowest, junctionCelsius) / scale;
    const double atHighest = Reading(curve, range.highest, junctionCelsius) / scale;
    const int decimals = ValueDecimals(curve, units);
    const bool below = reading < std::min(atLowest, atHighest);
    return Failed(value + " lies " + (below ? "below " : "above ") + curve.name() + "'s range, " +
                  Figure(std::min(atLowest, atHighest), decimals) + " to " +
                  WithUnit(Figure(std::max(atLowest, atHighest), decimals), unit));
}

CurveResult FromTemperature(const Curve& curve, double temperature, std::string_view shown, CurveUnits units,
                            double junctionCelsius) {
    const TemperatureRange range = curve.range();
    double celsius = ToCelsius(temperature, units.temperature);
    bool takenAsEnd = false;  // its exact twin is then the end's, not the entry's
    if (curve.EndsTakeHalfUnit()) {
        // Half a unit of the shown temperature, in the entry's own unit.
        const double half = 0.5 * std::pow(10.0, -curve.resolution().temperatureDecimals);
        const double lowest = FromCelsius(range.lowest, units.temperature);
        const double highest = FromCelsius(range.highest, units.temperature);
        if (temperature < lowest && temperature >= lowest - half) {
            celsius = range.lowest;
            takenAsEnd = true;
        }
        if (temperature > highest && temperature <= highest + half) {
            celsius = range.highest;
            takenAsEnd = true;
        }
    }
    if (celsius < range.lowest - kEndSlack || celsius > range.highest + kEndSlack) {
        return Failed(WithUnit(shown, UnitSymbol(units.temperature)) + " lies " +
                      (celsius < range.lowest ? "below " : "above ") + curve.name() + "'s range, " +
                      RangeInUnit(curve, units.temperature));
    }
    const bool atEnd = takenAsEnd || celsius < range.lowest || celsius > range.highest;
    celsius = std::clamp(celsius, range.lowest, range.highest);
    const double v = Reading(curve, celsius, junctionCelsius);
    if (std::isnan(v)) return Failed(JunctionOutside(curve, units, junctionCelsius));
    const bool millivolts = InMillivolts(curve, units);
    const double value = millivolts ? v / 1000.0 : v;
    return {value,
            FixedText(value, ValueDecimals(curve, units),
                      [&]() -> Exact {
                          const Exact t = atEnd ? Exact(DecimalOf(celsius))
                                                : CelsiusFrom(DecimalOf(temperature), units.temperature);
                          Exact e = ExactReading(curve, celsius, *t, junctionCelsius);
                          if (!e || !millivolts) return e;
                          return mpq_class(*e / 1000);
                      }),
            ""};
}

// The entry as a number, or why it is none.
std::optional<double> EntryNumber(std::string_view entry, std::string& reason) {
    const std::string_view text = Trim(entry);
    if (text.empty()) {
        reason = "no value to convert";
        return std::nullopt;
    }
    const auto x = TextToNumber(text);
    if (!x) reason = QuoteValue(text) + " is not a number";
    // No figure is that small: a subnormal number would only be echoed
    // back with the digits it lost.
    if (x && std::fpclassify(*x) == FP_SUBNORMAL) {
        reason = QuoteValue(text) + " lies below 1e-307 and is not 0: no figure is that small";
        return std::nullopt;
    }
    return x;
}

}  // namespace

std::string_view ValueUnit(const Curve& curve, CurveUnits units) {
    switch (curve.quantity()) {
        case Quantity::Emf: return UnitSymbol(units.emf);
        case Quantity::Resistance: return "\u03A9";
        case Quantity::Ratio: break;
    }
    return "";
}

int ValueDecimals(const Curve& curve, CurveUnits units) {
    return curve.resolution().valueDecimals + (InMillivolts(curve, units) ? 3 : 0);
}

std::string_view ValueCaption(const Curve& curve, CurveUnits units) {
    switch (curve.quantity()) {
        case Quantity::Emf: return units.emf == EmfScale::Millivolt ? "Millivolt" : "Microvolt";
        case Quantity::Resistance: return "Ohms";
        case Quantity::Ratio: break;
    }
    return "W";
}

std::string FixedText(double x, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    const double rounded = RoundHalfEven(x, decimals).value_or(x);
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, rounded);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, rounded);
    text.pop_back();
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

double InverseFigure(const Curve& curve, double t, TemperatureUnit unit, int decimals, const mpq_class& reading,
                     double junctionCelsius) {
    const double celsius = ToCelsius(t, unit);
    const double slope = curve.Slope(celsius);
    const auto figure = RoundRoot(
        t, decimals,
        [&](const mpq_class& half) -> Exact {
            const mpq_class c = *CelsiusFrom(half, unit);
            return ExactReading(curve, c.get_d(), c, junctionCelsius);
        },
        slope != 0.0 && std::isfinite(slope) ? Exact(reading) : Exact(), slope > 0.0);
    return figure.value_or(t);
}

Exact ExactDecimalRoot(const Curve& curve, double celsius, const mpq_class& reading, double junctionCelsius) {
    // The solver's root lies within kRootSlack of the true one: each decimal
    // that near, fewest decimals first, goes into the exact equation.
    constexpr int kMostDecimals = 9;
    if (!(std::fabs(celsius) < 1e6)) return std::nullopt;  // past any sensor: none sought
    mpz_class ten = 1;
    double scale = 1.0;
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals, ten *= 10, scale *= 10.0) {
        const auto first = static_cast<long long>(std::ceil((celsius - kRootSlack) * scale));
        const auto last = static_cast<long long>(std::floor((celsius + kRootSlack) * scale));
        for (long long n = first; n <= last; ++n) {
            if (decimals > 0 && n % 10 == 0) continue;  // tried with fewer decimals
            mpq_class t(mpz_class(static_cast<long>(n)), ten);
            t.canonicalize();
            const Exact at = ExactReading(curve, t.get_d(), t, junctionCelsius);
            if (at && cmp(*at, reading) == 0) return t;
        }
    }
    return std::nullopt;
}

CurveResult CurveTemperature(const Curve& curve, double reading, CurveUnits units, double junctionCelsius) {
    return ToTemperature(curve, reading, NumberToText(reading), units, junctionCelsius);
}

CurveResult CurveValue(const Curve& curve, double temperature, CurveUnits units, double junctionCelsius) {
    return FromTemperature(curve, temperature, NumberToText(temperature), units, junctionCelsius);
}

CurveResult CurveTemperature(const Curve& curve, std::string_view entry, CurveUnits units, double junctionCelsius) {
    std::string reason;
    const auto x = EntryNumber(entry, reason);
    if (!x) return Failed(reason);
    return ToTemperature(curve, *x, Trim(entry), units, junctionCelsius);
}

CurveResult CurveValue(const Curve& curve, std::string_view entry, CurveUnits units, double junctionCelsius) {
    std::string reason;
    const auto x = EntryNumber(entry, reason);
    if (!x) return Failed(reason);
    return FromTemperature(curve, *x, Trim(entry), units, junctionCelsius);
}

WholeDegreeSpan WholeDegreesOf(const Curve& curve, TemperatureUnit unit) {
    const TemperatureRange r = curve.range();
    const double lowest = FromCelsius(r.lowest, unit);
    const double highest = FromCelsius(r.highest, unit);
    // A thermistor's range may reach far: whole degrees stop where int does.
    constexpr double kLimit = 2147483647.0;
    return {static_cast<int>(std::clamp(std::ceil(lowest - kEndSlack), -kLimit, kLimit)),
            static_cast<int>(std::clamp(std::floor(highest + kEndSlack), -kLimit, kLimit))};
}

}  // namespace quelvarin
