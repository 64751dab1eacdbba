#include "thermocouple/exact_inverse.h"

#include <array>
#include <cmath>
#include <mutex>

#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "values/solve.h"

namespace quelvarin {

namespace {

constexpr double kTolerance = 1e-9;  // °C
// Sets of one type meet within this (µV); D's sets do not, by 7.6 µV.
constexpr double kJoinSlack = 0.01;

double SetEmf(const CoefficientSet& set, double t) {
    const double e = EvaluateSet(set, t);
    return set.unit == EmfUnit::Millivolt ? e * 1000.0 : e;
}

// Each set's EMF at the ends of its interval, computed once.
struct SetEnds {
    double low;
    double high;
};
const std::array<SetEnds, kSetCount>& Ends() {
    static std::array<SetEnds, kSetCount> ends;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < kSetCount; ++i) {
            const CoefficientSet& set = GetSet(static_cast<SetLabel>(i));
            ends[static_cast<std::size_t>(i)] = {SetEmf(set, set.lower), SetEmf(set, set.upper)};
        }
    });
    return ends;
}

}  // namespace

InverseResult ExactTemperature(SensorType type, double x) {
    const auto sets = SetsOf(type);
    // Type B falls from 0 µV at 0 °C and rises through 0 µV again near 42 °C.
    if (type == SensorType::B && x <= 0.0) return {std::nullopt, InverseFailure::DoubleValued};
    const auto& ends = Ends();
    const SetEnds& first = ends[static_cast<std::size_t>(sets.front())];
    const SetEnds& last = ends[static_cast<std::size_t>(sets.back())];
    if (x < first.low || x > last.high) return {std::nullopt, InverseFailure::Outside};
    const std::optional<double> guess = TabulatedTemperature(type, x);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const CoefficientSet& set = GetSet(sets[i]);
        const SetEnds& e = ends[static_cast<std::size_t>(sets[i])];
        if (x >= e.low && x <= e.high) {
            const double scale = set.unit == EmfUnit::Millivolt ? 1000.0 : 1.0;
            const auto t = SolveInBracket(
                [&](double t) { return SetEmf(set, t) - x; }, [&](double t) { return EvaluateSlope(set, t) * scale; },
                set.lower, e.low - x, set.upper, e.high - x, guess.value_or(0.5 * (set.lower + set.upper)), kTolerance);
            if (t) return {*t, InverseFailure::None};
        }
        // Between this set's end and the next one's start.
        if (i + 1 < sets.size() && x > e.high && x < ends[static_cast<std::size_t>(sets[i + 1])].low) {
            if (ends[static_cast<std::size_t>(sets[i + 1])].low - e.high < kJoinSlack) return {set.upper, {}};
            return {std::nullopt, InverseFailure::BetweenSets};
        }
    }
    return {std::nullopt, InverseFailure::Outside};
}

void ConvertMVToTempExact(ConversionFields& f, const ConversionSelection& sel) {
    const Num x = CompensatedEntry(f, sel);
    if (!x.ok()) return;
    InverseResult r = ExactTemperature(sel.sensor, x.value());
    const EmfSpan ends = ReferenceEmfEnds(sel.sensor);
    if (r.failure == InverseFailure::Outside && (x.value() < ends.lowest || x.value() > ends.highest)) {
        // A figure shown for a range's end (or the table's end value) reads as that end.
        const auto accepted = AcceptedEmfSpan(sel, f.txtMicrovolt.capacity());
        if (accepted && x.value() >= accepted->lowest && x.value() <= accepted->highest) {
            const TemperatureRange range = RangeOf(sel.sensor);
            r.celsius = x.value() < ends.lowest ? range.lowest : range.highest;
        }
    }
    if (r.failure == InverseFailure::BetweenSets) {
        // Type D: the figures shown where D1 ends and where D2 starts lie up to half a unit beyond them.
        const auto sets = SetsOf(sel.sensor);
        const std::size_t capacity = f.txtMicrovolt.capacity();
        for (std::size_t i = 0; i + 1 < sets.size(); ++i) {
            const double end = Ends()[static_cast<std::size_t>(sets[i])].high;
            const double start = Ends()[static_cast<std::size_t>(sets[i + 1])].low;
            if (x.value() <= end || x.value() >= start) continue;
            const auto endHalf = ShownHalfUnit(sel, end, capacity);
            const auto startHalf = ShownHalfUnit(sel, start, capacity);
            if (endHalf && x.value() <= end + *endHalf) {
                r.celsius = GetSet(sets[i]).upper;
            } else if (startHalf && x.value() >= start - *startHalf) {
                r.celsius = GetSet(sets[i + 1]).lower;
            }
        }
    }
    if (!r.celsius) return;
    f.unrounded = *r.celsius;
    Assign(f.txtResult, Round(*r.celsius, 2));
}

}  // namespace quelvarin
