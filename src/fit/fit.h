// Coefficients from calibration points: each kind of calibrated curve is
// linear in its coefficients (or in a transform of them), so a fit is one
// least-squares solve by a rank-revealing QR on scaled columns. Points in,
// coefficients and residuals out; no I/O.
//
//   cvd             R = R0 + R0·A·t + R0·B·t² + R0·C·(t − 100)·t³ (C below 0 °C)
//   its90           W − W_r(t) = the sub-range's deviation terms in a, b, c, d
//   steinhart-hart  1/T = A + B·ln R + C·(ln R)³
//   beta            ln R = ln R0 + β·(1/T − 1/T0)
//   thermocouple    E − E_ref(t) = Σ cᵢ·tⁱ (less the same at the junction)
//   curve           R − R0·W(t) = Σ dᵢ·tⁱ
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "curves/calibrated.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

// One calibration point: where, and what the sensor read there.
struct FitPoint {
    double celsius;
    // Ω (cvd, thermistors, its90 with resistance), W (its90) or µV
    // (thermocouple, as the meter read it against the reference junction).
    double value;
    // How messages and residuals name the point besides its temperature: a
    // fixed point's name ("Sn"), or empty.
    std::string label;
    // One unit in the last digit of the reading as written (0.0001 for
    // "100.0000"); 0 when not known, taken then as the unit of the last
    // decimal the kind's figures show.
    double lastDigit = 0.0;
};

// The ITS-90 fixed points a sub-range is calibrated at.
struct FixedPoint {
    std::string_view name;  // "Ar", "Hg", …
    double celsius;         // t90
};

inline constexpr std::array<FixedPoint, 8> kFixedPoints = {{
    {"Ar", -189.3442},
    {"Hg", -38.8344},
    {"Ga", 29.7646},
    {"In", 156.5985},
    {"Sn", 231.928},
    {"Zn", 419.527},
    {"Al", 660.323},
    {"Ag", 961.78},
}};

// The fixed point named `name` (any case).
std::optional<FixedPoint> FixedPointNamed(std::string_view name);

// What to fit and the options of its kind.
struct FitRequest {
    CurveKind kind = CurveKind::Cvd;
    std::vector<FitPoint> points;

    // its90: the sub-range (4 to 11), the resistance at the triple point of
    // water, and whether the points' values are resistances (divided by
    // rtpw) rather than W.
    int subrange = 0;
    double rtpw = 0.0;
    bool resistance = false;

    // thermocouple: the type, the degree of the deviation polynomial (none:
    // as many coefficients as points, at most degree 3) and the reference
    // junction's temperature in °C.
    SensorType type = SensorType::K;
    std::optional<int> degree;
    double junction = 0.0;

    // curve: the named curve and the R0 its W is scaled by (none: the
    // curve's usual R0); `degree` as for thermocouples (none: as many coefficients
    // as points, at most d0 to d2).
    RtdCurveId curve = RtdCurveId::NiDin;
    std::optional<double> r0;

    // beta: the temperature R0 belongs to, °C.
    double t0 = kDefaultBetaT0;

    // The fitted coefficients rounded to this many significant digits (1 to
    // 17) before the residuals and the checks, so that what is printed and
    // saved is what the residuals describe; 0 keeps them as solved.
    int significantDigits = 0;

    // The unit messages show temperatures in.
    TemperatureUnit unit = TemperatureUnit::Celsius;

    // The range the profile is to serve, °C, when wider than the span of
    // the points (it must hold them all and lie within the kind's range);
    // none: the span of the points.
    std::optional<TemperatureRange> validRange;

    // Set for the refits that measure what a last-digit change does: no
    // checks, no rounding, no measuring again.
    bool probe = false;
};

// The largest move of the curve a last-digit change of one reading may
// cause over the profile's range before a fit is refused, in K.
inline constexpr double kMaxLastDigitMove = 0.1;

// How the fitted curve meets one point.
struct PointFit {
    FitPoint point;
    double fitted;    // the curve's value at the point's temperature, in the point's quantity
    double residual;  // point.value − fitted
    // The residual as a temperature, in mK: residual / slope, the amount the
    // point's reading lies off the curve when read back as a temperature.
    double residualMilliKelvin;
};

struct FitResult {
    std::optional<Calibration> calibration;  // none when the fit is refused
    std::vector<PointFit> points;            // in the order given
    std::string problem;                     // why it was refused
    // The condition number of the system with each column scaled by its
    // term's reach over the range (never below 1/σmin, so a single column
    // counts too); the larger of sub-range 6's two steps. Above 10⁸ a fit is
    // refused.
    double condition = 0.0;
    // The range the fitted profile serves: the span of the points (for
    // its90 with the triple point of water, which every sub-range is
    // calibrated at), or the request's validRange; none where that is the
    // kind's whole range, as a profile without `range` has.
    std::optional<TemperatureRange> range;
    // The most a change of one unit in the last digit of any one reading
    // moves the curve, read as a temperature, over that range (K).
    double lastDigitMove = 0.0;
};

// One function per kind; each refuses, with `problem`: too few points for
// the coefficients, two points at one temperature, a point outside the
// kind's range (for its90: outside the sub-range), a value that cannot be
// the quantity (a resistance or W not above 0), a singular or
// ill-conditioned system (naming the points that leave it so), or a fitted
// curve that is not monotonic over the kind's default range.
FitResult FitCvd(const FitRequest& request);
FitResult FitIts90(const FitRequest& request);
FitResult FitSteinhartHart(const FitRequest& request);
FitResult FitBeta(const FitRequest& request);
FitResult FitThermocouple(const FitRequest& request);
FitResult FitNamedCurve(const FitRequest& request);
// The one of the above for request.kind.
FitResult Fit(const FitRequest& request);

// One comment line per point, as printed after the profile's block:
// "# Sn (231.928 °C): W = 1.89259628, fitted 1.8925962800, residual
// 0.0000000000 (0.000 mK)", the fitted value and residual to two decimals
// beyond the profile's resolution, temperatures in request.unit; then the
// line "# a last-digit change of any reading moves the curve by at most
// 0.26 mK over 0 °C to 200 °C".
std::string ResidualLines(const FitRequest& request, const FitResult& fit);

// The number of coefficients a request fits (the deviation polynomial's
// given or default degree for thermocouples), or 0 when it cannot say.
std::size_t CoefficientCount(const FitRequest& request);

// Reads one point as the command line and the window's table give it:
// `where` is a temperature in `unit` or a fixed point's name (any kind may
// be calibrated at fixed points); `value` is the reading, which must be a
// finite number and not subnormal (no sensor reads 1e-320).
struct PointRead {
    std::optional<FitPoint> point;
    std::string problem;
};
PointRead ReadFitPoint(std::string_view where, std::string_view value, CurveKind kind, TemperatureUnit unit);

// Text pasted from a spreadsheet as rows of cells: lines split at LF (a CR
// before it dropped), cells at tabs (or, in a line without tabs, at runs of
// spaces); blank lines left out, each cell trimmed.
std::vector<std::vector<std::string>> PastedRows(std::string_view text);

}  // namespace quelvarin
