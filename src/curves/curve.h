// A curve is one sensor's equation seen on its own: temperature to EMF,
// resistance or resistance ratio, its slope, an exact inverse, its range and
// the resolution its figures are shown at. The built-in sensors are curves,
// and so are calibrated ones, so sensitivity, uncertainty, loop checks and
// the Python module treat every sensor the same way.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "values/exact_figure.h"
#include "values/sensor.h"

namespace quelvarin {

// What a curve's forward equation gives, and in which unit.
enum class Quantity {
    Emf,         // µV
    Resistance,  // Ω
    Ratio,       // W = R/R(TPW), no unit
};

// Why a value has no temperature on a curve.
enum class CurveFailure {
    None,
    Below,            // past the value at the range's lower end (its temperature would lie below the range)
    Above,            // past the value at the range's upper end
    DoubleValued,     // two temperatures give it (type B below 0 µV)
    BetweenSets,      // between two coefficient sets that do not meet (type D)
    JunctionOutside,  // the reference junction lies outside the curve's range
};

struct CurveInverse {
    std::optional<double> celsius;
    CurveFailure failure = CurveFailure::None;
};

// Fixed decimals a curve's figures are shown with, each rounded half to even.
struct Resolution {
    int temperatureDecimals;  // in °C, °F and K alike
    int valueDecimals;        // in the quantity's own unit (µV, Ω, W)
};

class Curve {
public:
    Curve() = default;
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    Curve(Curve&&) = delete;
    Curve& operator=(Curve&&) = delete;
    virtual ~Curve() = default;

    // "type K", "PT-100", or a calibrated sensor's own name.
    virtual std::string name() const = 0;
    virtual Quantity quantity() const = 0;
    // °C, both ends included.
    virtual TemperatureRange range() const = 0;
    virtual Resolution resolution() const = 0;
    // The value at t °C, unrounded; t must lie in range().
    virtual double Value(double celsius) const = 0;
    // d Value / dt per °C at t; at a joint between two coefficient sets, the
    // set whose interval ends there.
    virtual double Slope(double celsius) const = 0;
    // The temperature whose value is `value`, to within 1e-9 °C.
    virtual CurveInverse Temperature(double value) const = 0;
    // What a reference junction at t °C takes off a thermocouple's reading:
    // its EMF there, wherever the wire's type allows t (a calibrated one's
    // constant term included, so that it cancels). NaN where it cannot.
    virtual double JunctionValue(double celsius) const { return Value(celsius); }
    // Whether an entry within half a unit of the shown figure's last decimal
    // beyond a range end reads as that end (a temperature as well as a value).
    virtual bool EndsTakeHalfUnit() const { return false; }

    // The exact twins (values/exact_figure.h) of Value, Slope and
    // JunctionValue at the temperature `exact`, whose double `celsius`
    // chooses the piece of the equation as the doubles do. None for an
    // equation with an exponential or a logarithm (type K above 0 °C,
    // ITS-90's ln W, thermistors): its value at a decimal temperature is
    // irrational, never exactly on a half.
    virtual Exact ExactValue(double /*celsius*/, const mpq_class& /*exact*/) const { return std::nullopt; }
    virtual Exact ExactSlope(double /*celsius*/, const mpq_class& /*exact*/) const { return std::nullopt; }
    virtual Exact ExactJunctionValue(double celsius, const mpq_class& exact) const {
        return ExactValue(celsius, exact);
    }

    // Value and Temperature of many at once, bit for bit, NaN where they give
    // none (outside the range, or for NaN); `out` has the input's size. A
    // curve that knows a faster way for a whole array overrides them.
    virtual void Values(std::span<const double> celsius, std::span<double> out) const;
    virtual void Temperatures(std::span<const double> values, std::span<double> out) const;
};

// The sixteen built-in sensors: the thermocouple reference functions (µV)
// and Callendar-Van Dusen with the IEC 60751 constants, evaluated exactly as
// the conversions evaluate them. Figures at two decimals, as the window.
const Curve& BuiltInCurve(SensorType sensor);

// A thermocouple whose reference junction is at `junction` °C reads
// E(t) - E(junction), the same wire at both junctions. Other curves ignore
// the junction.
double Reading(const Curve& curve, double celsius, double junction);
CurveInverse TemperatureOfReading(const Curve& curve, double reading, double junction);
// Reading's exact twin at the temperature `exact` (double `celsius`), the
// junction the decimal its double writes.
Exact ExactReading(const Curve& curve, double celsius, const mpq_class& exact, double junction);

// dE/dt with the junction fixed is the curve's own slope.
inline double Sensitivity(const Curve& curve, double celsius) { return curve.Slope(celsius); }

}  // namespace quelvarin
