// Resistance thermometers on curves other than IEC 60751: platinum of other
// alphas, nickel and copper. Each curve is a ratio W(t) = R(t)/R0, so one
// curve serves any R0 (Ni100 and Ni1000, 50П and 100П).
//
// Where a curve comes in pieces, each piece holds its interval's lower end
// and the last also its upper end; the pieces of the published equations
// meet (Ni120's printed segments within 0.0012 Ω per 120 Ω, see the .cpp).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "curves/curve.h"
#include "values/sensor.h"

namespace quelvarin {

enum class RtdCurveId { Pt392, Pt3911, Jpt, PtGost, Pt3902, NiDin, NiGost, Ni120, NiTk5000, CuGost, Cu10 };

inline constexpr std::array<RtdCurveId, 11> kRtdCurves = {RtdCurveId::Pt392,  RtdCurveId::Pt3911, RtdCurveId::Jpt,
                                                          RtdCurveId::PtGost, RtdCurveId::Pt3902, RtdCurveId::NiDin,
                                                          RtdCurveId::NiGost, RtdCurveId::Ni120,  RtdCurveId::NiTk5000,
                                                          RtdCurveId::CuGost, RtdCurveId::Cu10};

// What the listing and the messages say of a curve.
struct RtdCurveInfo {
    std::string_view name;      // "ni-din": the name the command line takes, any case
    std::string_view standard;  // "DIN 43760"
    std::string_view alpha;     // the nominal α as the standard names it, "0.00618"
    double defaultR0;           // Ω
    TemperatureRange range;     // °C
    int ohmsDecimals;           // 3, or 4 for cu10
    std::string_view sources;   // where the coefficients were confirmed
};

const RtdCurveInfo& InfoOf(RtdCurveId id);

// The curve `name` means, in any case.
std::optional<RtdCurveId> RtdCurveFromName(std::string_view name);

// "pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120 ni-tk5000 cu-gost cu10".
std::string RtdCurveNames();

// W(t) and dW/dt per °C, unrounded, of the piece that holds t (at a joint,
// the piece above it); NaN outside the range.
double RtdRatio(RtdCurveId id, double celsius);
double RtdRatioSlope(RtdCurveId id, double celsius);

// W at `celsius` by the piece whose interval ends there (RtdRatio gives the
// piece that holds it), so a joint's step can be seen from below; NaN
// outside the range.
double RtdRatioEndingAt(RtdCurveId id, double celsius);
// Where the curve's pieces meet, ascending, its range's ends left out.
std::vector<double> RtdJoints(RtdCurveId id);

// Why R0 cannot serve, or none: it must be a finite number above 0.
std::optional<std::string> R0Problem(double r0);

// The curve `id` with R0 `r0` Ω (R0Problem must have found nothing), named
// by its name. Figures: temperatures 0.01, resistances InfoOf(id).ohmsDecimals.
// Its inverse solves the equation itself to within 1e-9 °C, and a
// resistance within half a unit of its last decimal beyond a range end
// reads as that end (as does a temperature, see Curve::EndSlack).
std::unique_ptr<Curve> MakeRtdCurve(RtdCurveId id, double r0);

}  // namespace quelvarin
