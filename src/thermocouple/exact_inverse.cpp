#include "thermocouple/exact_inverse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/temp_to_emf.h"
#include "values/once.h"
#include "values/solve.h"

namespace quelvarin {

namespace {

constexpr double kTolerance = 1e-9;  // °C
// Sets of one type meet within this (µV); D's sets do not, by 7.6 µV.
constexpr double kJoinSlack = 0.01;

double SetEmf(const CoefficientSet& set, double t) {
    const double e = EvaluateSet(set, t);
    return set.unit == EmfUnit::Millivolt ? e * 1000.0 : e;
}

// Each set's EMF at the ends of its interval, computed once.
struct SetEnds {
    double low;
    double high;
};
const std::array<SetEnds, kSetCount>& Ends() {
    static std::array<SetEnds, kSetCount> ends;
    static Once once;
    once.Run([] {
        for (int i = 0; i < kSetCount; ++i) {
            const CoefficientSet& set = GetSet(static_cast<SetLabel>(i));
            ends[static_cast<std::size_t>(i)] = {SetEmf(set, set.lower), SetEmf(set, set.upper)};
        }
    });
    return ends;
}

double Scale(const CoefficientSet& set) { return set.unit == EmfUnit::Millivolt ? 1000.0 : 1.0; }

// A first guess close enough that one Newton step ends most searches: each
// set's inverse as cubic Hermite pieces over equal cells of EMF, from the
// roots and slopes at the cells' ends. The whole-degree tables' guess lies up
// to 0.01 °C off and costs a search; a piece lies within 1e-7 °C over most of
// a range (cells of 16 µV) and costs a few multiplications.
constexpr double kCellWidth = 16.0;  // µV
// A piece further off than this at its middle gives way to the tables' guess
// (where the slope nears zero: type K near -270 °C, type B near 0 °C).
constexpr double kPieceTrusted = 1e-3;  // °C

struct Pieces {
    double low = 0.0;      // µV, where the first cell starts
    double perCell = 0.0;  // cells per µV
    double last = 0.0;     // the last cell's index
    // t = c0 + u * (c1 + u * (c2 + u * c3)), u from 0 to 1 across the cell;
    // NaN in c0 where the tables' guess serves.
    std::vector<std::array<double, 4>> c;
};

Pieces FitPieces(const CoefficientSet& set, const SetEnds& ends) {
    const double scale = Scale(set);
    // NaN (a piece given way) should a bracket hold no root.
    const auto root = [&](double x, double guess) {
        return SolveInBracket([&](double t) { return SetEmf(set, t) - x; },
                              [&](double t) { return EvaluateSlope(set, t) * scale; }, set.lower, ends.low - x,
                              set.upper, ends.high - x, guess, kTolerance)
            .value_or(std::numeric_limits<double>::quiet_NaN());
    };
    const double span = ends.high - ends.low;
    const auto cells = static_cast<std::size_t>(std::max(1.0, std::ceil(span / kCellWidth)));
    const double width = span / static_cast<double>(cells);
    Pieces p{ends.low, 1.0 / width, static_cast<double>(cells - 1), {}};
    p.c.resize(cells);
    double t0 = set.lower;
    double d0 = width / (EvaluateSlope(set, t0) * scale);  // dt/du
    for (std::size_t k = 0; k < cells; ++k) {
        const double x1 = ends.low + width * static_cast<double>(k + 1);
        const double t1 = k + 1 == cells ? set.upper : root(x1, t0 + d0);
        const double d1 = width / (EvaluateSlope(set, t1) * scale);
        std::array<double, 4>& c = p.c[k];
        c = {t0, d0, 3.0 * (t1 - t0) - 2.0 * d0 - d1, 2.0 * (t0 - t1) + d0 + d1};
        // How far the piece lies off at the cell's middle, by Newton's
        // estimate from the EMF it gives there.
        const double mid = c[0] + 0.5 * (c[1] + 0.5 * (c[2] + 0.5 * c[3]));
        const double xMid = ends.low + width * (static_cast<double>(k) + 0.5);
        const double off = mid >= set.lower && mid <= set.upper
                               ? std::fabs((SetEmf(set, mid) - xMid) / (EvaluateSlope(set, mid) * scale))
                               : std::numeric_limits<double>::infinity();
        if (!(off <= kPieceTrusted)) c[0] = std::numeric_limits<double>::quiet_NaN();
        t0 = t1;
        d0 = d1;
    }
    return p;
}

// The pieces of every set of a type, fitted on the type's first exact inverse.
const std::array<Pieces, kSetCount>& PiecesOf(SensorType type) {
    static std::array<Once, kThermocoupleCount> once;
    static std::array<Pieces, kSetCount> pieces;
    once[ThermocoupleIndex(type)].Run([&] {
        for (const SetLabel label : SetsOf(type)) {
            const auto i = static_cast<std::size_t>(label);
            pieces[i] = FitPieces(GetSet(label), Ends()[i]);
        }
    });
    return pieces;
}

// NaN where the tables' guess serves.
double PieceGuess(const Pieces& p, double x) {
    const double v = (x - p.low) * p.perCell;
    const double k = std::clamp(std::floor(v), 0.0, p.last);
    const double u = v - k;
    const std::array<double, 4>& c = p.c[static_cast<std::size_t>(k)];
    return c[0] + u * (c[1] + u * (c[2] + u * c[3]));
}

}  // namespace

namespace {

constexpr std::size_t kMostSets = 3;  // no type has more

// What the searches of one type look up for every EMF, fetched once.
struct TypeInverse {
    explicit TypeInverse(SensorType type) : type(type), sets(SetsOf(type)) {
        const auto& allEnds = Ends();
        const auto& allPieces = PiecesOf(type);
        for (std::size_t k = 0; k < sets.size(); ++k) {
            const auto label = static_cast<std::size_t>(sets[k]);
            set.at(k) = &GetSet(sets[k]);
            ends.at(k) = allEnds[label];
            pieces.at(k) = &allPieces[label];
        }
    }
    SensorType type;
    std::span<const SetLabel> sets;
    std::array<const CoefficientSet*, kMostSets> set{};
    std::array<SetEnds, kMostSets> ends{};
    std::array<const Pieces*, kMostSets> pieces{};
};

// What ExactTemperature decides before it solves: the answer, or the set to
// solve on (the k-th of its type) with its bracket and first guess.
struct Prepared {
    InverseResult answer;
    const CoefficientSet* set = nullptr;  // solve on this set when not null
    std::size_t k = 0;
    double lo = 0.0, flo = 0.0, hi = 0.0, fhi = 0.0, guess = 0.0;
};

Prepared Prepare(const TypeInverse& type, double x) {
    const std::size_t count = type.sets.size();
    // Type B falls from 0 µV at 0 °C and rises through 0 µV again near 42 °C.
    if (type.type == SensorType::B && x <= 0.0) return {{std::nullopt, InverseFailure::DoubleValued}};
    // Not a number lies in no range either.
    if (!(x >= type.ends[0].low && x <= type.ends[count - 1].high)) return {{std::nullopt, InverseFailure::Outside}};
    for (std::size_t k = 0; k < count; ++k) {
        const CoefficientSet& set = *type.set[k];
        const SetEnds& e = type.ends[k];
        // The solve finds a root whenever x lies between the set's ends.
        if (x >= e.low && x <= e.high) {
            double guess = PieceGuess(*type.pieces[k], x);
            if (std::isnan(guess)) {
                guess = TabulatedTemperature(type.type, x).value_or(0.5 * (set.lower + set.upper));
            }
            return {{}, &set, k, set.lower, e.low - x, set.upper, e.high - x, guess};
        }
        // Between this set's end and the next one's start.
        if (k + 1 < count && x > e.high && x < type.ends[k + 1].low) {
            if (type.ends[k + 1].low - e.high < kJoinSlack) return {{set.upper, {}}};
            return {{std::nullopt, InverseFailure::BetweenSets}};
        }
    }
    return {{std::nullopt, InverseFailure::Outside}};
}

}  // namespace

InverseResult ExactTemperature(SensorType type, double x) {
    const Prepared p = Prepare(TypeInverse(type), x);
    if (!p.set) return p.answer;
    const double scale = Scale(*p.set);
    // The steps ExactTemperatures takes for many at once.
    BracketedNewton newton(p.lo, p.flo, p.hi, p.fhi, p.guess, kTolerance);
    while (!newton.done()) {
        const auto [e, slope] = EvaluateSetAndSlope(*p.set, newton.point());
        newton.Step(e * scale - x, slope * scale);
    }
    return {newton.root(), InverseFailure::None};
}

void ExactTemperatures(SensorType type, std::span<const double> microvolts, std::span<double> celsius) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr std::size_t kBlock = 256;
    const TypeInverse inverse(type);
    // The searches of a block still to solve, grouped by set.
    struct Searches {
        std::size_t count = 0;
        std::array<std::size_t, kBlock> index;
        std::array<BracketedNewton, kBlock> newton;
        std::array<double, kBlock> t, e, slope;
    };
    const auto all = std::make_unique<std::array<Searches, kMostSets>>();  // too large for a stack
    std::array<Searches, kMostSets>& searches = *all;
    for (std::size_t b = 0; b < microvolts.size(); b += kBlock) {
        const std::size_t n = std::min(kBlock, microvolts.size() - b);
        for (auto& s : searches) s.count = 0;
        for (std::size_t j = b; j < b + n; ++j) {
            const double x = microvolts[j];
            const Prepared p = Prepare(inverse, x);
            celsius[j] = p.answer.celsius.value_or(kNaN);
            if (!p.set) continue;
            const BracketedNewton newton(p.lo, p.flo, p.hi, p.fhi, p.guess, kTolerance);
            if (newton.done()) {  // at an end of the set's interval
                celsius[j] = newton.root().value_or(kNaN);
                continue;
            }
            Searches& s = searches[p.k];
            s.index[s.count] = j;
            s.newton[s.count] = newton;
            s.t[s.count] = newton.point();
            ++s.count;
        }
        // The first step of every search of a set from one evaluation of the
        // set for all of them; the few that go on take the rest of their
        // steps as ExactTemperature takes them.
        for (std::size_t k = 0; k < inverse.sets.size(); ++k) {
            const CoefficientSet& set = *inverse.set[k];
            const double scale = Scale(set);
            Searches& s = searches[k];
            const std::size_t m = s.count;
            EvaluateSetAndSlope(set, std::span(s.t).first(m), std::span(s.e).first(m), std::span(s.slope).first(m));
            for (std::size_t i = 0; i < m; ++i) {
                const double x = microvolts[s.index[i]];
                BracketedNewton& newton = s.newton[i];
                newton.Step(s.e[i] * scale - x, s.slope[i] * scale);
                while (!newton.done()) {
                    const auto [e, slope] = EvaluateSetAndSlope(set, newton.point());
                    newton.Step(e * scale - x, slope * scale);
                }
                celsius[s.index[i]] = newton.root().value_or(kNaN);
            }
        }
    }
}

void ConvertMVToTempExact(ConversionFields& f, const ConversionSelection& sel) {
    const Num x = CompensatedEntry(f, sel);
    if (!x.ok()) return;
    InverseResult r = ExactTemperature(sel.sensor, x.value());
    const EmfSpan ends = ReferenceEmfEnds(sel.sensor);
    if (r.failure == InverseFailure::Outside && (x.value() < ends.lowest || x.value() > ends.highest)) {
        // A figure shown for a range's end (or the table's end value) reads as that end.
        const auto accepted = AcceptedEmfSpan(sel, f.txtMicrovolt.capacity());
        if (accepted && x.value() >= accepted->lowest && x.value() <= accepted->highest) {
            const TemperatureRange range = RangeOf(sel.sensor);
            r.celsius = x.value() < ends.lowest ? range.lowest : range.highest;
        }
    }
    if (r.failure == InverseFailure::BetweenSets) {
        // Type D: the figures shown where D1 ends and where D2 starts lie up to half a unit beyond them.
        const auto sets = SetsOf(sel.sensor);
        const std::size_t capacity = f.txtMicrovolt.capacity();
        for (std::size_t i = 0; i + 1 < sets.size(); ++i) {
            const double end = Ends()[static_cast<std::size_t>(sets[i])].high;
            const double start = Ends()[static_cast<std::size_t>(sets[i + 1])].low;
            if (x.value() <= end || x.value() >= start) continue;
            const auto endHalf = ShownHalfUnit(sel, end, capacity);
            const auto startHalf = ShownHalfUnit(sel, start, capacity);
            if (endHalf && x.value() <= end + *endHalf) {
                r.celsius = GetSet(sets[i]).upper;
            } else if (startHalf && x.value() >= start - *startHalf) {
                r.celsius = GetSet(sets[i + 1]).lower;
            }
        }
    }
    if (!r.celsius) return;
    f.unrounded = *r.celsius;
    // Next to a half, E at the half against the exact entry plus E(Tr).
    const auto exactEmf = [&](double t) { return ExactEmfRecipe(sel.sensor, t, 0.0)(); };
    Exact target;
    if (NearTie(*r.celsius, 2, kRootSlack)) {
        if (const auto entry = DecimalOf(std::string_view(f.txtMicrovolt.text()))) {
            const Exact atJunction =
                sel.referenceJunction == 0.0 ? Exact(mpq_class(0)) : exactEmf(sel.referenceJunction);
            if (atJunction) target = mpq_class(*entry + *atJunction);
        }
    }
    const CoefficientSet* set = SelectSet(sel.sensor, *r.celsius);
    const bool rising = set && EvaluateSlope(*set, *r.celsius) > 0.0;
    Assign(f.txtResult,
           Num(RoundRoot(
               *r.celsius, 2, [&](const mpq_class& half) { return exactEmf(half.get_d()); }, target, rising)));
}

}  // namespace quelvarin
