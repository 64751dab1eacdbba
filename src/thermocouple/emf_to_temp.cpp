#include "thermocouple/emf_to_temp.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace quelvarin {

namespace {

using L = SetLabel;

// Ranges that meet overlap by one degree on each side of the join, each side
// with its own set, so that every EMF between two ranges finds both brackets.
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
    /* D */ {{{{{0, 13814, true}, {L::D1, 0, 783}}}}, 1, ScanRange{L::D2, 783, 2315}},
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
        Assign(f.txtMV, ta + ((x - ea) / (eb - ea)) * (tb - ta));
        Assign(f.txtResult, Round(Read(f.txtMV), 2));
        f.txtMV.clear();
        f.txtMV1.clear();
        f.txtMV2.clear();
        f.txtConstant.clear();
    }
};


// The whole-microvolt values of one scan range, computed once.
struct RangeTable {
    int first = 0;
    std::vector<double> values;  // values[i] is the table value at first + i
    bool nonDecreasing = true;
};

struct TypeTables {
    std::array<RangeTable, 3> guarded;
    RangeTable otherwise;
};

RangeTable Tabulate(const ScanRange& range) {
    RangeTable table;
    table.first = range.first;
    const CoefficientSet& set = GetSet(range.set);
    for (int t = range.first; t <= range.last; ++t) {
        table.values.push_back(*TextToNumber(TabulatedText(set, t)));
    }
    table.nonDecreasing = std::is_sorted(table.values.begin(), table.values.end());
    return table;
}

const TypeTables& TablesOf(SensorType type) {
    static std::array<std::once_flag, 12> once;
    static std::array<TypeTables, 12> tables;
    const auto i = static_cast<std::size_t>(type);
    std::call_once(once[i], [&] {
        const ScanPlan& plan = kPlans[i];
        for (int g = 0; g < plan.guardedCount; ++g) {
            tables[i].guarded[static_cast<std::size_t>(g)] =
                Tabulate(plan.guarded[static_cast<std::size_t>(g)].range);
        }
        if (plan.otherwise) tables[i].otherwise = Tabulate(*plan.otherwise);
    });
    return tables[i];
}

// What a scan of one range finds for a number x: the first exact match, or the
// brackets. The upper bracket is the earliest degree whose value exceeds x by
// the least amount, under 100 µV; the lower one the earliest whose value falls
// short of x by the least amount, under 100 µV.
struct Found {
    std::optional<std::size_t> match;
    std::optional<std::size_t> above;
    std::optional<std::size_t> below;
};

Found Search(const RangeTable& table, double x) {
    const std::vector<double>& v = table.values;
    Found found;
    if (table.nonDecreasing) {
        const auto at = std::lower_bound(v.begin(), v.end(), x);
        const auto i = static_cast<std::size_t>(at - v.begin());
        if (at != v.end() && *at == x) {
            found.match = i;
            return found;
        }
        if (at != v.end() && *at - x < 100.0) found.above = i;
        if (i > 0 && v[i - 1] - x > -100.0) {
            found.below = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), v[i - 1]) - v.begin());
        }
        return found;
    }
    // The values fall and rise again (type B near 0 °C): one pass, as the scan does.
    double gapAbove = 100.0;
    double gapBelow = -100.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == x) {
            found.match = i;
            return found;
        }
        const double d = v[i] - x;
        if (d < gapAbove && d > 0.0) {
            gapAbove = d;
            found.above = i;
        }
        if (d > gapBelow && d < 0.0) {
            gapBelow = d;
            found.below = i;
        }
    }
    return found;
}

}  // namespace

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
    const std::string& entry = f.txtMicrovolt.text();
    const Num x = Read(entry);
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

}  // namespace quelvarin

namespace quelvarin {

void ConvertMVToTemp(ConversionFields& f, const ConversionSelection& sel) {
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return;
    // An entry that is not a number finds nothing in any range.
    const Num x = Read(f.txtMicrovolt.text());
    if (!x.ok()) return;

    const ScanPlan& plan = ScanPlanOf(sel.sensor);
    const TypeTables& tables = TablesOf(sel.sensor);
    const RangeTable* table = nullptr;
    if (plan.otherwise) {
        table = plan.guarded[0].test.admits(x).value() ? &tables.guarded[0] : &tables.otherwise;
    } else {
        for (int i = 0; i < plan.guardedCount && !table; ++i) {
            const auto g = static_cast<std::size_t>(i);
            if (plan.guarded[g].test.admits(x).value()) table = &tables.guarded[g];
        }
    }
    if (!table) return;

    const Found found = Search(*table, x.value());
    auto degree = [&](std::size_t i) { return table->first + static_cast<int>(i); };
    if (found.match) {
        f.txtMV.set(WholeToText(degree(*found.match)));
        Assign(f.txtResult, Round(Read(f.txtMV), 2));
        return;
    }
    if (!found.above || !found.below) return;
    const Num ta = static_cast<double>(degree(*found.above));
    const Num tb = static_cast<double>(degree(*found.below));
    const Num ea = table->values[*found.above];
    const Num eb = table->values[*found.below];
    // The interpolated temperature passes through its text, as the scan's does.
    Assign(f.txtMV, ta + ((x - ea) / (eb - ea)) * (tb - ta));
    Assign(f.txtResult, Round(Read(f.txtMV), 2));
    f.txtMV.clear();
}

}  // namespace quelvarin
