#include "values/power_sum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quelvarin {

namespace {

// Arguments per pass: the block's working arrays stay in the first-level cache.
constexpr std::size_t kBlock = 256;

// Where double-double powers are trusted: |i ln t| stays small enough for
// the library's pow to round as they do (see the header).
constexpr double kSmallest = 0x1p-20;
constexpr double kLargest = 0x1p12;

// A residue this much larger reaches past the midpoint when t^i lies within
// 1/32 of a unit in the last place of it: 1 + 2/32.
constexpr double kDoubtScale = 1.0625;

// A block whose every |t| lies within 2^-8 .. 2^11 has |ln t| <= 11 ln 2, so
// pow's error before its rounding is at most 0.011 + i · 11 ln 2 · 1.5 · 2^-15
// units (see the header): within 0.0199 of a unit for i <= 14, 0.0141 for
// i <= 9. A quarter more than that is doubted there instead of 1/32, and
// fewer powers go to std::pow.
constexpr double kNarrowSmallest = 0x1p-8;
constexpr double kNarrowLargest = 0x1p11;
constexpr int kMostPowers = 14;
constexpr std::array<double, kMostPowers + 1> kNarrowScale = [] {
    std::array<double, kMostPowers + 1> scale{};
    for (int i = 0; i <= kMostPowers; ++i) {
        const double window = 1.25 * (0.011 + i * 11.0 * 0.6931471805599453 * 1.5 * 0x1p-15);
        scale[static_cast<std::size_t>(i)] = 1.0 / (1.0 - 2.0 * window);  // as kDoubtScale is to 1/32
    }
    return scale;
}();

// Splits a for Dekker's exact product: a = high + low, each of 26 bits.
[[gnu::always_inline]] inline void Split(double a, double& high, double& low) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    high = c - (c - a);
    low = a - high;
}

// One block: the loops over the arguments run without branches, so the
// compiler vectorises them; the powers std::pow must decide are mended after
// each pass.
template <bool kFma>
[[gnu::always_inline]] inline void SumBlock(const double* t, std::size_t n, const double* c, int firstPower,
                                            int lastPower, double* sum) {
    double high[kBlock];  // t^i = high + low
    double low[kBlock];
    double power[kBlock];
    unsigned char doubt[kBlock + 8];  // padded with zeros for the 8-byte scan below
    std::memset(doubt + n, 0, 8);
    // Flags as doubles, the form the compiler vectorises.
    double anyWild = 0.0;
    double anyWide = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        sum[j] = firstPower == 0 ? c[0] : c[1] * t[j];
        high[j] = t[j];
        low[j] = 0.0;
        const double a = std::fabs(t[j]);
        anyWild = ((a >= kSmallest) & (a <= kLargest)) ? anyWild : 1.0;
        anyWide = ((a >= kNarrowSmallest) & (a <= kNarrowLargest)) ? anyWide : 1.0;
    }
    for (int i = firstPower + 1; i <= lastPower; ++i) {
        const double ci = c[static_cast<std::size_t>(i)];
        if (i == 1) {
            for (std::size_t j = 0; j < n; ++j) sum[j] += t[j] * ci;
            continue;
        }
        const double doubtScale = anyWide != 0.0 ? kDoubtScale : kNarrowScale[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < n; ++j) {
            const double x = t[j];
            const double a = high[j];
            // p + e = a * x exactly.
            const double p = a * x;
            double e = 0.0;
            if constexpr (kFma) {
                e = std::fma(a, x, -p);
            } else {
                double ah = 0.0, al = 0.0, xh = 0.0, xl = 0.0;
                Split(a, ah, al);
                Split(x, xh, xl);
                e = ((ah * xh - p) + ah * xl + al * xh) + al * xl;
            }
            e = e + low[j] * x;
            const double s = p + e;  // the nearest double to t^i
            const double r = e - (s - p);
            high[j] = s;
            low[j] = r;
            power[j] = s;
            doubt[j] = (s + r * doubtScale) != s;
        }
        if (anyWild != 0.0) {
            for (std::size_t j = 0; j < n; ++j) {
                const double a = std::fabs(t[j]);
                if (!(a >= kSmallest && a <= kLargest)) doubt[j] = 1;
            }
        }
        for (std::size_t j = 0; j < n; j += 8) {
            std::uint64_t bytes = 0;
            std::memcpy(&bytes, doubt + j, sizeof bytes);
            for (; bytes != 0; bytes &= bytes - 1) {
                const std::size_t k = j + static_cast<std::size_t>(__builtin_ctzll(bytes)) / 8;
                power[k] = std::pow(t[k], i);
            }
        }
        for (std::size_t j = 0; j < n; ++j) sum[j] += power[j] * ci;
    }
}

template <bool kFma>
[[gnu::always_inline]] inline void SumAll(std::span<const double> t, const double* c, int firstPower, int lastPower,
                                          std::span<double> sum) {
    for (std::size_t b = 0; b < t.size(); b += kBlock) {
        SumBlock<kFma>(t.data() + b, std::min(kBlock, t.size() - b), c, firstPower, lastPower, sum.data() + b);
    }
}

void SumPortable(std::span<const double> t, const double* c, int firstPower, int lastPower, std::span<double> sum) {
    SumAll<false>(t, c, firstPower, lastPower, sum);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same passes four arguments to an instruction, with the exact product's
// error from one fused multiply-add. Every figure is the same: each power is
// the nearest double either way, and the sums are the same operations.
__attribute__((target("avx2,fma"))) void SumFused(std::span<const double> t, const double* c, int firstPower,
                                                  int lastPower, std::span<double> sum) {
    SumAll<true>(t, c, firstPower, lastPower, sum);
}

bool HasFusedMultiplyAdd() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

}  // namespace

double PowerSum(double t, std::span<const double> c, int firstPower, int lastPower) {
    double sum = firstPower == 0 ? c[0] : c[1] * t;
    const double a = std::fabs(t);
    const bool wild = !(a >= kSmallest && a <= kLargest);
    double high = t;  // t^i = high + low
    double low = 0.0;
    for (int i = firstPower + 1; i <= lastPower; ++i) {
        const double ci = c[static_cast<std::size_t>(i)];
        if (i == 1) {
            sum += t * ci;
            continue;
        }
        // p + e = high * t exactly, as SumBlock forms it without a fused multiply-add.
        const double p = high * t;
        double hh = 0.0, hl = 0.0, th = 0.0, tl = 0.0;
        Split(high, hh, hl);
        Split(t, th, tl);
        double e = ((hh * th - p) + hh * tl + hl * th) + hl * tl;
        e = e + low * t;
        const double s = p + e;
        const double r = e - (s - p);
        high = s;
        low = r;
        const bool doubt = wild || (s + r * kDoubtScale) != s;
        sum += (doubt ? std::pow(t, i) : s) * ci;
    }
    return sum;
}

void PowerSums(std::span<const double> t, std::span<const double> c, int firstPower, int lastPower,
               std::span<double> sum) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (HasFusedMultiplyAdd()) {
        SumFused(t, c.data(), firstPower, lastPower, sum);
        return;
    }
#endif
    SumPortable(t, c.data(), firstPower, lastPower, sum);
}

}  // namespace quelvarin
