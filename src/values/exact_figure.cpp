#include "values/exact_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace quelvarin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^e, the first few formed once: a tie is decided in a microsecond or two.
mpz_class TenTo(unsigned long e) {
    static const std::array<mpz_class, 48> powers = [] {
        std::array<mpz_class, 48> p;
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    if (e < powers.size()) return powers[e];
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
    // Up to 19 digits make a whole number of 64 bits, as most figures have.
    mpq_class q;
    if (digits.size() <= 19) {
        q = mpz_class(static_cast<unsigned long>(std::stoull(digits)));
    } else {
        q = mpz_class(digits, 10);
    }
    if (scale > 0) {
        q /= TenTo(static_cast<unsigned long>(scale));
    } else if (scale < 0) {
        q *= TenTo(static_cast<unsigned long>(-scale));
    }
    q.canonicalize();
    return negative ? mpq_class(-q) : q;
}

mpq_class DecimalOf(double x) {
    NumberText buffer;
    return DecimalOf(NumberToText(x, buffer)).value_or(mpq_class(0));
}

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
        // 273.15 in lowest terms: GMP's arithmetic and == expect canonical
        // operands, and a sum with 27315/100 is not one.
        case TemperatureUnit::Kelvin: return mpq_class(*celsius + mpq_class(5463, 20));
        case TemperatureUnit::Celsius: break;
    }
    return celsius;
}

Exact CelsiusFrom(const Exact& value, TemperatureUnit unit) {
    if (!value) return std::nullopt;
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return mpq_class((*value - 32) * mpq_class(5, 9));
        case TemperatureUnit::Kelvin: return mpq_class(*value - mpq_class(5463, 20));
        case TemperatureUnit::Celsius: break;
    }
    return value;
}

namespace {

// A decimal of at most 18 digits as a whole number over 10^scale.
struct SmallDecimal {
    std::int64_t m = 0;
    int scale = 0;
};

std::optional<SmallDecimal> SmallDecimalOf(double x) {
    NumberText buffer;
    const std::string_view text = NumberToText(x, buffer);
    SmallDecimal d;
    bool negative = false;
    bool point = false;
    int digits = 0;
    for (char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = true;
        } else if (IsDigit(c) && ++digits <= 18) {
            d.m = d.m * 10 + (c - '0');
            if (point) ++d.scale;
        } else {
            return std::nullopt;  // an exponent, or too many digits
        }
    }
    if (negative) d.m = -d.m;
    return d;
}

constexpr std::int64_t kSafe = std::int64_t{1} << 61;  // sums of two such stay in range

// a · b, when it stays below kSafe in magnitude.
std::optional<std::int64_t> Times(std::int64_t a, std::int64_t b) {
    if (a == 0 || b == 0) return 0;
    if (std::llabs(a) >= kSafe / std::llabs(b)) return std::nullopt;
    return a * b;
}

// A rational of two 64-bit whole numbers, the denominator not zero.
struct SmallFraction {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

// The interpolation in 64-bit whole numbers, for the usual brackets: whole
// degrees and decimals of a few places.
std::optional<SmallFraction> SmallInterpolation(const double* a) {
    std::array<SmallDecimal, 5> d;
    int scale = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const auto s = SmallDecimalOf(a[i]);
        if (!s) return std::nullopt;
        d[i] = *s;
        if (i != 1 && i != 3) scale = std::max(scale, s->scale);
    }
    if (d[1].scale != 0 || d[3].scale != 0 || scale > 9) return std::nullopt;
    std::array<std::int64_t, 5> v{};
    for (std::size_t i : {0, 2, 4}) {
        const auto scaled =
            Times(d[i].m, static_cast<std::int64_t>(kPow10[static_cast<std::size_t>(scale - d[i].scale)]));
        if (!scaled) return std::nullopt;
        v[i] = *scaled;
    }
    const std::int64_t above = d[1].m;
    const std::int64_t below = d[3].m;
    if (std::llabs(above) >= kSafe || std::llabs(below) >= kSafe) return std::nullopt;
    const std::int64_t den = v[4] - v[2];
    if (den == 0) return std::nullopt;
    const auto num = Times(v[0] - v[2], below - above);
    const auto whole = Times(above, den);
    if (!num || !whole) return std::nullopt;
    return SmallFraction{*whole + *num, den};
}

// num/den rounded half to even to `decimals` (0 to 15) as RoundExactly
// rounds it, by long division one decimal at a time: the remainder stays
// below den < 2^59, so ten times it fits 64 bits, and the quotient is held
// below 2^53 before each step. Half to even is the same on either side of
// zero, so the magnitude is rounded. None where den is larger or the
// figure's whole number of 10^-decimals reaches 2^53, which RoundExactly
// forms by text.
std::optional<double> RoundFraction(SmallFraction f, int decimals) {
    constexpr std::uint64_t kExactWhole = std::uint64_t{1} << 53;
    std::int64_t num = f.num;
    std::int64_t den = f.den;
    if (den < 0) {  // |num| and |den| lie below 2^62: negation is safe
        num = -num;
        den = -den;
    }
    if (den >= (std::int64_t{1} << 59)) return std::nullopt;
    const bool negative = num < 0;
    const auto divisor = static_cast<std::uint64_t>(den);
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-num) : static_cast<std::uint64_t>(num);
    std::uint64_t whole = magnitude / divisor;
    std::uint64_t rest = magnitude % divisor;
    for (int i = 0; i < decimals; ++i) {
        if (whole >= kExactWhole) return std::nullopt;
        rest *= 10;
        whole = whole * 10 + rest / divisor;
        rest %= divisor;
    }
    const std::uint64_t twiceRest = rest * 2;
    if (twiceRest > divisor || (twiceRest == divisor && (whole & 1) != 0)) ++whole;
    if (whole >= kExactWhole) return std::nullopt;
    const double figure = static_cast<double>(whole) / kPow10[static_cast<std::size_t>(decimals)];
    return negative && whole != 0 ? -figure : figure;
}

std::optional<double> RoundInterpolation(const double* a, int decimals) {
    if (decimals < 0 || decimals > 15) return std::nullopt;
    const auto f = SmallInterpolation(a);
    return f ? RoundFraction(*f, decimals) : std::nullopt;
}

}  // namespace

Exact InterpolationOf(const double* a) {
    if (const auto small = SmallInterpolation(a)) {
        mpq_class q(mpz_class(static_cast<long>(small->num)), mpz_class(static_cast<long>(small->den)));
        q.canonicalize();
        return q;
    }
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
    return {InterpolationOf, {x, tAbove, vAbove, tBelow, vBelow, 0.0}, RoundInterpolation};
}

}  // namespace quelvarin
