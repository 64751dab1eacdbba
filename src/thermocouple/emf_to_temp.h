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

// E at the lowest and at the highest temperature of a type's range, in µV,
// unrounded.
EmfSpan ReferenceEmfEnds(SensorType type);

// The EMFs, in µV with E(Tr) added, that EMF to temperature takes for the
// selected type, by either method: from the farther of the lowest table
// value and E at the range's lowest temperature less half a unit of the
// figure temperature to EMF shows there (in the entry's unit, E(Tr) taken
// off), to the farther of the highest table value and E at the highest plus
// that half unit. So every figure temperature to EMF shows for the range's
// ends converts back, and an entry further out is refused. Type B's lower end
// is its table's, 0 µV: E falls below it just above 0 °C. None when the
// junction lies outside the type's range.
std::optional<EmfSpan> AcceptedEmfSpan(const ConversionSelection& sel, std::size_t capacity);

// Half a unit of the last decimal of the figure temperature to EMF shows for
// an EMF of `microvolts` (E(Tr) added), in µV, with the binary round-off of
// adding E(Tr) back; none when the junction lies outside the type's range.
std::optional<double> ShownHalfUnit(const ConversionSelection& sel, double microvolts, std::size_t capacity);

// The temperature the table method gives for an EMF x (E(Tr) added) beyond
// the ends of its tables but accepted: beyond the tables' span but within
// AcceptedEmfSpan, the range's end (above the last whole degree of a range
// that ends between degrees, R and S at 1768.1 °C, interpolated between that
// degree and the end); below type D's second table but above
// AcceptedEmfGap, the degree that table starts at. None for every other x.
std::optional<double> TabulatedEnd(const ConversionSelection& sel, double x, std::size_t capacity);

// Shows the temperature t of an EMF that is no whole-degree match: t passes
// through txtMV and shows rounded half to even to two decimals, its exact
// twin `exact` deciding next to a half (the decimal t writes, when none).
void ShowInterpolated(ConversionFields& f, Num t, const ExactRecipe& exact = {});

// EMFs, in µV, that lie between two scan ranges whose tables do not meet
// (type D): from `from` up to, not including, `below`. None for the others.
struct EmfGap {
    double from;
    double below;
};
std::optional<EmfGap> EmfGapOf(SensorType type);

// The EMFs (E(Tr) added) that neither method converts between type D's two
// sets: from where its first table stops admitting up to, not including, the
// farther of the second table's first value and E where D2 starts less half a
// unit of the figure shown there. None for the other types, or when the
// junction lies outside the range.
std::optional<EmfGap> AcceptedEmfGap(const ConversionSelection& sel, std::size_t capacity);

// The temperature the whole-degree tables give for an EMF in µV, unrounded:
// the exact inverse's first guess where its own fitted one is far off.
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
