// A root of a rising or falling function on a bracket, found by Newton's
// method kept inside the bracket (bisection wherever a step would leave it),
// so it cannot diverge.
#pragma once

#include <cmath>
#include <optional>

namespace quelvarin {

// The search one evaluation at a time, so that many roots can be sought side
// by side, each taking exactly the steps it would take alone.
// f(lo) = flo and f(hi) = fhi have opposite signs (or one is zero); `guess`
// should lie in the bracket. The root is t within `tolerance`, or none when
// the bracket holds no sign change. Newton's steps shrink quadratically, so
// once a step is below 1e-6 the next error is far below the tolerance.
class BracketedNewton {
public:
    BracketedNewton() = default;  // for arrays filled later
    BracketedNewton(double lo, double flo, double hi, double fhi, double guess, double tolerance)
        : lo_(lo), hi_(hi), tolerance_(tolerance), rising_(flo < 0.0) {
        if (flo == 0.0) {
            Finish(lo);
        } else if (fhi == 0.0) {
            Finish(hi);
        } else if ((flo < 0.0) == (fhi < 0.0)) {
            done_ = true;
        } else {
            t_ = guess > lo && guess < hi ? guess : 0.5 * (lo + hi);
        }
    }

    bool done() const { return done_; }
    const std::optional<double>& root() const { return root_; }
    // Where f and its slope are wanted next, while not done.
    double point() const { return t_; }

    // Takes f(point()) and the slope there (which a zero f does not need).
    void Step(double ft, double slope) {
        if (ft == 0.0) return Finish(t_);
        // Keep the root between lo and hi.
        if ((ft < 0.0) == rising_) {
            lo_ = t_;
        } else {
            hi_ = t_;
        }
        double next = slope != 0.0 ? t_ - ft / slope : lo_;
        const bool newton = next > lo_ && next < hi_ && std::isfinite(next);
        if (!newton) next = 0.5 * (lo_ + hi_);
        const double step = std::fabs(next - t_);
        if ((newton && step < 1e-6 && step < 1e3 * tolerance_) || step < tolerance_ || hi_ - lo_ < tolerance_) {
            return Finish(next);
        }
        t_ = next;
        if (++steps_ == kMaxSteps) Finish(t_);
    }

private:
    static constexpr int kMaxSteps = 200;

    void Finish(double t) {
        root_ = t;
        done_ = true;
    }

    double lo_ = 0.0;
    double hi_ = 0.0;
    double tolerance_ = 0.0;
    bool rising_ = false;
    double t_ = 0.0;
    int steps_ = 0;
    bool done_ = false;
    std::optional<double> root_;
};

template <typename F, typename Slope>
std::optional<double> SolveInBracket(F f, Slope slope, double lo, double flo, double hi, double fhi, double guess,
                                     double tolerance) {
    BracketedNewton search(lo, flo, hi, fhi, guess, tolerance);
    while (!search.done()) {
        const double t = search.point();
        const double ft = f(t);
        search.Step(ft, ft == 0.0 ? 0.0 : slope(t));
    }
    return search.root();
}

}  // namespace quelvarin
