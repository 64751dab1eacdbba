#include "rtd/platinum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "values/degree_table.h"
#include "values/power_sum.h"
#include "values/solve.h"

namespace quelvarin {

namespace {

// IEC 60751: A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12; B and C are applied
// by subtracting their magnitudes.
const double kA = std::pow(10.0, -3) * 3.9083;
const double kB = std::pow(10.0, -7) * 5.775;
const double kC = std::pow(10.0, -12) * 4.183;

// The same coefficients as whole numbers over powers of ten: A = 39083e-7,
// B = 5775e-10, C = 4183e-15.
constexpr std::uint64_t kAWhole = 39083;
constexpr std::uint64_t kBWhole = 5775;
constexpr std::uint64_t kCWhole = 4183;

// Whole numbers of up to 54 decimal digits, in base 10^9: enough for
// R0 * W(t) scaled to a whole number, for a t of up to five decimals.
class Wide {
public:
    explicit Wide(std::uint64_t v) {
        for (std::uint64_t& l : limb_) {
            l = v % kBase;
            v /= kBase;
        }
    }
    // f below 2^32, so that no limb's product overflows.
    Wide& operator*=(std::uint64_t f) {
        std::uint64_t carry = 0;
        for (std::uint64_t& l : limb_) {
            const std::uint64_t p = l * f + carry;
            l = p % kBase;
            carry = p / kBase;
        }
        return *this;
    }
    Wide& operator+=(const Wide& o) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < limb_.size(); ++i) {
            const std::uint64_t sum = limb_[i] + o.limb_[i] + carry;
            limb_[i] = sum % kBase;
            carry = sum / kBase;
        }
        return *this;
    }
    Wide& timesTenTo(int e) {
        for (; e > 0; --e) *this *= 10;
        return *this;
    }
    friend int Compare(const Wide& a, const Wide& b) {
        for (std::size_t i = a.limb_.size(); i-- > 0;) {
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    static constexpr std::uint64_t kBase = 1'000'000'000;
    std::array<std::uint64_t, 6> limb_{};
};

// A temperature as the decimal m / 10^d its text gives: what was entered.
struct Decimal {
    std::int64_t m = 0;
    int d = 0;
};
constexpr int kMostDecimals = 5;

std::optional<Decimal> DecimalOf(double t) {
    const std::string text = NumberToText(t);
    Decimal x;
    bool negative = false;
    bool point = false;
    for (char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            x.m = x.m * 10 + (c - '0');
            if (point) ++x.d;
        } else {
            return std::nullopt;  // an exponent: a temperature no entry gives
        }
        if (x.d > kMostDecimals || x.m >= (std::int64_t{1} << 31)) return std::nullopt;
    }
    if (negative) x.m = -x.m;
    return x;
}

// R(t) in hundredths of an ohm rounded half to even from the exact decimal of
// t, for a y = R * 100 formed in binary that lies within a hair of a half:
// the product may fall on either side of a decimal tie, or of a figure close
// to one. R = 100 k W(t), and with t = m / 10^d and N = 10 + 2d (15 + 4d in
// the form with C) W(t) 10^N is the whole number
//   10^N + A' m 10^(N-7-d) - B' m^2 10^(N-10-2d) [- C' m^3 (m - 100 10^d) 10^(N-15-4d)]
// (A', B', C' the coefficients' whole numbers), so R * 100 = k W 10^N / 10^(N-4)
// is compared exactly with the half n + 1/2 below and above which y lies.
std::optional<double> HundredthsNearHalf(double t, bool belowZeroForm, int k, double y) {
    const auto x = DecimalOf(t);
    if (!x) return std::nullopt;
    const auto m = static_cast<std::uint64_t>(x->m < 0 ? -x->m : x->m);
    const int d = x->d;
    const int big = belowZeroForm ? 15 + 4 * d : 10 + 2 * d;
    Wide up(1);  // the terms added
    up.timesTenTo(big);
    Wide down(0);  // the terms taken off
    (x->m < 0 ? down : up) += (Wide(kAWhole) *= m).timesTenTo(big - 7 - d);
    down += ((Wide(kBWhole) *= m) *= m).timesTenTo(big - 10 - 2 * d);
    if (belowZeroForm) {
        // m^3 (m - 100 10^d): its sign is m's times that of m - 100 10^d.
        const std::int64_t hundred = 100 * static_cast<std::int64_t>(std::pow(10, d));
        const std::int64_t shifted = x->m - hundred;
        Wide c = ((Wide(kCWhole) *= m) *= m) *= m;
        c *= static_cast<std::uint64_t>(shifted < 0 ? -shifted : shifted);
        ((x->m < 0) == (shifted < 0) ? down : up) += c;
    }
    // 2 k W 10^N (N = big) against (2 n + 1) 10^(N-4) + 2 k (what is taken off), n = floor(y).
    const double below = std::floor(y);
    const auto half = static_cast<std::uint64_t>(2.0 * below + 1.0);
    const std::uint64_t twiceK = 2 * static_cast<std::uint64_t>(k);
    Wide lhs = up;
    lhs *= twiceK;
    Wide rhs(half);
    rhs.timesTenTo(big - 4);
    rhs += down *= twiceK;
    const int side = Compare(lhs, rhs);
    const bool roundsUp = side > 0 || (side == 0 && std::fmod(below, 2.0) != 0.0);
    return (roundsUp ? below + 1.0 : below) / 100.0;
}

// The table value of whole degree i: the resistance in milliohms as its text reads.
double TableValue(int i, bool belowZero, int k) {
    return *TextToNumber(NumberToText((Resistance(static_cast<double>(i), belowZero, k) * 1000.0).value()));
}

// Tables for each platinum sensor, below and above 0 °C, computed once.
constexpr std::size_t kRtdCount = kSensorCount - kThermocoupleCount;

const DegreeTable& TableOf(SensorType sensor, bool belowZero) {
    static std::array<std::once_flag, 2 * kRtdCount> once;
    static std::array<DegreeTable, 2 * kRtdCount> tables;
    const int k = SensorFactor(sensor);
    const std::size_t i = (static_cast<std::size_t>(sensor) - kThermocoupleCount) * 2 + (belowZero ? 0 : 1);
    std::call_once(once[i], [&] {
        tables[i] = Tabulate(belowZero ? kRtdLowest : 0, belowZero ? 0 : kRtdHighest,
                             [&](int t) { return TableValue(t, belowZero, k); });
    });
    return tables[i];
}

}  // namespace

Num ResistanceRatio(Num t, bool belowZeroForm) {
    const Num linear = (t * kA + 1.0) - Pow(t, 2) * kB;
    if (!belowZeroForm) return linear;
    return linear - Pow(t, 3) * ((t - 100.0) * kC);
}

void ResistanceRatiosAbove(std::span<const double> t, std::span<double> out) {
    // 1 + t·A - t²·B is 1 + t·A + t²·(-B): negating is exact, and so is
    // adding in either order.
    const std::array<double, 3> c{1.0, kA, -kB};
    PowerSums(t, c, 0, 2, out);
}

double ResistanceRatioSlope(double t, bool belowZeroForm) {
    return kA - 2.0 * kB * t - (belowZeroForm ? kC * (4.0 * t * t * t - 300.0 * t * t) : 0.0);
}

Num Resistance(Num t, bool belowZeroForm, int k) {
    Num ohms = ResistanceRatio(t, belowZeroForm) * 100.0;
    if (k != 1) ohms = ohms * static_cast<double>(k);
    if (ohms.ok()) {
        // Near a half of the last decimal the binary product cannot tell a
        // decimal tie, which rounds half to even, from a figure beside it.
        const double y = ohms.value() * 100.0;
        if (std::fabs(y - std::floor(y) - 0.5) < 1e-6 && std::fabs(t.value()) <= 1000.0) {
            if (const auto exact = HundredthsNearHalf(t.value(), belowZeroForm, k, y)) return *exact;
        }
    }
    return Round(ohms, 2);
}

int SensorFactor(SensorType sensor) {
    switch (sensor) {
        case SensorType::PT200: return 2;
        case SensorType::PT500: return 5;
        case SensorType::PT1000: return 10;
        default: return 1;
    }
}

ResistanceSpan ResistanceSpanOf(SensorType sensor) {
    static const auto spans = [] {
        std::array<ResistanceSpan, kRtdCount> all{};
        for (std::size_t i = 0; i < kRtdCount; ++i) {
            const int k = SensorFactor(static_cast<SensorType>(kThermocoupleCount + i));
            all[i] = {Resistance(static_cast<double>(kRtdLowest), true, k).value(),
                      Resistance(static_cast<double>(kRtdHighest), false, k).value()};
        }
        return all;
    }();
    return spans[static_cast<std::size_t>(sensor) - kThermocoupleCount];
}

namespace {

// The unrounded resistances at -200, 0 and 850 °C, once per sensor.
const std::array<double, 3>& UnroundedEnds(SensorType sensor) {
    static const auto ends = [] {
        std::array<std::array<double, 3>, kRtdCount> e{};
        for (std::size_t i = 0; i < kRtdCount; ++i) {
            const double r0 = 100.0 * SensorFactor(static_cast<SensorType>(kThermocoupleCount + i));
            e[i] = {ResistanceRatio(kRtdRange.lowest, true).value() * r0, r0,
                    ResistanceRatio(kRtdRange.highest, false).value() * r0};
        }
        return e;
    }();
    return ends[static_cast<std::size_t>(sensor) - kThermocoupleCount];
}

// Half a unit of the figures' last decimal, and the binary round-off of an
// entry read from its text.
constexpr double kHalfUnitOhms = 0.005 + 1e-9;

}  // namespace

ResistanceSpan AcceptedResistanceSpan(SensorType sensor) {
    const ResistanceSpan shown = ResistanceSpanOf(sensor);
    const auto& ends = UnroundedEnds(sensor);
    return {std::min(shown.lowest, ends[0] - kHalfUnitOhms), std::max(shown.highest, ends[2] + kHalfUnitOhms)};
}

std::optional<int> TabulatedRtdEnd(SensorType sensor, double ohms, double milliohms) {
    const bool below = milliohms < TableOf(sensor, true).values.front();
    if (!below && milliohms <= TableOf(sensor, false).values.back()) return std::nullopt;
    const ResistanceSpan accepted = AcceptedResistanceSpan(sensor);
    if (ohms < accepted.lowest || ohms > accepted.highest) return std::nullopt;
    return below ? kRtdLowest : kRtdHighest;
}

void ConvertTempToOhms(ConversionFields& f, const ConversionSelection& sel) {
    if (!(sel.optCent && !IsThermocouple(sel.sensor))) return;
    const int k = SensorFactor(sel.sensor);
    // Each test and write reads the entry afresh, as separate steps.
    if ((Read(f.txtResult) >= kRtdRange.lowest && Read(f.txtResult) <= 0.0).met()) {
        Assign(f.txtMicrovolt, Resistance(Read(f.txtResult), true, k));
    }
    if ((Read(f.txtResult) > 0.0 && Read(f.txtResult) <= kRtdRange.highest).met()) {
        Assign(f.txtMicrovolt, Resistance(Read(f.txtResult), false, k));
    }
}

std::optional<double> ExactRtdTemperature(SensorType sensor, double ohms) {
    const int k = SensorFactor(sensor);
    const double r0 = 100.0 * k;
    const bool belowZero = ohms < r0;
    auto r = [&](double t) { return ResistanceRatio(t, belowZero).value() * 100.0 * k; };
    auto slope = [&](double t) { return ResistanceRatioSlope(t, belowZero) * 100.0 * k; };
    const double lo = belowZero ? kRtdRange.lowest : 0.0;
    const double hi = belowZero ? 0.0 : kRtdRange.highest;
    const auto& end = UnroundedEnds(sensor);
    const double rlo = belowZero ? end[0] : end[1];
    const double rhi = belowZero ? end[1] : end[2];
    // A resistance beyond an end but accepted is that end.
    const ResistanceSpan span = AcceptedResistanceSpan(sensor);
    if (ohms < span.lowest || ohms > span.highest) return std::nullopt;
    if (ohms <= rlo) return lo;
    if (ohms >= rhi) return hi;
    return SolveInBracket([&](double t) { return r(t) - ohms; }, slope, lo, rlo - ohms, hi, rhi - ohms,
                          (ohms / r0 - 1.0) / kA, 1e-9);
}

void ConvertOhmsToTempExact(ConversionFields& f, const ConversionSelection& sel) {
    f.txtMV.clear();
    f.txtResult.clear();
    const std::string entry = f.txtMicrovolt.text();
    const Num x = Read(entry);
    if (!x.ok() || !(sel.optCent && !IsThermocouple(sel.sensor))) return;
    if (const auto t = ExactRtdTemperature(sel.sensor, x.value())) {
        f.unrounded = *t;
        Assign(f.txtResult, Round(*t, 2));
    }
    Assign(f.txtMicrovolt, x);
}

namespace {

// What the whole-degree tables give for a resistance: the degree it matches
// exactly, or the temperature interpolated between its brackets (before it
// passes through any text); none when it has no brackets.
struct TableAnswer {
    std::optional<int> degree;
    Num interpolated;
};

std::optional<TableAnswer> LookUp(SensorType sensor, double ohms) {
    // The milliohms as their text reads.
    const Num x = Num(ohms) * 1000.0;
    if (!x.ok()) return std::nullopt;
    const Num scaled = Read(NumberToText(x.value()));
    const int k = SensorFactor(sensor);
    const bool belowZero = (k * kMilliohmsAtLowest <= scaled && scaled < k * kMilliohmsAtZero).value();
    const DegreeTable& table = TableOf(sensor, belowZero);

    // Table texts and the scaled entry's text are both as NumberToText writes
    // them, so they are equal exactly when their numbers are.
    const DegreeSearch found = Search(table, scaled.value(), kBracketMilliohms);
    // Beyond a table's end but within half a unit of the figure shown there.
    if (const auto end = TabulatedRtdEnd(sensor, ohms, scaled.value())) return TableAnswer{*end, {}};
    if (found.match) return TableAnswer{table.degree(*found.match), {}};
    if (!found.above || !found.below) return std::nullopt;
    const Num m1 = static_cast<double>(table.degree(*found.above));
    const Num m2 = static_cast<double>(table.degree(*found.below));
    const Num va = table.values[*found.above];
    const Num vb = table.values[*found.below];
    return TableAnswer{std::nullopt, Interpolate(scaled, m1, va, m2, vb)};
}

}  // namespace

std::optional<double> TabulatedRtdTemperature(SensorType sensor, double ohms) {
    const auto answer = LookUp(sensor, ohms);
    if (!answer) return std::nullopt;
    return answer->degree ? std::optional<double>(*answer->degree) : answer->interpolated.get();
}

void ConvertOhmsToTemp(ConversionFields& f, const ConversionSelection& sel) {
    f.txtMV.clear();
    f.txtResult.clear();
    const std::string entry = f.txtMicrovolt.text();
    // An entry that is not a number (nor is in milliohms) finds nothing and
    // stays as it was.
    const Num x = Read(entry);
    if (!(x * 1000.0).ok() || !(sel.optCent && !IsThermocouple(sel.sensor))) return;
    if (const auto answer = LookUp(sel.sensor, x.value())) {
        if (answer->degree) {
            f.txtMV.set(WholeToText(*answer->degree));
        } else {
            Assign(f.txtMV, answer->interpolated);
        }
    }
    if (!f.txtMV.empty()) {
        const Num t = Read(f.txtMV);  // read once: the figure and the unit conversions share it
        f.unrounded = t.get();
        Assign(f.txtResult, Round(t, 2));
    }
    Assign(f.txtMicrovolt, Read(entry));
    f.txtMV.clear();
}

}  // namespace quelvarin
