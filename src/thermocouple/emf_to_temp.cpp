#include "thermocouple/emf_to_temp.h"

#include <mutex>
#include <string>

#include "values/degree_table.h"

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
const ScanPlan kPlans[12] = {
    /* K */ {{{{{-6458, 0, false}, {L::K1, -270, 0}}}}, 1, ScanRange{L::K2, 0, 1372}},
    /* T */ {{{{{-6258, 0, false}, {L::T1, -270, 0}}}}, 1, ScanRange{L::T2, 0, 400}},
    /* J */ {{{{{-8095, 42919, false}, {L::J1, -210, 760}}}}, 1, ScanRange{L::J2, 760, 1200}},
    /* N */ {{{{{-4345, 0, false}, {L::N1, -270, 0}}}}, 1, ScanRange{L::N2, 0, 1300}},
    /* E */ {{{{{-9835, 0, false}, {L::E1, -270, 0}}}}, 1, ScanRange{L::E2, 0, 1000}},
    /* R */ {{{{{-226, 11364, false}, {L::R1, -50, 1065}},
               {{11364, 19739, false}, {L::R2, 1064, 1665}},
               {{19739, 21103, false}, {L::R3, 1664, 1768}}}},
             3, std::nullopt},
    /* S */ {{{{{-236, 10334, false}, {L::S1, -50, 1065}},
               {{10334, 17536, false}, {L::S2, 1064, 1665}},
               {{17536, 18694, false}, {L::S3, 1664, 1768}}}},
             3, std::nullopt},
    /* B */ {{{{{0, 1978, false}, {L::B1, 0, 631}}}}, 1, ScanRange{L::B2, 630, 1820}},
    /* C */ {{{{{0, 11207, false}, {L::C1, 0, 631}}}}, 1, ScanRange{L::C2, 630, 2315}},
    /* D */ {{{{{0, 13815, false}, {L::D1, 0, 784}}}}, 1, ScanRange{L::D2, 783, 2315}},
    /* A */ {{{{{0, 33640, true}, {L::A1, 0, 2500}}}}, 1, std::nullopt},
    /* L */ {{{{{-8167, 53147, true}, {L::L1, -200, 900}}}}, 1, std::nullopt},
};

// The state of one call: gaps and brackets.
struct Scan {
    ConversionFields& f;
    Num x;                  // the entry as a number
    std::string key;        // the entry as its number writes, for the exact match
    Num gapAbove = 100.0;   // Ga
    Num gapBelow = -100.0;  // Gb
    std::optional<std::string> valueAbove;  // Ea, the table text of the upper bracket
    std::int32_t valueBelow = 0;            // Eb

    // Scans one range; true when an exact match ended the conversion.
    bool run(const ScanRange& range) {
        const CoefficientSet& set = GetSet(range.set);
        for (int t = range.first; t <= range.last; ++t) {
            f.txtConstant.set(TabulatedText(set, t));
            if (f.txtConstant.text() == key) {
                f.txtMV.set(WholeToText(t));
                Assign(f.txtResult, Round(Read(f.txtMV), 2));
                return true;
            }
            const Num d = Read(f.txtConstant) - x;
            if ((d < gapAbove && d > 0.0).met()) {
                valueAbove = f.txtConstant.text();
                if (const Num gap = Read(*valueAbove) - x; gap.ok()) gapAbove = gap;
                f.txtMV1.set(WholeToText(t));
            }
            if ((d > gapBelow && d < 0.0).met()) {
                if (auto whole = Whole32(Read(f.txtConstant))) valueBelow = *whole;
                if (const Num gap = Num(static_cast<double>(valueBelow)) - x; gap.ok()) {
                    gapBelow = gap;
                }
                f.txtMV2.set(WholeToText(t));
            }
        }
        return false;
    }

    void interpolate() {
        const Num ta = Read(f.txtMV1);
        const Num tb = Read(f.txtMV2);
        const Num ea = valueAbove ? Read(*valueAbove) : Num();
        const Num eb = static_cast<double>(valueBelow);
        Assign(f.txtMV, Interpolate(x, ta, ea, tb, eb));
        Assign(f.txtResult, Round(Read(f.txtMV), 2));
        f.txtMV.clear();
        f.txtMV1.clear();
        f.txtMV2.clear();
        f.txtConstant.clear();
    }
};

// The whole-microvolt tables of a type's scan ranges, computed once.
struct TypeTables {
    std::array<DegreeTable, 3> guarded;
    DegreeTable otherwise;
};

DegreeTable TabulateRange(const ScanRange& range) {
    const CoefficientSet& set = GetSet(range.set);
    return Tabulate(range.first, range.last, [&](int t) { return *TextToNumber(TabulatedText(set, t)); });
}

const TypeTables& TablesOf(SensorType type) {
    static std::array<std::once_flag, 12> once;
    static std::array<TypeTables, 12> tables;
    const auto i = static_cast<std::size_t>(type);
    std::call_once(once[i], [&] {
        const ScanPlan& plan = kPlans[i];
        for (int g = 0; g < plan.guardedCount; ++g) {
            tables[i].guarded[static_cast<std::size_t>(g)] =
                TabulateRange(plan.guarded[static_cast<std::size_t>(g)].range);
        }
        if (plan.otherwise) tables[i].otherwise = TabulateRange(*plan.otherwise);
    });
    return tables[i];
}

}  // namespace

std::optional<double> JunctionEmf(const ConversionSelection& sel) {
    if (sel.referenceJunction == 0.0) return 0.0;
    return ReferenceEmf(sel.sensor, sel.referenceJunction).get();
}

EmfSpan EmfSpanOf(SensorType type) {
    const TypeTables& tables = TablesOf(type);
    const ScanPlan& plan = ScanPlanOf(type);
    const DegreeTable& last =
        plan.otherwise ? tables.otherwise : tables.guarded[static_cast<std::size_t>(plan.guardedCount - 1)];
    return {tables.guarded[0].values.front(), last.values.back()};
}

std::optional<EmfGap> EmfGapOf(SensorType type) {
    const ScanPlan& plan = ScanPlanOf(type);
    if (!plan.otherwise) return std::nullopt;
    const double from = plan.guarded[0].test.hi;
    const double below = TablesOf(type).otherwise.values.front();
    if (from >= below) return std::nullopt;
    return EmfGap{from, below};
}

const ScanPlan& ScanPlanOf(SensorType type) { return kPlans[static_cast<std::size_t>(type)]; }

std::string TabulatedText(const CoefficientSet& set, int t) {
    const double e = EvaluateSet(set, static_cast<double>(t));
    if (set.unit == EmfUnit::Millivolt) {
        // Millivolts pass through their 15-digit text before scaling.
        const Num mv = Read(NumberToText(e));
        return NumberToText(Round(mv * 1000.0, 0).value());
    }
    return NumberToText(*RoundHalfEven(e, 0));
}

void ConvertMVToTempByScan(ConversionFields& f, const ConversionSelection& sel) {
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return;
    const auto junction = JunctionEmf(sel);
    if (!junction) return;  // no conversion with the junction outside the range
    const std::string& entry = f.txtMicrovolt.text();
    const Num x = Read(entry) + *junction;  // what the meter reads plus E(Tr)
    // An entry matches a table value by its number, whatever its spelling.
    Scan scan{f, x, x.ok() ? NumberToText(x.value()) : entry, 100.0, -100.0, std::nullopt, 0};

    const ScanPlan& plan = ScanPlanOf(sel.sensor);
    if (plan.otherwise) {
        const GuardedRange& g = plan.guarded[0];
        const ScanRange& range = g.test.admits(x).met() ? g.range : *plan.otherwise;
        if (scan.run(range)) return;
    } else {
        for (int i = 0; i < plan.guardedCount; ++i) {
            const GuardedRange& g = plan.guarded[static_cast<std::size_t>(i)];
            if (g.test.admits(x).met() && scan.run(g.range)) return;
        }
    }
    scan.interpolate();
}

void ConvertMVToTemp(ConversionFields& f, const ConversionSelection& sel) {
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return;
    // An entry that is not a number finds nothing in any range.
    const auto junction = JunctionEmf(sel);
    if (!junction) return;  // no conversion with the junction outside the range
    const Num x = Read(f.txtMicrovolt.text()) + *junction;
    if (!x.ok()) return;

    const ScanPlan& plan = ScanPlanOf(sel.sensor);
    const TypeTables& tables = TablesOf(sel.sensor);
    const DegreeTable* table = nullptr;
    if (plan.otherwise) {
        table = plan.guarded[0].test.admits(x).value() ? &tables.guarded[0] : &tables.otherwise;
    } else {
        for (int i = 0; i < plan.guardedCount && !table; ++i) {
            const auto g = static_cast<std::size_t>(i);
            if (plan.guarded[g].test.admits(x).value()) table = &tables.guarded[g];
        }
    }
    if (!table) return;

    const DegreeSearch found = Search(*table, x.value(), 100.0);
    if (found.match) {
        f.txtMV.set(WholeToText(table->degree(*found.match)));
        Assign(f.txtResult, Round(Read(f.txtMV), 2));
        return;
    }
    if (!found.above || !found.below) return;
    const Num ta = static_cast<double>(table->degree(*found.above));
    const Num tb = static_cast<double>(table->degree(*found.below));
    const Num ea = table->values[*found.above];
    const Num eb = table->values[*found.below];
    // The interpolated temperature passes through its text, as the scan's does.
    Assign(f.txtMV, Interpolate(x, ta, ea, tb, eb));
    Assign(f.txtResult, Round(Read(f.txtMV), 2));
    f.txtMV.clear();
}

}  // namespace quelvarin
