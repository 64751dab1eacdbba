#include "curves/arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "tolerance/tolerance.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values are converted a block at a time through a buffer of this many, so
// no array as large as the input is ever made.
constexpr std::size_t kBlock = 4096;

// The words of curves/curve_text.h, for what only the tables decide: a
// value as its text, a range's ends at the curve's resolution.
std::string Figure(double x, int decimals) { return NumberToText(RoundHalfEven(x, decimals).value_or(x)); }

// A value as the messages show it; NumberToText takes finite numbers only.
std::string ValueText(double x) {
    if (std::isfinite(x)) return NumberToText(x);
    return std::isnan(x) ? "nan" : x > 0.0 ? "inf" : "-inf";
}

std::string Outside(double value, std::string_view unit, bool below, double lowest, double highest,
                    const std::string& whose, int decimals) {
    const std::string u(unit);
    return ValueText(value) + " " + u + " lies " + (below ? "below " : "above ") + whose + "'s range, " +
           Figure(lowest, decimals) + " to " + Figure(highest, decimals) + " " + u;
}

// Why temperature t has no figure: curve_text's words, which take finite
// numbers; an infinite one lies beyond an end.
std::string NoValue(const Curve& curve, double t, const CurveUnits& units, double junction) {
    if (std::isfinite(t)) return CurveValue(curve, t, units, junction).reason;
    const TemperatureRange r = curve.range();
    return Outside(t, UnitSymbol(units.temperature), t < 0.0, FromCelsius(r.lowest, units.temperature),
                   FromCelsius(r.highest, units.temperature), curve.name(), curve.resolution().temperatureDecimals);
}

// Why reading x has no temperature by the exact inverse; the same.
std::string NoTemperature(const Curve& curve, double x, const CurveUnits& units, double junction) {
    if (std::isfinite(x)) return CurveTemperature(curve, x, units, junction).reason;
    const TemperatureRange r = curve.range();
    const double scale = curve.quantity() == Quantity::Emf && units.emf == EmfScale::Millivolt ? 1000.0 : 1.0;
    const double atLowest = Reading(curve, r.lowest, junction) / scale;
    const double atHighest = Reading(curve, r.highest, junction) / scale;
    return Outside(x, ValueUnit(curve, units), x < 0.0, std::min(atLowest, atHighest), std::max(atLowest, atHighest),
                   curve.name(), ValueDecimals(curve, units));
}

bool IsEmf(const Curve& curve) { return curve.quantity() == Quantity::Emf; }

// A temperature this close past an end of the range, as converting units
// leaves one, is that end: as the command line takes it for a profile.
constexpr double kEndSlack = 1e-9;

// Without a branch (& for &&), so that a block's loop is vectorised.
double OnRange(double celsius, const TemperatureRange& r) {
    const double low = ((celsius < r.lowest) & (celsius >= r.lowest - kEndSlack)) ? r.lowest : celsius;
    return ((low > r.highest) & (low <= r.highest + kEndSlack)) ? r.highest : low;
}

// How a reading relates to the curve's own value: value = reading * scale + offset.
struct ReadingScale {
    double scale = 1.0;   // 1000 for mV
    double offset = 0.0;  // E(junction)
    bool compensated = false;
};

ReadingScale ScaleOf(const Curve& curve, const CurveUnits& units, double junction) {
    ReadingScale s;
    if (!IsEmf(curve)) return s;
    if (units.emf == EmfScale::Millivolt) s.scale = 1000.0;
    // E(junction) as the command line takes it off: a calibrated curve's
    // constant term too, so that the reading is E_cal(t) - E_cal(junction)
    // with the junction at 0 °C as well. The reference functions give 0
    // there, and nothing is added.
    s.offset = curve.JunctionValue(junction);
    s.compensated = junction != 0.0 || s.offset != 0.0;
    return s;
}

// The value a reading stands for, as the window forms it: an entry in mV
// times 1000, then E(junction) added.
double ValueOfReading(double x, const ReadingScale& s) {
    double v = s.scale == 1.0 ? x : x * s.scale;
    if (s.compensated) v = v + s.offset;
    return v;
}

// And back: a value less E(junction), in mV divided by 1000.
double ReadingOfValue(double v, const ReadingScale& s) {
    if (s.compensated) v = v - s.offset;
    return s.scale == 1.0 ? v : v / s.scale;
}

// Runs `convert` over blocks of the input (from index b) with a buffer for
// the values it transforms; then `fails(in, out)` on each input and its
// output says whether it failed, and the first that did is given back. Every
// block is converted, so that each output holds its figure or NaN. `stop` is
// asked between blocks.
template <typename Convert, typename Fails>
std::optional<std::size_t> InBlocks(std::span<const double> in, std::span<double> out, const StopAsked& stop,
                                    Convert convert, Fails fails) {
    std::vector<double> buffer(std::min(kBlock, in.size()));
    std::optional<std::size_t> failed;
    for (std::size_t b = 0; b < in.size(); b += kBlock) {
        if (b != 0 && stop && stop()) break;
        const std::size_t n = std::min(kBlock, in.size() - b);
        convert(b, in.subspan(b, n), std::span(buffer).first(n), out.subspan(b, n));
        if (failed) continue;
        // Failures are rare: a pass without a branch finds whether there is one.
        const double* x = in.data() + b;
        const double* y = out.data() + b;
        // (A double flag: the form the compiler vectorises.)
        double any = 0.0;
        for (std::size_t j = 0; j < n; ++j) any = fails(x[j], y[j]) ? 1.0 : any;
        if (any == 0.0) continue;
        for (std::size_t j = 0; j < n && !failed; ++j) {
            if (fails(x[j], y[j])) failed = b + j;
        }
    }
    return failed;
}

// A value with no figure (NaN out) where the input had one.
// (An object rather than a function, so that each loop inlines it.)
constexpr auto kLost = [](double in, double out) { return std::isnan(out) && !std::isnan(in); };

// The scale of each value: one for all, or each value's own junction.
struct Scales {
    Scales(const Curve& curve, const CurveUnits& units, const Junctions& junctions)
        : curve(curve), units(units), junctions(junctions), common(ScaleOf(curve, units, junctions.all)) {}
    ReadingScale at(std::size_t i) const {
        return junctions.each.empty() ? common : ScaleOf(curve, units, junctions.each[i]);
    }
    const Curve& curve;
    CurveUnits units;
    Junctions junctions;
    ReadingScale common;
};

// The table method's temperature as the conversion holds it: it passes
// through its text (15 significant digits) before anything rounds it.
double AsHeld(double celsius) {
    NumberText text;
    double readsAs = celsius;
    NumberToText(celsius, text, readsAs);
    return readsAs;
}

// Why the whole-degree tables give no temperature for reading x.
std::string NoTabulatedTemperature(SensorType sensor, double x, const CurveUnits& units, const ReadingScale& s) {
    const Curve& curve = BuiltInCurve(sensor);
    const std::string unit(ValueUnit(curve, units));
    const std::string whose = curve.name();
    const int decimals = ValueDecimals(curve, units);
    double lowest = 0.0;
    double highest = 0.0;
    if (IsThermocouple(sensor)) {
        const EmfSpan span = EmfSpanOf(sensor);
        lowest = ReadingOfValue(span.lowest, s);
        highest = ReadingOfValue(span.highest, s);
        const double v = ValueOfReading(x, s);
        if (const auto gap = EmfGapOf(sensor); gap && v >= gap->from && v < gap->below) {
            return ValueText(x) + " " + unit + " falls between " + whose + "'s two sets, which leave " +
                   Figure(ReadingOfValue(gap->from, s), decimals) + " to " +
                   Figure(ReadingOfValue(gap->below, s), decimals) + " " + unit + " without a temperature";
        }
    } else {
        const ResistanceSpan span = ResistanceSpanOf(sensor);
        lowest = span.lowest;
        highest = span.highest;
    }
    if (x < lowest || x > highest) return Outside(x, unit, x < lowest, lowest, highest, whose, decimals);
    return "no temperature for " + ValueText(x) + " " + unit + " on " + whose;
}

}  // namespace

std::optional<std::string> JunctionProblem(const Curve& curve, double junction, TemperatureUnit unit) {
    if (!IsEmf(curve) || junction == 0.0) return std::nullopt;
    // Wherever the wire's type allows, as the command line takes it.
    if (!std::isnan(curve.JunctionValue(junction))) return std::nullopt;
    const TemperatureRange r = curve.range();
    const int decimals = curve.resolution().temperatureDecimals;
    const std::string symbol(UnitSymbol(unit));
    return "the reference junction " + ValueText(FromCelsius(junction, unit)) + " " + symbol + " lies outside " +
           curve.name() + "'s range, " + Figure(FromCelsius(r.lowest, unit), decimals) + " to " +
           Figure(FromCelsius(r.highest, unit), decimals) + " " + symbol;
}

std::optional<ArrayFailure> ReadingsAt(const Curve& curve, std::span<const double> t, std::span<double> out,
                                       CurveUnits units, Junctions junction, const StopAsked& stop) {
    const Scales s(curve, units, junction);
    const TemperatureUnit unit = units.temperature;
    const TemperatureRange r = curve.range();
    // One junction that takes nothing off, and no change of scale: the
    // values are the readings.
    const bool asValues = junction.each.empty() && !s.common.compensated && s.common.scale == 1.0;
    const auto failed = InBlocks(
        t, out, stop,
        [&](std::size_t b, std::span<const double> in, std::span<double> celsius, std::span<double> values) {
            // °C apart: the loop with the unit's switch in it is not vectorised.
            if (unit == TemperatureUnit::Celsius) {
                for (std::size_t i = 0; i < in.size(); ++i) celsius[i] = OnRange(in[i], r);
            } else {
                for (std::size_t i = 0; i < in.size(); ++i) celsius[i] = OnRange(ToCelsius(in[i], unit), r);
            }
            curve.Values(celsius, values);
            if (asValues) return;
            for (std::size_t i = 0; i < in.size(); ++i) {
                if (!std::isnan(values[i])) values[i] = ReadingOfValue(values[i], s.at(b + i));
            }
        },
        kLost);
    if (!failed) return std::nullopt;
    return ArrayFailure{*failed, NoValue(curve, t[*failed], units, junction.at(*failed))};
}

std::optional<ArrayFailure> TemperaturesOfReadings(const Curve& curve, std::span<const double> x, std::span<double> out,
                                                   CurveUnits units, Junctions junction, const StopAsked& stop) {
    const Scales s(curve, units, junction);
    const TemperatureUnit unit = units.temperature;
    const auto failed = InBlocks(
        x, out, stop,
        [&](std::size_t b, std::span<const double> in, std::span<double> values, std::span<double> celsius) {
            for (std::size_t i = 0; i < in.size(); ++i) values[i] = ValueOfReading(in[i], s.at(b + i));
            curve.Temperatures(values, celsius);
            // NaN stays NaN.
            if (unit != TemperatureUnit::Celsius) {
                for (double& t : celsius) t = FromCelsius(t, unit);
            }
        },
        kLost);
    if (!failed) return std::nullopt;
    return ArrayFailure{*failed, NoTemperature(curve, x[*failed], units, junction.at(*failed))};
}

std::optional<ArrayFailure> TabulatedTemperaturesOf(SensorType sensor, std::span<const double> x, std::span<double> out,
                                                    CurveUnits units, Junctions junction, const StopAsked& stop) {
    const Curve& curve = BuiltInCurve(sensor);
    const Scales s(curve, units, junction);
    const TemperatureUnit unit = units.temperature;
    const bool thermocouple = IsThermocouple(sensor);
    const auto failed = InBlocks(
        x, out, stop,
        [&](std::size_t b, std::span<const double> in, std::span<double>, std::span<double> celsius) {
            for (std::size_t i = 0; i < in.size(); ++i) {
                const double v = ValueOfReading(in[i], s.at(b + i));
                std::optional<double> t;
                if (std::isfinite(v))
                    t = thermocouple ? TabulatedTemperature(sensor, v) : TabulatedRtdTemperature(sensor, v);
                celsius[i] = t ? FromCelsius(AsHeld(*t), unit) : kNaN;
            }
        },
        kLost);
    if (!failed) return std::nullopt;
    return ArrayFailure{*failed, NoTabulatedTemperature(sensor, x[*failed], units, s.at(*failed))};
}

std::optional<ArrayFailure> SlopesAt(const Curve& curve, std::span<const double> t, std::span<double> out,
                                     CurveUnits units, const StopAsked& stop) {
    const TemperatureUnit unit = units.temperature;
    const TemperatureRange r = curve.range();
    // Per degree of the unit: a Fahrenheit degree is 1/1.8 of a Celsius one.
    const double perDegree = unit == TemperatureUnit::Fahrenheit ? 1.8 : 1.0;
    const double scale = IsEmf(curve) && units.emf == EmfScale::Millivolt ? 1000.0 : 1.0;
    const auto failed = InBlocks(
        t, out, stop,
        [&](std::size_t, std::span<const double> in, std::span<double>, std::span<double> slopes) {
            for (std::size_t i = 0; i < in.size(); ++i) {
                const double c = OnRange(ToCelsius(in[i], unit), r);
                slopes[i] = c >= r.lowest && c <= r.highest ? curve.Slope(c) / scale / perDegree : kNaN;
            }
        },
        kLost);
    if (!failed) return std::nullopt;
    return ArrayFailure{*failed, NoValue(curve, t[*failed], units, 0.0)};
}

std::optional<ArrayFailure> TolerancesAt(SensorType sensor, std::string_view className, std::span<const double> t,
                                         std::span<double> out, TemperatureUnit unit, const StopAsked& stop) {
    const TemperatureRange r = RangeOf(sensor);
    // A deviation in °F is 1.8 times the one in °C; in K the same.
    const double scale = unit == TemperatureUnit::Fahrenheit ? 1.8 : 1.0;
    std::optional<std::size_t> failed;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i != 0 && i % kBlock == 0 && stop && stop()) break;
        const double c = OnRange(ToCelsius(t[i], unit), r);
        if (!(c >= r.lowest && c <= r.highest)) {
            out[i] = kNaN;
            if (!std::isnan(c) && !failed) failed = i;
            continue;
        }
        const std::optional<double> limit = Tolerance(sensor, className, c);
        out[i] = limit ? *limit * scale : kNaN;
    }
    if (!failed) return std::nullopt;
    return ArrayFailure{*failed,
                        CurveValue(BuiltInCurve(sensor), t[*failed], CurveUnits{unit, EmfScale::Microvolt}).reason};
}

void FormEveryTable() {
    for (const SensorType sensor : kAllSensors) {
        const Curve& curve = BuiltInCurve(sensor);
        const TemperatureRange r = curve.range();
        // Every degree's table is formed with the first value it serves, so
        // values across the range reach each; values past the ends, NaN and
        // infinities reach the reasons' own once-formed figures.
        constexpr std::size_t kSteps = 64;
        std::vector<double> t;
        for (std::size_t i = 0; i <= kSteps; ++i)
            t.push_back(r.lowest + (r.highest - r.lowest) * static_cast<double>(i) / kSteps);
        const std::vector<double> past{r.lowest - 1.0, r.highest + 1.0, kNaN, std::numeric_limits<double>::infinity()};
        std::vector<double> readings(t.size());
        std::vector<double> scratch(t.size());
        const CurveUnits units{TemperatureUnit::Celsius, EmfScale::Microvolt};
        const double junction = IsEmf(curve) ? r.highest : 0.0;
        ReadingsAt(curve, t, readings, units, 0.0);
        readings.insert(readings.end(), {-1e9, 1e9, -1.0, 0.0});
        scratch.resize(readings.size());
        TemperaturesOfReadings(curve, readings, scratch, units, 0.0);
        TabulatedTemperaturesOf(sensor, readings, scratch, units, 0.0);
        SlopesAt(curve, t, scratch, units);
        for (const std::string_view c : ClassesOf(sensor))
            TolerancesAt(sensor, c, t, scratch, TemperatureUnit::Celsius);
        for (const double x : past) {
            double y = 0.0;
            ReadingsAt(curve, std::span(&x, 1), std::span(&y, 1), units, junction);
            SlopesAt(curve, std::span(&x, 1), std::span(&y, 1), units);
            TolerancesAt(sensor, "", std::span(&x, 1), std::span(&y, 1), TemperatureUnit::Celsius);
        }
        for (const double x : readings) {
            double y = 0.0;
            TemperaturesOfReadings(curve, std::span(&x, 1), std::span(&y, 1), units, junction);
            TabulatedTemperaturesOf(sensor, std::span(&x, 1), std::span(&y, 1), units, junction);
        }
        JunctionProblem(curve, r.highest + 1.0, TemperatureUnit::Celsius);
    }
}

}  // namespace quelvarin
