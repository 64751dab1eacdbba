#include "curves/rtd_curves.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "curves/calibrated.h"
#include "values/solve.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The inverse stops within this; the contract is 1e-9 °C.
constexpr double kTolerance = 1e-10;

// How a piece's W is written in its standard; each is evaluated in that
// order, never expanded.
enum class Form {
    Cvd,             // 1 + A·t + B·t² + C·(t − 100)·t³, C below 0 °C only  (k: A, B, C)
    Cubic,           // c0 + c1·t + c2·t² + c3·t³                            (k: c0 … c3)
    DinNickel,       // 1 + A·t + B·t² + D·t⁴ + F·t⁶                         (k: A, B, D, F)
    GostNickel,      // 1 + A·t + B·t² + C·(t − 100)·t²                      (k: A, B, C)
    GostCopperCold,  // 1 + A·t + B·t·(t + 6.7) + C·t³                     (k: A, B, C)
};

struct Piece {
    double lowest;   // °C, held by this piece
    double highest;  // °C, held by the next piece (by this one if it is the last)
    Form form;
    std::array<double, 4> k;
};

constexpr Piece CvdPiece(const CvdAbc& abc, TemperatureRange range) {
    return {range.lowest, range.highest, Form::Cvd, {abc.a, abc.b, abc.c, 0.0}};
}

// ---- Platinum: Callendar-Van Dusen with each curve's A, B, C ----------------

// SAMA RC21-4-1966, the full-precision set.
constexpr CvdAbc kSama{3.97869e-3, -5.86863e-7, -4.16696e-12};
// US industrial "American", α = 0.003911.
constexpr CvdAbc kUsIndustrial{3.9692e-3, -5.8495e-7, -4.2325e-12};
// The common CVD fit of JIS C 1604-1981's table (JPt100).
constexpr CvdAbc kJisFit{3.9739e-3, -5.870e-7, -4.4e-12};
// GOST 6651-2009, α = 0.00391.
constexpr CvdAbc kGostPlatinum{3.9690e-3, -5.841e-7, -4.330e-12};
// α = 0.003902 as its tables use it: the rounded set, not the exact α/δ/β.
constexpr CvdAbc kRounded3902{3.96e-3, -5.93e-7, -4.3e-12};

constexpr TemperatureRange kPlatinumRange{-200.0, 850.0};
constexpr TemperatureRange kJptRange{-200.0, 500.0};

constexpr std::array<Piece, 1> kPt392{CvdPiece(kSama, kPlatinumRange)};
constexpr std::array<Piece, 1> kPt3911{CvdPiece(kUsIndustrial, kPlatinumRange)};
constexpr std::array<Piece, 1> kJpt{CvdPiece(kJisFit, kJptRange)};
constexpr std::array<Piece, 1> kPtGost{CvdPiece(kGostPlatinum, kPlatinumRange)};
constexpr std::array<Piece, 1> kPt3902{CvdPiece(kRounded3902, kPlatinumRange)};

// ---- Nickel -----------------------------------------------------------------

// DIN 43760, one polynomial with t⁴ and t⁶ (no t³ or t⁵), −60…250 °C.
constexpr std::array<Piece, 1> kNiDin{{{-60.0, 250.0, Form::DinNickel, {5.485e-3, 6.650e-6, 2.805e-11, -2.000e-17}}}};

// GOST 6651-2009 nickel: the C term joins above 100 °C, where it is zero.
constexpr Piece kGostNickelCold{-60.0, 100.0, Form::GostNickel, {5.4963e-3, 6.7556e-6, 0.0, 0.0}};
constexpr std::array<Piece, 2> kNiGost{
    {kGostNickelCold,
     {kGostNickelCold.highest, 180.0, Form::GostNickel, {kGostNickelCold.k[0], kGostNickelCold.k[1], 9.2004e-9, 0.0}}}};

// Ni120 (Minco "NA", 0.00672): Minco's twelve cubic segments as printed.
// They leave steps at the joints of up to 0.00115 Ω per 120 Ω (at 90, 120,
// 210 and 240 °C); the inverse answers a value in such a step with the
// joint, and one that two segments give with the lower temperature.
constexpr std::array<Piece, 12> kNi120{{
    {-80.0, -60.0, Form::Cubic, {0.9980384367, 0.005779005438, 4.519218356e-6, 1.883007648e-8}},
    {-60.0, -30.0, Form::Cubic, {0.9995545058, 0.005854808892, 5.782609262e-6, 2.584891485e-8}},
    {-30.0, 0.0, Form::Cubic, {1.0, 0.005899358312, 7.267589932e-6, 4.234870007e-8}},
    {0.0, 30.0, Form::Cubic, {1.0, 0.005899358312, 7.267589932e-6, 1.154640832e-8}},
    {30.0, 60.0, Form::Cubic, {1.000118847, 0.005887473643, 7.663745572e-6, 7.144678985e-9}},
    {60.0, 90.0, Form::Cubic, {1.002329124, 0.005776959768, 9.50564349e-6, -3.088087226e-9}},
    {90.0, 120.0, Form::Cubic, {0.9940315172, 0.006053466667, 6.432455728e-6, 8.294089672e-9}},
    {120.0, 150.0, Form::Cubic, {1.007022904, 0.005728761999, 9.138994624e-6, 7.7592607e-10}},
    {150.0, 180.0, Form::Cubic, {0.891859209, 0.008032035898, -6.216164699e-6, 3.489850234e-8}},
    {180.0, 210.0, Form::Cubic, {0.9060247382, 0.007795943744, -4.904541625e-6, 3.246957072e-8}},
    {210.0, 240.0, Form::Cubic, {1.103473241, 0.004975250849, 8.527329303e-6, 1.114941068e-8}},
    {240.0, 260.0, Form::Cubic, {1.437355995, 0.0008017164189, 2.59170561e-5, -1.300325764e-8}},
}};

// Ni1000 TK5000 (Landis & Gyr), one cubic.
constexpr std::array<Piece, 1> kNiTk5000{{{-60.0, 250.0, Form::Cubic, {1.0, 4.427e-3, 5.172e-6, 5.585e-9}}}};

// ---- Copper -----------------------------------------------------------------

// GOST 6651-2009 copper, α = 0.00428: a cubic below 0 °C, linear above with
// the same A.
constexpr Piece kGostCopperCold{-180.0, 0.0, Form::GostCopperCold, {4.28e-3, -6.2032e-7, 8.5154e-10, 0.0}};
constexpr std::array<Piece, 2> kCuGost{
    {kGostCopperCold, {kGostCopperCold.highest, 200.0, Form::Cubic, {1.0, kGostCopperCold.k[0], 0.0, 0.0}}}};

// Cu10 (10 Ω at 25 °C, 9.035 Ω at 0 °C): linear where its table is,
// −50…150 °C; outside that the table bends away and rests on one source.
constexpr std::array<Piece, 1> kCu10{{{-50.0, 150.0, Form::Cubic, {1.0, 4.274e-3, 0.0, 0.0}}}};

struct CurveEntry {
    RtdCurveInfo info;
    std::span<const Piece> pieces;
};

constexpr TemperatureRange RangeOf(std::span<const Piece> pieces) {
    return {pieces.front().lowest, pieces.back().highest};
}

const std::array<CurveEntry, kRtdCurves.size()>& Entries() {
    static const std::array<CurveEntry, kRtdCurves.size()> entries = {{
        {{"pt392", "SAMA RC21-4-1966 (US \"D-100 American\")", "0.00392", 100.0, RangeOf(kPt392), 3,
          "Acromag DT335 table; NI SCXI-1503; CRAN thermocouple, thermo_py"},
         kPt392},
        {{"pt3911", "US industrial standard \"American\"", "0.003911", 100.0, RangeOf(kPt3911), 3,
          "Acromag DT335 and TT231 tables; NI AN046, NI SCXI-1503"},
         kPt3911},
        {{"jpt", "JIS C 1604-1981 (JPt100), CVD fit of its table", "0.003916", 100.0, RangeOf(kJpt), 3,
          "NI SCXI-1503; rwchcd; Thermo Sensors table (one source, within 0.01 ohm)"},
         kJpt},
        {{"pt-gost", "GOST 6651-2009, platinum \"P\"", "0.00391", 100.0, RangeOf(kPtGost), 3,
          "ThermoresistanceMath.c; eng_unit_converter table"},
         kPtGost},
        {{"pt3902", "alpha 0.003902, rounded A, B, C (tables' \"0.00390\")", "0.003902", 100.0, RangeOf(kPt3902), 3,
          "Acromag DT335 table; rwchcd (Mosaic Industries)"},
         kPt3902},
        {{"ni-din", "DIN 43760 nickel", "0.00618", 100.0, RangeOf(kNiDin), 3,
          "TE Ni1000SOT datasheet; MESSTEC TEC manual; IST AG; range: Beckhoff, DL7"},
         kNiDin},
        {{"ni-gost", "GOST 6651-2009, nickel \"N\"", "0.00617", 100.0, RangeOf(kNiGost), 3,
          "ThermoresistanceMath.c; eng_unit_converter table"},
         kNiGost},
        {{"ni120", "Minco \"NA\" nickel, 12-segment fit", "0.00672", 120.0, RangeOf(kNi120), 3,
          "Minco Resistance Thermometry; Pyromation and Acromag tables"},
         kNi120},
        {{"ni-tk5000", "Landis & Gyr Ni1000 TK5000", "0.005000", 1000.0, RangeOf(kNiTk5000), 3,
          "IST AG; rwchcd; Beckhoff; E+E table (range: E+E only)"},
         kNiTk5000},
        {{"cu-gost", "GOST 6651-2009, copper \"M\"", "0.00428", 100.0, RangeOf(kCuGost), 3,
          "ThermoresistanceMath.c; eng_unit_converter table; DL7"},
         kCuGost},
        {{"cu10", "copper 10 ohm at 25 C (motor windings)", "0.00427", 9.035, RangeOf(kCu10), 4,
          "Watlow; Minco; Thermo Sensors; Acromag DT335 table"},
         kCu10},
    }};
    return entries;
}

const CurveEntry& EntryOf(RtdCurveId id) { return Entries()[static_cast<std::size_t>(id)]; }

double PieceRatio(const Piece& p, double t) {
    const auto& k = p.k;
    switch (p.form) {
        case Form::Cvd: return CvdResistance(1.0, {k[0], k[1], k[2]}, t);
        case Form::Cubic: return k[0] + k[1] * t + k[2] * t * t + k[3] * t * t * t;
        case Form::DinNickel:
            return 1.0 + k[0] * t + k[1] * t * t + k[2] * t * t * t * t + k[3] * t * t * t * t * t * t;
        case Form::GostNickel: return 1.0 + k[0] * t + k[1] * t * t + k[2] * (t - 100.0) * t * t;
        case Form::GostCopperCold: return 1.0 + k[0] * t + k[1] * t * (t + 6.7) + k[2] * t * t * t;
    }
    return kNaN;
}

double PieceSlope(const Piece& p, double t) {
    const auto& k = p.k;
    switch (p.form) {
        case Form::Cvd: return CvdSlope(1.0, {k[0], k[1], k[2]}, t);
        case Form::Cubic: return k[1] + 2.0 * k[2] * t + 3.0 * k[3] * t * t;
        case Form::DinNickel: return k[0] + 2.0 * k[1] * t + 4.0 * k[2] * t * t * t + 6.0 * k[3] * t * t * t * t * t;
        case Form::GostNickel: return k[0] + 2.0 * k[1] * t + k[2] * (3.0 * t - 200.0) * t;
        case Form::GostCopperCold: return k[0] + k[1] * (2.0 * t + 6.7) + 3.0 * k[2] * t * t;
    }
    return kNaN;
}

// PieceRatio's and PieceSlope's exact twins at the exact temperature t, in
// the same forms, from the coefficients' decimals as written; `negative`:
// the double temperature lies below 0 °C (Callendar-Van Dusen's C term).
mpq_class ExactPieceRatio(const Piece& p, const mpq_class& t, bool negative) {
    const mpq_class k0 = DecimalOf(p.k[0]);
    const mpq_class k1 = DecimalOf(p.k[1]);
    const mpq_class k2 = DecimalOf(p.k[2]);
    const mpq_class k3 = DecimalOf(p.k[3]);
    const mpq_class t2 = t * t;
    switch (p.form) {
        case Form::Cvd:
            return negative ? mpq_class(1 + k0 * t + k1 * t2 + k2 * (t - 100) * t2 * t)
                            : mpq_class(1 + k0 * t + k1 * t2);
        case Form::Cubic: return k0 + k1 * t + k2 * t2 + k3 * t2 * t;
        case Form::DinNickel: return 1 + k0 * t + k1 * t2 + k2 * t2 * t2 + k3 * t2 * t2 * t2;
        case Form::GostNickel: return 1 + k0 * t + k1 * t2 + k2 * (t - 100) * t2;
        case Form::GostCopperCold: return 1 + k0 * t + k1 * t * (t + DecimalOf(6.7)) + k2 * t2 * t;
    }
    return 0;
}

mpq_class ExactPieceSlope(const Piece& p, const mpq_class& t, bool negative) {
    const mpq_class k0 = DecimalOf(p.k[0]);
    const mpq_class k1 = DecimalOf(p.k[1]);
    const mpq_class k2 = DecimalOf(p.k[2]);
    const mpq_class k3 = DecimalOf(p.k[3]);
    const mpq_class t2 = t * t;
    switch (p.form) {
        case Form::Cvd:
            return negative ? mpq_class(k0 + 2 * k1 * t + k2 * (4 * t - 300) * t2) : mpq_class(k0 + 2 * k1 * t);
        case Form::Cubic: return k1 + 2 * k2 * t + 3 * k3 * t2;
        case Form::DinNickel: return k0 + 2 * k1 * t + 4 * k2 * t2 * t + 6 * k3 * t2 * t2 * t;
        case Form::GostNickel: return k0 + 2 * k1 * t + k2 * (3 * t - 200) * t;
        case Form::GostCopperCold: return k0 + k1 * (2 * t + DecimalOf(6.7)) + 3 * k2 * t2;
    }
    return 0;
}

// The piece that holds t: each its lower end, the last also its upper.
const Piece* PieceAt(std::span<const Piece> pieces, double t) {
    if (!(t >= pieces.front().lowest && t <= pieces.back().highest)) return nullptr;
    for (const Piece& p : pieces) {
        if (t < p.highest) return &p;
    }
    return &pieces.back();
}

// For a slope at a joint, the piece whose interval ends there.
const Piece* PieceEndingAt(std::span<const Piece> pieces, double t) {
    if (!(t >= pieces.front().lowest && t <= pieces.back().highest)) return nullptr;
    for (const Piece& p : pieces) {
        if (t <= p.highest) return &p;
    }
    return &pieces.back();
}

class RtdCurve final : public Curve {
public:
    RtdCurve(RtdCurveId id, double r0) : entry_(EntryOf(id)), r0_(r0) {
        atLowest_ = Value(entry_.info.range.lowest);
        atHighest_ = Value(entry_.info.range.highest);
    }

    std::string name() const override { return std::string(entry_.info.name); }
    Quantity quantity() const override { return Quantity::Resistance; }
    TemperatureRange range() const override { return entry_.info.range; }
    Resolution resolution() const override { return {2, entry_.info.ohmsDecimals}; }
    bool EndsTakeHalfUnit() const override { return true; }

    double Value(double celsius) const override {
        const Piece* p = PieceAt(entry_.pieces, celsius);
        return p ? r0_ * PieceRatio(*p, celsius) : kNaN;
    }
    double Slope(double celsius) const override {
        const Piece* p = PieceEndingAt(entry_.pieces, celsius);
        return p ? r0_ * PieceSlope(*p, celsius) : kNaN;
    }
    // The double `celsius` picks the piece, as Value and Slope pick it.
    Exact ExactValue(double celsius, const mpq_class& t) const override {
        const Piece* p = PieceAt(entry_.pieces, celsius);
        if (!p) return std::nullopt;
        return mpq_class(DecimalOf(r0_) * ExactPieceRatio(*p, t, celsius < 0.0));
    }
    Exact ExactSlope(double celsius, const mpq_class& t) const override {
        const Piece* p = PieceEndingAt(entry_.pieces, celsius);
        if (!p) return std::nullopt;
        return mpq_class(DecimalOf(r0_) * ExactPieceSlope(*p, t, celsius < 0.0));
    }

    // Every curve here rises.
    CurveInverse Temperature(double value) const override {
        const TemperatureRange r = entry_.info.range;
        if (std::isnan(value)) return {std::nullopt, CurveFailure::Below};
        const double half = 0.5 * std::pow(10.0, -entry_.info.ohmsDecimals);
        if (value < atLowest_) {
            if (value >= atLowest_ - half) return {r.lowest, CurveFailure::None};
            return {std::nullopt, CurveFailure::Below};
        }
        if (value > atHighest_) {
            if (value <= atHighest_ + half) return {r.highest, CurveFailure::None};
            return {std::nullopt, CurveFailure::Above};
        }
        const auto pieces = entry_.pieces;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            const double lo = r0_ * PieceRatio(p, p.lowest);
            const double hi = r0_ * PieceRatio(p, p.highest);
            if (value >= lo && value <= hi) {
                const double guess = hi != lo ? p.lowest + (value - lo) / (hi - lo) * (p.highest - p.lowest) : p.lowest;
                const auto t = SolveInBracket([&](double x) { return r0_ * PieceRatio(p, x) - value; },
                                              [&](double x) { return r0_ * PieceSlope(p, x); }, p.lowest, lo - value,
                                              p.highest, hi - value, guess, kTolerance);
                if (t) return {std::clamp(*t, p.lowest, p.highest), CurveFailure::None};
            }
            // In the step up to the next piece: the joint.
            if (i + 1 < pieces.size() && value > hi && value < r0_ * PieceRatio(pieces[i + 1], p.highest)) {
                return {p.highest, CurveFailure::None};
            }
        }
        return {std::nullopt, value < atLowest_ ? CurveFailure::Below : CurveFailure::Above};
    }

private:
    const CurveEntry& entry_;
    double r0_;
    double atLowest_ = kNaN;
    double atHighest_ = kNaN;
};

}  // namespace

const RtdCurveInfo& InfoOf(RtdCurveId id) { return EntryOf(id).info; }

std::optional<RtdCurveId> RtdCurveFromName(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (RtdCurveId id : kRtdCurves) {
        if (InfoOf(id).name == lower) return id;
    }
    return std::nullopt;
}

std::string RtdCurveNames() {
    std::string s;
    for (RtdCurveId id : kRtdCurves) s += (s.empty() ? "" : " ") + std::string(InfoOf(id).name);
    return s;
}

double RtdRatio(RtdCurveId id, double celsius) {
    const Piece* p = PieceAt(EntryOf(id).pieces, celsius);
    return p ? PieceRatio(*p, celsius) : kNaN;
}

double RtdRatioSlope(RtdCurveId id, double celsius) {
    const Piece* p = PieceEndingAt(EntryOf(id).pieces, celsius);
    return p ? PieceSlope(*p, celsius) : kNaN;
}

double RtdRatioEndingAt(RtdCurveId id, double celsius) {
    const Piece* p = PieceEndingAt(EntryOf(id).pieces, celsius);
    return p ? PieceRatio(*p, celsius) : kNaN;
}

std::vector<double> RtdJoints(RtdCurveId id) {
    const auto pieces = EntryOf(id).pieces;
    std::vector<double> joints;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) joints.push_back(pieces[i].highest);
    return joints;
}

std::optional<std::string> R0Problem(double r0) {
    if (std::isfinite(r0) && r0 > 0.0) return std::nullopt;
    return "R0 must be a resistance above 0 ohms, not " + NumberToText(r0);
}

std::unique_ptr<Curve> MakeRtdCurve(RtdCurveId id, double r0) { return std::make_unique<RtdCurve>(id, r0); }

}  // namespace quelvarin
