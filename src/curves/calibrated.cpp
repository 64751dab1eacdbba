#include "curves/calibrated.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <numbers>
#include <utility>

#include "thermocouple/coefficients.h"
#include "values/solve.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The inverses stop within this; the contract is 1e-9 °C.
constexpr double kTolerance = 1e-10;
// Sets of one thermocouple type meet within this (µV); type D's do not.
constexpr double kJoinSlack = 0.01;

// ITS-90's reference functions.
constexpr std::array<double, 13> kA = {-2.13534729, 3.18324720,  -1.80143597, 0.71727204, 0.50344027,
                                       -0.61899395, -0.05332322, 0.28021362,  0.10715224, -0.29302865,
                                       0.04459872,  0.11868632,  -0.05248134};
constexpr std::array<double, 10> kC = {2.78157254, 1.64650916, -0.13714390, -0.00649767, -0.00234444,
                                       0.00511868, 0.00187982, -0.00204472, -0.00046122, 0.00045724};
constexpr double kTpwKelvin = 273.16;

double Kelvin(double celsius) { return celsius + kZeroCelsiusInKelvin; }

// ln W_r below the triple point of water, and its derivative in °C.
double LowReferenceRatio(double t90) {
    const double x = (std::log(Kelvin(t90) / kTpwKelvin) + 1.5) / 1.5;
    double sum = kA[0];
    double power = 1.0;
    for (std::size_t i = 1; i < kA.size(); ++i) {
        power *= x;
        sum += kA[i] * power;
    }
    return std::exp(sum);
}

double LowReferenceSlope(double t90) {
    const double kelvin = Kelvin(t90);
    const double x = (std::log(kelvin / kTpwKelvin) + 1.5) / 1.5;
    double sum = 0.0;
    double power = 1.0;  // x^(i-1)
    for (std::size_t i = 1; i < kA.size(); ++i) {
        sum += static_cast<double>(i) * kA[i] * power;
        power *= x;
    }
    return LowReferenceRatio(t90) * sum / (1.5 * kelvin);
}

double HighReferenceRatio(double t90) {
    const double x = (Kelvin(t90) - 754.15) / 481.0;
    double sum = kC[0];
    double power = 1.0;
    for (std::size_t i = 1; i < kC.size(); ++i) {
        power *= x;
        sum += kC[i] * power;
    }
    return sum;
}

double HighReferenceSlope(double t90) {
    const double x = (Kelvin(t90) - 754.15) / 481.0;
    double sum = 0.0;
    double power = 1.0;
    for (std::size_t i = 1; i < kC.size(); ++i) {
        sum += static_cast<double>(i) * kC[i] * power;
        power *= x;
    }
    return sum / 481.0;
}

bool Contains(TemperatureRange r, double t) { return t >= r.lowest && t <= r.highest; }

// Which side of the range a value beyond its ends lies on: below is past
// the value at the lower end, whichever way the curve runs.
CurveFailure OutsideFailure(double value, double atLowest, double atHighest) {
    const bool rising = atHighest >= atLowest;
    return (rising ? value < atLowest : value > atLowest) ? CurveFailure::Below : CurveFailure::Above;
}

bool Between(double value, double end1, double end2) {
    return value >= std::min(end1, end2) && value <= std::max(end1, end2);
}

// The step of the sampled check over [lo, hi]: 0.1 °C or a little less,
// at most 200000 of them.
double SampleStep(double lo, double hi) { return (hi - lo) / std::clamp(std::ceil((hi - lo) / 0.1), 1.0, 200000.0); }

// What a curve's form says about its slope over a range, taken the way the
// curve runs (direction times the slope): at least `least`, at most `most`,
// changing by no more than the factor `localRatio` within one sample step;
// and how far rounding may move a value (`valueError`), absolute.
struct SlopeBounds {
    double least;
    double most;
    double localRatio;
    double valueError;
};

// Whether the bounds show that the sampled check finds nothing: every
// sample's slope has the curve's sign, every step rises well beyond the
// rounding of its two values, and no step rises by more than the slopes at
// its ends allow (a factor of 10 there; 4 here). The ends' values must be
// finite, and above 0 for `positive` curves. Anything the bounds do not
// show is left to the sampled check.
constexpr double kMostLocalRatio = 4.0;

bool BoundsShowMonotonic(const SlopeBounds& b, double lo, double hi, double atLo, double atHi, bool positive) {
    if (!std::isfinite(atLo) || !std::isfinite(atHi)) return false;
    if (positive && !(std::min(atLo, atHi) > 0.0)) return false;
    // The bounds come from rounded evaluations too: a least slope lost in
    // the rounding of the largest is not shown to be above 0.
    if (!(b.least > 1e-9 * b.most) || !std::isfinite(b.most) || !(b.localRatio <= kMostLocalRatio) ||
        !std::isfinite(b.valueError)) {
        return false;
    }
    // Far from overflow, and far above the subnormals, where a step's rise
    // would be a few units of the smallest double.
    constexpr double kHuge = 1e280;
    if (!(b.most <= kHuge) || !(std::max(std::fabs(atLo), std::fabs(atHi)) <= kHuge)) return false;
    const double rise = b.least * SampleStep(lo, hi);
    return rise > 16.0 * b.valueError && rise > 1.0 / kHuge;
}

// The calibrated curves share name, range, quantity and resolution, and
// keep their values at the range's ends.
class CalibratedCurve : public Curve {
public:
    CalibratedCurve(std::string name, CurveKind kind, Quantity quantity, TemperatureRange range)
        : name_(std::move(name)), quantity_(quantity), range_(range), resolution_(ResolutionOf(kind, quantity)) {}

    std::string name() const override { return name_; }
    Quantity quantity() const override { return quantity_; }
    TemperatureRange range() const override { return range_; }
    Resolution resolution() const override { return resolution_; }

protected:
    // Called by each final class once it can evaluate itself.
    void KeepEnds() {
        atLowest_ = Value(range_.lowest);
        atHighest_ = Value(range_.highest);
    }
    bool Covers(double celsius) const { return Contains(range_, celsius); }

    // A value beyond an end of the range by no more than half a unit of the
    // last decimal shown reads as that end, as the figure printed for the
    // end does (and the built-in sensors read theirs): the end's figure and
    // the message that names it never contradict each other.
    std::optional<CurveInverse> AtEnd(double value) const {
        if (!std::isfinite(value) || !std::isfinite(atLowest_) || !std::isfinite(atHighest_)) return std::nullopt;
        const bool lowIsSmaller = atLowest_ <= atHighest_;
        const double smallest = lowIsSmaller ? atLowest_ : atHighest_;
        const double largest = lowIsSmaller ? atHighest_ : atLowest_;
        if (value >= smallest && value <= largest) return std::nullopt;
        const double end = value < smallest ? smallest : largest;
        // Half a unit, and the binary round-off of the figure's own digits.
        const double half = 0.5 * std::pow(10.0, -resolution_.valueDecimals) +
                            8.0 * std::numeric_limits<double>::epsilon() * std::fabs(end);
        if (!(std::fabs(value - end) <= half)) return std::nullopt;
        const bool atLow = (end == atLowest_);
        return CurveInverse{atLow ? range_.lowest : range_.highest, CurveFailure::None};
    }

    // The root of Value(t) = value on [lo, hi], whose ends' values are
    // given, or why there is none.
    CurveInverse Solve(double value, double lo, double atLo, double hi, double atHi) const {
        if (!Between(value, atLo, atHi)) return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
        const double guess = atHi != atLo ? lo + (value - atLo) / (atHi - atLo) * (hi - lo) : lo;
        const auto t = SolveInBracket([&](double x) { return Value(x) - value; }, [&](double x) { return Slope(x); },
                                      lo, atLo - value, hi, atHi - value, guess, kTolerance);
        if (!t) return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
        return {std::clamp(*t, lo, hi), CurveFailure::None};
    }
    CurveInverse SolveWhole(double value) const {
        return Solve(value, range_.lowest, atLowest_, range_.highest, atHighest_);
    }

    double atLowest_ = kNaN;
    double atHighest_ = kNaN;

private:
    std::string name_;
    Quantity quantity_;
    TemperatureRange range_;
    Resolution resolution_;
};

class CvdCurve final : public CalibratedCurve {
public:
    CvdCurve(std::string name, const CvdCoefficients& k, TemperatureRange range)
        : CalibratedCurve(std::move(name), CurveKind::Cvd, Quantity::Resistance, range),
          r0_(k.r0),
          abc_(k.abc()),
          given_(k) {
        KeepEnds();
    }
    double Value(double celsius) const override { return Covers(celsius) ? CvdResistance(r0_, abc_, celsius) : kNaN; }
    double Slope(double celsius) const override { return Covers(celsius) ? CvdSlope(r0_, abc_, celsius) : kNaN; }
    CurveInverse Temperature(double value) const override {
        if (const auto end = AtEnd(value)) return *end;
        return SolveWhole(value);
    }

    // From the certificate's decimals, in whichever form it gives them.
    Exact ExactValue(double celsius, const mpq_class& t) const override {
        if (!Covers(celsius)) return std::nullopt;
        const ExactAbc k = Exacts();
        mpq_class w = 1 + k.a * t + k.b * t * t;
        if (celsius < 0.0) w += k.c * (t - 100) * t * t * t;
        return mpq_class(k.r0 * w);
    }
    Exact ExactSlope(double celsius, const mpq_class& t) const override {
        if (!Covers(celsius)) return std::nullopt;
        const ExactAbc k = Exacts();
        mpq_class s = k.a + 2 * k.b * t;
        if (celsius < 0.0) s += k.c * (4 * t - 300) * t * t;
        return mpq_class(k.r0 * s);
    }

private:
    struct ExactAbc {
        mpq_class r0, a, b, c;
    };
    // A = α(1 + δ/100), B = −α·δ·10⁻⁴, C = −α·β·10⁻⁸, as ToAbc.
    ExactAbc Exacts() const {
        if (const auto* f = std::get_if<CvdAlphaDeltaBeta>(&given_.given)) {
            const mpq_class alpha = DecimalOf(f->alpha);
            const mpq_class delta = DecimalOf(f->delta);
            const mpq_class beta = DecimalOf(f->beta);
            return {DecimalOf(r0_), alpha * (1 + delta / 100), -alpha * delta / 10000, -alpha * beta / 100000000};
        }
        const CvdAbc& k = std::get<CvdAbc>(given_.given);
        return {DecimalOf(r0_), DecimalOf(k.a), DecimalOf(k.b), DecimalOf(k.c)};
    }

    double r0_;
    CvdAbc abc_;
    CvdCoefficients given_;
};

// W from W_r for one sub-range: the root of W − ΔW(W) = W_r by Newton's
// method from W_r, where ΔW is small and d(ΔW)/dW far below 1.
double RatioFromReference(const Its90Subrange& s, double wr, double wAluminium) {
    double w = wr;
    for (int i = 0; i < 60; ++i) {
        const double g = w - Deviation(s, w, wAluminium) - wr;
        const double step = g / (1.0 - DeviationSlope(s, w, wAluminium));
        if (!std::isfinite(step)) return kNaN;
        w -= step;
        if (std::fabs(step) <= 1e-16 * std::fabs(w)) return w;
    }
    return w;
}

// One stretch of an ITS-90 curve served by one sub-range: where several
// sub-ranges cover a temperature, the narrowest serves, as its fixed points
// lie closest.
struct Piece {
    TemperatureRange span;
    Its90Subrange subrange;
    double wAluminium;
    double wLowest;  // the thermometer's W at the span's ends, by this sub-range
    double wHighest;
};

double Width(int number) {
    const TemperatureRange r = SubrangeInterval(number);
    return r.highest - r.lowest;
}

std::vector<Piece> PiecesOf(std::span<const Its90Subrange> subranges, TemperatureRange range) {
    std::vector<double> joints = {range.lowest, range.highest};
    for (const Its90Subrange& s : subranges) {
        const TemperatureRange r = SubrangeInterval(s.number);
        for (double end : {r.lowest, r.highest}) {
            if (end > range.lowest && end < range.highest) joints.push_back(end);
        }
    }
    std::sort(joints.begin(), joints.end());
    joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i + 1 < joints.size(); ++i) {
        const double middle = 0.5 * (joints[i] + joints[i + 1]);
        const Its90Subrange* best = nullptr;
        for (const Its90Subrange& s : subranges) {
            if (Contains(SubrangeInterval(s.number), middle) && (!best || Width(s.number) < Width(best->number))) {
                best = &s;
            }
        }
        if (!best) continue;  // cannot happen within the union of the sub-ranges
        if (!pieces.empty() && pieces.back().subrange.number == best->number) {
            pieces.back().span.highest = joints[i + 1];
        } else {
            pieces.push_back({{joints[i], joints[i + 1]}, *best, AluminiumRatio(*best), kNaN, kNaN});
        }
    }
    for (Piece& p : pieces) {
        p.wLowest = RatioFromReference(p.subrange, ReferenceRatio(p.span.lowest), p.wAluminium);
        p.wHighest = RatioFromReference(p.subrange, ReferenceRatio(p.span.highest), p.wAluminium);
    }
    return pieces;
}

class Its90Curve final : public CalibratedCurve {
public:
    Its90Curve(std::string name, const Its90Coefficients& k, TemperatureRange range, Quantity quantity)
        : CalibratedCurve(std::move(name), CurveKind::Its90, quantity, range),
          scale_(quantity == Quantity::Ratio ? 1.0 : k.rtpw),
          pieces_(PiecesOf(k.subranges, range)) {
        KeepEnds();
    }

    double Value(double celsius) const override {
        const Piece* p = PieceAt(celsius);
        if (!p) return kNaN;
        return RatioFromReference(p->subrange, ReferenceRatio(celsius), p->wAluminium) * scale_;
    }

    // dW/dt = (dW_r/dt) / (1 − d(ΔW)/dW).
    double Slope(double celsius) const override {
        const Piece* p = PieceAt(celsius);
        if (!p) return kNaN;
        const double w = RatioFromReference(p->subrange, ReferenceRatio(celsius), p->wAluminium);
        return ReferenceRatioSlope(celsius) / (1.0 - DeviationSlope(p->subrange, w, p->wAluminium)) * scale_;
    }

    // W gives W_r directly (the deviation is a function of W), and the
    // reference function is solved for it.
    CurveInverse Temperature(double value) const override {
        if (const auto end = AtEnd(value)) return *end;
        if (!Between(value, atLowest_, atHighest_)) return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
        const double w = value / scale_;
        // Where two sub-ranges' curves do not quite meet at a joint, a W
        // between their values there (the step) reads as the joint's
        // temperature: each W has one temperature.
        for (std::size_t i = 0; i + 1 < pieces_.size(); ++i) {
            const double a = pieces_[i].wHighest;
            const double b = pieces_[i + 1].wLowest;
            if (w >= std::min(a, b) && w <= std::max(a, b)) return {pieces_[i].span.highest, CurveFailure::None};
        }
        // The piece whose W span holds w; dividing by Rtpw may leave w an
        // ulp or so outside the span at the range's ends.
        const Piece* nearest = nullptr;
        double distance = std::numeric_limits<double>::infinity();
        for (const Piece& p : pieces_) {
            const double d = std::max({0.0, p.wLowest - w, w - p.wHighest});
            if (d < distance) {
                nearest = &p;
                distance = d;
            }
            if (d == 0.0) break;
        }
        if (!nearest || distance > 1e-12) return {std::nullopt, CurveFailure::BetweenSets};
        const auto t = ReferenceTemperature(w - Deviation(nearest->subrange, w, nearest->wAluminium));
        if (!t) return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
        return {std::clamp(*t, nearest->span.lowest, nearest->span.highest), CurveFailure::None};
    }

    // Whether the curve's form shows it rising over its range as the
    // sampled check would find it (see the kinds' checks below).
    bool FormShowsMonotonic() const;

    // The joints where two sub-ranges' curves do not meet.
    std::vector<SubrangeStep> Steps() const {
        std::vector<SubrangeStep> steps;
        for (std::size_t i = 0; i + 1 < pieces_.size(); ++i) {
            const Piece& below = pieces_[i];
            const Piece& above = pieces_[i + 1];
            if (below.wHighest == above.wLowest) continue;
            const double joint = below.span.highest;
            const double slope =
                ReferenceRatioSlope(joint) / (1.0 - DeviationSlope(below.subrange, below.wHighest, below.wAluminium));
            steps.push_back({joint, below.subrange.number, above.subrange.number, below.wHighest, above.wLowest,
                             (above.wLowest - below.wHighest) / slope * 1000.0});
        }
        return steps;
    }

private:
    // At a joint, the narrower of the two sub-ranges that meet there: the
    // narrowest of all that hold it, since any other holds one side of the
    // joint and so is at least as wide as that side's piece.
    const Piece* PieceAt(double celsius) const {
        if (!Covers(celsius)) return nullptr;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& p = pieces_[i];
            if (celsius > p.span.highest) continue;
            if (celsius == p.span.highest && i + 1 < pieces_.size() &&
                Width(pieces_[i + 1].subrange.number) < Width(p.subrange.number)) {
                return &pieces_[i + 1];
            }
            return &p;
        }
        return nullptr;
    }

    double scale_;
    std::vector<Piece> pieces_;
};

class DeviationThermocoupleCurve final : public CalibratedCurve {
public:
    DeviationThermocoupleCurve(std::string name, const ThermocoupleDeviation& k, TemperatureRange range)
        : CalibratedCurve(std::move(name), CurveKind::Thermocouple, Quantity::Emf, range),
          reference_(BuiltInCurve(k.type)),
          deviation_(k.deviation) {
        KeepEnds();
        turn_ = range.lowest;
        referenceFalls_ = reference_.Slope(range.lowest) < 0.0;
        if (Slope(range.lowest) >= 0.0) return;
        // Type B falls from 0 °C to near 21 °C before it rises: find where.
        const double hi = range.highest;
        if (Slope(hi) <= 0.0) {
            turn_ = hi;
            return;
        }
        const auto t = SolveInBracket([&](double x) { return Slope(x); }, [](double) { return 0.0; }, range.lowest,
                                      Slope(range.lowest), hi, Slope(hi), 0.5 * (range.lowest + hi), 1e-12);
        turn_ = t.value_or(range.lowest);
    }

    double Value(double celsius) const override {
        if (!Covers(celsius)) return kNaN;
        return reference_.Value(celsius) + DeviationEmf(deviation_, celsius);
    }

    // The same wire at the junction, wherever its type allows: c0 cancels.
    double JunctionValue(double celsius) const override {
        return reference_.JunctionValue(celsius) + DeviationEmf(deviation_, celsius);
    }

    double Slope(double celsius) const override {
        if (!Covers(celsius)) return kNaN;
        double sum = 0.0;
        double power = 1.0;
        for (std::size_t i = 1; i < deviation_.size(); ++i) {
            sum += static_cast<double>(i) * deviation_[i] * power;
            power *= celsius;
        }
        return reference_.Slope(celsius) + sum;
    }

    Exact ExactValue(double celsius, const mpq_class& t) const override {
        if (!Covers(celsius)) return std::nullopt;
        return WithDeviation(reference_.ExactValue(celsius, t), t, 0);
    }
    Exact ExactJunctionValue(double celsius, const mpq_class& t) const override {
        return WithDeviation(reference_.ExactJunctionValue(celsius, t), t, 0);
    }
    Exact ExactSlope(double celsius, const mpq_class& t) const override {
        if (!Covers(celsius)) return std::nullopt;
        return WithDeviation(reference_.ExactSlope(celsius, t), t, 1);
    }

    CurveInverse Temperature(double value) const override {
        // Where the curve falls first (type B), its lowest end is the turn.
        if (turn_ <= range().lowest || value > std::max(atLowest_, atHighest_)) {
            if (const auto end = AtEnd(value)) return *end;
        }
        const TemperatureRange r = range();
        const double atTurn = Value(turn_);
        const bool falling = turn_ > r.lowest;
        const bool rising = turn_ < r.highest;
        const bool onFalling = falling && Between(value, atLowest_, atTurn);
        const bool onRising = rising && Between(value, atTurn, atHighest_);
        if (onFalling && onRising) return {std::nullopt, CurveFailure::DoubleValued};
        if (!onFalling && !onRising) {
            const double from = falling ? atTurn : atLowest_;
            if (value < std::min(from, atLowest_)) return {std::nullopt, CurveFailure::Below};
            return {std::nullopt, atHighest_ >= atLowest_ ? CurveFailure::Above : CurveFailure::Below};
        }
        const CurveInverse found = onFalling ? Solve(value, r.lowest, atLowest_, turn_, atTurn)
                                             : Solve(value, turn_, atTurn, r.highest, atHighest_);
        // Type D's two sets do not meet: what lies between has no temperature.
        if (found.celsius && std::fabs(Value(*found.celsius) - value) > kJoinSlack) {
            return {std::nullopt, CurveFailure::BetweenSets};
        }
        return found;
    }

    // Where the curve stops falling (the range's lower end when it never
    // falls), and whether the type's own reference function falls there.
    double turn() const { return turn_; }
    bool referenceFalls() const { return referenceFalls_; }

private:
    // `reference` plus the deviation polynomial (derivative > 0: its slope).
    Exact WithDeviation(const Exact& reference, const mpq_class& t, int derivative) const {
        if (!reference) return std::nullopt;
        mpq_class sum = 0;
        for (std::size_t i = deviation_.size(); i-- > static_cast<std::size_t>(derivative);) {
            sum = sum * t + DecimalOf(deviation_[i]) * (derivative ? static_cast<long>(i) : 1L);
        }
        return mpq_class(*reference + sum);
    }

    const Curve& reference_;
    std::vector<double> deviation_;
    double turn_ = kNaN;
    bool referenceFalls_ = false;
};

// Thermistors have closed forms both ways.
class SteinhartHartCurve final : public CalibratedCurve {
public:
    SteinhartHartCurve(std::string name, const SteinhartHart& k, TemperatureRange range)
        : CalibratedCurve(std::move(name), CurveKind::SteinhartHart, Quantity::Resistance, range), k_(k) {
        KeepEnds();
    }
    double Value(double celsius) const override { return Covers(celsius) ? SteinhartHartOhms(k_, celsius) : kNaN; }
    // From 1/T = A + B·x + C·x³ with x = ln R: dR/dt = −R / (T²·(B + 3C·x²)).
    double Slope(double celsius) const override {
        if (!Covers(celsius)) return kNaN;
        const double r = SteinhartHartOhms(k_, celsius);
        const double x = std::log(r);
        const double kelvin = Kelvin(celsius);
        return -r / (kelvin * kelvin * (k_.b + 3.0 * k_.c * x * x));
    }
    CurveInverse Temperature(double value) const override {
        if (const auto end = AtEnd(value)) return *end;
        if (!Between(value, atLowest_, atHighest_)) return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
        const TemperatureRange r = range();
        return {std::clamp(SteinhartHartCelsius(k_, value), r.lowest, r.highest), CurveFailure::None};
    }

private:
    SteinhartHart k_;
};

class BetaCurve final : public CalibratedCurve {
public:
    BetaCurve(std::string name, const BetaModel& k, TemperatureRange range)
        : CalibratedCurve(std::move(name), CurveKind::Beta, Quantity::Resistance, range), k_(k) {
        KeepEnds();
    }
    double Value(double celsius) const override {
        if (!Covers(celsius)) return kNaN;
        return k_.r0 * std::exp(k_.beta * (1.0 / Kelvin(celsius) - 1.0 / Kelvin(k_.t0)));
    }
    double Slope(double celsius) const override {
        if (!Covers(celsius)) return kNaN;
        const double kelvin = Kelvin(celsius);
        return -Value(celsius) * k_.beta / (kelvin * kelvin);
    }
    // 1/T = 1/T0 + ln(R/R0)/β.
    CurveInverse Temperature(double value) const override {
        if (const auto end = AtEnd(value)) return *end;
        if (!Between(value, atLowest_, atHighest_)) return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
        const double kelvin = 1.0 / (1.0 / Kelvin(k_.t0) + std::log(value / k_.r0) / k_.beta);
        const TemperatureRange r = range();
        return {std::clamp(kelvin - kZeroCelsiusInKelvin, r.lowest, r.highest), CurveFailure::None};
    }

private:
    BetaModel k_;
};

// A standard curve at the sensor's own R0, plus its deviation in Ω.
class RtdDeviationCurve final : public CalibratedCurve {
public:
    RtdDeviationCurve(std::string name, const RtdCurveDeviation& k, TemperatureRange range)
        : CalibratedCurve(std::move(name), CurveKind::NamedCurve, Quantity::Resistance, range), k_(k) {
        KeepEnds();
    }
    double Value(double celsius) const override {
        if (!Covers(celsius)) return kNaN;
        return k_.r0 * RtdRatio(k_.curve, celsius) + DeviationEmf(k_.deviation, celsius);
    }
    double Slope(double celsius) const override {
        if (!Covers(celsius)) return kNaN;
        double sum = 0.0;
        double power = 1.0;
        for (std::size_t i = 1; i < k_.deviation.size(); ++i) {
            sum += static_cast<double>(i) * k_.deviation[i] * power;
            power *= celsius;
        }
        return k_.r0 * RtdRatioSlope(k_.curve, celsius) + sum;
    }
    // Piece by piece, as the curve itself answers: where the printed pieces
    // of a curve (ni120) step up at a joint, a value in the step reads as the
    // joint; where they overlap, the lower temperature answers.
    CurveInverse Temperature(double value) const override {
        if (const auto end = AtEnd(value)) return *end;
        if (!Between(value, atLowest_, atHighest_)) return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
        const TemperatureRange r = range();
        std::vector<double> bounds = {r.lowest};
        for (double joint : RtdJoints(k_.curve)) {
            if (joint > r.lowest && joint < r.highest) bounds.push_back(joint);
        }
        bounds.push_back(r.highest);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            const double lo = bounds[i];
            const double hi = bounds[i + 1];
            const double atLo = Value(lo);
            const double atHi = EndingAt(hi);
            if (Between(value, atLo, atHi)) return Solve(value, lo, atLo, hi, atHi);
            if (i + 2 < bounds.size() && value > atHi && value < Value(hi)) return {hi, CurveFailure::None};
        }
        return {std::nullopt, OutsideFailure(value, atLowest_, atHighest_)};
    }

private:
    // The value at `celsius` by the piece that ends there.
    double EndingAt(double celsius) const {
        return k_.r0 * RtdRatioEndingAt(k_.curve, celsius) + DeviationEmf(k_.deviation, celsius);
    }

    RtdCurveDeviation k_;
};

std::string Degrees(double celsius) { return NumberToText(RoundHalfEven(celsius, 3).value_or(celsius)) + " \u00B0C"; }

// Why `curve` is not strictly monotonic on [lo, hi] in `direction` (+1
// rising, -1 falling, 0 either, as its ends say): sampled every 0.1 °C (at
// most 200000 steps) and at `critical` (where the slope may turn between
// samples), each step's values and each sample's slope. A step that changes
// the value by far more than the slopes at its ends allow is a jump (a pole
// or a change of branch between the samples); `positive` curves (resistance,
// W) must stay above 0.
std::optional<std::string> MonotonicProblem(const Curve& curve, double lo, double hi, int direction, bool positive,
                                            std::span<const double> critical = {}) {
    const double atLo = curve.Value(lo);
    const double atHi = curve.Value(hi);
    if (!std::isfinite(atLo)) return "the curve has no finite value at " + Degrees(lo);
    if (!std::isfinite(atHi)) return "the curve has no finite value at " + Degrees(hi);
    auto notPositive = [&](double t, double v) -> std::optional<std::string> {
        if (!positive || v > 0.0) return std::nullopt;
        return "the curve gives " + NumberToText(v) + " at " + Degrees(t) + ", where it must stay above 0";
    };
    if (direction == 0) {
        if (atHi == atLo) return "the curve has the same value at " + Degrees(lo) + " and " + Degrees(hi);
        direction = atHi > atLo ? 1 : -1;
    }
    auto turns = [&](double t) {
        return "the curve is not monotonic over the range: it " + std::string(direction > 0 ? "falls" : "rises") +
               " near " + Degrees(t);
    };
    const double steps = std::clamp(std::ceil((hi - lo) / 0.1), 1.0, 200000.0);
    const auto n = static_cast<long>(steps);
    double previous = atLo;
    double previousT = lo;
    double previousSlope = curve.Slope(lo);
    for (long i = 0; i <= n; ++i) {
        const double t = i == n ? hi : lo + (hi - lo) * static_cast<double>(i) / steps;
        const double v = i == 0 ? atLo : curve.Value(t);
        const double slope = i == 0 ? previousSlope : curve.Slope(t);
        if (!std::isfinite(v) || !std::isfinite(slope)) return "the curve has no finite value at " + Degrees(t);
        // At the ends the slope may be 0 (the turn of type B), or a hair past it.
        const bool inside = i > 0 && i < n;
        if ((inside && slope * direction < 0.0) || (i > 0 && (v - previous) * direction <= 0.0)) {
            return turns(i > 0 ? previousT : t);
        }
        if (i > 0) {
            const double allowed = 10.0 * std::max(std::fabs(slope), std::fabs(previousSlope)) * (t - previousT) +
                                   1e-12 * std::max(std::fabs(v), std::fabs(previous));
            if (std::fabs(v - previous) > allowed) {
                return "the curve jumps between " + Degrees(previousT) + " and " + Degrees(t) +
                       " (a pole or a change of branch): it cannot serve there";
            }
        }
        previous = v;
        previousT = t;
        previousSlope = slope;
    }
    for (double t : critical) {
        if (!(t > lo && t < hi)) continue;
        const double slope = curve.Slope(t);
        if (!std::isfinite(slope)) return "the curve has no finite value at " + Degrees(t);
        if (slope * direction < 0.0) return turns(t);
    }
    // Monotonic, so its least value lies at an end.
    if (auto problem = notPositive(lo, atLo)) return problem;
    return notPositive(hi, atHi);
}

// The real roots of q2·t² + q1·t + q0 (none, one or two).
std::vector<double> QuadraticRoots(double q2, double q1, double q0) {
    if (q2 == 0.0) {
        if (q1 == 0.0) return {};
        return {-q0 / q1};
    }
    const double d = q1 * q1 - 4.0 * q2 * q0;
    if (d < 0.0) return {};
    const double s = std::sqrt(d);
    return {(-q1 - s) / (2.0 * q2), (-q1 + s) / (2.0 * q2)};
}

// Steinhart-Hart as 1/T = g(x), x = ln R: the curve is one branch only
// while g' = B + 3C·x² keeps its sign between the ends' x. Where it turns,
// R(T) has a pole in its slope and the equation changes branch.
std::optional<std::string> SteinhartHartProblem(const SteinhartHart& k, TemperatureRange range) {
    const double x1 = std::log(SteinhartHartOhms(k, range.lowest));
    const double x2 = std::log(SteinhartHartOhms(k, range.highest));
    if (!std::isfinite(x1) || !std::isfinite(x2)) return std::nullopt;  // the sampled check names the end
    std::optional<std::string> found;
    for (double x : QuadraticRoots(3.0 * k.c, 0.0, k.b)) {
        if (x < std::min(x1, x2) || x > std::max(x1, x2)) continue;
        const double at = 1.0 / (k.a + k.b * x + k.c * x * x * x) - kZeroCelsiusInKelvin;
        char ohms[32];
        std::snprintf(ohms, sizeof ohms, "%.4g", std::exp(x));
        std::string problem = "the curve has a pole in its slope near " + Degrees(at) + " (" + ohms +
                              " \u03A9), where the equation changes branch: it cannot serve over the range";
        // The turn within the range is the one the curve meets.
        if (Contains(range, at)) return problem;
        if (!found) found = std::move(problem);
    }
    return found;
}

// Where the slope of a thermocouple's deviation turns: its second
// derivative's roots.
std::vector<double> DeviationCritical(const ThermocoupleDeviation& k) {
    auto at = [&](std::size_t i) { return i < k.deviation.size() ? k.deviation[i] : 0.0; };
    return QuadraticRoots(12.0 * at(4), 6.0 * at(3), 2.0 * at(2));
}

// Below 0 °C a CVD slope is a cubic; it turns where 2B + C·(12t² − 600t) = 0.
std::vector<double> CvdCritical(const CvdCoefficients& k) {
    const CvdAbc abc = k.abc();
    std::vector<double> critical;
    for (double t : QuadraticRoots(12.0 * abc.c, -600.0 * abc.c, 2.0 * abc.b)) {
        if (t < 0.0) critical.push_back(t);
    }
    return critical;
}

// ---- What each kind's form shows -------------------------------------------
//
// The sampled check costs thousands of evaluations per profile; where a
// kind's form bounds its slope, those bounds decide at once. Each of these
// answers true only when the sampled check would find nothing, and false
// where it cannot tell (then the sampled check decides, as before).

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// β: R = R0·exp(β(1/T − 1/T0)) falls (β > 0) or rises (β < 0) by its form;
// |dR/dt| = R·|β|/T² is least and greatest at the ends, or greatest at
// T = |β|/2 when β < 0; d ln|dR/dt|/dt = −β/T² − 2/T.
bool BetaShowsMonotonic(const Curve& curve, const BetaModel& k, TemperatureRange r) {
    const double sLo = std::fabs(curve.Slope(r.lowest));
    const double sHi = std::fabs(curve.Slope(r.highest));
    double most = std::max(sLo, sHi);
    const double peak = std::fabs(k.beta) / 2.0 - kZeroCelsiusInKelvin;
    if (k.beta < 0.0 && peak > r.lowest && peak < r.highest) most = std::max(most, std::fabs(curve.Slope(peak)));
    const double coldest = Kelvin(r.lowest);
    const double change = std::fabs(k.beta) / (coldest * coldest) + 2.0 / coldest;
    const double atLo = curve.Value(r.lowest);
    const double atHi = curve.Value(r.highest);
    // The exponent's rounding, relative to R, and exp's own.
    const double relative =
        4.0 * kEpsilon * (std::fabs(k.beta) / coldest + std::fabs(k.beta) / Kelvin(k.t0) + 1.0) + 2.0 * kEpsilon;
    const SlopeBounds b{std::min(sLo, sHi), most, std::exp(change * SampleStep(r.lowest, r.highest)),
                        relative * std::max(std::fabs(atLo), std::fabs(atHi))};
    return BoundsShowMonotonic(b, r.lowest, r.highest, atLo, atHi, true);
}

// Callendar-Van Dusen: the slope is linear above 0 °C and a cubic below,
// whose turns (`critical`) are known; its least and greatest lie at the ends,
// at 0 °C or at a turn. |d²R/dt²| ≤ R0·(2|B| + |C|·(12t² + 600|t|)).
bool CvdShowsMonotonic(const Curve& curve, const CvdCoefficients& k, TemperatureRange r,
                       std::span<const double> critical) {
    std::vector<double> at = {r.lowest, r.highest};
    if (r.lowest < 0.0 && r.highest > 0.0) at.push_back(0.0);
    for (double t : critical) {
        if (t > r.lowest && t < r.highest) at.push_back(t);
    }
    double least = std::numeric_limits<double>::infinity();
    double most = 0.0;
    for (double t : at) {
        const double slope = curve.Slope(t);
        if (!std::isfinite(slope)) return false;
        least = std::min(least, slope);
        most = std::max(most, slope);
    }
    const CvdAbc abc = k.abc();
    const double t = std::max(std::fabs(r.lowest), std::fabs(r.highest));
    const double bend = std::fabs(k.r0) * (2.0 * std::fabs(abc.b) + std::fabs(abc.c) * (12.0 * t * t + 600.0 * t));
    const double terms =
        1.0 + std::fabs(abc.a) * t + std::fabs(abc.b) * t * t + std::fabs(abc.c) * (t + 100.0) * t * t * t;
    const SlopeBounds b{least, most, 1.0 + bend * SampleStep(r.lowest, r.highest) / least,
                        8.0 * kEpsilon * std::fabs(k.r0) * terms};
    return BoundsShowMonotonic(b, r.lowest, r.highest, curve.Value(r.lowest), curve.Value(r.highest), true);
}

// Steinhart-Hart, once SteinhartHartProblem finds no turn of g(x) = A + B·x
// + C·x³ between the ends' x = ln R: dR/dt = −R / (T²·g'(x)), with |g'| =
// |B + 3C·x²| least and greatest at the ends' x or at x = 0, and
// d ln|dR/dt|/dt = dx/dt·(1 − 6C·x/g') − 2/T, dx/dt = −1/(T²·g').
bool SteinhartHartShowsMonotonic(const Curve& curve, const SteinhartHart& k, TemperatureRange r) {
    const double atLo = curve.Value(r.lowest);
    const double atHi = curve.Value(r.highest);
    const double x1 = std::log(atLo);
    const double x2 = std::log(atHi);
    if (!std::isfinite(x1) || !std::isfinite(x2)) return false;
    auto gSlope = [&](double x) { return k.b + 3.0 * k.c * x * x; };
    double gLeast = std::min(std::fabs(gSlope(x1)), std::fabs(gSlope(x2)));
    double gMost = std::max(std::fabs(gSlope(x1)), std::fabs(gSlope(x2)));
    const bool throughZero = std::min(x1, x2) < 0.0 && std::max(x1, x2) > 0.0;
    if (throughZero) {
        gLeast = std::min(gLeast, std::fabs(k.b));
        gMost = std::max(gMost, std::fabs(k.b));
    }
    // One sign of g' throughout, so no turn lies between.
    if (!(gLeast > 0.0) || gSlope(x1) * gSlope(x2) <= 0.0 || (throughZero && gSlope(x1) * k.b <= 0.0)) return false;
    const double coldest = Kelvin(r.lowest);
    const double warmest = Kelvin(r.highest);
    const double rLeast = std::min(atLo, atHi);
    const double rMost = std::max(atLo, atHi);
    const double xMost = std::max(std::fabs(x1), std::fabs(x2));
    const double dx = 1.0 / (coldest * coldest * gLeast);
    const double change = dx * (1.0 + 6.0 * std::fabs(k.c) * xMost / gLeast) + 2.0 / coldest;
    // Cardano's root after a Newton step: off by the rounding of g over g'.
    const double xError =
        8.0 * kEpsilon *
            (std::fabs(k.a) + std::fabs(k.b) * xMost + std::fabs(k.c) * xMost * xMost * xMost + 1.0 / warmest) /
            gLeast +
        4.0 * kEpsilon * xMost;
    const SlopeBounds b{rLeast / (warmest * warmest * gMost), rMost / (coldest * coldest * gLeast),
                        std::exp(change * SampleStep(r.lowest, r.highest)), rMost * (xError + 4.0 * kEpsilon)};
    return BoundsShowMonotonic(b, r.lowest, r.highest, atLo, atHi, true);
}

// ITS-90: each piece's dW/dt = (dW_r/dt) / g with g = 1 − d(ΔW)/dW, and
// dW_r/dt within kReferenceSlopeLeast…Most; g's extremes over the W the
// piece takes (and that Newton's method from W_r passes through) lie at
// the ends, at the vertex of the sub-range's polynomial or at W(660.323 °C).
// A step where two pieces meet must be small against one sample step's rise.
bool Its90Curve::FormShowsMonotonic() const {
    const TemperatureRange r = range();
    const double h = SampleStep(r.lowest, r.highest);
    double least = std::numeric_limits<double>::infinity();
    double most = 0.0;
    double largestW = 0.0;
    for (const Piece& p : pieces_) {
        const double wr1 = ReferenceRatio(p.span.lowest);
        const double wr2 = ReferenceRatio(p.span.highest);
        if (!std::isfinite(p.wLowest) || !std::isfinite(p.wHighest) || !(p.wLowest > 0.0) || !std::isfinite(wr1) ||
            !std::isfinite(wr2)) {
            return false;
        }
        // Newton's steps may overshoot the root by half their distance from it.
        const double reach = 0.5 * std::max(std::fabs(wr1 - p.wLowest), std::fabs(wr2 - p.wHighest));
        double from = std::min(p.wLowest, wr1) - reach;
        const double to = std::max(p.wHighest, wr2) + reach;
        if (!(from > 0.0)) from = 0.5 * std::min(p.wLowest, wr1);
        const Its90Subrange& k = p.subrange;
        std::array<double, 5> at = {from, to, from, from, from};
        if (k.c != 0.0 && (k.number == 6 || k.number == 7)) {
            at[2] = 1.0 - k.b / (3.0 * k.c);
            at[3] = 1.0 - (k.b + k.d) / (3.0 * k.c);
        }
        if (k.number == 6) at[4] = p.wAluminium;
        double dLeast = std::numeric_limits<double>::infinity();
        double dMost = -std::numeric_limits<double>::infinity();
        for (double w : at) {
            if (!(w >= from && w <= to)) continue;
            const double d = DeviationSlope(k, w, p.wAluminium);
            if (!std::isfinite(d)) return false;
            dLeast = std::min(dLeast, d);
            dMost = std::max(dMost, d);
        }
        // Far from 1, g would leave Newton's method and the bounds in doubt.
        if (!(dMost < 0.5) || !(dLeast > -0.5)) return false;
        least = std::min(least, kReferenceSlopeLeast * scale_ / (1.0 - dLeast));
        most = std::max(most, kReferenceSlopeMost * scale_ / (1.0 - dMost));
        largestW = std::max(largestW, p.wHighest);
    }
    for (std::size_t i = 0; i + 1 < pieces_.size(); ++i) {
        const double step = std::fabs(pieces_[i + 1].wLowest - pieces_[i].wHighest) * scale_;
        if (!(step <= 0.25 * least * h)) return false;
    }
    const SlopeBounds b{least, most, most / least, 1e-13 * scale_ * largestW};
    return BoundsShowMonotonic(b, r.lowest, r.highest, atLowest_, atHighest_, true);
}

// A thermocouple type's reference function, by 1 °C cells over its range:
// the least and greatest slope of each, from samples 0.1 °C apart widened by
// the largest change between neighbouring samples (where the slope may go
// between two samples), and how far the value departs from what the slopes
// give between samples (where two sets of coefficients do not quite meet).
struct ReferenceCells {
    double start = 0.0;
    std::vector<double> least;
    std::vector<double> most;
    std::vector<double> gap;
};

ReferenceCells MakeReferenceCells(SensorType type) {
    const Curve& reference = BuiltInCurve(type);
    const TemperatureRange r = RangeOf(type);
    ReferenceCells cells;
    cells.start = r.lowest;
    constexpr int kSamples = 10;
    const auto count = static_cast<std::size_t>(std::ceil(r.highest - r.lowest));
    for (std::size_t i = 0; i < count; ++i) {
        const double lo = r.lowest + static_cast<double>(i);
        const double hi = std::min(lo + 1.0, r.highest);
        double least = std::numeric_limits<double>::infinity();
        double most = -least;
        double change = 0.0;
        double gap = 0.0;
        double previousT = lo;
        double previousSlope = reference.Slope(lo);
        double previousValue = reference.Value(lo);
        least = most = previousSlope;
        for (int j = 1; j <= kSamples; ++j) {
            const double t = j == kSamples ? hi : lo + (hi - lo) * j / kSamples;
            const double slope = reference.Slope(t);
            const double value = reference.Value(t);
            least = std::min(least, slope);
            most = std::max(most, slope);
            change = std::max(change, std::fabs(slope - previousSlope));
            gap = std::max(gap, std::fabs(value - previousValue - 0.5 * (slope + previousSlope) * (t - previousT)));
            previousT = t;
            previousSlope = slope;
            previousValue = value;
        }
        cells.least.push_back(least - change);
        cells.most.push_back(most + change);
        cells.gap.push_back(gap);
    }
    return cells;
}

const ReferenceCells& CellsOf(SensorType type) {
    static std::array<std::once_flag, kThermocoupleCount> once;
    static std::array<ReferenceCells, kThermocoupleCount> cells;
    const auto i = static_cast<std::size_t>(type);
    std::call_once(once.at(i), [&] { cells.at(i) = MakeReferenceCells(type); });
    return cells.at(i);
}

// A thermocouple that rises over the whole range: each cell's slope is the
// reference's plus the deviation's, whose extremes in the cell lie at its
// ends or where its second derivative is 0 (`critical`).
bool ThermocoupleShowsMonotonic(const Curve& curve, const ThermocoupleDeviation& k, TemperatureRange r,
                                std::span<const double> critical) {
    const ReferenceCells& cells = CellsOf(k.type);
    const double h = SampleStep(r.lowest, r.highest);
    auto deviationSlope = [&](double t) {
        double sum = 0.0;
        double power = 1.0;
        for (std::size_t i = 1; i < k.deviation.size(); ++i) {
            sum += static_cast<double>(i) * k.deviation[i] * power;
            power *= t;
        }
        return sum;
    };
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(r.lowest - cells.start)));
    double least = std::numeric_limits<double>::infinity();
    double most = 0.0;
    double gap = 0.0;
    // A sample step lies within two neighbouring cells at most: their
    // bounds give the step's ratio.
    double previousLeast = std::numeric_limits<double>::infinity();
    double previousMost = 0.0;
    // Each cell's bound meets the next's: the deviation's slope at each
    // joint is evaluated once.
    double atJoint = deviationSlope(std::max(cells.start + static_cast<double>(first), r.lowest));
    for (std::size_t i = first; i < cells.least.size(); ++i) {
        const double lo = std::max(cells.start + static_cast<double>(i), r.lowest);
        const double hi = std::min(cells.start + static_cast<double>(i) + 1.0, r.highest);
        if (lo > r.highest) break;
        const double atHi = deviationSlope(hi);
        double dLeast = std::min(atJoint, atHi);
        double dMost = std::max(atJoint, atHi);
        atJoint = atHi;
        for (double t : critical) {
            if (t > lo && t < hi) {
                dLeast = std::min(dLeast, deviationSlope(t));
                dMost = std::max(dMost, deviationSlope(t));
            }
        }
        const double cellLeast = cells.least[i] + dLeast;
        const double cellMost = cells.most[i] + dMost;
        if (!(cellLeast > 0.0)) return false;
        if (!(std::max(cellMost, previousMost) <= kMostLocalRatio * std::min(cellLeast, previousLeast))) return false;
        previousLeast = cellLeast;
        previousMost = cellMost;
        least = std::min(least, cellLeast);
        most = std::max(most, cellMost);
        gap = std::max(gap, cells.gap[i]);
    }
    const double atLo = curve.Value(r.lowest);
    const double atHi = curve.Value(r.highest);
    if (!(gap <= 0.25 * least * h)) return false;
    const double largest = std::max({std::fabs(atLo), std::fabs(atHi), 1000.0});
    const SlopeBounds b{least, most, kMostLocalRatio, 1e-10 * largest};
    return BoundsShowMonotonic(b, r.lowest, r.highest, atLo, atHi, false);
}

}  // namespace

CvdAbc ToAbc(const CvdAlphaDeltaBeta& f) {
    return {f.alpha * (1.0 + f.delta / 100.0), -f.alpha * f.delta * 1e-4, -f.alpha * f.beta * 1e-8};
}

CvdAlphaDeltaBeta ToAlphaDeltaBeta(const CvdAbc& f) {
    const double alpha = f.a + 100.0 * f.b;
    return {alpha, -1e4 * f.b / alpha, -1e8 * f.c / alpha};
}

CvdAbc CvdCoefficients::abc() const {
    if (const auto* f = std::get_if<CvdAlphaDeltaBeta>(&given)) return ToAbc(*f);
    return std::get<CvdAbc>(given);
}

double CvdResistance(double r0, const CvdAbc& k, double t) {
    if (t < 0.0) return r0 * (1.0 + k.a * t + k.b * t * t + k.c * (t - 100.0) * t * t * t);
    return r0 * (1.0 + k.a * t + k.b * t * t);
}

double CvdSlope(double r0, const CvdAbc& k, double t) {
    if (t < 0.0) return r0 * (k.a + 2.0 * k.b * t + k.c * (4.0 * t - 300.0) * t * t);
    return r0 * (k.a + 2.0 * k.b * t);
}

double ReferenceRatio(double t90) {
    if (!Contains(kReferenceFunctionRange, t90)) return kNaN;
    return t90 < kTpwCelsius ? LowReferenceRatio(t90) : HighReferenceRatio(t90);
}

double ReferenceRatioSlope(double t90) {
    if (!Contains(kReferenceFunctionRange, t90)) return kNaN;
    return t90 < kTpwCelsius ? LowReferenceSlope(t90) : HighReferenceSlope(t90);
}

std::optional<double> ReferenceTemperature(double wr) {
    const double lowest = kReferenceFunctionRange.lowest;
    const double highest = kReferenceFunctionRange.highest;
    // Table 1 gives W_r to 8 decimals: within half a unit of that beyond an
    // end, a ratio is that end, whatever the last bits of W_r there are.
    constexpr double kHalfUnit = 5e-9;
    const double atHighest = HighReferenceRatio(highest);
    if (wr > atHighest && wr <= atHighest + kHalfUnit) return highest;
    const double atLowest = LowReferenceRatio(lowest);
    if (wr < atLowest && wr >= atLowest - kHalfUnit) return lowest;
    const double atTpw = HighReferenceRatio(kTpwCelsius);
    if (wr >= atTpw) {
        return SolveInBracket([&](double t) { return HighReferenceRatio(t) - wr; }, HighReferenceSlope, kTpwCelsius,
                              atTpw - wr, highest, HighReferenceRatio(highest) - wr, kTpwCelsius + (wr - 1.0) / 0.004,
                              kTolerance);
    }
    // The two functions miss each other at 0.01 °C by 5e-9: what lies between
    // is the triple point.
    const double belowTpw = LowReferenceRatio(kTpwCelsius);
    if (wr >= belowTpw) return kTpwCelsius;
    return SolveInBracket([&](double t) { return LowReferenceRatio(t) - wr; }, LowReferenceSlope, lowest,
                          LowReferenceRatio(lowest) - wr, kTpwCelsius, belowTpw - wr, (wr - 1.0) / 0.0043, kTolerance);
}

TemperatureRange SubrangeInterval(int number) {
    switch (number) {
        case 4: return {-189.3442, 0.01};
        case 5: return {-38.8344, 29.7646};
        case 6: return {0.0, 961.78};
        case 7: return {0.0, 660.323};
        case 8: return {0.0, 419.527};
        case 9: return {0.0, 231.928};
        case 10: return {0.0, 156.5985};
        case 11: return {0.0, 29.7646};
        default: break;
    }
    return {kNaN, kNaN};
}

std::string_view SubrangeCoefficients(int number) {
    switch (number) {
        case 6: return "abcd";
        case 7: return "abc";
        case 10:
        case 11: return "a";
        default: break;
    }
    return IsSubrangeNumber(number) ? "ab" : "";
}

std::array<double, 4> DeviationTerms(int number, double w, double wAluminium) {
    const double x = w - 1.0;
    switch (number) {
        case 4: return {x, x * std::log(w), 0.0, 0.0};
        case 6: {
            const double above = w > wAluminium ? (w - wAluminium) * (w - wAluminium) : 0.0;
            return {x, x * x, x * x * x, above};
        }
        case 7: return {x, x * x, x * x * x, 0.0};
        case 10:
        case 11: return {x, 0.0, 0.0, 0.0};
        default: break;
    }
    return {x, x * x, 0.0, 0.0};
}

double Deviation(const Its90Subrange& s, double w, double wAluminium) {
    const std::array<double, 4> terms = DeviationTerms(s.number, w, wAluminium);
    return s.a * terms[0] + s.b * terms[1] + s.c * terms[2] + s.d * terms[3];
}

double DeviationSlope(const Its90Subrange& s, double w, double wAluminium) {
    const double x = w - 1.0;
    switch (s.number) {
        case 4: return s.a + s.b * (std::log(w) + x / w);
        case 6: {
            const double above = w > wAluminium ? 2.0 * s.d * (w - wAluminium) : 0.0;
            return s.a + 2.0 * s.b * x + 3.0 * s.c * x * x + above;
        }
        case 7: return s.a + 2.0 * s.b * x + 3.0 * s.c * x * x;
        case 10:
        case 11: return s.a;
        default: break;
    }
    return s.a + 2.0 * s.b * x;
}

double AluminiumRatio(const Its90Subrange& s) {
    Its90Subrange belowAluminium = s;
    belowAluminium.d = 0.0;
    return RatioFromReference(belowAluminium, ReferenceRatio(kAluminiumCelsius), 0.0);
}

TemperatureRange SubrangeUnion(std::span<const Its90Subrange> subranges) {
    TemperatureRange u{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Its90Subrange& s : subranges) {
        const TemperatureRange r = SubrangeInterval(s.number);
        u.lowest = std::min(u.lowest, r.lowest);
        u.highest = std::max(u.highest, r.highest);
    }
    return u;
}

double DeviationEmf(std::span<const double> c, double t) {
    double sum = 0.0;
    double power = 1.0;
    for (double ci : c) {
        sum += ci * power;
        power *= t;
    }
    return sum;
}

double SteinhartHartCelsius(const SteinhartHart& k, double ohms) {
    const double x = std::log(ohms);
    const double inverse = k.a + k.b * x + k.c * x * x * x;
    if (!(inverse > 0.0)) return kNaN;
    return 1.0 / inverse - kZeroCelsiusInKelvin;
}

double SteinhartHartOhms(const SteinhartHart& k, double celsius) {
    const double y = 1.0 / Kelvin(celsius);
    double x = kNaN;
    if (k.c == 0.0) {
        x = (y - k.a) / k.b;
    } else {
        // x³ + p·x + q = 0.
        const double p = k.b / k.c;
        const double q = (k.a - y) / k.c;
        const double discriminant = q * q / 4.0 + p * p * p / 27.0;
        if (discriminant >= 0.0) {
            // Cardano's form, taking the cube root without cancellation.
            const double s = std::sqrt(discriminant);
            const double u = std::cbrt(q > 0.0 ? -q / 2.0 - s : -q / 2.0 + s);
            x = u == 0.0 ? 0.0 : u - p / (3.0 * u);
        } else {
            // Three real roots: the middle one (where 1/T rises with ln R)
            // when C < 0, else the largest.
            const double r = std::sqrt(-p / 3.0);
            const double cosine = std::clamp(3.0 * q / (2.0 * p) * std::sqrt(-3.0 / p), -1.0, 1.0);
            const double k1 = k.c < 0.0 ? 1.0 : 0.0;
            x = 2.0 * r * std::cos(std::acos(cosine) / 3.0 - 2.0 * std::numbers::pi * k1 / 3.0);
        }
        // One Newton step takes up what rounding left.
        const double f = k.c * x * x * x + k.b * x + (k.a - y);
        const double d = 3.0 * k.c * x * x + k.b;
        if (d != 0.0 && std::isfinite(f / d)) x -= f / d;
    }
    return std::exp(x);
}

std::string_view KindName(CurveKind kind) {
    switch (kind) {
        case CurveKind::Cvd: return "cvd";
        case CurveKind::Its90: return "its90";
        case CurveKind::Thermocouple: return "thermocouple";
        case CurveKind::SteinhartHart: return "steinhart-hart";
        case CurveKind::Beta: return "beta";
        case CurveKind::NamedCurve: return "curve";
    }
    return "";
}

std::optional<CurveKind> KindFromName(std::string_view name) {
    for (CurveKind k : kCurveKinds) {
        if (KindName(k) == name) return k;
    }
    return std::nullopt;
}

CurveKind KindOf(const Calibration& calibration) { return static_cast<CurveKind>(calibration.index()); }

Calibration DefaultCalibration(CurveKind kind) {
    switch (kind) {
        case CurveKind::Cvd: break;
        case CurveKind::Its90: return Its90Coefficients{25.0, {{4}, {7}}};
        case CurveKind::Thermocouple: return ThermocoupleDeviation{SensorType::K, {0.0}};
        case CurveKind::SteinhartHart: return SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8};
        case CurveKind::Beta: return BetaModel{10000.0, kDefaultBetaT0, 3950.0};
        case CurveKind::NamedCurve:
            return RtdCurveDeviation{RtdCurveId::NiDin, InfoOf(RtdCurveId::NiDin).defaultR0, {}};
    }
    return CvdCoefficients{100.0, kIecAbc};
}

Quantity NaturalQuantity(CurveKind kind) {
    return kind == CurveKind::Thermocouple ? Quantity::Emf : Quantity::Resistance;
}

bool Offers(CurveKind kind, Quantity quantity) {
    return quantity == NaturalQuantity(kind) || (kind == CurveKind::Its90 && quantity == Quantity::Ratio);
}

Resolution ResolutionOf(CurveKind kind, Quantity quantity) {
    if (kind == CurveKind::Its90) return {4, quantity == Quantity::Ratio ? 8 : 5};
    return {3, kind == CurveKind::Thermocouple ? 2 : 4};
}

TemperatureRange DefaultRange(const Calibration& calibration) {
    switch (KindOf(calibration)) {
        case CurveKind::SteinhartHart:
        case CurveKind::Beta: return kThermistorRange;
        default: break;
    }
    return WidestRange(calibration);
}

TemperatureRange WidestRange(const Calibration& calibration) {
    switch (KindOf(calibration)) {
        case CurveKind::Cvd: return kCvdRange;
        case CurveKind::Its90: return SubrangeUnion(std::get<Its90Coefficients>(calibration).subranges);
        case CurveKind::Thermocouple: return RangeOf(std::get<ThermocoupleDeviation>(calibration).type);
        case CurveKind::NamedCurve: return InfoOf(std::get<RtdCurveDeviation>(calibration).curve).range;
        case CurveKind::SteinhartHart:
        case CurveKind::Beta: break;
    }
    return kThermistorWidestRange;
}

std::unique_ptr<Curve> MakeCalibratedCurve(std::string name, const Calibration& calibration, TemperatureRange range,
                                           std::optional<Quantity> quantity) {
    const CurveKind kind = KindOf(calibration);
    const Quantity q = quantity.value_or(NaturalQuantity(kind));
    if (!Offers(kind, q)) return nullptr;
    switch (kind) {
        case CurveKind::Cvd:
            return std::make_unique<CvdCurve>(std::move(name), std::get<CvdCoefficients>(calibration), range);
        case CurveKind::Its90:
            return std::make_unique<Its90Curve>(std::move(name), std::get<Its90Coefficients>(calibration), range, q);
        case CurveKind::Thermocouple:
            return std::make_unique<DeviationThermocoupleCurve>(std::move(name),
                                                                std::get<ThermocoupleDeviation>(calibration), range);
        case CurveKind::SteinhartHart:
            return std::make_unique<SteinhartHartCurve>(std::move(name), std::get<SteinhartHart>(calibration), range);
        case CurveKind::Beta:
            return std::make_unique<BetaCurve>(std::move(name), std::get<BetaModel>(calibration), range);
        case CurveKind::NamedCurve:
            return std::make_unique<RtdDeviationCurve>(std::move(name), std::get<RtdCurveDeviation>(calibration),
                                                       range);
    }
    return nullptr;
}

std::vector<SubrangeStep> SubrangeSteps(const Its90Coefficients& k, TemperatureRange range) {
    return Its90Curve("", k, range, Quantity::Ratio).Steps();
}

bool FormShowsMonotonic(const Calibration& calibration, TemperatureRange range) {
    const auto curve = MakeCalibratedCurve("", calibration, range);
    if (const auto* tc = dynamic_cast<const DeviationThermocoupleCurve*>(curve.get())) {
        // Type B's fall at its cold end is left to the sampled check.
        if (tc->turn() > range.lowest) return false;
        return ThermocoupleShowsMonotonic(*curve, std::get<ThermocoupleDeviation>(calibration), range,
                                          DeviationCritical(std::get<ThermocoupleDeviation>(calibration)));
    }
    if (const auto* its90 = dynamic_cast<const Its90Curve*>(curve.get())) return its90->FormShowsMonotonic();
    if (const auto* k = std::get_if<CvdCoefficients>(&calibration)) {
        return CvdShowsMonotonic(*curve, *k, range, CvdCritical(*k));
    }
    if (const auto* k = std::get_if<SteinhartHart>(&calibration)) {
        return !SteinhartHartProblem(*k, range) && SteinhartHartShowsMonotonic(*curve, *k, range);
    }
    if (const auto* k = std::get_if<BetaModel>(&calibration)) return BetaShowsMonotonic(*curve, *k, range);
    return false;
}

std::optional<std::string> SampledCurveProblem(const Calibration& calibration, TemperatureRange range) {
    const auto curve = MakeCalibratedCurve("", calibration, range);
    if (const auto* tc = dynamic_cast<const DeviationThermocoupleCurve*>(curve.get())) {
        const std::vector<double> critical = DeviationCritical(std::get<ThermocoupleDeviation>(calibration));
        // Only the fall the type's own reference function has is allowed.
        if (tc->turn() > range.lowest) {
            if (!tc->referenceFalls()) return MonotonicProblem(*curve, range.lowest, range.highest, 1, false, critical);
            if (auto problem = MonotonicProblem(*curve, range.lowest, tc->turn(), -1, false, critical)) return problem;
            if (tc->turn() >= range.highest) return std::nullopt;
            return MonotonicProblem(*curve, tc->turn(), range.highest, 1, false, critical);
        }
        return MonotonicProblem(*curve, range.lowest, range.highest, 1, false, critical);
    }
    std::vector<double> critical;
    if (const auto* k = std::get_if<CvdCoefficients>(&calibration)) critical = CvdCritical(*k);
    if (const auto* k = std::get_if<SteinhartHart>(&calibration)) {
        if (auto problem = SteinhartHartProblem(*k, range)) return problem;
    }
    // A metal's resistance rises with temperature; a thermistor's may rise
    // or fall.
    const CurveKind kind = KindOf(calibration);
    const int direction = kind == CurveKind::Cvd || kind == CurveKind::Its90 || kind == CurveKind::NamedCurve ? 1 : 0;
    return MonotonicProblem(*curve, range.lowest, range.highest, direction, true, critical);
}

std::optional<std::string> CurveProblem(const Calibration& calibration, TemperatureRange range) {
    if (FormShowsMonotonic(calibration, range)) return std::nullopt;
    return SampledCurveProblem(calibration, range);
}

}  // namespace quelvarin
