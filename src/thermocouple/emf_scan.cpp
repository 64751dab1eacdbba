#include "thermocouple/emf_scan.h"

#include <cstdint>
#include <optional>
#include <string>

#include "thermocouple/emf_to_temp.h"
#include "values/degree_table.h"

namespace quelvarin {

namespace {

// The state of one call: gaps and brackets.
struct Scan {
    ConversionFields& f;
    Num x;                                  // the entry as a number
    std::string key;                        // the entry as its number writes, for the exact match
    Num gapAbove = 100.0;                   // Ga
    Num gapBelow = -100.0;                  // Gb
    std::optional<std::string> valueAbove;  // Ea, the table text of the upper bracket
    std::int32_t valueBelow = 0;            // Eb

    // Scans one range; true when an exact match ended the conversion.
    bool run(const ScanRange& range) {
        const CoefficientSet& set = GetSet(range.set);
        for (int t = SearchedFrom(range, x); t <= range.last; ++t) {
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
        Assign(f.txtResult,
               RoundFigure(Read(f.txtMV), 2,
                           InterpolationRecipe(x.get().value_or(0.0), ta.get().value_or(0.0), ea.get().value_or(0.0),
                                               tb.get().value_or(0.0), eb.get().value_or(0.0))));
        f.txtMV.clear();
        f.txtMV1.clear();
        f.txtMV2.clear();
        f.txtConstant.clear();
    }
};

}  // namespace

void ConvertMVToTempByScan(ConversionFields& f, const ConversionSelection& sel) {
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return;
    const auto junction = JunctionEmf(sel);
    if (!junction) return;  // no conversion with the junction outside the range
    const std::string& entry = f.txtMicrovolt.text();
    const Num x = Read(entry) + *junction;  // what the meter reads plus E(Tr)
    // Beyond the tables' ends the scan finds no bracket; the range's ends are read as the fast path reads them.
    if (x.ok()) {
        if (const auto end = TabulatedEnd(sel, x.value(), f.txtMicrovolt.capacity())) {
            ShowInterpolated(f, *end);
            return;
        }
    }
    // An entry matches a table value by its number, whatever its spelling.
    Scan scan{f, x, x.ok() ? NumberToText(x.value()) : entry, 100.0, -100.0, std::nullopt, 0};

    const ScanPlan& plan = ScanPlanOf(sel.sensor);
    if (plan.otherwise) {
        const GuardedRange& g = plan.guarded[0];
        const ScanRange& range = g.test.admits(x).met() ? g.range : *plan.otherwise;
        if (scan.run(range)) return;
    } else {
        for (const GuardedRange& g : plan.ranges()) {
            if (g.test.admits(x).met() && scan.run(g.range)) return;
        }
    }
    scan.interpolate();
}

}  // namespace quelvarin
