#include "loop/uncertainty.h"

#include <cmath>
#include <cstdio>

#include "curves/curve_text.h"
#include "explain/why_error.h"
#include "loop/figures.h"
#include "loop/sensitivity.h"
#include "tolerance/tolerance.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// An uncertainty of a temperature in `unit` from one in °C: a degree
// Fahrenheit is 5/9 of one Celsius, a kelvin is one.
double InUnit(double celsius, TemperatureUnit unit) {
    return unit == TemperatureUnit::Fahrenheit ? celsius * 1.8 : celsius;
}

std::string Symbol(TemperatureUnit unit) { return std::string(UnitSymbol(unit)); }

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

ClassChoice BuiltInClass(SensorType sensor, std::string_view name) {
    const std::vector<std::string_view> classes = ClassesOf(sensor);
    if (classes.empty()) return {std::nullopt, "no tolerance class is published for " + SensorName(sensor)};
    const std::string_view typed = Trim(name);
    std::string choices;
    for (std::string_view c : classes) {
        if (SameLetters(c, typed) || (c.starts_with("Class ") && SameLetters(c.substr(6), typed))) {
            auto limit = [sensor, c](double celsius) { return Tolerance(sensor, c, celsius); };
            // constant + fraction · (|t| - offset) = deviation, for |t|.
            auto celsiusAt = [sensor, c](const mpq_class& deviation, double celsius) -> Exact {
                for (const ToleranceRow& r : ToleranceRowsOf(sensor)) {
                    if (r.className != c || celsius < r.lowest || celsius > r.highest) continue;
                    if (r.fraction == 0.0) return std::nullopt;
                    const mpq_class magnitude =
                        (deviation - DecimalOf(r.constant)) / DecimalOf(r.fraction) + DecimalOf(r.offset);
                    return celsius < 0.0 ? mpq_class(-magnitude) : magnitude;
                }
                return std::nullopt;
            };
            return {ClassTolerance{std::string(c), limit, celsiusAt}, ""};
        }
        choices += (choices.empty() ? "" : ", ") + std::string(c);
    }
    return {std::nullopt, SensorName(sensor) + " has no class " + QuoteValue(typed) + "; choose one of: " + choices};
}

std::string CurveFailureReason(const Curve& curve, CurveFailure failure, const std::string& valueText, double junction,
                               const Units& units) {
    const std::string name = curve.name();
    switch (failure) {
        case CurveFailure::Below:
        case CurveFailure::Above: {
            const TemperatureRange r = curve.range();
            auto end = [&](double t) {
                const double v = Reading(curve, t, junction);
                const double figure =
                    curve.quantity() == Quantity::Emf && units.emf == EmfScale::Millivolt ? v / 1000.0 : v;
                return NumberToText(RoundHalfEven(figure, units.emf == EmfScale::Millivolt ? 3 : 2).value_or(figure));
            };
            const std::string unit(ValueUnit(curve, units.emf));
            return valueText + " lies " + (failure == CurveFailure::Below ? "below " : "above ") + name + "'s range, " +
                   end(r.lowest) + " to " + end(r.highest) + (unit.empty() ? "" : " " + unit);
        }
        case CurveFailure::DoubleValued:
            return valueText + " lies where " + name + " has two temperatures for each value";
        case CurveFailure::BetweenSets:
            return valueText + " falls between " + name + "'s two sets, where no temperature has that value";
        case CurveFailure::JunctionOutside:
            return "the reference junction " +
                   NumberToText(RoundHalfEven(FromCelsius(junction, units.temperature), 2).value_or(0)) + " " +
                   Symbol(units.temperature) + " lies outside " + RangeText(curve, units.temperature);
        case CurveFailure::None: break;
    }
    return valueText + " has no temperature on " + name;
}

UncertaintyResult Uncertainty(const UncertaintySetup& setup) {
    const Curve& curve = *setup.curve;
    const Units& units = setup.units;
    const TemperatureUnit unit = units.temperature;
    const std::string valueUnit(ValueUnit(curve, units.emf));
    auto given = [](const std::string& text, double x) { return text.empty() ? GivenText(x) : text; };
    const std::string valueText = given(setup.readingText, setup.reading) + (valueUnit.empty() ? "" : " " + valueUnit);
    const bool emf = curve.quantity() == Quantity::Emf;
    const double junction = emf ? setup.junction : 0.0;

    if (setup.readingUncertainty && !(*setup.readingUncertainty >= 0.0)) {
        return {std::nullopt, "the uncertainty of the reading must not be negative", true};
    }
    if (setup.junctionUncertainty && !(*setup.junctionUncertainty >= 0.0)) {
        return {std::nullopt, "the uncertainty of the reference junction must not be negative", true};
    }
    if (setup.leadUncertainty && !(*setup.leadUncertainty >= 0.0)) {
        return {std::nullopt, "the uncertainty of a lead must not be negative", true};
    }
    if (!(setup.k > 0.0)) return {std::nullopt, "the coverage factor k must lie above 0", true};
    // What no sensor can give: a number that is not finite or is subnormal,
    // an uncertainty beyond the whole span the sensor reads over its range.
    auto absurd = [](double x) { return !std::isfinite(x) || std::fpclassify(x) == FP_SUBNORMAL; };
    if (absurd(setup.reading)) return {std::nullopt, "the reading " + valueText + " is no sensor's reading", true};
    if (!std::isfinite(setup.k)) return {std::nullopt, "the coverage factor k must be a finite number", true};
    {
        const TemperatureRange r = curve.range();
        const double span = std::fabs(curve.Value(r.highest) - curve.Value(r.lowest));
        if (setup.readingUncertainty) {
            const double u = ValueFromFigure(curve, *setup.readingUncertainty, units.emf);
            if (absurd(*setup.readingUncertainty) || !(u <= span)) {
                return {std::nullopt,
                        "the uncertainty of the reading, " + GivenText(*setup.readingUncertainty) +
                            (valueUnit.empty() ? "" : " " + valueUnit) + ", is larger than " + curve.name() +
                            "'s whole span of readings",
                        true};
            }
        }
        if (emf && setup.junctionUncertainty) {
            const double width = r.highest - r.lowest;
            const double u =
                unit == TemperatureUnit::Fahrenheit ? *setup.junctionUncertainty / 1.8 : *setup.junctionUncertainty;
            if (absurd(*setup.junctionUncertainty) || !(u <= width)) {
                return {std::nullopt,
                        "the uncertainty of the reference junction, " + GivenText(*setup.junctionUncertainty) + " " +
                            Symbol(unit) + ", is larger than " + curve.name() + "'s whole range",
                        true};
            }
        }
    }

    const CurveInverse inverse =
        TemperatureOfReading(curve, ValueFromFigure(curve, setup.reading, units.emf), junction);
    if (!inverse.celsius) {
        return {std::nullopt, CurveFailureReason(curve, inverse.failure, valueText, junction, units)};
    }
    const double t = *inverse.celsius;
    const double slope = curve.Slope(t);
    if (!(std::fabs(slope) > 0.0)) return {std::nullopt, "the sensitivity at " + valueText + " is 0"};

    // The reading exactly, in the curve's own unit (µV for an EMF in mV).
    const Exact exactReading = [&]() -> Exact {
        Exact q = setup.readingText.empty() ? Exact(DecimalOf(setup.reading))
                                            : DecimalOf(std::string_view(setup.readingText));
        if (q && emf && units.emf == EmfScale::Millivolt) *q *= 1000;
        return q;
    }();
    const int decimals = curve.resolution().temperatureDecimals;
    const double shownT = FromCelsius(t, unit);
    const double figure = exactReading && NearTie(shownT, decimals, kRootSlack)
                              ? InverseFigure(curve, shownT, unit, decimals, *exactReading, junction)
                              : shownT;

    UncertaintyBudget b;
    b.celsius = t;
    b.figure = figure;
    b.k = setup.k;
    b.kText = given(setup.kText, setup.k);
    b.unit = unit;
    b.temperatureDecimals = curve.resolution().temperatureDecimals;
    const std::string sensitivityUnit = SensitivityUnit(curve, units);
    if (setup.readingUncertainty) {
        // Summed in °C; S(t) is shown in the units the reading is given in.
        const double s = SensitivityIn(curve, t, units);
        const double perDegree = ValueFromFigure(curve, *setup.readingUncertainty, units.emf) / slope;
        const char* symbol = emf ? "u(E) = " : curve.quantity() == Quantity::Resistance ? "u(R) = " : "u(W) = ";
        b.contributions.push_back({symbol + given(setup.readingUncertaintyText, *setup.readingUncertainty) +
                                       (valueUnit.empty() ? "" : " " + valueUnit),
                                   "S(t) = " + SignificantText(s, kSensitivityDigits) + " " + sensitivityUnit,
                                   std::fabs(perDegree)});
    }
    if (setup.leadUncertainty && curve.quantity() == Quantity::Resistance) {
        const double s = SensitivityIn(curve, t, units);
        b.contributions.push_back(
            {"u(r) = " + GivenText(*setup.leadUncertainty) + " " + valueUnit + " per lead, 2 leads",
             "S(t) = " + SignificantText(s, kSensitivityDigits) + " " + sensitivityUnit,
             std::sqrt(2.0) * *setup.leadUncertainty / std::fabs(slope)});
    }
    if (emf && setup.junctionUncertainty) {
        const double ratio = curve.Slope(setup.junction) / slope;
        const double uTr =
            unit == TemperatureUnit::Fahrenheit ? *setup.junctionUncertainty / 1.8 : *setup.junctionUncertainty;
        b.contributions.push_back(
            {"u(Tr) = " + given(setup.junctionUncertaintyText, *setup.junctionUncertainty) + " " + Symbol(unit),
             "S(Tr)/S(t) = " + SignificantText(ratio, kSensitivityDigits), std::fabs(ratio * uTr)});
    }
    if (setup.tolerance) {
        const auto limit = setup.tolerance->limit(t);
        if (!limit) {
            return {std::nullopt, setup.tolerance->name + " of " + curve.name() + " has no tolerance at " +
                                      FixedText(figure, 2) + " " + Symbol(unit)};
        }
        // The deviation at the root: next to a half, the temperature where
        // the deviation is that half, put into the equation against the
        // exact reading, tells on which side the root lies.
        const double shownLimit = InUnit(*limit, unit);
        const bool fahrenheit = unit == TemperatureUnit::Fahrenheit;
        const bool rising = (slope > 0.0) == (t > 0.0);
        const auto limitFigure = RoundRoot(
            shownLimit, 2,
            [&](const mpq_class& half) -> Exact {
                if (!setup.tolerance->celsiusAt) return std::nullopt;
                const Exact at = setup.tolerance->celsiusAt(fahrenheit ? mpq_class(half * mpq_class(5, 9)) : half, t);
                if (!at) return std::nullopt;
                return ExactReading(curve, at->get_d(), *at, junction);
            },
            exactReading, rising);
        b.contributions.push_back(
            {setup.tolerance->name + " \u00B1" + FixedText(limitFigure.value_or(shownLimit), 2) + " " + Symbol(unit),
             "rectangular, /\u221A3", *limit / std::sqrt(3.0)});
    }
    double sum = 0.0;
    for (const Contribution& c : b.contributions) sum += c.celsius * c.celsius;
    b.u = std::sqrt(sum);
    b.expanded = b.k * b.u;
    if (!std::isfinite(b.u) || !std::isfinite(b.expanded)) {
        return {std::nullopt, "the uncertainty of " + valueText + " comes to no finite number", true};
    }
    return {std::move(b), "", false};
}

std::string UncertaintyText(double x) {
    constexpr int kDigits = 2;
    if (x == 0.0 || !std::isfinite(x)) return NumberToText(x);
    // The decimals two significant digits need; rounding up to the next
    // power of ten (0.0996 to 0.10) needs one fewer.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    if (exponent >= kDigits) {
        // 123.4 is 120: the digits beyond the second are zeros.
        const double scale = std::pow(10.0, exponent - kDigits + 1);
        return NumberToText(std::nearbyint(x / scale) * scale);
    }
    int decimals = std::max(0, kDigits - 1 - exponent);
    const auto rounded = RoundHalfEven(x, decimals);
    if (rounded && decimals > 0 && std::fabs(*rounded) >= std::pow(10.0, exponent + 1)) --decimals;
    const double figure = RoundHalfEven(x, decimals).value_or(x);
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, figure);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, figure);
    text.pop_back();
    return text;
}

std::vector<std::string> UncertaintyLines(const UncertaintyBudget& b) {
    std::string symbol(" ");
    symbol += UnitSymbol(b.unit);
    auto u = [&](double celsius) { return UncertaintyText(InUnit(celsius, b.unit)) + symbol; };
    std::vector<std::string> lines;
    lines.push_back("t\t" + FixedText(b.figure.value_or(FromCelsius(b.celsius, b.unit)), b.temperatureDecimals) +
                    symbol);
    for (const Contribution& c : b.contributions) lines.push_back(c.source + "\t" + c.detail + "\t" + u(c.celsius));
    lines.push_back("u(t)\t" + u(b.u));
    lines.push_back("U = k\u00B7u, k = " + (b.kText.empty() ? GivenText(b.k) : b.kText) + "\t" + u(b.expanded));
    return lines;
}

}  // namespace quelvarin
