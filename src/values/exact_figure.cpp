#include "values/exact_figure.h"

#include <array>
#include <cmath>
#include <string>

namespace quelvarin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

mpz_class TenTo(unsigned long e) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, e);
    return p;
}

constexpr std::array<double, 16> kPow10 = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

Exact DecimalOf(std::string_view text) {
    const std::string_view s = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string digits;
    long long scale = 0;  // digits after the point
    bool point = false;
    for (; i < s.size() && (IsDigit(s[i]) || s[i] == '.'); ++i) {
        if (s[i] == '.') {
            if (point) return std::nullopt;
            point = true;
        } else {
            digits += s[i];
            if (point) ++scale;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        const std::size_t start = i;
        long long e = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            e = e * 10 + (s[i] - '0');
            if (e > 100000) return std::nullopt;  // no figure of ours is that far out
        }
        if (i == start) return std::nullopt;
        scale -= expNegative ? -e : e;
    }
    if (i != s.size()) return std::nullopt;
    mpq_class q(mpz_class(digits, 10));
    if (scale > 0) {
        q /= TenTo(static_cast<unsigned long>(scale));
    } else if (scale < 0) {
        q *= TenTo(static_cast<unsigned long>(-scale));
    }
    q.canonicalize();
    return negative ? mpq_class(-q) : q;
}

mpq_class DecimalOf(double x) { return DecimalOf(NumberToText(x)).value_or(mpq_class(0)); }

bool NearTie(double x, int decimals, double slack) {
    if (decimals < 0 || decimals >= static_cast<int>(kPow10.size())) return false;
    const double scale = kPow10[static_cast<std::size_t>(decimals)];
    const double p = x * scale;
    const double off = p - std::floor(p) - 0.5;
    // Written so that NaN and infinities are never near.
    return std::fabs(off) <= 1e-9 + std::fabs(p) * 0x1p-36 + slack * scale;
}

bool NearTie(double x, int decimals) { return NearTie(x, decimals, 0.0); }

double RoundExactly(const mpq_class& q, int decimals) {
    const mpq_class scaled = q * TenTo(static_cast<unsigned long>(decimals));
    mpz_class below;
    mpz_fdiv_q(below.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
    // Twice the part above `below`, against one.
    const mpq_class twiceRest = (scaled - below) * 2;
    const int side = cmp(twiceRest, 1);
    const bool up = side > 0 || (side == 0 && mpz_odd_p(below.get_mpz_t()) != 0);
    if (up) ++below;
    // A whole number below 2^53 over an exact power of ten is correctly
    // rounded, as RoundHalfEven forms its figure; a larger one goes by text.
    const double whole = below.get_d();
    if (std::fabs(whole) < 0x1p53) return whole / kPow10[static_cast<std::size_t>(decimals)];
    return *TextToNumber(below.get_str() + "e-" + std::to_string(decimals));
}

HalfBetween HalfNextTo(double t, int decimals) {
    const double scale = kPow10[static_cast<std::size_t>(decimals)];
    const double below = std::floor(t * scale);
    return {mpq_class(mpz_class(below) * 2 + 1, TenTo(static_cast<unsigned long>(decimals)) * 2), below / scale,
            (below + 1.0) / scale, std::fmod(below, 2.0) == 0.0};
}

Exact CelsiusIn(const Exact& celsius, TemperatureUnit unit) {
    if (!celsius) return std::nullopt;
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return mpq_class(*celsius * mpq_class(9, 5) + 32);
        case TemperatureUnit::Kelvin: return mpq_class(*celsius + mpq_class(27315, 100));
        case TemperatureUnit::Celsius: break;
    }
    return celsius;
}

Exact CelsiusFrom(const Exact& value, TemperatureUnit unit) {
    if (!value) return std::nullopt;
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return mpq_class((*value - 32) * mpq_class(5, 9));
        case TemperatureUnit::Kelvin: return mpq_class(*value - mpq_class(27315, 100));
        case TemperatureUnit::Celsius: break;
    }
    return value;
}

Exact InterpolationOf(const double* a) {
    const mpq_class x = DecimalOf(a[0]);
    const mpq_class tAbove = DecimalOf(a[1]);
    const mpq_class vAbove = DecimalOf(a[2]);
    const mpq_class tBelow = DecimalOf(a[3]);
    const mpq_class vBelow = DecimalOf(a[4]);
    if (vBelow == vAbove) return std::nullopt;
    return mpq_class(tAbove + (x - vAbove) / (vBelow - vAbove) * (tBelow - tAbove));
}

ExactRecipe DecimalRecipe(double x) {
    return {[](const double* a) -> Exact { return DecimalOf(a[0]); }, {x, 0.0, 0.0, 0.0, 0.0, 0.0}};
}

ExactRecipe InterpolationRecipe(double x, double tAbove, double vAbove, double tBelow, double vBelow) {
    return {InterpolationOf, {x, tAbove, vAbove, tBelow, vBelow, 0.0}};
}

}  // namespace quelvarin
