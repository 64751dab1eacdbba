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

    double Slope(double celsius) const override {
        if (!(celsius >= kRtdRange.lowest && celsius <= kRtdRange.highest)) return kNaN;
        return ResistanceRatioSlope(celsius, celsius <= 0.0) * 100.0 * k_;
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

CurveInverse TemperatureOfReading(const Curve& curve, double reading, double junction) {
    if (curve.quantity() != Quantity::Emf) return curve.Temperature(reading);
    const double atJunction = curve.JunctionValue(junction);
    if (std::isnan(atJunction)) return {std::nullopt, CurveFailure::JunctionOutside};
    return curve.Temperature(reading + atJunction);
}

}  // namespace quelvarin
