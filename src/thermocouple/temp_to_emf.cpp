#include "thermocouple/temp_to_emf.h"

#include <cmath>

namespace quelvarin {

namespace {

constexpr int kMillivoltDecimals = 3;

int MicrovoltDecimals(SensorType type) { return type == SensorType::D ? 0 : 2; }

Exact ExactReferenceEmf(SensorType type, double t) {
    const CoefficientSet* set = SelectSet(type, t);
    if (!set) return std::nullopt;
    Exact e = ExactEvaluateSet(*set, DecimalOf(t));
    if (e && set->unit == EmfUnit::Millivolt) *e *= 1000;
    return e;
}

// args: t, the type's index, Tr.
Exact ExactEmf(const double* a) {
    const auto type = static_cast<SensorType>(static_cast<int>(a[1]));
    Exact e = ExactReferenceEmf(type, a[0]);
    if (!e || a[2] == 0.0) return e;
    const Exact atJunction = ExactReferenceEmf(type, a[2]);
    if (!atJunction) return std::nullopt;
    return mpq_class(*e - *atJunction);
}

}  // namespace

ExactRecipe ExactEmfRecipe(SensorType type, double t, double junction) {
    return {ExactEmf, {t, static_cast<double>(static_cast<int>(type)), junction, 0.0, 0.0, 0.0}};
}

Num EmfFigure(Num microvolts, SensorType type, std::size_t capacity, const ExactRecipe& exact) {
    return RoundFigureToFit(microvolts, MicrovoltDecimals(type), capacity, exact);
}

Num MillivoltFigure(Num microvolts, std::size_t capacity, const ExactRecipe& exact) {
    return RoundFigureToFit(microvolts / 1000.0, kMillivoltDecimals, capacity, [&]() -> Exact {
        Exact e = exact();
        if (e) *e /= 1000;
        return e;
    });
}

double EmfFigureHalfUnit(double microvolts, SensorType type, EmfScale scale, std::size_t capacity) {
    if (scale == EmfScale::Millivolt) {
        return 0.5 * std::pow(10.0, 3 - FitDecimals(microvolts / 1000.0, kMillivoltDecimals, capacity));
    }
    return 0.5 * std::pow(10.0, -FitDecimals(microvolts, MicrovoltDecimals(type), capacity));
}

void ConvertTempToMV(ConversionFields& f, const ConversionSelection& sel) {
    f.txtHide.clear();
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return;
    const std::size_t capacity = f.txtMicrovolt.capacity();
    if (sel.referenceJunction != 0.0) {
        // Fails, and so shows "Error", when t or Tr lies outside the type's range.
        const Num t = Read(f.txtResult);
        const Num e = ReferenceEmf(sel.sensor, t) - ReferenceEmf(sel.sensor, sel.referenceJunction);
        f.unrounded = e.get();
        f.exact = ExactEmfRecipe(sel.sensor, t.get().value_or(0.0), sel.referenceJunction);
        Assign(f.txtMicrovolt, EmfFigure(e, sel.sensor, capacity, f.exact));
        return;
    }
    // One test step per set of the type, each guarding its write step; a
    // non-number fails them all. No step writes the entry, so one reading
    // of it serves every step.
    const Num t = Read(f.txtResult);
    for (SetLabel label : SetsOf(sel.sensor)) {
        const CoefficientSet& set = GetSet(label);
        const Cond aboveLower = set.lowerIncluded ? t >= set.lower : t > set.lower;
        if ((aboveLower && t <= set.upper).met()) {
            Num e = EvaluateSet(set, t);
            if (set.unit == EmfUnit::Millivolt) e = e * 1000.0;
            if (e.ok()) f.unrounded = e.value();
            f.exact = ExactEmfRecipe(sel.sensor, t.get().value_or(0.0), 0.0);
            Assign(f.txtMicrovolt, EmfFigure(e, sel.sensor, capacity, f.exact));
        }
    }
}

}  // namespace quelvarin
