#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

#include "curves/curve.h"
#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/exact_inverse.h"

namespace quelvarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The built-in figures are shown as the window shows them.
constexpr Resolution kBuiltInResolution{2, 2};

class ThermocoupleCurve final : public Curve {
public:
    explicit ThermocoupleCurve(SensorType type) : type_(type) {}

    std::string name() const override { return SensorName(type_); }
    Quantity quantity() const override { return Quantity::Emf; }
    TemperatureRange range() const override { return RangeOf(type_); }
    Resolution resolution() const override { return kBuiltInResolution; }

    double Value(double celsius) const override { return ReferenceEmf(type_, celsius).get().value_or(kNaN); }

    // The reference functions are 0 µV at 0 °C by definition: a junction
    // there takes nothing off, whatever the last bits of E(0) come to.
    double JunctionValue(double celsius) const override { return celsius == 0.0 ? 0.0 : Value(celsius); }

    double Slope(double celsius) const override {
        const CoefficientSet* set = SelectSet(type_, celsius);
        if (!set) return kNaN;
        return EvaluateSlope(*set, celsius) * (set->unit == EmfUnit::Millivolt ? 1000.0 : 1.0);
    }

    Exact ExactValue(double celsius, const mpq_class& exact) const override {
        const CoefficientSet* set = SelectSet(type_, celsius);
        if (!set) return std::nullopt;
        Exact e = ExactEvaluateSet(*set, exact);
        if (!e || set->unit == EmfUnit::Microvolt) return e;
        return mpq_class(*e * 1000);
    }
    Exact ExactJunctionValue(double celsius, const mpq_class& exact) const override {
        return celsius == 0.0 ? Exact(mpq_class(0)) : ExactValue(celsius, exact);
    }
    Exact ExactSlope(double celsius, const mpq_class& exact) const override {
        const CoefficientSet* set = SelectSet(type_, celsius);
        if (!set) return std::nullopt;
        Exact s = ExactEvaluateSlope(*set, exact);
        if (!s || set->unit == EmfUnit::Microvolt) return s;
        return mpq_class(*s * 1000);
    }

    // Each block's temperatures grouped by the set that holds them, and each
    // group evaluated at once. The grouping decides as SelectSet does (the
    // first set whose interval holds t), without a branch per temperature.
    void Values(std::span<const double> celsius, std::span<double> out) const override {
        constexpr std::size_t kBlock = 256;
        const auto sets = SetsOf(type_);
        // A set's index as a double, so that the grouping runs in the
        // vector registers of the temperatures; sets.size() for none.
        const auto none = static_cast<double>(sets.size());
        // A set's EMFs in µV, whichever unit its coefficients give.
        const auto evaluate = [](const CoefficientSet& set, std::span<const double> t, std::span<double> e) {
            EvaluateSet(set, t, e);
            if (set.unit == EmfUnit::Millivolt) {
                for (double& v : e) v *= 1000.0;
            }
        };
        // Each element is written before it is read.
        std::array<double, kBlock> setOf;
        std::array<std::size_t, kBlock> at;
        std::array<double, kBlock> t;
        std::array<double, kBlock> e;
        for (std::size_t b = 0; b < celsius.size(); b += kBlock) {
            const std::size_t n = std::min(kBlock, celsius.size() - b);
            const double* x = celsius.data() + b;
            for (std::size_t j = 0; j < n; ++j) setOf[j] = none;
            for (std::size_t k = sets.size(); k-- > 0;) {
                const CoefficientSet& set = GetSet(sets[k]);
                const double lower = set.lower;
                const double upper = set.upper;
                const auto index = static_cast<double>(k);
                if (set.lowerIncluded) {
                    for (std::size_t j = 0; j < n; ++j)
                        setOf[j] = ((x[j] >= lower) & (x[j] <= upper)) ? index : setOf[j];
                } else {
                    for (std::size_t j = 0; j < n; ++j)
                        setOf[j] = ((x[j] > lower) & (x[j] <= upper)) ? index : setOf[j];
                }
            }
            // Most blocks lie within one set: evaluated in place.
            bool oneSet = setOf[0] != none;
            for (std::size_t j = 1; j < n; ++j) oneSet &= setOf[j] == setOf[0];
            if (oneSet) {
                evaluate(GetSet(sets[static_cast<std::size_t>(setOf[0])]), std::span(x, n), out.subspan(b, n));
                continue;
            }
            for (std::size_t j = 0; j < n; ++j) {
                if (setOf[j] == none) out[b + j] = kNaN;
            }
            for (std::size_t k = 0; k < sets.size(); ++k) {
                const auto index = static_cast<double>(k);
                std::size_t m = 0;
                for (std::size_t j = 0; j < n; ++j) {
                    at[m] = b + j;
                    t[m] = x[j];
                    m += setOf[j] == index ? 1 : 0;
                }
                if (m == 0) continue;
                evaluate(GetSet(sets[k]), std::span(t).first(m), std::span(e).first(m));
                for (std::size_t i = 0; i < m; ++i) out[at[i]] = e[i];
            }
        }
    }

    void Temperatures(std::span<const double> values, std::span<double> out) const override {
        ExactTemperatures(type_, values, out);
    }

    CurveInverse Temperature(double value) const override {
        const InverseResult r = ExactTemperature(type_, value);
        switch (r.failure) {
            case InverseFailure::None: return {r.celsius, CurveFailure::None};
            case InverseFailure::DoubleValued: return {std::nullopt, CurveFailure::DoubleValued};
            case InverseFailure::BetweenSets: return {std::nullopt, CurveFailure::BetweenSets};
            case InverseFailure::Outside: break;
        }
        const bool below = value < Value(range().lowest);
        return {std::nullopt, below ? CurveFailure::Below : CurveFailure::Above};
    }

private:
    SensorType type_;
};

class PlatinumCurve final : public Curve {
public:
    explicit PlatinumCurve(SensorType sensor) : sensor_(sensor), k_(SensorFactor(sensor)) {}

    std::string name() const override { return SensorName(sensor_); }
    Quantity quantity() const override { return Quantity::Resistance; }
    TemperatureRange range() const override { return kRtdRange; }
    Resolution resolution() const override { return kBuiltInResolution; }

    // The form below 0 °C serves 0 °C too, as the conversion has it.
    double Value(double celsius) const override {
        if (!(celsius >= kRtdRange.lowest && celsius <= kRtdRange.highest)) return kNaN;
        return ResistanceRatio(celsius, celsius <= 0.0).value() * 100.0 * k_;
    }

    // Above 0 °C the ratios of a block at once; at and below 0 °C, and
    // outside the range, one at a time as Value forms them.
    void Values(std::span<const double> celsius, std::span<double> out) const override {
        ResistanceRatiosAbove(celsius, out);
        const auto above = [](double c) { return (c > 0.0) & (c <= kRtdRange.highest); };
        // One pass without a branch (a double flag, as the compiler
        // vectorises it), then the rare others again.
        double others = 0.0;
        const auto k = static_cast<double>(k_);
        for (std::size_t i = 0; i < celsius.size(); ++i) {
            out[i] = out[i] * 100.0 * k;
            others = above(celsius[i]) ? others : 1.0;
        }
        if (others == 0.0) return;
        for (std::size_t i = 0; i < celsius.size(); ++i) {
            if (!above(celsius[i])) out[i] = Value(celsius[i]);
        }
    }

    double Slope(double celsius) const override {
        if (!(celsius >= kRtdRange.lowest && celsius <= kRtdRange.highest)) return kNaN;
        return ResistanceRatioSlope(celsius, celsius <= 0.0) * 100.0 * k_;
    }

    Exact ExactValue(double celsius, const mpq_class& exact) const override {
        if (!(celsius >= kRtdRange.lowest && celsius <= kRtdRange.highest)) return std::nullopt;
        return mpq_class(*ExactResistanceRatio(exact, celsius <= 0.0) * 100 * k_);
    }
    Exact ExactSlope(double celsius, const mpq_class& exact) const override {
        if (!(celsius >= kRtdRange.lowest && celsius <= kRtdRange.highest)) return std::nullopt;
        return mpq_class(*ExactResistanceRatioSlope(exact, celsius <= 0.0) * 100 * k_);
    }

    CurveInverse Temperature(double value) const override {
        if (const auto t = ExactRtdTemperature(sensor_, value)) return {t, CurveFailure::None};
        return {std::nullopt, value < 100.0 * k_ ? CurveFailure::Below : CurveFailure::Above};
    }

private:
    SensorType sensor_;
    int k_;
};

}  // namespace

void Curve::Values(std::span<const double> celsius, std::span<double> out) const {
    const TemperatureRange r = range();
    for (std::size_t i = 0; i < celsius.size(); ++i) {
        const double t = celsius[i];
        out[i] = t >= r.lowest && t <= r.highest ? Value(t) : kNaN;
    }
}

void Curve::Temperatures(std::span<const double> values, std::span<double> out) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
        out[i] = std::isnan(values[i]) ? kNaN : Temperature(values[i]).celsius.value_or(kNaN);
    }
}

const Curve& BuiltInCurve(SensorType sensor) {
    using S = SensorType;
    static const ThermocoupleCurve thermocouples[] = {
        ThermocoupleCurve(S::K), ThermocoupleCurve(S::T), ThermocoupleCurve(S::J), ThermocoupleCurve(S::N),
        ThermocoupleCurve(S::E), ThermocoupleCurve(S::R), ThermocoupleCurve(S::S), ThermocoupleCurve(S::B),
        ThermocoupleCurve(S::C), ThermocoupleCurve(S::D), ThermocoupleCurve(S::A), ThermocoupleCurve(S::L)};
    static const PlatinumCurve platinum[] = {PlatinumCurve(S::PT100), PlatinumCurve(S::PT200), PlatinumCurve(S::PT500),
                                             PlatinumCurve(S::PT1000)};
    static_assert(std::size(thermocouples) == kThermocoupleCount);
    static_assert(std::size(platinum) == kSensorCount - kThermocoupleCount);
    if (IsThermocouple(sensor)) return thermocouples[ThermocoupleIndex(sensor)];
    return platinum[static_cast<std::size_t>(sensor) - kThermocoupleCount];
}

double Reading(const Curve& curve, double celsius, double junction) {
    if (curve.quantity() != Quantity::Emf) return curve.Value(celsius);
    return curve.Value(celsius) - curve.JunctionValue(junction);
}

Exact ExactReading(const Curve& curve, double celsius, const mpq_class& exact, double junction) {
    Exact value = curve.ExactValue(celsius, exact);
    if (!value || curve.quantity() != Quantity::Emf) return value;
    const Exact atJunction = curve.ExactJunctionValue(junction, DecimalOf(junction));
    if (!atJunction) return std::nullopt;
    return mpq_class(*value - *atJunction);
}

CurveInverse TemperatureOfReading(const Curve& curve, double reading, double junction) {
    if (curve.quantity() != Quantity::Emf) return curve.Temperature(reading);
    const double atJunction = curve.JunctionValue(junction);
    if (std::isnan(atJunction)) return {std::nullopt, CurveFailure::JunctionOutside};
    return curve.Temperature(reading + atJunction);
}

}  // namespace quelvarin
