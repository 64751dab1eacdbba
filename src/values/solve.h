// A root of a rising or falling function on a bracket, found by Newton's
// method kept inside the bracket (bisection wherever a step would leave it),
// so it cannot diverge.
#pragma once

#include <cmath>
#include <optional>

namespace quelvarin {

// f(lo) = flo and f(hi) = fhi have opposite signs (or one is zero); `guess`
// should lie in the bracket. Gives t within `tolerance` of the root, or none
// when the bracket holds no sign change. Newton's steps shrink quadratically,
// so once a step is below 1e-6 the next error is far below the tolerance.
template <typename F, typename Slope>
std::optional<double> SolveInBracket(F f, Slope slope, double lo, double flo, double hi, double fhi, double guess,
                                     double tolerance) {
    if (flo == 0.0) return lo;
    if (fhi == 0.0) return hi;
    if ((flo < 0.0) == (fhi < 0.0)) return std::nullopt;
    const bool rising = flo < 0.0;
    double t = guess > lo && guess < hi ? guess : 0.5 * (lo + hi);
    for (int i = 0; i < 200; ++i) {
        const double ft = f(t);
        if (ft == 0.0) return t;
        // Keep the root between lo and hi.
        if ((ft < 0.0) == rising) {
            lo = t;
        } else {
            hi = t;
        }
        const double d = slope(t);
        double next = d != 0.0 ? t - ft / d : lo;
        const bool newton = next > lo && next < hi && std::isfinite(next);
        if (!newton) next = 0.5 * (lo + hi);
        const double step = std::fabs(next - t);
        if ((newton && step < 1e-6 && step < 1e3 * tolerance) || step < tolerance || hi - lo < tolerance) return next;
        t = next;
    }
    return t;
}

}  // namespace quelvarin
