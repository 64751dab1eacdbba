#include "calibration/results.h"

#include <algorithm>
#include <cmath>

#include "calibration/figures.h"
#include "curves/curve_text.h"  // InverseFigure, ExactDecimalRoot
#include "loop/figures.h"       // GivenText
#include "loop/loop_check.h"    // the 4-20 mA mapping and NAMUR NE 43
#include "loop/uncertainty.h"   // CurveFailureReason
#include "tolerance/tolerance.h"
#include "values/exact_figure.h"
#include "values/text_number.h"

namespace quelvarin {

using calibration::Rounded;
using calibration::Significant;

namespace {

// Temperatures, errors and limits are shown to 0.001 degree; u and U carry
// two significant digits.
constexpr int kTemperatureDecimals = 3;
constexpr int kUncertaintyDigits = 2;
// Divisors and sensitivities of a budget line.
constexpr int kFactorDigits = 5;

const double kSqrt3 = std::sqrt(3.0);

// A mean reading's decimals: one more than a good readout of the kind shows.
int MeanDecimals(ReadingKind kind) {
    switch (kind) {
        case ReadingKind::Ohms: return 5;
        case ReadingKind::Ratio: return 9;
        case ReadingKind::Microvolt: return 2;
        case ReadingKind::Millivolt: return 5;
        case ReadingKind::Celsius: return 4;
        case ReadingKind::Milliamps: return 5;
    }
    return 4;
}

std::string UnitOf(ReadingKind kind) {
    switch (kind) {
        case ReadingKind::Ohms: return "\u03A9";
        case ReadingKind::Ratio: return "";
        case ReadingKind::Microvolt: return "\u00B5V";
        case ReadingKind::Millivolt: return "mV";
        case ReadingKind::Celsius: return "\u00B0C";
        case ReadingKind::Milliamps: return "mA";
    }
    return "";
}

// The curve works in µV; readings in mV are a thousand times smaller.
double CurveScale(ReadingKind kind) { return kind == ReadingKind::Millivolt ? 1000.0 : 1.0; }

struct Statistics {
    std::size_t n = 0;
    double mean = 0.0;
    double s = 0.0;  // experimental standard deviation; 0 for one reading
};

Statistics StatisticsOf(const std::vector<double>& readings) {
    Statistics st;
    st.n = readings.size();
    if (st.n == 0) return st;
    double sum = 0.0;
    for (double x : readings) sum += x;
    st.mean = sum / static_cast<double>(st.n);
    if (st.n > 1) {
        double squares = 0.0;
        for (double x : readings) squares += (x - st.mean) * (x - st.mean);
        st.s = std::sqrt(squares / static_cast<double>(st.n - 1));
    }
    return st;
}

bool Finite(const Statistics& st) { return std::isfinite(st.mean) && std::isfinite(st.s); }

// An instrument's temperature from its mean reading, and its slope there
// in the readings' unit per °C. Read through a curve, it is a root: the
// curve, the exact reading it solves (the mean of the readings' decimals)
// and the junction then decide its figures next to a half.
struct InstrumentTemperature {
    std::optional<double> celsius;
    double slope = 1.0;
    std::string reason;
    const Curve* curve = nullptr;
    Exact reading;
    double junction = 0.0;
};

InstrumentTemperature NoTemperature(std::string reason) {
    InstrumentTemperature r;
    r.reason = std::move(reason);
    return r;
}

Exact ExactMean(const std::vector<double>& readings);

InstrumentTemperature TemperatureOf(const RunSensor& sensor, ReadingKind kind, const std::vector<double>& readings,
                                    double mean, double junction,
                                    const std::optional<std::pair<double, double>>& span) {
    InstrumentTemperature r;
    std::string meanText = "the mean ";
    meanText += GivenText(mean);
    if (kind != ReadingKind::Ratio) {
        meanText += ' ';
        meanText += UnitOf(kind);
    }
    switch (kind) {
        case ReadingKind::Celsius: r.celsius = mean; return r;
        case ReadingKind::Milliamps: {
            const CurrentState state = Ne43State(mean);
            if (state == CurrentState::FailureSignal) {
                r.reason = meanText + " is a failure signal (NAMUR NE 43)";
                return r;
            }
            if (state == CurrentState::OutOfMeasuringRange) {
                r.reason = meanText + " lies outside the measuring range, 3.8 to 20.5 mA (NAMUR NE 43)";
                return r;
            }
            const double width = span->second - span->first;
            r.celsius = span->first + (mean - kLoopLowMilliamps) / kLoopSpanMilliamps * width;
            r.slope = kLoopSpanMilliamps / width;
            return r;
        }
        default: break;
    }
    const Curve& curve = *sensor.curve;
    const double scale = CurveScale(kind);
    const CurveInverse inverse = TemperatureOfReading(curve, mean * scale, junction);
    if (!inverse.celsius) {
        const Units units{TemperatureUnit::Celsius,
                          kind == ReadingKind::Millivolt ? EmfScale::Millivolt : EmfScale::Microvolt};
        r.reason = CurveFailureReason(curve, inverse.failure, meanText, junction, units);
        return r;
    }
    r.celsius = *inverse.celsius;
    r.slope = curve.Slope(*inverse.celsius) / scale;
    r.curve = &curve;
    if (Exact exact = ExactMean(readings)) r.reading = mpq_class(*exact * (scale == 1.0 ? 1 : 1000));
    r.junction = junction;
    return r;
}

BudgetLine Line(std::string component, std::string value, std::string unit, double divisor, double sensitivity,
                double celsius) {
    return {std::move(component),
            std::move(value),
            std::move(unit),
            Significant(divisor, kFactorDigits),
            Significant(sensitivity, kFactorDigits),
            Significant(celsius, kUncertaintyDigits),
            celsius};
}

// A given figure: exactly as written.
BudgetLine Given(std::string component, double value, std::string unit, double divisor, double sensitivity) {
    return Line(std::move(component), GivenText(value), std::move(unit), divisor, sensitivity,
                value / divisor * sensitivity);
}

BudgetLine Repeatability(std::string component, const Statistics& st, ReadingKind kind, double slope,
                         std::vector<std::string>& notes) {
    if (st.n < 2) {
        notes.push_back(component + ": one reading, no repeatability term");
        return {std::move(component), "", UnitOf(kind), "", "", "none: one reading", 0.0};
    }
    const double root = std::sqrt(static_cast<double>(st.n));
    return Line(std::move(component), Significant(st.s, kUncertaintyDigits), UnitOf(kind), root, 1.0 / slope,
                st.s / root / slope);
}

BudgetLine ResolutionLine(std::string component, double resolution, ReadingKind kind, double slope) {
    const double divisor = 2.0 * kSqrt3;
    return Line(std::move(component), GivenText(resolution), UnitOf(kind), divisor, 1.0 / slope,
                resolution / divisor / slope);
}

// A temperature difference in `unit`: a degree Fahrenheit is 5/9 of one
// Celsius.
double Difference(double celsius, TemperatureUnit unit) {
    return unit == TemperatureUnit::Fahrenheit ? celsius * 1.8 : celsius;
}

// The exact twins of the temperatures that are rational in the readings'
// decimals: an indicator's mean, a transmitter's temperature by its span.
// A temperature read through a curve is its root: see ExactCelsius.
Exact ExactMean(const std::vector<double>& readings) {
    if (readings.empty()) return std::nullopt;
    mpq_class sum = 0;
    for (double x : readings) sum += DecimalOf(x);
    return mpq_class(sum / static_cast<unsigned long>(readings.size()));
}

Exact ExactTemperature(ReadingKind kind, const std::vector<double>& readings,
                       const std::optional<std::pair<double, double>>& span) {
    Exact mean = ExactMean(readings);
    if (!mean) return std::nullopt;
    if (kind == ReadingKind::Celsius) return mean;
    if (kind == ReadingKind::Milliamps && span) {
        const mpq_class lrv = DecimalOf(span->first);
        return mpq_class(lrv + (*mean - 4) / 16 * (DecimalOf(span->second) - lrv));
    }
    return std::nullopt;
}

mpq_class ExactDifference(const mpq_class& celsius, TemperatureUnit unit) {
    return unit == TemperatureUnit::Fahrenheit ? mpq_class(celsius * 9 / 5) : celsius;
}

// A temperature's exact value, sought once, when a figure next to a half
// first asks for it: rational in the readings, or a root of a curve that is
// itself a decimal (ExactDecimalRoot). A root of a curve with an exponential
// or a logarithm in it (type K above 0 °C, ITS-90's ln W, a thermistor) has
// none: for decimal readings it is irrational, never exactly on a half.
class ExactCelsius {
public:
    ExactCelsius(ReadingKind kind, const std::vector<double>& readings,
                 const std::optional<std::pair<double, double>>& span, const InstrumentTemperature& t)
        : kind_(kind), readings_(&readings), span_(span), t_(&t) {}
    const Exact& operator()() {
        if (!sought_) {
            sought_ = true;
            if (!t_->celsius) {
                // no temperature, no twin
            } else if (t_->curve) {
                if (t_->reading) value_ = ExactDecimalRoot(*t_->curve, *t_->celsius, *t_->reading, t_->junction);
            } else {
                value_ = ExactTemperature(kind_, *readings_, span_);
            }
        }
        return value_;
    }

private:
    ReadingKind kind_;
    const std::vector<double>* readings_;
    std::optional<std::pair<double, double>> span_;
    const InstrumentTemperature* t_;
    Exact value_;
    bool sought_ = false;
};

// x to the temperatures' decimals; where x lies within `slack` of a half,
// its exact value `exact()` decides, when it has one.
template <class ExactTwin>
std::string TemperatureFigure(double x, double slack, const ExactTwin& exact) {
    if (NearTie(x, kTemperatureDecimals, slack)) {
        if (const Exact q = exact()) return Rounded(RoundExactly(*q, kTemperatureDecimals), kTemperatureDecimals);
    }
    return Rounded(x, kTemperatureDecimals);
}

// An instrument's temperature in `unit` as shown. A root next to a half is
// decided by putting the half into the curve's exact twin (InverseFigure),
// which also tells a root beside a half from one on it.
std::string TemperatureText(const InstrumentTemperature& t, ExactCelsius& exact, TemperatureUnit unit) {
    const double shown = FromCelsius(*t.celsius, unit);
    if (!t.curve) return TemperatureFigure(shown, 0.0, [&] { return CelsiusIn(exact(), unit); });
    if (!t.reading || !NearTie(shown, kTemperatureDecimals, kRootSlack)) return Rounded(shown, kTemperatureDecimals);
    return Rounded(InverseFigure(*t.curve, shown, unit, kTemperatureDecimals, *t.reading, t.junction),
                   kTemperatureDecimals);
}

// A difference of temperatures in `unit` (a half of the figure) in °C.
mpq_class CelsiusDifference(const mpq_class& shown, TemperatureUnit unit) {
    return unit == TemperatureUnit::Fahrenheit ? mpq_class(shown * 5 / 9) : shown;
}

// The figure of a root's function next to a half, decided by the root's
// curve: `at(half)` is the temperature where the figure is that half, and
// the exact reading there against the exact reading the root solves tells
// on which side of the half the figure lies (on it, when they are equal).
// `rising`: the reading grows with the figure.
template <class TemperatureAt>
std::string RootFigure(double shown, const InstrumentTemperature& root, bool rising, const TemperatureAt& at) {
    // A flat or broken slope tells no side.
    if (!std::isfinite(root.slope) || root.slope == 0.0) return Rounded(shown, kTemperatureDecimals);
    const auto figure = RoundRoot(
        shown, kTemperatureDecimals,
        [&](const mpq_class& half) -> Exact {
            const Exact t = at(half);
            if (!t) return std::nullopt;
            return ExactReading(*root.curve, t->get_d(), *t, root.junction);
        },
        root.reading, rising);
    return Rounded(figure.value_or(shown), kTemperatureDecimals);
}

// e = t_uut - t_ref in `unit`. Next to a half it is exact where both
// temperatures are (a root when it is a decimal itself); where one is and
// the other is a root, the half put into the root's curve decides.
std::string ErrorText(double error, const InstrumentTemperature& rt, ExactCelsius& exactRef,
                      const InstrumentTemperature& ut, ExactCelsius& exactUut, TemperatureUnit unit) {
    const double shown = Difference(error, unit);
    const int roots = (rt.curve ? 1 : 0) + (ut.curve ? 1 : 0);
    if (!NearTie(shown, kTemperatureDecimals, roots * kRootSlack)) return Rounded(shown, kTemperatureDecimals);
    const Exact& r = exactRef();
    const Exact& u = exactUut();
    if (r && u) {
        return Rounded(RoundExactly(ExactDifference(mpq_class(*u - *r), unit), kTemperatureDecimals),
                       kTemperatureDecimals);
    }
    if (r && ut.curve && ut.reading) {
        // t_uut = t_ref + e: its reading grows with e where its curve rises.
        return RootFigure(shown, ut, ut.slope > 0.0,
                          [&](const mpq_class& half) -> Exact { return *r + CelsiusDifference(half, unit); });
    }
    if (u && rt.curve && rt.reading) {
        // t_ref = t_uut - e: its reading falls as e grows where its curve rises.
        return RootFigure(shown, rt, rt.slope < 0.0,
                          [&](const mpq_class& half) -> Exact { return *u - CelsiusDifference(half, unit); });
    }
    return Rounded(shown, kTemperatureDecimals);
}

// A class's limit at t_ref in `unit`, constant + fraction · (|t_ref| -
// offset). Next to a half: at an exact t_ref, exact; at a root, the
// temperature where the limit is the half, put into the reference's curve,
// decides (as the uncertainty budget's class line does).
std::string ClassLimitText(double limit, const UutSpec& uut, const InstrumentTemperature& rt, ExactCelsius& exactRef,
                           TemperatureUnit unit) {
    const double shown = Difference(limit, unit);
    if (!rt.curve) {
        return TemperatureFigure(shown, 0.0, [&]() -> Exact {
            const Exact& t = exactRef();
            if (!t) return std::nullopt;
            const Exact l = ExactTolerance(*uut.sensor.classSensor, uut.className, *rt.celsius, *t);
            if (!l) return std::nullopt;
            return ExactDifference(*l, unit);
        });
    }
    if (!rt.reading || !NearTie(shown, kTemperatureDecimals, kRootSlack)) return Rounded(shown, kTemperatureDecimals);
    const std::optional<ClassTolerance> tolerance = BuiltInClass(*uut.sensor.classSensor, uut.className).tolerance;
    if (!tolerance || !tolerance->celsiusAt) return Rounded(shown, kTemperatureDecimals);
    // The limit grows with |t_ref|.
    const bool rising = (rt.slope > 0.0) == (*rt.celsius > 0.0);
    return RootFigure(shown, rt, rising, [&](const mpq_class& half) -> Exact {
        return tolerance->celsiusAt(CelsiusDifference(half, unit), *rt.celsius);
    });
}

// A decimal text as a magnitude: its digits and how many of them are
// decimals ("-0.125" is 0125 with 3).
struct Magnitude {
    std::string digits;
    std::size_t decimals = 0;
};

std::optional<Magnitude> MagnitudeOf(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    Magnitude m;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            m.digits += c;
            if (point) ++m.decimals;
        } else {
            return std::nullopt;
        }
    }
    if (m.digits.empty()) return std::nullopt;
    return m;
}

// The digits of m with `decimals` decimals, `width` digits in all.
std::string Aligned(const Magnitude& m, std::size_t decimals, std::size_t width) {
    std::string s = m.digits + std::string(decimals - m.decimals, '0');
    return std::string(width - s.size(), '0') + s;
}

// a + b, both of the same width; one digit wider.
std::string Sum(const std::string& a, const std::string& b) {
    std::string s(a.size() + 1, '0');
    int carry = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const int d = (a[i] - '0') + (b[i] - '0') + carry;
        s[i + 1] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    s[0] = static_cast<char>('0' + carry);
    return s;
}

}  // namespace

std::string_view VerdictName(CellVerdict verdict) {
    switch (verdict) {
        case CellVerdict::Pass: return "pass";
        case CellVerdict::ConditionalPass: return "conditional pass";
        case CellVerdict::ConditionalFail: return "conditional fail";
        case CellVerdict::Fail: return "fail";
        case CellVerdict::Error: break;
    }
    return "Error";
}

CellVerdict Decide(DecisionRule rule, std::string_view error, std::string_view expanded, std::string_view limit) {
    const auto e = MagnitudeOf(error);
    const auto u = MagnitudeOf(expanded);
    const auto l = MagnitudeOf(limit);
    if (!e || !u || !l) return CellVerdict::Error;
    // Exact sums of the shown decimals, as digit strings of one width.
    const std::size_t decimals = std::max({e->decimals, u->decimals, l->decimals});
    const std::size_t width =
        std::max({e->digits.size() - e->decimals, u->digits.size() - u->decimals, l->digits.size() - l->decimals}) +
        decimals + 1;
    const std::string E = Aligned(*e, decimals, width);
    const std::string U = Aligned(*u, decimals, width);
    const std::string L = Aligned(*l, decimals, width);
    if (rule == DecisionRule::Simple) return E <= L ? CellVerdict::Pass : CellVerdict::Fail;
    // |e| <= L - U is |e| + U <= L; |e| > L + U is |e| > L + U.
    if (Sum(E, U) <= "0" + L) return CellVerdict::Pass;
    if ("0" + E > Sum(L, U)) return CellVerdict::Fail;
    return E <= L ? CellVerdict::ConditionalPass : CellVerdict::ConditionalFail;
}

bool CalibrationResults::allPass() const {
    return std::all_of(overall.begin(), overall.end(), [](const UutOverall& o) {
        return o.verdict == CellVerdict::Pass || o.verdict == CellVerdict::ConditionalPass;
    });
}

CalibrationResults Calibrate(const Run& run, TemperatureUnit unit) {
    CalibrationResults results;
    results.unit = unit;
    results.rule = run.header.decision;
    results.coverage = run.header.coverage;
    const ReferenceSpec& ref = run.reference;

    // The reference at each point, once.
    std::vector<Statistics> refStats;
    std::vector<InstrumentTemperature> refTemps;
    for (const RunPoint& p : run.points) {
        const Statistics st = StatisticsOf(p.reference);
        refStats.push_back(st);
        if (st.n == 0) {
            refTemps.push_back(NoTemperature("the reference has no reading"));
        } else if (!Finite(st)) {
            refTemps.push_back(NoTemperature("the reference's readings are too large to average"));
        } else {
            InstrumentTemperature r = TemperatureOf(ref.sensor, ref.kind, p.reference, st.mean, 0.0, std::nullopt);
            if (!r.reason.empty()) r.reason = "the reference: " + r.reason;
            refTemps.push_back(std::move(r));
        }
    }

    // Their exact values, sought where a figure needs one.
    std::vector<ExactCelsius> refExact;
    refExact.reserve(run.points.size());
    for (std::size_t i = 0; i < run.points.size(); ++i) {
        refExact.emplace_back(ref.kind, run.points[i].reference, std::nullopt, refTemps[i]);
    }

    // The set points in the order they first appear, as-found first.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < run.points.size(); ++i) order.push_back(i);
    auto firstSeen = [&](std::size_t i) {
        for (std::size_t j = 0; j < run.points.size(); ++j) {
            if (run.points[j].setpoint == run.points[i].setpoint) return j;
        }
        return i;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::size_t fa = firstSeen(a), fb = firstSeen(b);
        if (fa != fb) return fa < fb;
        return run.points[a].phase < run.points[b].phase;
    });

    const double k = run.header.coverage;
    for (std::size_t ui = 0; ui < run.uuts.size(); ++ui) {
        const UutSpec& uut = run.uuts[ui];
        UutOverall overall{ui, CellVerdict::Pass};
        for (std::size_t pi : order) {
            const RunPoint& p = run.points[pi];
            CalibrationCell c;
            c.uut = ui;
            c.point = pi;
            c.setpoint = p.setpoint;
            c.phase = p.phase;
            c.setpointText = GivenText(FromCelsius(p.setpoint, unit));
            const Statistics& rs = refStats[pi];
            const InstrumentTemperature& rt = refTemps[pi];
            c.nRef = rs.n;
            ExactCelsius& exactRef = refExact[pi];
            if (rt.celsius) {
                c.tRef = rt.celsius;
                c.tRefText = TemperatureText(rt, exactRef, unit);
            }
            const Statistics us = StatisticsOf(p.uut[ui]);
            c.nUut = us.n;
            InstrumentTemperature ut;
            ExactCelsius exactUut(uut.kind, p.uut[ui], uut.span, ut);
            if (us.n == 0) {
                ut.reason = uut.id + " has no reading";
            } else if (!Finite(us)) {
                ut.reason = "the readings of " + uut.id + " are too large to average";
            } else {
                c.mean = us.mean;
                // The mean of the readings' decimals is rational: a half when it is one.
                c.meanText = Rounded(us.mean, MeanDecimals(uut.kind), [&]() { return ExactMean(p.uut[ui]); });
                ut = TemperatureOf(uut.sensor, uut.kind, p.uut[ui], us.mean, uut.refJunction, uut.span);
                if (ut.celsius) {
                    c.tUut = ut.celsius;
                    c.tUutText = TemperatureText(ut, exactUut, unit);
                }
            }
            std::optional<double> limit;
            if (rt.celsius) {
                if (uut.limit) {
                    limit = uut.limit;
                } else {
                    limit = Tolerance(*uut.sensor.classSensor, uut.className, *rt.celsius);
                    if (!limit) {
                        c.reason =
                            uut.className + " has no tolerance at " + c.tRefText + " " + std::string(UnitSymbol(unit));
                    }
                }
            }
            if (limit) {
                c.limit = limit;
                c.limitText = uut.limit
                                  ? TemperatureFigure(Difference(*limit, unit), 0.0,
                                                      [&] { return ExactDifference(DecimalOf(*uut.limit), unit); })
                                  : ClassLimitText(*limit, uut, rt, exactRef, unit);
            }
            if (!rt.celsius) {
                c.reason = rt.reason;
            } else if (!ut.celsius) {
                c.reason = ut.reason;
            }
            if (c.reason.empty()) {
                c.error = *ut.celsius - *rt.celsius;
                c.errorText = ErrorText(*c.error, rt, exactRef, ut, exactUut, unit);
                const SourceSpec& src = run.source;
                c.budget.push_back(Given("reference calibration", ref.U, "\u00B0C", ref.k, 1.0));
                c.budget.push_back(Given("reference drift", ref.drift, "\u00B0C", kSqrt3, 1.0));
                c.budget.push_back(Repeatability("reference repeatability", rs, ref.kind, rt.slope, c.notes));
                c.budget.push_back(ResolutionLine("reference resolution", ref.resolution, ref.kind, rt.slope));
                c.budget.push_back(Given("source stability", src.stability, "\u00B0C", kSqrt3, 1.0));
                c.budget.push_back(Given("source uniformity", src.uniformity, "\u00B0C", kSqrt3, 1.0));
                c.budget.push_back(Repeatability("UUT repeatability", us, uut.kind, ut.slope, c.notes));
                c.budget.push_back(ResolutionLine("UUT resolution", uut.resolution, uut.kind, ut.slope));
                if (uut.kind == ReadingKind::Microvolt || uut.kind == ReadingKind::Millivolt) {
                    const Curve& curve = *uut.sensor.curve;
                    const double ratio = curve.Slope(uut.refJunction) / curve.Slope(*ut.celsius);
                    c.budget.push_back(Given("reference junction", uut.uRefJunction, "\u00B0C", 1.0, ratio));
                }
                double squares = 0.0;
                for (const BudgetLine& line : c.budget) squares += line.celsius * line.celsius;
                c.uc = std::sqrt(squares);
                c.expanded = k * *c.uc;
                if (!std::isfinite(*c.error) || !std::isfinite(*c.expanded) || !std::isfinite(*limit)) {
                    c.reason = "the figures overflow: a reading, an uncertainty or the limit is too large";
                    c.budget.clear();
                    c.error.reset();
                    c.errorText.clear();
                    c.uc.reset();
                    c.expanded.reset();
                }
            }
            if (c.reason.empty()) {
                c.ucText = Significant(*c.uc, kUncertaintyDigits);
                c.expandedText = Significant(Difference(*c.expanded, unit), kUncertaintyDigits);
                c.verdict = Decide(run.header.decision, c.errorText, c.expandedText, c.limitText);
                const auto l = TextToNumber(c.limitText);
                const auto u = TextToNumber(c.expandedText);
                c.ratioText = l && u && *u > 0.0 ? Significant(*l / *u, kUncertaintyDigits) : "";
            }
            const auto rank = [](CellVerdict v) {
                switch (v) {
                    case CellVerdict::Pass: return 0;
                    case CellVerdict::ConditionalPass: return 1;
                    case CellVerdict::ConditionalFail: return 2;
                    case CellVerdict::Fail: return 3;
                    case CellVerdict::Error: break;
                }
                return 4;
            };
            if (rank(c.verdict) > rank(overall.verdict)) overall.verdict = c.verdict;
            results.cells.push_back(std::move(c));
        }
        // The whole UUT passes or fails; a conditional fail is a fail.
        if (overall.verdict == CellVerdict::ConditionalFail) overall.verdict = CellVerdict::Fail;
        results.overall.push_back(overall);
    }
    return results;
}

namespace {

// A field as CSV writes it: quoted where it holds the separator, a quote or
// a line break.
std::string Field(const std::string& text, char separator) {
    if (separator == '\t' || text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Row(const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += separator;
        line += Field(fields[i], separator);
    }
    return line + "\n";
}

}  // namespace

std::string ResultsText(const Run& run, const CalibrationResults& results, char separator) {
    const std::string u = " (" + std::string(UnitSymbol(results.unit)) + ")";
    std::string text = Row({"setpoint" + u, "phase", "t_ref" + u, "UUT", "mean reading", "t_uut" + u, "e" + u, "U" + u,
                            "L" + u, "verdict"},
                           separator);
    for (const CalibrationCell& c : results.cells) {
        text += Row({c.setpointText, std::string(PhaseName(c.phase)), c.tRefText, run.uuts[c.uut].id, c.meanText,
                     c.tUutText, c.errorText, c.expandedText, c.limitText, std::string(VerdictName(c.verdict))},
                    separator);
    }
    for (const UutOverall& o : results.overall) {
        text += Row({"Overall", "", "", run.uuts[o.uut].id, "", "", "", "", "", std::string(VerdictName(o.verdict))},
                    separator);
    }
    return text;
}

std::string BudgetText(const Run& run, const CalibrationResults& results, char separator) {
    std::string text;
    for (const CalibrationCell& c : results.cells) {
        text += "\n";
        text += Row({"budget: " + run.uuts[c.uut].id + ", setpoint " + c.setpointText + " " +
                     std::string(UnitSymbol(results.unit)) + ", " + std::string(PhaseName(c.phase))},
                    separator);
        if (c.verdict == CellVerdict::Error) {
            text += Row({"Error: " + c.reason}, separator);
            continue;
        }
        text += Row({"component", "value", "unit", "divisor", "sensitivity", "contribution (\u00B0C)"}, separator);
        for (const BudgetLine& line : c.budget) {
            text += Row({line.component, line.value, line.unit, line.divisor, line.sensitivity, line.contribution},
                        separator);
        }
        text += Row({"u_c", "", "", "", "", c.ucText}, separator);
        text += Row({"U (k = " + GivenText(results.coverage) + ")", "", "", "", "",
                     Significant(*c.expanded, kUncertaintyDigits)},
                    separator);
        text += Row({"L/U", "", "", "", "", c.ratioText}, separator);
    }
    return text;
}

}  // namespace quelvarin
