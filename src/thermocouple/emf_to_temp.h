// Thermocouple EMF to temperature by a whole-degree table of the reference
// function: an exact match gives the degree, otherwise the two neighbouring
// table values bracket the EMF and the temperature is interpolated linearly.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "thermocouple/coefficients.h"
#include "values/conversion_fields.h"

namespace quelvarin {

// A range of whole degrees, scanned upward with one set.
struct ScanRange {
    SetLabel set;
    int first;  // °C
    int last;   // °C, included
};

// The EMF test that admits a range: lo <= x < hi, or lo <= x <= hi.
struct RangeTest {
    double lo;  // µV
    double hi;  // µV
    bool hiIncluded;

    Cond admits(Num x) const { return x >= lo && (hiIncluded ? x <= hi : x < hi); }
};

struct GuardedRange {
    RangeTest test;
    ScanRange range;
};

inline constexpr std::size_t kMaxGuardedRanges = 3;

// A type's scan plan. With `otherwise`, the first guarded range is scanned when
// its test holds and `otherwise` when it does not. Without it, every guarded
// range whose test holds is scanned.
struct ScanPlan {
    SensorType type;
    std::array<GuardedRange, kMaxGuardedRanges> guarded;
    std::size_t guardedCount;
    std::optional<ScanRange> otherwise;

    std::span<const GuardedRange> ranges() const { return std::span(guarded).first(guardedCount); }
};

const ScanPlan& ScanPlanOf(SensorType type);

// The lowest and highest whole-microvolt table values of a type: the EMFs that
// EMF to temperature can convert lie between them (with the junction at 0 °C).
struct EmfSpan {
    double lowest;
    double highest;
};
EmfSpan EmfSpanOf(SensorType type);

// EMFs, in µV, that lie between two scan ranges whose tables do not meet
// (type D): from `from` up to, not including, `below`. None for the others.
struct EmfGap {
    double from;
    double below;
};
std::optional<EmfGap> EmfGapOf(SensorType type);

// The temperature the whole-degree tables give for an EMF in µV, unrounded:
// a close first guess for the exact inverse.
std::optional<double> TabulatedTemperature(SensorType type, double microvolts);

// The entry in txtMicrovolt plus E(Tr), in µV: what EMF to temperature looks
// up or solves for. No number for a non-number entry, a junction outside the
// type's range, or a sensor that is no thermocouple.
Num CompensatedEntry(const ConversionFields& f, const ConversionSelection& sel);

// E(Tr) of the reference junction in µV, or none when Tr lies outside the
// type's range; 0 when the junction is at 0 °C.
std::optional<double> JunctionEmf(const ConversionSelection& sel);

// The first degree of `range` that EMF to temperature searches for x, in µV.
// Type B's E falls below 0 µV after 0 °C and rises through it again near
// 42 °C; an EMF above 0 µV has its one temperature past that dip, so the
// degrees inside it are never searched for it. Elsewhere range.first.
int SearchedFrom(const ScanRange& range, Num x);

// The whole-microvolt table value of `set` at whole degree t, as text.
std::string TabulatedText(const CoefficientSet& set, int t);

// EMF in µV in txtMicrovolt to temperature in txtResult. With a reference
// junction at Tr, the entry is what a meter reads and E(Tr) is added to it
// before the search. The table of every scan range is computed once, on first
// use; the match and the brackets are then found by search instead of
// evaluating the polynomials again.
void ConvertMVToTemp(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
