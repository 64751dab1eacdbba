// Calibrated sensors: the equations a calibration certificate gives
// coefficients for, each as a Curve that answers both ways exactly.
//
//   cvd             R(t) = R0·[1 + A·t + B·t² + C·(t − 100)·t³], C below 0 °C only
//   its90           W = R/Rtpw; W − W_r(T90) = the deviation function of the
//                   certificate's sub-ranges 4 to 11
//   thermocouple    E_cal(t) = E_ref(t) + Σ cᵢ·tⁱ (µV, i ≤ 4)
//   steinhart-hart  1/T = A + B·ln R + C·(ln R)³ (T in kelvins)
//   beta            R = R0·exp(β·(1/T − 1/T0))
//   curve           R(t) = R0·W(t) + Σ dᵢ·tⁱ (Ω, i ≤ 4), W a named curve
//                   of rtd_curves.h (ni-din, cu10, …)
//
// Everything here is arithmetic on doubles, no I/O; rounding to a resolution
// happens where a figure becomes text.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "curves/curve.h"
#include "curves/rtd_curves.h"
#include "values/sensor.h"

namespace quelvarin {

inline constexpr double kZeroCelsiusInKelvin = 273.15;

// ---- Callendar-Van Dusen ----------------------------------------------------

struct CvdAbc {
    double a;  // A, per °C
    double b;  // B, per °C²
    double c;  // C, per °C⁴
    bool operator==(const CvdAbc&) const = default;
};

// The older form: A = α(1 + δ/100), B = −α·δ·10⁻⁴, C = −α·β·10⁻⁸.
struct CvdAlphaDeltaBeta {
    double alpha;  // per °C
    double delta;  // °C
    double beta;   // °C
    bool operator==(const CvdAlphaDeltaBeta&) const = default;
};

CvdAbc ToAbc(const CvdAlphaDeltaBeta& form);
// α = A + 100·B, δ = −10⁴·B/α, β = −10⁸·C/α.
CvdAlphaDeltaBeta ToAlphaDeltaBeta(const CvdAbc& form);

inline constexpr CvdAbc kIecAbc{3.9083e-3, -5.775e-7, -4.183e-12};
inline constexpr TemperatureRange kCvdRange{-200.0, 850.0};

struct CvdCoefficients {
    double r0;  // Ω at 0 °C
    // As the certificate gives them; saved back in the same form.
    std::variant<CvdAbc, CvdAlphaDeltaBeta> given;
    // The A, B, C the equation uses.
    CvdAbc abc() const;
    bool operator==(const CvdCoefficients&) const = default;
};

// R(t) in Ω and dR/dt in Ω/°C, unrounded, at any t.
double CvdResistance(double r0, const CvdAbc& k, double celsius);
double CvdSlope(double r0, const CvdAbc& k, double celsius);

// ---- ITS-90 standard platinum resistance thermometers -----------------------

inline constexpr double kTpwCelsius = 0.01;           // the triple point of water
inline constexpr double kAluminiumCelsius = 660.323;  // the freezing point of aluminium
// Where the reference functions are defined: 13.8033 K to 961.78 °C.
inline constexpr TemperatureRange kReferenceFunctionRange{-259.3467, 961.78};

// W_r(T90) at t90 °C: the function with A0…A12 below 0.01 °C, the one with
// C0…C9 from 0.01 °C up. NaN outside kReferenceFunctionRange.
double ReferenceRatio(double t90);
// dW_r/dt per °C, of the same function.
double ReferenceRatioSlope(double t90);
// Bounds of dW_r/dt over the sub-ranges, −189.3442 to 961.78 °C (it is
// 0.00284… at 961.78 °C and 0.00434… near −186.9 °C).
inline constexpr double kReferenceSlopeLeast = 0.0028;
inline constexpr double kReferenceSlopeMost = 0.0044;
// The t90 °C whose W_r is `wr`, solving the reference functions themselves
// (not their approximate inverses) to within 1e-9 °C; none outside
// kReferenceFunctionRange.
std::optional<double> ReferenceTemperature(double wr);

// One sub-range's deviation coefficients; those the sub-range does not use
// are 0.
struct Its90Subrange {
    int number;  // 4 to 11
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    bool operator==(const Its90Subrange&) const = default;
};

inline constexpr int kFirstSubrange = 4;
inline constexpr int kLastSubrange = 11;
constexpr bool IsSubrangeNumber(int number) { return number >= kFirstSubrange && number <= kLastSubrange; }

// The interval of a sub-range in °C (4: argon point to TPW, …, 11: 0 °C to
// the gallium point). `number` must be 4 to 11.
TemperatureRange SubrangeInterval(int number);
// The coefficients a sub-range uses, in order: "ab" (4, 5, 8, 9), "abcd"
// (6), "abc" (7), "a" (10, 11).
std::string_view SubrangeCoefficients(int number);

// The functions of W that multiply a, b, c and d in the deviation function
// of sub-range `number` (0 for those it does not use); `wAluminium` is the
// thermometer's W at 660.323 °C, used by sub-range 6 above it. ΔW is their
// sum weighted by the coefficients: fitting is linear in them.
std::array<double, 4> DeviationTerms(int number, double w, double wAluminium);
// ΔW = W − W_r and its derivative d(ΔW)/dW.
double Deviation(const Its90Subrange& s, double w, double wAluminium);
double DeviationSlope(const Its90Subrange& s, double w, double wAluminium);
// W(660.323 °C) of sub-range 6: the W with W − W_r(660.323 °C) = a(W−1) +
// b(W−1)² + c(W−1)³ (d does not act below it). For other sub-ranges, W_r there.
double AluminiumRatio(const Its90Subrange& s);

struct Its90Coefficients {
    double rtpw;  // Ω at the triple point of water
    std::vector<Its90Subrange> subranges;
    bool operator==(const Its90Coefficients&) const = default;
};

// From the coldest to the warmest end of the sub-ranges (they always join
// up, since each includes 0 to 0.01 °C). The sub-ranges must be valid.
TemperatureRange SubrangeUnion(std::span<const Its90Subrange> subranges);

// A joint where two sub-ranges' curves do not meet (a real certificate's
// sub-ranges may disagree by a few tenths of a mK). A W between the two
// values reads as the joint's temperature.
struct SubrangeStep {
    double celsius;      // the joint
    int below;           // the sub-range serving just below it
    int above;           // … and just above it
    double wBelow;       // W at the joint by the sub-range below
    double wAbove;       // … and by the one above
    double milliKelvin;  // (wAbove − wBelow) over the slope there, in mK
};

// The joints within `range` where the curves of two sub-ranges that serve
// either side do not give the same W. The coefficients must be valid.
std::vector<SubrangeStep> SubrangeSteps(const Its90Coefficients& k, TemperatureRange range);

// ---- Thermocouples with a deviation polynomial ------------------------------

inline constexpr std::size_t kMaxDeviationTerms = 5;  // c0 … c4

struct ThermocoupleDeviation {
    SensorType type;                // one of the twelve thermocouple types
    std::vector<double> deviation;  // c0, c1, … in µV/°Cⁱ, 1 to 5 of them
    bool operator==(const ThermocoupleDeviation&) const = default;
};

// Σ cᵢ·tⁱ in µV.
double DeviationEmf(std::span<const double> c, double celsius);

// ---- Thermistors ------------------------------------------------------------

inline constexpr TemperatureRange kThermistorRange{-55.0, 150.0};
// What a thermistor's equations are used over at most: beyond it no
// thermistor serves, and a range there would only ask for tables of
// millions of rows.
inline constexpr TemperatureRange kThermistorWidestRange{-100.0, 300.0};

struct SteinhartHart {
    double a;
    double b;
    double c;
    bool operator==(const SteinhartHart&) const = default;
};

// T from R in closed form, °C (NaN where 1/T is not positive).
double SteinhartHartCelsius(const SteinhartHart& k, double ohms);
// R from T by solving the cubic in ln R in closed form (NaN where the
// cubic has no root on the branch the coefficients describe).
double SteinhartHartOhms(const SteinhartHart& k, double celsius);

struct BetaModel {
    double r0;    // Ω at t0
    double t0;    // °C
    double beta;  // K
    bool operator==(const BetaModel&) const = default;
};

inline constexpr double kDefaultBetaT0 = 25.0;

// ---- Resistance thermometers on a named curve ------------------------------

// A sensor calibrated against one of the standard curves: its own R0 and a
// deviation polynomial in Ω, as a thermocouple's deviation is in µV. With
// no deviation it is the curve itself at that R0.
struct RtdCurveDeviation {
    RtdCurveId curve;
    double r0;                      // Ω at 0 °C, the R0 W(t) is scaled by
    std::vector<double> deviation;  // d0, d1, … in Ω/°Cⁱ, 0 to 5 of them
    bool operator==(const RtdCurveDeviation&) const = default;
};

// ---- Kinds ------------------------------------------------------------------

enum class CurveKind { Cvd, Its90, Thermocouple, SteinhartHart, Beta, NamedCurve };

inline constexpr std::array<CurveKind, 6> kCurveKinds = {CurveKind::Cvd,          CurveKind::Its90,
                                                         CurveKind::Thermocouple, CurveKind::SteinhartHart,
                                                         CurveKind::Beta,         CurveKind::NamedCurve};

// "cvd", "its90", "thermocouple", "steinhart-hart", "beta", "curve".
std::string_view KindName(CurveKind kind);
std::optional<CurveKind> KindFromName(std::string_view name);

// One calibrated sensor's coefficients; the alternative is its kind.
using Calibration = std::variant<CvdCoefficients, Its90Coefficients, ThermocoupleDeviation, SteinhartHart, BetaModel,
                                 RtdCurveDeviation>;

CurveKind KindOf(const Calibration& calibration);

// Coefficients a new profile of `kind` starts with: IEC 60751 for cvd
// (R0 = 100 Ω), sub-ranges 4 and 7 with zero deviation for its90 (Rtpw =
// 25 Ω), type K without deviation, the Steinhart-Hart constants of a common
// 10 kΩ NTC, β = 3950 K at 10 kΩ, 25 °C, and ni-din at its usual R0 without
// deviation.
Calibration DefaultCalibration(CurveKind kind);

// What the forward equation gives: EMF for thermocouples, resistance for
// the rest. ITS-90 curves also come as W (Quantity::Ratio).
Quantity NaturalQuantity(CurveKind kind);
// Whether `kind` has a curve of `quantity`.
bool Offers(CurveKind kind, Quantity quantity);

// A certificate's resolution: temperatures to 0.001 (ITS-90 0.0001) in any
// unit; resistance to 0.0001 Ω (ITS-90 0.00001 Ω), W to 0.00000001, EMF to
// 0.01 µV.
Resolution ResolutionOf(CurveKind kind, Quantity quantity);

// The range a profile without `range` has: −200…850 °C for cvd, the union
// of the sub-ranges for its90, the type's range for thermocouples and
// −55…150 °C for thermistors, the named curve's range for curve. The
// coefficients must be valid.
TemperatureRange DefaultRange(const Calibration& calibration);
// The widest range the kind allows with these coefficients: cvd −200…850 °C,
// its90 the union of its sub-ranges, thermocouples the type's range,
// thermistors kThermistorWidestRange, curve the named curve's range.
TemperatureRange WidestRange(const Calibration& calibration);

// The curve of `calibration` over `range` (which must lie within
// WidestRange), named `name`, giving `quantity` (NaturalQuantity when none;
// ITS-90 also takes Quantity::Ratio). None when the kind has no curve of
// that quantity. The coefficients must be valid (finite, R0 and Rtpw above
// 0, sub-ranges 4 to 11 each used once, 1 to 5 deviation terms, 0 to 5 for
// curve); the curve
// answers even when it is not monotonic, but only CurveProblem's all-clear
// makes its inverse trustworthy.
//
// Value(t) is NaN outside `range`; Temperature(v) answers within `range`,
// with Below/Above meaning that v's temperature would lie below/above it
// (so for a falling thermistor curve, Below is a resistance above R(lo)).
std::unique_ptr<Curve> MakeCalibratedCurve(std::string name, const Calibration& calibration, TemperatureRange range,
                                           std::optional<Quantity> quantity = std::nullopt);

// Why the curve of `calibration` cannot serve over `range`: a value or slope
// that is not finite, or a curve that is not monotonic (beyond the fall of
// type B's own reference function at its cold end). None when it serves.
// The message names the temperature, e.g. "the curve is not monotonic over
// the range: it turns near 412.3 °C".
//
// Where the kind's form bounds the slope well inside what the check asks
// (as it does for the certificates of real sensors: FormShowsMonotonic),
// the bounds decide; elsewhere the curve is sampled (SampledCurveProblem).
std::optional<std::string> CurveProblem(const Calibration& calibration, TemperatureRange range);

// Whether the kind's form alone shows that the curve serves over `range`:
// bounds of its slope, with margins, that the sampled check could not
// fault. False where they do not show it (the curve may still serve).
bool FormShowsMonotonic(const Calibration& calibration, TemperatureRange range);

// CurveProblem by sampling alone: every 0.1 °C, at most 200000 samples,
// each step's values and each sample's slope, and where the slope may turn
// between samples. CurveProblem gives what this gives, only sooner.
std::optional<std::string> SampledCurveProblem(const Calibration& calibration, TemperatureRange range);

}  // namespace quelvarin
