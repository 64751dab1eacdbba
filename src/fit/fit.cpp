#include "fit/fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>
#include <variant>

#include "curves/curve.h"
#include "curves/rtd_curves.h"
#include "explain/why_error.h"
#include "profiles/profile.h"
#include "thermocouple/coefficients.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// The largest condition number a fit accepts. Each column is scaled by the
// largest size its term reaches over the range the curve will serve, so
// the condition number is about how far an error in the readings, relative
// to their size, can move the curve somewhere in that range: past this,
// the last digits of the readings decide the coefficients.
constexpr double kMaxCondition = 1e8;

std::string Degrees(double celsius, TemperatureUnit unit) {
    const double shown = FromCelsius(celsius, unit);
    std::string text = NumberToText(RoundHalfEven(shown, 6).value_or(shown));
    text += ' ';
    text += UnitSymbol(unit);
    return text;
}

std::string Describe(const FitPoint& p, TemperatureUnit unit) {
    if (p.label.empty()) return Degrees(p.celsius, unit);
    return p.label + " (" + Degrees(p.celsius, unit) + ")";
}

std::string ListOf(const std::vector<std::string>& items, std::string_view last = " and ") {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? last : ", ";
        text += items[i];
    }
    return text;
}

// "the point at 100 °C", "the points at Sn (231.928 °C) and 300 °C".
std::string PointsText(const std::vector<const FitPoint*>& points, TemperatureUnit unit) {
    std::vector<std::string> names;
    names.reserve(points.size());
    for (const FitPoint* p : points) names.push_back(Describe(*p, unit));
    return std::string(points.size() == 1 ? "the point at " : "the points at ") + ListOf(names);
}

std::string RangeText(TemperatureRange r, TemperatureUnit unit) {
    return Degrees(r.lowest, unit) + " to " + Degrees(r.highest, unit);
}

FitResult Refused(std::string problem) {
    FitResult r;
    r.problem = std::move(problem);
    return r;
}

// A linear least-squares problem: one row per point used, one column per
// coefficient.
struct System {
    Eigen::MatrixXd a;
    Eigen::VectorXd b;
    std::vector<const FitPoint*> rows;
    std::vector<std::string> coefficients;  // the columns' names for messages
    // The largest magnitude each column's term reaches over the range the
    // curve serves; 0 where that is not known (the column's own length then).
    std::vector<double> reach;
};

struct Solution {
    Eigen::VectorXd x;
    double condition = 0.0;
    std::string problem;
};

// Solves by a column-pivoting Householder QR on columns scaled by their
// reach, so coefficients of very different sizes (t and t³ across a
// thousand degrees) keep full precision. A singular or ill-conditioned
// system is refused, naming the coefficients it cannot tell apart and the
// points that bear on them.
Solution Solve(const System& s, TemperatureUnit unit) {
    const Eigen::Index n = s.a.cols();
    Eigen::VectorXd scale(n);
    Eigen::MatrixXd scaled = s.a;
    for (Eigen::Index j = 0; j < n; ++j) {
        const double given = static_cast<std::size_t>(j) < s.reach.size() ? s.reach[static_cast<std::size_t>(j)] : 0.0;
        const double reach = given > 0.0 ? given : s.a.col(j).cwiseAbs().maxCoeff();
        scale(j) = reach > 0.0 ? 1.0 / reach : 1.0;
        scaled.col(j) *= scale(j);
    }
    Solution out;
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(scaled, Eigen::ComputeThinV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    const double smallest = sigma(n - 1);
    // Never below 1/σmin, what a unit error in the equations can do to the
    // curve: a single column has condition 1 however small its terms are.
    out.condition = smallest > 0.0 ? std::max(sigma(0), 1.0) / smallest : std::numeric_limits<double>::infinity();
    if (!(out.condition <= kMaxCondition)) {
        // The direction the points do not see: the coefficients it mixes,
        // and the points whose rows hold any of them.
        const Eigen::VectorXd v = svd.matrixV().col(n - 1);
        const double largest = v.cwiseAbs().maxCoeff();
        std::vector<std::string> names;
        std::vector<Eigen::Index> columns;
        for (Eigen::Index j = 0; j < n; ++j) {
            if (std::fabs(v(j)) >= 0.1 * largest) {
                names.push_back(s.coefficients[static_cast<std::size_t>(j)]);
                columns.push_back(j);
            }
        }
        std::vector<const FitPoint*> involved;
        std::vector<const FitPoint*> empty;  // points whose every term is 0
        for (Eigen::Index i = 0; i < s.a.rows(); ++i) {
            const FitPoint* p = s.rows[static_cast<std::size_t>(i)];
            if (s.a.row(i).isZero(0.0)) {
                empty.push_back(p);
            } else if (std::any_of(columns.begin(), columns.end(), [&](Eigen::Index j) { return s.a(i, j) != 0.0; })) {
                involved.push_back(p);
            }
        }
        const std::string what = names.size() == 1 ? "determine " + names[0] : "tell " + ListOf(names) + " apart";
        std::string detail = "the system is singular";
        if (smallest > sigma(0) * 1e-15) {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%.2g", out.condition);
            detail = "the system is ill-conditioned, condition number " + std::string(figure);
        }
        out.problem = (involved.empty() ? "no point can" : PointsText(involved, unit) + " cannot") + " " + what + " (" +
                      detail + ")";
        if (!empty.empty()) {
            out.problem += "; " + PointsText(empty, unit) + (empty.size() == 1 ? " gives" : " give") +
                           " no equation, since every term is 0 there";
        } else if (!involved.empty()) {
            out.problem += "; spread the points further apart or fit fewer coefficients";
        }
        return out;
    }
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(scaled);
    out.x = scale.cwiseProduct(qr.solve(s.b));
    if (!out.x.allFinite()) out.problem = "the fit gives coefficients that are not finite numbers";
    return out;
}

// The checks every kind shares, in the order a user would fix them.
std::optional<std::string> CheckPoints(std::span<const FitPoint> points, TemperatureRange range,
                                       std::string_view rangeName, TemperatureUnit unit) {
    for (const FitPoint& p : points) {
        if (!std::isfinite(p.celsius)) return "a point has no finite temperature";
        if (!std::isfinite(p.value)) return "the point at " + Describe(p, unit) + " has no finite reading";
        if (std::fpclassify(p.value) == FP_SUBNORMAL) {
            return "the reading at " + Describe(p, unit) + " is below 1e-307 and not 0: no sensor reads that";
        }
    }
    for (const FitPoint& p : points) {
        if (p.celsius < range.lowest || p.celsius > range.highest) {
            return "the point at " + Describe(p, unit) + " lies outside " + std::string(rangeName) + " (" +
                   RangeText(range, unit) + ")";
        }
    }
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return points[i].celsius < points[j].celsius; });
    for (std::size_t k = 1; k < order.size(); ++k) {
        const std::size_t i = std::min(order[k - 1], order[k]);
        const std::size_t j = std::max(order[k - 1], order[k]);
        if (points[i].celsius == points[j].celsius) {
            return "two points at the same temperature, " + Degrees(points[i].celsius, unit) + " (points " +
                   std::to_string(i + 1) + " and " + std::to_string(j + 1) + ")";
        }
    }
    return std::nullopt;
}

std::optional<std::string> CheckPositive(std::span<const FitPoint> points, std::string_view quantity,
                                         TemperatureUnit unit) {
    for (const FitPoint& p : points) {
        if (!(p.value > 0.0)) {
            return "the " + std::string(quantity) + " at " + Describe(p, unit) + " must be above 0, not " +
                   NumberToText(p.value);
        }
    }
    return std::nullopt;
}

std::string TooFew(std::string_view kind, const std::vector<std::string>& coefficients, std::size_t given,
                   std::string_view condition = "") {
    const std::size_t n = coefficients.size();
    return std::string(kind) + " needs at least " + std::to_string(n) + (n == 1 ? " point" : " points") + " for " +
           ListOf(coefficients) + std::string(condition) + "; " + std::to_string(given) + " given";
}

double Round(double x, int digits) {
    if (digits <= 0 || !std::isfinite(x)) return x;
    return TextToNumber(TomlNumber(x, digits)).value_or(x);
}

void RoundAll(Calibration& c, int digits) {
    if (digits <= 0) return;
    auto r = [&](double& x) { x = Round(x, digits); };
    std::visit(
        [&](auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CvdCoefficients>) {
                r(k.r0);
                auto& abc = std::get<CvdAbc>(k.given);
                r(abc.a);
                r(abc.b);
                r(abc.c);
            } else if constexpr (std::is_same_v<K, Its90Coefficients>) {
                r(k.rtpw);
                for (Its90Subrange& s : k.subranges) {
                    r(s.a);
                    r(s.b);
                    r(s.c);
                    r(s.d);
                }
            } else if constexpr (std::is_same_v<K, ThermocoupleDeviation>) {
                for (double& c : k.deviation) r(c);
            } else if constexpr (std::is_same_v<K, RtdCurveDeviation>) {
                for (double& d : k.deviation) r(d);
            } else if constexpr (std::is_same_v<K, SteinhartHart>) {
                r(k.a);
                r(k.b);
                r(k.c);
            } else {
                r(k.r0);
                r(k.t0);
                r(k.beta);
            }
        },
        c);
}

// The range the points of a request may lie in.
TemperatureRange KindRange(const FitRequest& request) {
    switch (request.kind) {
        case CurveKind::Cvd: return kCvdRange;
        case CurveKind::Its90: return SubrangeInterval(request.subrange);
        case CurveKind::Thermocouple: return RangeOf(request.type);
        case CurveKind::NamedCurve: return InfoOf(request.curve).range;
        case CurveKind::SteinhartHart:
        case CurveKind::Beta: break;
    }
    return kThermistorRange;
}

// The span the points were measured over. Every ITS-90 sub-range is
// calibrated at the triple point of water too, and those from 0 °C hold
// from there: a sub-range calibrated at all its fixed points spans its
// interval.
TemperatureRange PointSpan(const FitRequest& request) {
    TemperatureRange span{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    auto take = [&](double t) {
        span.lowest = std::min(span.lowest, t);
        span.highest = std::max(span.highest, t);
    };
    for (const FitPoint& p : request.points) take(p.celsius);
    if (request.kind == CurveKind::Its90) {
        const TemperatureRange interval = SubrangeInterval(request.subrange);
        take(interval.lowest == 0.0 ? 0.0 : kTpwCelsius);
    }
    return span;
}

// A temperature difference in K, as a figure in the unit's degrees: mK to
// two significant digits below what a fit accepts, else degrees to two
// decimals.
std::string MoveText(double kelvin, TemperatureUnit unit) {
    if (!std::isfinite(kelvin)) return "beyond any bound";
    char buffer[64];
    if (kelvin < kMaxLastDigitMove) {
        const double mk = kelvin * 1000.0;
        const int decimals = mk > 0.0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(mk))), 0, 12) : 0;
        std::snprintf(buffer, sizeof buffer, "%.*f mK", decimals, mk);
        return buffer;
    }
    const double degrees = unit == TemperatureUnit::Fahrenheit ? kelvin * 1.8 : kelvin;
    std::snprintf(buffer, sizeof buffer, degrees < 1e15 ? "%.2f " : "%.3g ", degrees);
    return buffer + std::string(UnitSymbol(unit));
}

// The unit of the last decimal the kind's figures of `quantity` show.
double ShownUnit(CurveKind kind, Quantity quantity) {
    return std::pow(10.0, -ResolutionOf(kind, quantity).valueDecimals);
}

// How far a change of one unit in the last digit of each reading moves the
// curve over `range`, read as a temperature (K): each point's reading
// changed in turn, the curve fitted again without rounding, and the
// difference over the slope taken at 400 places and at the points.
std::vector<double> LastDigitMoves(const FitRequest& request, TemperatureRange range, TemperatureRange curveRange,
                                   Quantity quantity) {
    FitRequest base = request;
    base.probe = true;
    base.significantDigits = 0;
    std::vector<double> moves(request.points.size(), std::numeric_limits<double>::infinity());
    const FitResult fitted = Fit(base);
    if (!fitted.calibration) return moves;
    const auto curve = MakeCalibratedCurve("", *fitted.calibration, curveRange, quantity);
    std::vector<double> at;
    constexpr int kSamples = 400;
    at.reserve(kSamples + 1 + request.points.size());
    for (int i = 0; i <= kSamples; ++i) {
        at.push_back(range.lowest + (range.highest - range.lowest) * static_cast<double>(i) / kSamples);
    }
    for (const FitPoint& p : request.points) {
        if (p.celsius >= range.lowest && p.celsius <= range.highest) at.push_back(p.celsius);
    }
    std::vector<double> reading(at.size());
    std::vector<double> slope(at.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
        reading[k] = Reading(*curve, at[k], request.junction);
        slope[k] = curve->Slope(at[k]);
    }
    const double shown = ShownUnit(request.kind, quantity);
    for (std::size_t i = 0; i < request.points.size(); ++i) {
        FitRequest changed = base;
        FitPoint& p = changed.points[i];
        p.value += p.lastDigit > 0.0 ? p.lastDigit : shown;
        const FitResult refit = Fit(changed);
        if (!refit.calibration) continue;
        const auto other = MakeCalibratedCurve("", *refit.calibration, curveRange, quantity);
        double most = 0.0;
        for (std::size_t k = 0; k < at.size(); ++k) {
            const double move = std::fabs((Reading(*other, at[k], request.junction) - reading[k]) / slope[k]);
            if (!(move <= most)) most = move;  // NaN counts as beyond any bound
        }
        moves[i] = most;
    }
    return moves;
}

// Rounds, checks that the curve serves over the kind's default range (and
// the valid range, where that is wider), that an exact fit passes through
// its points to within their last digit, and that no last digit decides the
// curve over the range it will serve; measures each point against it.
// `quantity` is what the points read.
FitResult Finish(const FitRequest& request, Calibration calibration, double condition, Quantity quantity) {
    RoundAll(calibration, request.significantDigits);
    const TemperatureRange kindRange = KindRange(request);
    TemperatureRange range = PointSpan(request);
    if (const auto valid = request.validRange) {
        if (!std::isfinite(valid->lowest) || !std::isfinite(valid->highest) || !(valid->lowest < valid->highest)) {
            return Refused("the valid range must go from a lower to a higher temperature");
        }
        if (valid->lowest < kindRange.lowest || valid->highest > kindRange.highest) {
            return Refused("the valid range " + RangeText(*valid, request.unit) + " must lie within " +
                           RangeText(kindRange, request.unit));
        }
        if (valid->lowest > range.lowest || valid->highest < range.highest) {
            return Refused("the valid range " + RangeText(*valid, request.unit) + " must hold every point (" +
                           RangeText(range, request.unit) + "): a fit's coefficients hold where it was measured");
        }
        range = *valid;
    }
    TemperatureRange checked = DefaultRange(calibration);
    checked.lowest = std::min(checked.lowest, range.lowest);
    checked.highest = std::max(checked.highest, range.highest);
    if (!request.probe) {
        if (auto problem = CurveProblem(calibration, checked)) {
            return Refused("the fitted curve cannot serve from " + RangeText(checked, request.unit) + ": " + *problem);
        }
    }
    const auto curve = MakeCalibratedCurve("", calibration, checked, quantity);
    FitResult out;
    out.condition = condition;
    for (const FitPoint& p : request.points) {
        const double fitted = Reading(*curve, p.celsius, request.junction);
        const double residual = p.value - fitted;
        const double slope = curve->Slope(p.celsius);
        out.points.push_back({p, fitted, residual, residual / slope * 1000.0});
    }
    if (!request.probe) {
        // As many coefficients as points: the curve passes through each, so
        // missing one by more than its last digit means the equation cannot.
        if (request.points.size() == CoefficientCount(request)) {
            for (const PointFit& p : out.points) {
                const double unit = p.point.lastDigit > 0.0 ? p.point.lastDigit : ShownUnit(request.kind, quantity);
                if (!(std::fabs(p.residual) <= unit)) {
                    return Refused("the fitted curve misses the point at " + Describe(p.point, request.unit) + " by " +
                                   NumberToText(RoundHalfEven(std::fabs(p.residual), 6).value_or(p.residual)) +
                                   ", more than its last digit (" + NumberToText(unit) +
                                   "): the equation cannot pass through these points");
                }
            }
        }
        const std::vector<double> moves = LastDigitMoves(request, range, checked, quantity);
        std::vector<const FitPoint*> deciding;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (!(moves[i] <= kMaxLastDigitMove)) deciding.push_back(&request.points[i]);
            if (!(moves[i] <= out.lastDigitMove)) out.lastDigitMove = moves[i];
        }
        if (!deciding.empty()) {
            std::vector<std::string> names;
            names.reserve(deciding.size());
            for (const FitPoint* p : deciding) names.push_back(Describe(*p, request.unit));
            return Refused(std::string("a change of one unit in the last digit of the reading") +
                           (deciding.size() == 1 ? " at " : "s at ") + ListOf(names, " or ") +
                           " moves the curve by up to " + MoveText(out.lastDigitMove, request.unit) + " over " +
                           RangeText(range, request.unit) + ", more than " + MoveText(kMaxLastDigitMove, request.unit) +
                           ": the points cannot decide the curve there; give points that span the range, readings "
                           "with more digits, or fewer coefficients");
        }
        if (!(range.lowest == kindRange.lowest && range.highest == kindRange.highest) &&
            !(range.lowest == DefaultRange(calibration).lowest && range.highest == DefaultRange(calibration).highest)) {
            out.range = range;
        }
    }
    out.calibration = std::move(calibration);
    return out;
}

double Kelvin(double celsius) { return celsius + kZeroCelsiusInKelvin; }

std::vector<const FitPoint*> All(std::span<const FitPoint> points) {
    std::vector<const FitPoint*> all;
    for (const FitPoint& p : points) all.push_back(&p);
    return all;
}

System MakeSystem(std::vector<const FitPoint*> rows, std::vector<std::string> coefficients) {
    System s;
    s.a = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(rows.size()), static_cast<Eigen::Index>(coefficients.size()));
    s.b = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(rows.size()));
    s.rows = std::move(rows);
    s.coefficients = std::move(coefficients);
    return s;
}

// The largest |f(t)| over `range`, for terms whose size peaks at its ends
// or at 0 °C.
template <typename F>
double Reach(TemperatureRange range, F f) {
    double most = std::max(std::fabs(f(range.lowest)), std::fabs(f(range.highest)));
    if (range.lowest < 0.0 && range.highest > 0.0) most = std::max(most, std::fabs(f(0.0)));
    return most;
}

// One unit in the last digit of a number as written: 0.0001 for
// "100.0000", 100 for "1.2e4"; 0 when the text is no plain decimal.
double LastDigitOf(std::string_view text) {
    const std::size_t e = std::min(text.find_first_of("eE"), text.size());
    int exponent = 0;
    if (e < text.size()) {
        std::string_view rest = text.substr(e + 1);
        if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
        if (error != std::errc() || end != rest.data() + rest.size()) return 0.0;
    }
    const std::string_view mantissa = text.substr(0, e);
    const std::size_t point = mantissa.find_first_of(".,");
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const double unit = std::pow(10.0, static_cast<double>(exponent - decimals));
    return std::isfinite(unit) ? unit : 0.0;
}

bool IsFixedPointTemperature(double celsius) {
    return std::any_of(kFixedPoints.begin(), kFixedPoints.end(),
                       [&](const FixedPoint& f) { return f.celsius == celsius; });
}

// W − W_r(t) from the points in `rows`, with the deviation terms of
// sub-range `number` named by `names` (a subset of "abc"), over `interval`.
System Its90System(int number, TemperatureRange interval, const std::vector<const FitPoint*>& rows,
                   std::string_view names) {
    std::vector<std::string> columns;
    for (char c : names) columns.emplace_back(1, c);
    System s = MakeSystem(rows, columns);
    for (char c : names) {
        const auto k = static_cast<std::size_t>(c - 'a');
        s.reach.push_back(Reach(interval, [&](double t) { return DeviationTerms(number, ReferenceRatio(t), 0.0)[k]; }));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FitPoint& p = *rows[i];
        const std::array<double, 4> terms = DeviationTerms(number, p.value, 0.0);
        const auto row = static_cast<Eigen::Index>(i);
        for (std::size_t j = 0; j < names.size(); ++j) {
            s.a(row, static_cast<Eigen::Index>(j)) = terms[static_cast<std::size_t>(names[j] - 'a')];
        }
        s.b(row) = p.value - ReferenceRatio(p.celsius);
    }
    return s;
}

}  // namespace

std::optional<FixedPoint> FixedPointNamed(std::string_view name) {
    for (const FixedPoint& f : kFixedPoints) {
        if (SameName(f.name, name)) return f;
    }
    return std::nullopt;
}

FitResult FitCvd(const FitRequest& request) {
    const auto& points = request.points;
    if (auto problem = CheckPoints(points, kCvdRange, "the range of cvd", request.unit)) return Refused(*problem);
    const bool belowZero = std::any_of(points.begin(), points.end(), [](const FitPoint& p) { return p.celsius < 0.0; });
    std::vector<std::string> names = {"R0", "A", "B"};
    if (belowZero) names.emplace_back("C");
    if (points.size() < names.size()) {
        return Refused(TooFew("cvd", names, points.size(), belowZero ? " once a point lies below 0 \u00B0C" : ""));
    }
    if (auto problem = CheckPositive(points, "resistance", request.unit)) return Refused(*problem);
    // Linear in R0, R0·A, R0·B and R0·C.
    System s = MakeSystem(All(points), names);
    s.reach = {1.0, Reach(kCvdRange, [](double t) { return t; }), Reach(kCvdRange, [](double t) { return t * t; }),
               Reach(kCvdRange, [](double t) { return t < 0.0 ? (t - 100.0) * t * t * t : 0.0; })};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = points[i].celsius;
        const auto row = static_cast<Eigen::Index>(i);
        s.a(row, 0) = 1.0;
        s.a(row, 1) = t;
        s.a(row, 2) = t * t;
        if (belowZero) s.a(row, 3) = t < 0.0 ? (t - 100.0) * t * t * t : 0.0;
        s.b(row) = points[i].value;
    }
    const Solution x = Solve(s, request.unit);
    if (!x.problem.empty()) return Refused(x.problem);
    const double r0 = x.x(0);
    if (!(r0 > 0.0)) return Refused("the fit gives R0 = " + NumberToText(r0) + ", which must be above 0");
    const CvdAbc abc{x.x(1) / r0, x.x(2) / r0, belowZero ? x.x(3) / r0 : 0.0};
    return Finish(request, CvdCoefficients{r0, abc}, x.condition, Quantity::Resistance);
}

FitResult FitIts90(const FitRequest& request) {
    const int number = request.subrange;
    if (!IsSubrangeNumber(number)) {
        return Refused("sub-range " + std::to_string(number) + " is not one of 4 to 11");
    }
    if (!std::isfinite(request.rtpw) || !(request.rtpw > 0.0)) {
        return Refused("Rtpw must be above 0, not " + NumberToText(request.rtpw));
    }
    const TemperatureRange interval = SubrangeInterval(number);
    const std::string rangeName = "sub-range " + std::to_string(number);
    if (auto problem = CheckPositive(request.points, request.resistance ? "resistance" : "W", request.unit)) {
        return Refused(*problem);
    }
    // W from here on, whatever the points were given as.
    std::vector<FitPoint> points = request.points;
    for (FitPoint& p : points) {
        if (request.resistance) p.value /= request.rtpw;
    }
    for (const FitPoint& p : points) {
        const bool outside = p.celsius < interval.lowest || p.celsius > interval.highest;
        if (outside && std::isfinite(p.celsius) && (!p.label.empty() || IsFixedPointTemperature(p.celsius))) {
            return Refused(Describe(p, request.unit) + " belongs to another sub-range: " + rangeName + " runs from " +
                           RangeText(interval, request.unit));
        }
    }
    if (auto problem = CheckPoints(points, interval, rangeName, request.unit)) return Refused(*problem);
    for (const FitPoint& p : points) {
        if (p.celsius == kTpwCelsius) {
            return Refused(
                "W at the triple point of water is 1 by definition: give its resistance as Rtpw, not as a point");
        }
    }
    const std::string_view letters = SubrangeCoefficients(number);
    std::vector<std::string> names;
    for (char c : letters) names.emplace_back(1, c);
    if (points.size() < names.size()) return Refused(TooFew(rangeName, names, points.size()));

    Its90Subrange fitted{number};
    double condition = 0.0;
    if (number == 6) {
        // d acts above the aluminium point only, and through W(Al), which
        // a, b and c fix: those first, from the points at or below it.
        std::vector<const FitPoint*> low;
        std::vector<const FitPoint*> high;
        for (const FitPoint& p : points) (p.celsius <= kAluminiumCelsius ? low : high).push_back(&p);
        if (low.size() < 3) {
            return Refused(TooFew(rangeName, {"a", "b", "c"}, low.size(), " at or below Al (660.323 \u00B0C)"));
        }
        if (high.empty()) return Refused(rangeName + " needs a point above Al (660.323 \u00B0C) for d; none given");
        const Solution abc = Solve(Its90System(7, interval, low, "abc"), request.unit);
        if (!abc.problem.empty()) return Refused(abc.problem);
        fitted.a = abc.x(0);
        fitted.b = abc.x(1);
        fitted.c = abc.x(2);
        const double wAluminium = AluminiumRatio(fitted);
        System d = MakeSystem(high, {"d"});
        d.reach = {Reach(interval, [&](double t) {
            const double w = ReferenceRatio(t);
            return w > wAluminium ? (w - wAluminium) * (w - wAluminium) : 0.0;
        })};
        for (std::size_t i = 0; i < high.size(); ++i) {
            const FitPoint& p = *high[i];
            const std::array<double, 4> terms = DeviationTerms(6, p.value, wAluminium);
            const auto row = static_cast<Eigen::Index>(i);
            d.a(row, 0) = (p.value - wAluminium) * (p.value - wAluminium);
            d.b(row) =
                p.value - ReferenceRatio(p.celsius) - fitted.a * terms[0] - fitted.b * terms[1] - fitted.c * terms[2];
        }
        const Solution dx = Solve(d, request.unit);
        if (!dx.problem.empty()) return Refused(dx.problem);
        fitted.d = dx.x(0);
        condition = std::max(abc.condition, dx.condition);
    } else {
        const Solution x = Solve(Its90System(number, interval, All(points), letters), request.unit);
        if (!x.problem.empty()) return Refused(x.problem);
        double* slots[] = {&fitted.a, &fitted.b, &fitted.c};
        for (std::size_t j = 0; j < letters.size(); ++j) *slots[j] = x.x(static_cast<Eigen::Index>(j));
        condition = x.condition;
    }
    return Finish(request, Its90Coefficients{request.rtpw, {fitted}}, condition,
                  request.resistance ? Quantity::Resistance : Quantity::Ratio);
}

FitResult FitSteinhartHart(const FitRequest& request) {
    const auto& points = request.points;
    if (auto problem = CheckPoints(points, kThermistorRange, "the range of steinhart-hart", request.unit)) {
        return Refused(*problem);
    }
    const std::vector<std::string> names = {"A", "B", "C"};
    if (points.size() < names.size()) return Refused(TooFew("steinhart-hart", names, points.size()));
    if (auto problem = CheckPositive(points, "resistance", request.unit)) return Refused(*problem);
    System s = MakeSystem(All(points), names);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = std::log(points[i].value);
        const auto row = static_cast<Eigen::Index>(i);
        s.a(row, 0) = 1.0;
        s.a(row, 1) = x;
        s.a(row, 2) = x * x * x;
        s.b(row) = 1.0 / Kelvin(points[i].celsius);
    }
    const Solution x = Solve(s, request.unit);
    if (!x.problem.empty()) return Refused(x.problem);
    return Finish(request, SteinhartHart{x.x(0), x.x(1), x.x(2)}, x.condition, Quantity::Resistance);
}

FitResult FitBeta(const FitRequest& request) {
    const auto& points = request.points;
    if (!std::isfinite(request.t0) || !(Kelvin(request.t0) > 0.0)) {
        return Refused("t0 must lie above absolute zero, not " + Degrees(request.t0, request.unit));
    }
    if (auto problem = CheckPoints(points, kThermistorRange, "the range of beta", request.unit)) {
        return Refused(*problem);
    }
    const std::vector<std::string> names = {"R0", "beta"};
    if (points.size() < names.size()) return Refused(TooFew("beta", names, points.size()));
    if (auto problem = CheckPositive(points, "resistance", request.unit)) return Refused(*problem);
    const double inverseT0 = 1.0 / Kelvin(request.t0);
    System s = MakeSystem(All(points), names);
    s.reach = {1.0, Reach(kThermistorRange, [&](double t) { return 1.0 / Kelvin(t) - inverseT0; })};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto row = static_cast<Eigen::Index>(i);
        s.a(row, 0) = 1.0;
        s.a(row, 1) = 1.0 / Kelvin(points[i].celsius) - inverseT0;
        s.b(row) = std::log(points[i].value);
    }
    const Solution x = Solve(s, request.unit);
    if (!x.problem.empty()) return Refused(x.problem);
    return Finish(request, BetaModel{std::exp(x.x(0)), request.t0, x.x(1)}, x.condition, Quantity::Resistance);
}

FitResult FitThermocouple(const FitRequest& request) {
    const auto& points = request.points;
    if (!IsThermocouple(request.type)) return Refused(SensorName(request.type) + " is not a thermocouple type");
    const TemperatureRange range = RangeOf(request.type);
    const std::string rangeName = "the range of " + SensorName(request.type);
    const double junction = request.junction;
    if (!std::isfinite(junction) || junction < range.lowest || junction > range.highest) {
        return Refused("the reference junction at " + Degrees(junction, request.unit) + " lies outside " + rangeName +
                       " (" + RangeText(range, request.unit) + ")");
    }
    if (auto problem = CheckPoints(points, range, rangeName, request.unit)) return Refused(*problem);
    // The meter reads D(t) − D(junction) beyond the reference function, the
    // same wire at both junctions: c0 cancels at every junction, 0 °C too.
    constexpr std::size_t first = 1;
    const int lowestDegree = static_cast<int>(first);
    const int highestDegree = static_cast<int>(kMaxDeviationTerms) - 1;
    const std::size_t count = CoefficientCount(request);
    const int degree = static_cast<int>(count + first) - 1;
    if (request.degree && (*request.degree < lowestDegree || *request.degree > highestDegree)) {
        return Refused("the degree must be " + std::to_string(lowestDegree) + " to " + std::to_string(highestDegree) +
                       ", not " + std::to_string(*request.degree));
    }
    std::vector<std::string> names;
    for (int k = lowestDegree; k <= std::max(degree, lowestDegree); ++k) names.push_back("c" + std::to_string(k));
    if (points.empty() || points.size() < names.size()) return Refused(TooFew("thermocouple", names, points.size()));
    for (const FitPoint& p : points) {
        if (p.celsius == junction) {
            return Refused("the point at " + Describe(p, request.unit) +
                           " lies at the reference junction, where the meter reads 0 whatever the wire");
        }
    }
    const Curve& reference = BuiltInCurve(request.type);
    const double atJunction = reference.JunctionValue(junction);
    System s = MakeSystem(All(points), names);
    for (std::size_t k = first; k <= static_cast<std::size_t>(degree); ++k) {
        const double junctionPower = std::pow(junction, static_cast<double>(k));
        s.reach.push_back(Reach(range, [&](double t) { return std::pow(t, static_cast<double>(k)) - junctionPower; }));
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = points[i].celsius;
        const auto row = static_cast<Eigen::Index>(i);
        double power = 1.0;
        double junctionPower = 1.0;
        for (std::size_t k = 0; k <= static_cast<std::size_t>(degree); ++k) {
            if (k >= first) s.a(row, static_cast<Eigen::Index>(k - first)) = power - junctionPower;
            power *= t;
            junctionPower *= junction;
        }
        s.b(row) = points[i].value - (reference.Value(t) - atJunction);
    }
    const Solution x = Solve(s, request.unit);
    if (!x.problem.empty()) return Refused(x.problem);
    std::vector<double> deviation(static_cast<std::size_t>(degree) + 1, 0.0);
    for (std::size_t k = first; k < deviation.size(); ++k) deviation[k] = x.x(static_cast<Eigen::Index>(k - first));
    return Finish(request, ThermocoupleDeviation{request.type, std::move(deviation)}, x.condition, Quantity::Emf);
}

FitResult FitNamedCurve(const FitRequest& request) {
    const auto& points = request.points;
    const RtdCurveInfo& info = InfoOf(request.curve);
    const double r0 = request.r0.value_or(info.defaultR0);
    if (auto problem = R0Problem(r0)) return Refused(*problem);
    const std::string rangeName = "the range of curve " + std::string(info.name);
    if (auto problem = CheckPoints(points, info.range, rangeName, request.unit)) return Refused(*problem);
    if (auto problem = CheckPositive(points, "resistance", request.unit)) return Refused(*problem);
    const int highestDegree = static_cast<int>(kMaxDeviationTerms) - 1;
    if (request.degree && (*request.degree < 0 || *request.degree > highestDegree)) {
        return Refused("the degree must be 0 to " + std::to_string(highestDegree) + ", not " +
                       std::to_string(*request.degree));
    }
    const std::size_t count = CoefficientCount(request);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < count; ++k) names.push_back("d" + std::to_string(k));
    if (points.empty() || points.size() < names.size()) return Refused(TooFew("curve", names, points.size()));
    System s = MakeSystem(All(points), names);
    for (std::size_t k = 0; k < count; ++k) {
        s.reach.push_back(Reach(info.range, [&](double t) { return std::pow(t, static_cast<double>(k)); }));
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = points[i].celsius;
        const auto row = static_cast<Eigen::Index>(i);
        double power = 1.0;
        for (std::size_t k = 0; k < count; ++k) {
            s.a(row, static_cast<Eigen::Index>(k)) = power;
            power *= t;
        }
        s.b(row) = points[i].value - r0 * RtdRatio(request.curve, t);
    }
    const Solution x = Solve(s, request.unit);
    if (!x.problem.empty()) return Refused(x.problem);
    std::vector<double> deviation(count, 0.0);
    for (std::size_t k = 0; k < count; ++k) deviation[k] = x.x(static_cast<Eigen::Index>(k));
    return Finish(request, RtdCurveDeviation{request.curve, r0, std::move(deviation)}, x.condition,
                  Quantity::Resistance);
}

FitResult Fit(const FitRequest& request) {
    switch (request.kind) {
        case CurveKind::Cvd: return FitCvd(request);
        case CurveKind::Its90: return FitIts90(request);
        case CurveKind::SteinhartHart: return FitSteinhartHart(request);
        case CurveKind::Beta: return FitBeta(request);
        case CurveKind::Thermocouple: return FitThermocouple(request);
        case CurveKind::NamedCurve: return FitNamedCurve(request);
    }
    return Refused("unknown kind");
}

std::string ResidualLines(const FitRequest& request, const FitResult& fit) {
    const Quantity quantity =
        request.kind == CurveKind::Its90 && !request.resistance ? Quantity::Ratio : NaturalQuantity(request.kind);
    const int decimals = ResolutionOf(request.kind, quantity).valueDecimals + 2;
    // A figure with fixed decimals, rounded half to even, never "-0.000".
    auto fixed = [](double x, int n) {
        const double rounded = RoundHalfEven(x, n).value_or(x) + 0.0;
        // Sized to the figure, so that no digit is cut.
        const int size = std::snprintf(nullptr, 0, "%.*f", n, rounded);
        std::string buffer(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
        std::snprintf(buffer.data(), buffer.size(), "%.*f", n, rounded);
        buffer.resize(static_cast<std::size_t>(std::max(size, 0)));
        return buffer;
    };
    std::string symbol;
    std::string letter = "R";
    if (quantity == Quantity::Resistance) symbol = " \u03A9";
    if (quantity == Quantity::Emf) {
        symbol = " \u00B5V";
        letter = "E";
    }
    if (quantity == Quantity::Ratio) letter = "W";
    std::string text;
    auto add = [&text](const auto&... parts) { ((text += parts), ...); };
    for (const PointFit& p : fit.points) {
        add("# ", Describe(p.point, request.unit), ": ", letter, " = ", NumberToText(p.point.value), symbol,
            ", fitted ", fixed(p.fitted, decimals), symbol, ", residual ", fixed(p.residual, decimals), symbol, " (",
            fixed(p.residualMilliKelvin, 3), " mK)\n");
    }
    const TemperatureRange range =
        fit.range.value_or(fit.calibration ? DefaultRange(*fit.calibration) : TemperatureRange{0.0, 0.0});
    if (fit.calibration) {
        add("# a last-digit change of any reading moves the curve by at most ",
            MoveText(fit.lastDigitMove, request.unit), " over ", RangeText(range, request.unit), "\n");
    }
    return text;
}

std::size_t CoefficientCount(const FitRequest& request) {
    switch (request.kind) {
        case CurveKind::Cvd: {
            const bool below = std::any_of(request.points.begin(), request.points.end(),
                                           [](const FitPoint& p) { return p.celsius < 0.0; });
            return below ? 4 : 3;
        }
        case CurveKind::Its90:
            return IsSubrangeNumber(request.subrange) ? SubrangeCoefficients(request.subrange).size() : 0;
        case CurveKind::SteinhartHart: return 3;
        case CurveKind::Beta: return 2;
        case CurveKind::Thermocouple: {
            // c0 cancels at every junction: c1 up to the degree.
            if (request.degree) return static_cast<std::size_t>(std::max(*request.degree, 0));
            // As many coefficients as points, up to degree 3.
            return std::clamp<std::size_t>(request.points.size(), 1, 3);
        }
        case CurveKind::NamedCurve: {
            // d0 up to the degree.
            if (request.degree) return static_cast<std::size_t>(std::max(*request.degree, -1) + 1);
            return std::clamp<std::size_t>(request.points.size(), 1, 3);
        }
    }
    return 0;
}

PointRead ReadFitPoint(std::string_view where, std::string_view value, CurveKind kind, TemperatureUnit unit) {
    where = Trim(where);
    value = Trim(value);
    PointRead out;
    FitPoint p{0.0, 0.0, {}};
    if (const auto t = TextToNumber(where)) {
        p.celsius = ToCelsius(*t, unit);
    } else if (const auto fixed = FixedPointNamed(where)) {
        p.celsius = fixed->celsius;
        p.label = std::string(fixed->name);
    } else if (kind == CurveKind::Its90 && SameName(where, "TPW")) {
        out.problem = "W at the triple point of water is 1 by definition: give its resistance as Rtpw, not as a point";
        return out;
    } else if (where.empty() || std::string_view("+-.0123456789").find(where.front()) != std::string_view::npos) {
        out.problem = QuoteValue(where) + " is not a temperature";
        return out;
    } else {
        std::vector<std::string> names(kFixedPoints.size());
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = kFixedPoints[i].name;
        out.problem = "unknown fixed point " + QuoteValue(where) + "; give one of " + ListOf(names, " or ") +
                      ", or a temperature";
        return out;
    }
    const auto v = TextToNumber(value);
    if (!v) {
        out.problem = QuoteValue(value) + " is not a number (the reading at " +
                      (p.label.empty() ? Describe(p, unit) : p.label) + ")";
        return out;
    }
    if (!std::isfinite(*v)) {
        out.problem = "the reading at " + (p.label.empty() ? Describe(p, unit) : p.label) + " must be a finite number";
        return out;
    }
    p.value = *v;
    p.lastDigit = LastDigitOf(value);
    out.point = std::move(p);
    return out;
}

std::vector<std::vector<std::string>> PastedRows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    while (!text.empty()) {
        const std::size_t nl = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(std::min(nl + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (Trim(line).empty()) continue;
        std::vector<std::string> cells;
        const bool tabs = line.find('\t') != std::string_view::npos;
        while (true) {
            if (tabs) {
                const std::size_t tab = std::min(line.find('\t'), line.size());
                cells.emplace_back(Trim(line.substr(0, tab)));
                if (tab == line.size()) break;
                line.remove_prefix(tab + 1);
            } else {
                line = Trim(line);
                if (line.empty()) break;
                const std::size_t space = std::min(line.find(' '), line.size());
                cells.emplace_back(line.substr(0, space));
                line.remove_prefix(space);
            }
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

}  // namespace quelvarin
