#include "rtd/platinum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "values/degree_table.h"
#include "values/exact_figure.h"
#include "values/once.h"
#include "values/solve.h"

namespace quelvarin {

namespace {

// IEC 60751: A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12; B and C are applied
// by subtracting their magnitudes.
const double kA = std::pow(10.0, -3) * 3.9083;
const double kB = std::pow(10.0, -7) * 5.775;
const double kC = std::pow(10.0, -12) * 4.183;

// The same coefficients as their decimals, for the exact twin of R(t).
const mpq_class& ExactCoefficient(int which) {
    static const mpq_class a = *DecimalOf("39083e-7");
    static const mpq_class b = *DecimalOf("5775e-10");
    static const mpq_class c = *DecimalOf("4183e-15");
    return which == 0 ? a : which == 1 ? b : c;
}

// The table value of whole degree i: the resistance in milliohms as its text reads.
double TableValue(int i, bool belowZero, int k) {
    return *TextToNumber(NumberToText((Resistance(static_cast<double>(i), belowZero, k) * 1000.0).value()));
}

// Tables for each platinum sensor, below and above 0 °C, computed once.
constexpr std::size_t kRtdCount = kSensorCount - kThermocoupleCount;

const DegreeTable& TableOf(SensorType sensor, bool belowZero) {
    static std::array<Once, 2 * kRtdCount> once;
    static std::array<DegreeTable, 2 * kRtdCount> tables;
    const int k = SensorFactor(sensor);
    const std::size_t i = (static_cast<std::size_t>(sensor) - kThermocoupleCount) * 2 + (belowZero ? 0 : 1);
    once[i].Run([&] {
        tables[i] = Tabulate(belowZero ? kRtdLowest : 0, belowZero ? 0 : kRtdHighest,
                             [&](int t) { return TableValue(t, belowZero, k); });
    });
    return tables[i];
}

}  // namespace

Num ResistanceRatio(Num t, bool belowZeroForm) {
    // t² as the product, the double nearest to the square (see Square).
    const Num linear = (t * kA + 1.0) - (t * t) * kB;
    if (!belowZeroForm) return linear;
    return linear - Pow(t, 3) * ((t - 100.0) * kC);
}

void ResistanceRatiosAbove(std::span<const double> t, std::span<double> out) {
    // ResistanceRatio's operations, in one pass the compiler vectorises.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double x = t[i];
        out[i] = (x * kA + 1.0) - (x * x) * kB;
    }
}

double ResistanceRatioSlope(double t, bool belowZeroForm) {
    return kA - 2.0 * kB * t - (belowZeroForm ? kC * (4.0 * t * t * t - 300.0 * t * t) : 0.0);
}

Exact ExactResistanceRatio(const mpq_class& t, bool belowZeroForm) {
    mpq_class w = 1 + ExactCoefficient(0) * t - ExactCoefficient(1) * t * t;
    if (belowZeroForm) w -= ExactCoefficient(2) * t * t * t * (t - 100);
    return w;
}

Exact ExactResistanceRatioSlope(const mpq_class& t, bool belowZeroForm) {
    mpq_class slope = ExactCoefficient(0) - 2 * ExactCoefficient(1) * t;
    if (belowZeroForm) slope -= ExactCoefficient(2) * (4 * t * t * t - 300 * t * t);
    return slope;
}

Num Resistance(Num t, bool belowZeroForm, int k) {
    Num ohms = ResistanceRatio(t, belowZeroForm) * 100.0;
    if (k != 1) ohms = ohms * static_cast<double>(k);
    // Near a half of the last decimal the binary product cannot tell a
    // decimal tie, which rounds half to even, from a figure beside it.
    return RoundFigure(ohms, 2, [&]() -> Exact {
        const Exact w = ExactResistanceRatio(DecimalOf(t.value()), belowZeroForm);
        return mpq_class(*w * 100 * k);
    });
}

int SensorFactor(SensorType sensor) {
    switch (sensor) {
        case SensorType::PT200: return 2;
        case SensorType::PT500: return 5;
        case SensorType::PT1000: return 10;
        default: return 1;
    }
}

ResistanceSpan ResistanceSpanOf(SensorType sensor) {
    static const auto spans = [] {
        std::array<ResistanceSpan, kRtdCount> all{};
        for (std::size_t i = 0; i < kRtdCount; ++i) {
            const int k = SensorFactor(static_cast<SensorType>(kThermocoupleCount + i));
            all[i] = {Resistance(static_cast<double>(kRtdLowest), true, k).value(),
                      Resistance(static_cast<double>(kRtdHighest), false, k).value()};
        }
        return all;
    }();
    return spans[static_cast<std::size_t>(sensor) - kThermocoupleCount];
}

namespace {

// The unrounded resistances at -200, 0 and 850 °C, once per sensor.
const std::array<double, 3>& UnroundedEnds(SensorType sensor) {
    static const auto ends = [] {
        std::array<std::array<double, 3>, kRtdCount> e{};
        for (std::size_t i = 0; i < kRtdCount; ++i) {
            const double r0 = 100.0 * SensorFactor(static_cast<SensorType>(kThermocoupleCount + i));
            e[i] = {ResistanceRatio(kRtdRange.lowest, true).value() * r0, r0,
                    ResistanceRatio(kRtdRange.highest, false).value() * r0};
        }
        return e;
    }();
    return ends[static_cast<std::size_t>(sensor) - kThermocoupleCount];
}

// Half a unit of the figures' last decimal, and the binary round-off of an
// entry read from its text.
constexpr double kHalfUnitOhms = 0.005 + 1e-9;

}  // namespace

ResistanceSpan AcceptedResistanceSpan(SensorType sensor) {
    const ResistanceSpan shown = ResistanceSpanOf(sensor);
    const auto& ends = UnroundedEnds(sensor);
    return {std::min(shown.lowest, ends[0] - kHalfUnitOhms), std::max(shown.highest, ends[2] + kHalfUnitOhms)};
}

std::optional<int> TabulatedRtdEnd(SensorType sensor, double ohms, double milliohms) {
    const bool below = milliohms < TableOf(sensor, true).values.front();
    if (!below && milliohms <= TableOf(sensor, false).values.back()) return std::nullopt;
    const ResistanceSpan accepted = AcceptedResistanceSpan(sensor);
    if (ohms < accepted.lowest || ohms > accepted.highest) return std::nullopt;
    return below ? kRtdLowest : kRtdHighest;
}

void ConvertTempToOhms(ConversionFields& f, const ConversionSelection& sel) {
    if (!(sel.optCent && !IsThermocouple(sel.sensor))) return;
    const int k = SensorFactor(sel.sensor);
    // Two test steps, each guarding its write step. No step writes the
    // entry, so one reading of it serves them all.
    const Num t = Read(f.txtResult);
    if ((t >= kRtdRange.lowest && t <= 0.0).met()) Assign(f.txtMicrovolt, Resistance(t, true, k));
    if ((t > 0.0 && t <= kRtdRange.highest).met()) Assign(f.txtMicrovolt, Resistance(t, false, k));
}

std::optional<double> ExactRtdTemperature(SensorType sensor, double ohms) {
    const int k = SensorFactor(sensor);
    const double r0 = 100.0 * k;
    const bool belowZero = ohms < r0;
    auto r = [&](double t) { return ResistanceRatio(t, belowZero).value() * 100.0 * k; };
    auto slope = [&](double t) { return ResistanceRatioSlope(t, belowZero) * 100.0 * k; };
    const double lo = belowZero ? kRtdRange.lowest : 0.0;
    const double hi = belowZero ? 0.0 : kRtdRange.highest;
    const auto& end = UnroundedEnds(sensor);
    const double rlo = belowZero ? end[0] : end[1];
    const double rhi = belowZero ? end[1] : end[2];
    // A resistance beyond an end but accepted is that end.
    const ResistanceSpan span = AcceptedResistanceSpan(sensor);
    if (ohms < span.lowest || ohms > span.highest) return std::nullopt;
    if (ohms <= rlo) return lo;
    if (ohms >= rhi) return hi;
    return SolveInBracket([&](double t) { return r(t) - ohms; }, slope, lo, rlo - ohms, hi, rhi - ohms,
                          (ohms / r0 - 1.0) / kA, 1e-9);
}

void ConvertOhmsToTempExact(ConversionFields& f, const ConversionSelection& sel) {
    f.txtMV.clear();
    f.txtResult.clear();
    const std::string entry = f.txtMicrovolt.text();
    const Num x = Read(entry);
    if (!x.ok() || !(sel.optCent && !IsThermocouple(sel.sensor))) return;
    if (const auto t = ExactRtdTemperature(sel.sensor, x.value())) {
        f.unrounded = *t;
        // Next to a half, R at the half against the exact entry.
        const int k = SensorFactor(sel.sensor);
        const Exact target = NearTie(*t, 2, kRootSlack) ? DecimalOf(std::string_view(entry)) : Exact();
        Assign(f.txtResult, Num(RoundRoot(
                                *t, 2,
                                [&](const mpq_class& half) -> Exact {
                                    return mpq_class(*ExactResistanceRatio(half, half <= 0) * 100 * k);
                                },
                                target, true)));
    }
    Assign(f.txtMicrovolt, x);
}

namespace {

// What the whole-degree tables give for a resistance: the degree it matches
// exactly, or the temperature interpolated between its brackets (before it
// passes through any text); none when it has no brackets.
struct TableAnswer {
    std::optional<int> degree;
    Num interpolated;
    ExactRecipe exact;  // the interpolation's exact twin
};

std::optional<TableAnswer> LookUp(SensorType sensor, double ohms) {
    // The milliohms as their text reads.
    const Num x = Num(ohms) * 1000.0;
    if (!x.ok()) return std::nullopt;
    NumberText text;
    double readsAs = 0.0;
    NumberToText(x.value(), text, readsAs);
    const Num scaled = readsAs;
    const int k = SensorFactor(sensor);
    const bool belowZero = (k * kMilliohmsAtLowest <= scaled && scaled < k * kMilliohmsAtZero).value();
    const DegreeTable& table = TableOf(sensor, belowZero);

    // Table texts and the scaled entry's text are both as NumberToText writes
    // them, so they are equal exactly when their numbers are.
    const DegreeSearch found = Search(table, scaled.value(), kBracketMilliohms);
    // Beyond a table's end but within half a unit of the figure shown there.
    if (const auto end = TabulatedRtdEnd(sensor, ohms, scaled.value())) return TableAnswer{*end, {}, {}};
    if (found.match) return TableAnswer{table.degree(*found.match), {}, {}};
    if (!found.above || !found.below) return std::nullopt;
    const Num m1 = static_cast<double>(table.degree(*found.above));
    const Num m2 = static_cast<double>(table.degree(*found.below));
    const Num va = table.values[*found.above];
    const Num vb = table.values[*found.below];
    return TableAnswer{std::nullopt, Interpolate(scaled, m1, va, m2, vb),
                       InterpolationRecipe(scaled.value(), m1.value(), va.value(), m2.value(), vb.value())};
}

}  // namespace

std::optional<double> TabulatedRtdTemperature(SensorType sensor, double ohms) {
    const auto answer = LookUp(sensor, ohms);
    if (!answer) return std::nullopt;
    return answer->degree ? std::optional<double>(*answer->degree) : answer->interpolated.get();
}

void ConvertOhmsToTemp(ConversionFields& f, const ConversionSelection& sel) {
    f.txtMV.clear();
    f.txtResult.clear();
    // An entry that is not a number (nor is in milliohms) finds nothing and
    // stays as it was.
    const Num x = Read(f.txtMicrovolt);
    if (!(x * 1000.0).ok() || !(sel.optCent && !IsThermocouple(sel.sensor))) return;
    const auto answer = LookUp(sel.sensor, x.value());
    Num t;  // txtMV read once: the figure and the unit conversions share it
    if (answer) {
        if (answer->degree) {
            f.txtMV.set(WholeToText(*answer->degree));
            t = Read(f.txtMV);
        } else {
            t = AssignAndRead(f.txtMV, answer->interpolated);
        }
    }
    if (!f.txtMV.empty()) {
        f.unrounded = t.get();
        f.exact = answer->degree ? DecimalRecipe(*answer->degree) : answer->exact;
        Assign(f.txtResult, RoundFigure(t, 2, f.exact));
    }
    Assign(f.txtMicrovolt, x);  // the entry as read above
    f.txtMV.clear();
}

}  // namespace quelvarin
