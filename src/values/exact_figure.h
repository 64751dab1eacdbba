// Figures rounded half to even on their exact value.
//
// A figure computed from decimal entries and decimal coefficients by +, -, ×
// and ÷ (a polynomial, Callendar-Van Dusen, a linear interpolation, a loop's
// signal or error, a °F or K conversion) has an exact rational value, which
// may lie exactly halfway between two figures: 2.195 at two decimals. Its
// double lies a few units in the last place to one side of that half, so
// rounding the double would pick a neighbour by accident. Every figure is
// therefore rounded here: where the double lies close to a half, its exact
// twin (the same formula in rational arithmetic, GMP's mpq_class) decides;
// anywhere else the double's rounding stands, which is the same figure and
// costs one comparison. A figure with an exponential or a logarithm in it has
// no exact twin and passes none: its value is irrational for decimal
// entries, so it never lies exactly on a half.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "values/step.h"
#include "values/text_number.h"
#include "values/units.h"

namespace quelvarin {

using Exact = std::optional<mpq_class>;

// The decimal NumberToText(x) writes, exactly: what an entry, or a
// coefficient written with at most 15 significant digits, stands for.
mpq_class DecimalOf(double x);

// A decimal text, [+|-]digits[.digits][(e|E)[+|-]digits] with spaces around
// it, exactly; none for anything else.
Exact DecimalOf(std::string_view text);

// Whether x · 10^decimals lies so close to a half that the double's rounding
// may not be its exact value's: within 1e-9 plus 2^-36 of its size, far
// wider than the round-off of any of the formulas above.
bool NearTie(double x, int decimals);
// The same, x being known only to within `slack` (a root solved to a tolerance).
bool NearTie(double x, int decimals, double slack);

// How far the exact inverses' roots may lie from the true ones (they solve
// to 1e-9 °C), with room for a conversion to °F: in the figure's unit.
inline constexpr double kRootSlack = 1e-8;

// q rounded half to even to `decimals` (0 to 15): the double nearest to that
// decimal figure, as RoundHalfEven gives it.
double RoundExactly(const mpq_class& q, int decimals);

// A figure with no exact twin (an exponential or a logarithm in it).
inline Exact NoExactTwin() { return std::nullopt; }

// THE rounding of a figure: x rounded half to even to `decimals`, the exact
// twin `exact()` (a callable giving an Exact) deciding next to a half. No
// number where RoundHalfEven gives none.
template <class ExactTwin>
std::optional<double> RoundFigure(double x, int decimals, const ExactTwin& exact) {
    if (NearTie(x, decimals) && decimals >= 0 && decimals <= 15) {
        // A twin that can round itself without forming a rational does so.
        if constexpr (requires { exact.Rounded(decimals); }) {
            if (const std::optional<double> figure = exact.Rounded(decimals)) return figure;
        }
        if (const Exact q = exact()) return RoundExactly(*q, decimals);
    }
    return RoundHalfEven(x, decimals);
}

template <class ExactTwin>
Num RoundFigure(Num x, int decimals, const ExactTwin& exact) {
    return x.ok() ? Num(RoundFigure(x.value(), decimals, exact)) : Num();
}

// RoundToFit (values/step.h) with RoundFigure's rounding.
template <class ExactTwin>
Num RoundFigureToFit(Num x, int decimals, std::size_t capacity, const ExactTwin& exact) {
    NumberText text;
    for (; decimals > 0; --decimals) {
        const Num figure = RoundFigure(x, decimals, exact);
        if (!figure.ok() || NumberToText(figure.value(), text).size() <= capacity) return figure;
    }
    return RoundFigure(x, 0, exact);
}

// The half of `decimals` next to t (t · 10^decimals within a unit of it) as
// an exact decimal, and the figures below and above it.
struct HalfBetween {
    mpq_class half;
    double below;
    double above;
    bool belowIsEven;
};
HalfBetween HalfNextTo(double t, int decimals);

// The figure of a root t of f(t) = target solved in doubles (an exact
// inverse), rounded half to even to `decimals`. The root of a polynomial
// with decimal coefficients may lie exactly on a half, or beside one closer
// than the solver's tolerance: next to a half h, the exact f(h) (exactAt(h),
// a callable giving an Exact) against the exact target tells on which side
// of h the root lies, or that h is the root itself. `rising`: f grows with t.
// Without an exact f(h) or target, t is rounded as it is.
template <class ExactAt>
std::optional<double> RoundRoot(double t, int decimals, const ExactAt& exactAt, const Exact& target, bool rising) {
    if (!target || !NearTie(t, decimals, kRootSlack) || decimals < 0 || decimals > 15) {
        return RoundHalfEven(t, decimals);
    }
    const HalfBetween h = HalfNextTo(t, decimals);
    const Exact at = exactAt(h.half);
    if (!at) return RoundHalfEven(t, decimals);
    const int side = cmp(*target, *at) * (rising ? 1 : -1);
    if (side == 0) return h.belowIsEven ? h.below : h.above;
    return side > 0 ? h.above : h.below;
}

// An exact twin that travels with a figure through code that cannot name its
// formula (the window's fields): a function of up to six doubles, each the
// decimal its text writes. Copying it allocates nothing.
struct ExactRecipe {
    Exact (*of)(const double* args) = nullptr;
    double args[6] = {};
    // The twin rounded half to even to `decimals` as RoundExactly rounds it,
    // where whole numbers of 64 bits suffice; none where they do not.
    std::optional<double> (*rounded)(const double* args, int decimals) = nullptr;
    Exact operator()() const { return of ? of(args) : std::nullopt; }
    std::optional<double> Rounded(int decimals) const { return rounded ? rounded(args, decimals) : std::nullopt; }
};

// The exact twins of the conversions every layer shares.

// A temperature in °C shown in `unit`, as FromCelsius: t · 1.8 + 32, t + 273.15.
Exact CelsiusIn(const Exact& celsius, TemperatureUnit unit);
// The other way, as ToCelsius: (v - 32) / 1.8, v - 273.15.
Exact CelsiusFrom(const Exact& value, TemperatureUnit unit);

// The table method's interpolation, in Interpolate's order:
// tAbove + (x - vAbove) / (vBelow - vAbove) · (tBelow - tAbove), every
// argument the decimal its text writes. args: x, tAbove, vAbove, tBelow, vBelow.
Exact InterpolationOf(const double* args);
// The decimal x's text writes: a figure that is its own exact value.
ExactRecipe DecimalRecipe(double x);
ExactRecipe InterpolationRecipe(double x, double tAbove, double vAbove, double tBelow, double vBelow);

}  // namespace quelvarin
