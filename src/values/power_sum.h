// The running sum of a polynomial for many arguments at once, bit for bit
// the sum a coefficient set's evaluation forms for one: whole arrays of
// temperatures are converted at the speed of a tight loop, with the figures
// of the one-at-a-time path.
#pragma once

#include <span>

namespace quelvarin {

// For each t: sum = c[0] (firstPower 0) or c[1] * t (firstPower 1); then, for
// i = firstPower + 1 .. lastPower in that order, sum += t^i * c[i], where t^1
// is t and t^i (i >= 2) is the double std::pow(t, i) gives.
//
// std::pow is evaluated only where it must be. Each t^i is first formed in
// double-double arithmetic (its error is far below 1e-9 units in the last
// place) and rounded to the nearest double. The library's pow states its
// error as at most 0.511 units in the last place from its exponential, plus
// one that grows with |i ln t|: 0.009 at most for 2^-20 <= |t| <= 2^12 and
// i <= 14 (its log's relative error, 1.5 · 2^-68, times |i ln t| · 2^53).
// It therefore gives that nearest double unless t^i lies within 0.02 units
// of a midpoint between two doubles. Where t^i lies within 1/32 of a unit of
// one (about 6 % of the powers), or t lies outside those bounds or is not a
// number, std::pow itself decides. A block of arguments within 2^-8 .. 2^11,
// where |i ln t| is smaller, is doubted closer to the midpoint (1.25 times
// that bound, about 3 % of the powers).
// firstPower is 0 or 1, lastPower at most 14; `sum` has the size of `t`.
void PowerSums(std::span<const double> t, std::span<const double> c, int firstPower, int lastPower,
               std::span<double> sum);

// The same sum for one t, with the same powers and operations: a single
// value skips the block's set-up, which costs more than its powers.
double PowerSum(double t, std::span<const double> c, int firstPower, int lastPower);

// t², the product t * t: the double nearest to the square. The compilers
// make std::pow(t, 2) written with a constant 2 into this product in the
// optimised builds, but not always in others (where the library's pow may
// round a square the other way); written as the product, every build and
// every path gives the same double.
inline double Square(double t) { return t * t; }

}  // namespace quelvarin
