#include "thermocouple/emf_to_temp.h"

#include <algorithm>
#include <string>

#include "thermocouple/temp_to_emf.h"
#include "values/degree_table.h"
#include "values/once.h"

namespace quelvarin {

namespace {

using L = SetLabel;

// Ranges that meet overlap by one degree on each side of the join, each side
// with its own set, so that every EMF between two ranges finds both brackets.
// D's sets do not meet: D1 ends at 13814.08 µV (783 °C), D2 starts 7.6 µV
// higher. Its first range therefore admits everything below 13815 µV and
// carries D1 one degree on, so that an EMF a little above 13814 (a rounded
// figure plus a reference-junction EMF) still reads as 783 °C; whole entries
// from 13815 to 13821 µV keep finding nothing.
// Below the test's upper end scan `first`, otherwise `rest`.
constexpr ScanPlan Split(SensorType type, RangeTest test, ScanRange first, ScanRange rest) {
    return {.type = type, .guarded = {GuardedRange{test, first}}, .guardedCount = 1, .otherwise = rest};
}

// Scan every range whose test holds.
template <std::size_t N>
constexpr ScanPlan Each(SensorType type, const GuardedRange (&ranges)[N]) {
    static_assert(N <= kMaxGuardedRanges);
    ScanPlan plan{.type = type, .guarded = {}, .guardedCount = N, .otherwise = std::nullopt};
    for (std::size_t i = 0; i < N; ++i) plan.guarded[i] = ranges[i];
    return plan;
}

using S = SensorType;
constexpr std::array<ScanPlan, kThermocoupleCount> kPlans = {
    Split(S::K, {-6458, 0, false}, {L::K1, -270, 0}, {L::K2, 0, 1372}),
    Split(S::T, {-6258, 0, false}, {L::T1, -270, 0}, {L::T2, 0, 400}),
    Split(S::J, {-8095, 42919, false}, {L::J1, -210, 760}, {L::J2, 760, 1200}),
    Split(S::N, {-4345, 0, false}, {L::N1, -270, 0}, {L::N2, 0, 1300}),
    Split(S::E, {-9835, 0, false}, {L::E1, -270, 0}, {L::E2, 0, 1000}),
    Each(S::R, {{{-226, 11364, false}, {L::R1, -50, 1065}},
                {{11364, 19739, false}, {L::R2, 1064, 1665}},
                {{19739, 21103, false}, {L::R3, 1664, 1768}}}),
    Each(S::S, {{{-236, 10334, false}, {L::S1, -50, 1065}},
                {{10334, 17536, false}, {L::S2, 1064, 1665}},
                {{17536, 18694, false}, {L::S3, 1664, 1768}}}),
    Split(S::B, {0, 1978, false}, {L::B1, 0, 631}, {L::B2, 630, 1820}),
    Split(S::C, {0, 11207, false}, {L::C1, 0, 631}, {L::C2, 630, 2315}),
    Split(S::D, {0, 13815, false}, {L::D1, 0, 784}, {L::D2, 783, 2315}),
    Each(S::A, {{{0, 33640, true}, {L::A1, 0, 2500}}}),
    Each(S::L, {{{-8167, 53147, true}, {L::L1, -200, 900}}}),
};

constexpr bool PlansAtTheirTypes() {
    for (std::size_t i = 0; i < kPlans.size(); ++i) {
        if (static_cast<std::size_t>(kPlans[i].type) != i) return false;
    }
    return true;
}
static_assert(PlansAtTheirTypes());

// The whole-microvolt tables of a type's scan ranges, computed once, and of
// each range's degrees past its dip (empty where it has none).
struct TypeTables {
    std::array<DegreeTable, kMaxGuardedRanges> guarded;
    DegreeTable otherwise;
    std::array<DegreeTable, kMaxGuardedRanges> guardedPastDip;
    DegreeTable otherwisePastDip;
};

DegreeTable TabulateRange(const ScanRange& range) {
    const CoefficientSet& set = GetSet(range.set);
    return Tabulate(range.first, range.last, [&](int t) { return *TextToNumber(TabulatedText(set, t)); });
}

// The first degree past a dip below E(range.first), or range.first when E
// rises from there.
int PastDip(const ScanRange& range) {
    const CoefficientSet& set = GetSet(range.set);
    const double start = EvaluateSet(set, static_cast<double>(range.first));
    int t = range.first + 1;
    if (t > range.last || EvaluateSet(set, static_cast<double>(t)) >= start) return range.first;
    while (t < range.last && EvaluateSet(set, static_cast<double>(t)) <= start) ++t;
    return t;
}

DegreeTable TabulatePastDip(const ScanRange& range) {
    const int from = PastDip(range);
    return from == range.first ? DegreeTable{} : TabulateRange({range.set, from, range.last});
}

// The table an EMF x is searched in: past the dip when x lies above the
// range's first value.
const DegreeTable& Searched(const DegreeTable& all, const DegreeTable& pastDip, Num x) {
    return !pastDip.values.empty() && x.value() > all.values.front() ? pastDip : all;
}

const TypeTables& TablesOf(SensorType type) {
    static std::array<Once, kThermocoupleCount> once;
    static std::array<TypeTables, kThermocoupleCount> tables;
    const std::size_t i = ThermocoupleIndex(type);
    once[i].Run([&] {
        const ScanPlan& plan = kPlans[i];
        for (std::size_t g = 0; g < plan.guardedCount; ++g) {
            tables[i].guarded[g] = TabulateRange(plan.guarded[g].range);
            tables[i].guardedPastDip[g] = TabulatePastDip(plan.guarded[g].range);
        }
        if (plan.otherwise) {
            tables[i].otherwise = TabulateRange(*plan.otherwise);
            tables[i].otherwisePastDip = TabulatePastDip(*plan.otherwise);
        }
    });
    return tables[i];
}

}  // namespace

int SearchedFrom(const ScanRange& range, Num x) {
    const int from = PastDip(range);
    if (from == range.first || !x.ok()) return range.first;
    return x.value() > *TextToNumber(TabulatedText(GetSet(range.set), range.first)) ? from : range.first;
}

std::optional<double> JunctionEmf(const ConversionSelection& sel) {
    if (sel.referenceJunction == 0.0) return 0.0;
    return ReferenceEmf(sel.sensor, sel.referenceJunction).get();
}

namespace {

// What the whole-degree tables give for an EMF x in µV: the degree it matches
// exactly, or the temperature interpolated between its brackets (before it
// passes through any text); none when no range admits x or it has no brackets.
struct TableAnswer {
    std::optional<int> degree;
    Num interpolated;
    ExactRecipe exact;  // the interpolation's exact twin
};

std::optional<TableAnswer> LookUp(SensorType type, Num x) {
    const ScanPlan& plan = ScanPlanOf(type);
    const TypeTables& tables = TablesOf(type);
    const DegreeTable* table = nullptr;
    if (plan.otherwise) {
        table = plan.guarded[0].test.admits(x).value() ? &Searched(tables.guarded[0], tables.guardedPastDip[0], x)
                                                       : &Searched(tables.otherwise, tables.otherwisePastDip, x);
    } else {
        for (std::size_t g = 0; g < plan.guardedCount && !table; ++g) {
            if (plan.guarded[g].test.admits(x).value())
                table = &Searched(tables.guarded[g], tables.guardedPastDip[g], x);
        }
    }
    if (!table) return std::nullopt;
    const DegreeSearch found = Search(*table, x.value(), 100.0);
    if (found.match) return TableAnswer{table->degree(*found.match), {}, {}};
    if (!found.above || !found.below) return std::nullopt;
    const Num ta = static_cast<double>(table->degree(*found.above));
    const Num tb = static_cast<double>(table->degree(*found.below));
    const Num ea = table->values[*found.above];
    const Num eb = table->values[*found.below];
    return TableAnswer{std::nullopt, Interpolate(x, ta, ea, tb, eb),
                       InterpolationRecipe(x.value(), ta.value(), ea.value(), tb.value(), eb.value())};
}

}  // namespace

std::optional<double> TabulatedTemperature(SensorType type, double microvolts) {
    const auto answer = LookUp(type, microvolts);
    if (!answer) return std::nullopt;
    return answer->degree ? std::optional<double>(*answer->degree) : answer->interpolated.get();
}

Num CompensatedEntry(const ConversionFields& f, const ConversionSelection& sel) {
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return {};
    const auto junction = JunctionEmf(sel);
    if (!junction) return {};  // no conversion with the junction outside the range
    return Read(f.txtMicrovolt.text()) + *junction;
}

namespace {

const DegreeTable& LastTable(SensorType type) {
    const TypeTables& tables = TablesOf(type);
    const ScanPlan& plan = ScanPlanOf(type);
    return plan.otherwise ? tables.otherwise : tables.guarded[plan.guardedCount - 1];
}

// Sums of a figure and E(Tr) carry binary round-off, far below any figure's
// last decimal.
constexpr double kRoundOff = 1e-9;  // µV

}  // namespace

EmfSpan EmfSpanOf(SensorType type) { return {TablesOf(type).guarded[0].values.front(), LastTable(type).values.back()}; }

EmfSpan ReferenceEmfEnds(SensorType type) {
    static const auto ends = [] {
        std::array<EmfSpan, kThermocoupleCount> all{};
        for (SensorType t : kThermocouples) {
            const TemperatureRange r = RangeOf(t);
            all[ThermocoupleIndex(t)] = {ReferenceEmf(t, r.lowest).value(), ReferenceEmf(t, r.highest).value()};
        }
        return all;
    }();
    return ends[ThermocoupleIndex(type)];
}

std::optional<double> ShownHalfUnit(const ConversionSelection& sel, double microvolts, std::size_t capacity) {
    const auto junction = JunctionEmf(sel);
    if (!junction) return std::nullopt;
    return EmfFigureHalfUnit(microvolts - *junction, sel.sensor, sel.emf, capacity) + kRoundOff;
}

std::optional<EmfSpan> AcceptedEmfSpan(const ConversionSelection& sel, std::size_t capacity) {
    const EmfSpan ends = ReferenceEmfEnds(sel.sensor);
    const auto low = ShownHalfUnit(sel, ends.lowest, capacity);
    const auto high = ShownHalfUnit(sel, ends.highest, capacity);
    if (!low || !high) return std::nullopt;
    const EmfSpan table = EmfSpanOf(sel.sensor);
    const double lowest = sel.sensor == SensorType::B ? table.lowest : std::min(table.lowest, ends.lowest - *low);
    return EmfSpan{lowest, std::max(table.highest, ends.highest + *high)};
}

std::optional<EmfGap> AcceptedEmfGap(const ConversionSelection& sel, std::size_t capacity) {
    const auto gap = EmfGapOf(sel.sensor);
    if (!gap) return std::nullopt;
    const ScanRange& rest = *ScanPlanOf(sel.sensor).otherwise;
    // E where the second set starts, by that set (D1 holds its lower end).
    const CoefficientSet& set = GetSet(rest.set);
    const double e = EvaluateSet(set, static_cast<double>(rest.first));
    const double start = set.unit == EmfUnit::Millivolt ? e * 1000.0 : e;
    const auto half = ShownHalfUnit(sel, start, capacity);
    if (!half) return std::nullopt;
    return EmfGap{gap->from, std::min(gap->below, start - *half)};
}

std::optional<double> TabulatedEnd(const ConversionSelection& sel, double x, std::size_t capacity) {
    const EmfSpan table = EmfSpanOf(sel.sensor);
    if (x >= table.lowest && x <= table.highest) {
        const auto gap = EmfGapOf(sel.sensor);
        if (!gap || x < gap->from || x >= gap->below) return std::nullopt;
        const auto accepted = AcceptedEmfGap(sel, capacity);
        if (!accepted || x < accepted->below) return std::nullopt;
        return ScanPlanOf(sel.sensor).otherwise->first;
    }
    const auto accepted = AcceptedEmfSpan(sel, capacity);
    if (!accepted || x < accepted->lowest || x > accepted->highest) return std::nullopt;
    const TemperatureRange r = RangeOf(sel.sensor);
    if (x < table.lowest) return r.lowest;  // every range starts at a whole degree
    const DegreeTable& last = LastTable(sel.sensor);
    const double lastDegree = last.degree(last.values.size() - 1);
    const double end = ReferenceEmfEnds(sel.sensor).highest;
    if (r.highest == lastDegree || x >= end) return r.highest;
    return Interpolate(x, r.highest, end, lastDegree, table.highest).value();
}

void ShowInterpolated(ConversionFields& f, Num t, const ExactRecipe& exact) {
    const Num shown = AssignAndRead(f.txtMV, t);
    f.unrounded = shown.get();
    f.exact = exact.of ? exact : DecimalRecipe(shown.get().value_or(0.0));
    Assign(f.txtResult, RoundFigure(shown, 2, f.exact));
    f.txtMV.clear();
}

std::optional<EmfGap> EmfGapOf(SensorType type) {
    const ScanPlan& plan = ScanPlanOf(type);
    if (!plan.otherwise) return std::nullopt;
    const double from = plan.guarded[0].test.hi;
    const double below = TablesOf(type).otherwise.values.front();
    if (from >= below) return std::nullopt;
    return EmfGap{from, below};
}

const ScanPlan& ScanPlanOf(SensorType type) { return kPlans[ThermocoupleIndex(type)]; }

std::string TabulatedText(const CoefficientSet& set, int t) {
    const double e = EvaluateSet(set, static_cast<double>(t));
    if (set.unit == EmfUnit::Millivolt) {
        // Millivolts pass through their 15-digit text before scaling.
        const Num mv = Read(NumberToText(e));
        return NumberToText(Round(mv * 1000.0, 0).value());
    }
    return NumberToText(*RoundHalfEven(e, 0));
}

void ConvertMVToTemp(ConversionFields& f, const ConversionSelection& sel) {
    // An entry that is not a number finds nothing in any range.
    const Num x = CompensatedEntry(f, sel);
    if (!x.ok()) return;
    if (const auto end = TabulatedEnd(sel, x.value(), f.txtMicrovolt.capacity())) {
        ShowInterpolated(f, *end);
        return;
    }
    const auto answer = LookUp(sel.sensor, x);
    if (!answer) return;
    // The temperature passes through its text, as the scan's does; an exact
    // match leaves its degree in txtMV, as the scan does too.
    Num t;  // txtMV read once: the figure and the unit conversions share it
    if (answer->degree) {
        f.txtMV.set(WholeToText(*answer->degree));
        t = Read(f.txtMV);
    } else {
        t = AssignAndRead(f.txtMV, answer->interpolated);
    }
    f.unrounded = t.get();
    f.exact = answer->degree ? DecimalRecipe(*answer->degree) : answer->exact;
    Assign(f.txtResult, RoundFigure(t, 2, f.exact));
    if (!answer->degree) f.txtMV.clear();
}

}  // namespace quelvarin
