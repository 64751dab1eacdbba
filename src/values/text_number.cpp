#include "values/text_number.h"

#include "values/text_field.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace quelvarin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole numbers of up to 15 digits, and the powers of ten to 10^22, are exact doubles.
constexpr int kExactDigits = 15;
constexpr int kExactPowers = 22;
constexpr std::array<double, kExactPowers + 1> kPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Exact powers of ten 10^0 .. 10^15.
constexpr std::array<double, 16> kPow10 = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

double RoundToWholeHalfEven(double p) {
    const double below = std::floor(p);
    const double fraction = p - below;  // exact: both lie in the same binade or p is whole
    if (fraction > 0.5) return below + 1.0;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

}  // namespace

std::size_t Utf8CharacterLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t n = 1;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        min = 0x10000;
    } else {
        return lead < 0x80 ? 1 : 0;
    }
    if (s.size() < n) return 0;
    unsigned cp = lead & (0x7Fu >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

namespace {

// A byte that starts no valid character counts as one.
std::size_t CharacterBytes(std::string_view s) { return std::max<std::size_t>(1, Utf8CharacterLength(s)); }

}  // namespace

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += CharacterBytes(text.substr(i))) ++count;
    return count;
}

std::size_t PrefixBytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count) i += CharacterBytes(text.substr(i));
    return i;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::optional<double> TextToNumber(std::string_view text) {
    // The common entry first: [sign] digits with at most one point, 15
    // digits at most and nothing else, read in one pass to the same division
    // the general reading below makes of it.
    {
        const char* p = text.data();
        const char* const end = p + text.size();
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) ++p;
        std::uint64_t mantissa = 0;
        int digits = 0;
        int fractionDigits = -1;  // none before the point
        for (; p != end; ++p) {
            const auto digit = static_cast<unsigned>(*p - '0');
            if (digit < 10) {
                mantissa = mantissa * 10 + digit;
                ++digits;
                if (fractionDigits >= 0) ++fractionDigits;
            } else if (*p == '.' && fractionDigits < 0) {
                fractionDigits = 0;
            } else {
                break;
            }
        }
        if (p == end && digits > 0 && digits <= kExactDigits) {
            const auto m = static_cast<double>(mantissa);
            const double value = fractionDigits > 0 ? m / kPowers[static_cast<std::size_t>(fractionDigits)] : m;
            return negative ? -value : value;
        }
    }
    const std::string_view s = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t body = i;

    // Mantissa: digits with at most one point, at least one digit. Track the
    // decimal magnitude of the first significant digit to tell underflow from
    // overflow when the value leaves the double range.
    bool seenPoint = false;
    int digits = 0;
    long long intDigitsAfterLead = 0;  // integer digits from the first non-zero one
    long long leadingFractionZeros = 0;
    bool seenNonZero = false;
    // The digits as a whole number and the count of those after the point,
    // while they are few enough to be exact.
    std::uint64_t mantissa = 0;
    int significant = 0;
    int fractionDigits = 0;
    for (; i < s.size() && (IsDigit(s[i]) || s[i] == '.'); ++i) {
        if (s[i] == '.') {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
            continue;
        }
        ++digits;
        if (s[i] != '0') seenNonZero = true;
        if (!seenPoint) {
            if (seenNonZero) ++intDigitsAfterLead;
        } else if (!seenNonZero) {
            ++leadingFractionZeros;
        }
        if (seenNonZero && ++significant > kExactDigits) continue;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
        if (seenPoint) ++fractionDigits;
    }
    if (digits == 0) return std::nullopt;

    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;

    // Up to 15 digits make a whole number below 2^53 and powers of ten up to
    // 10^22 are exact doubles, so one multiplication or division of the two
    // is correctly rounded: the value from_chars gives, found far sooner.
    if (significant <= kExactDigits) {
        const long long power = exponent - fractionDigits;
        if (power >= -kExactPowers && power <= kExactPowers) {
            const auto m = static_cast<double>(mantissa);
            const double scale = kPowers[static_cast<std::size_t>(power < 0 ? -power : power)];
            const double value = power < 0 ? m / scale : m * scale;
            return negative ? -value : value;
        }
    }

    double value = 0.0;
    const char* first = s.data() + body;
    const char* last = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The grammar was checked above, so the value is either too large or
        // too small: the first significant digit's magnitude decides.
        const long long magnitude = intDigitsAfterLead > 0 ? intDigitsAfterLead - 1 : -(leadingFractionZeros + 1);
        if (magnitude + exponent >= 0) return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

namespace {

// The significant digits of a number rounded to 15 of them, without
// trailing zeros, and the decimal exponent of the first one.
struct Digits {
    std::array<char, 17> digit{};
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

// Reads to_chars' scientific form "-d.ddde+XX" into digits.
Digits FromScientific(std::string_view sci) {
    Digits d;
    const char* p = sci.data();
    const char* end = p + sci.size();
    d.negative = *p == '-';
    if (d.negative) ++p;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.' && d.count < static_cast<int>(d.digit.size())) d.digit[static_cast<std::size_t>(d.count++)] = *p;
    }
    ++p;  // 'e', then the exponent's sign, which to_chars always writes
    const bool negativeExponent = p < end && *p == '-';
    if (p < end) ++p;
    for (; p < end; ++p) d.exponent = d.exponent * 10 + (*p - '0');
    if (negativeExponent) d.exponent = -d.exponent;
    return d;
}

void DropTrailingZeros(Digits& d) {
    while (d.count > 1 && d.digit[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
}

// 15 digits from the exact binary value, rounded half to even: the reference.
Digits ExactDigits(double x) {
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, 14);
    Digits d = FromScientific(std::string_view(buf.data(), static_cast<std::size_t>(r.ptr - buf.data())));
    DropTrailingZeros(d);
    return d;
}

// The 15 digits of x from 1 to 10^15 in magnitude without forming any
// text: |x| * 10^(14 - exponent) lies from 10^14 to 10^15 and the power is
// an exact double, so the product is exactly p + error, p its rounded double
// and error the residue one fused multiply-add gives exactly. p is a
// multiple of at least 1/64 and |error| at most half of that, so p's own
// fraction decides the rounding to a whole number, and the error only where
// that fraction is exactly one half. None outside that span.
std::optional<Digits> ScaledDigits(double x) {
    const double a = std::fabs(x);
    if (!(a >= 1.0 && a < 1e15)) return std::nullopt;
    // floor(log10(2) * binary exponent) is the decimal exponent or one less.
    int exponent = (std::ilogb(a) * 78913) >> 18;
    if (exponent < kExactDigits - 1 && a >= kPowers[static_cast<std::size_t>(exponent) + 1]) ++exponent;
    const double scale = kPowers[static_cast<std::size_t>(kExactDigits - 1 - exponent)];
    const double p = a * scale;
    const double error = std::fma(a, scale, -p);
    double whole = std::floor(p);
    const double fraction = p - whole;  // exact
    if (fraction > 0.5 || (fraction == 0.5 && (error > 0.0 || (error == 0.0 && std::fmod(whole, 2.0) != 0.0)))) {
        whole += 1.0;
    }
    Digits d;
    d.negative = x < 0;
    d.exponent = exponent;
    if (whole >= kPowers[kExactDigits]) {  // 9.99...9x rounded up to 10
        d.digit[0] = '1';
        d.count = 1;
        ++d.exponent;
        return d;
    }
    const auto end =
        std::to_chars(d.digit.data(), d.digit.data() + d.digit.size(), static_cast<std::int64_t>(whole)).ptr;
    d.count = static_cast<int>(end - d.digit.data());
    DropTrailingZeros(d);
    return d;
}

// The same digits, from the shortest text that reads back as x, which is far
// cheaper to form. That text S lies within half an ulp of x, less than half
// a unit of the 15th digit for a normal double. With 15 digits or fewer it is
// therefore x rounded to 15 digits. With 16 or 17, rounding S to 15
// digits gives what rounding x does unless a 15-digit rounding midpoint M (a
// 16-digit decimal ending in 5) lies between them; then M would read back as
// x too, and being closer than S and no longer, it would have been chosen
// instead. So only S = M itself, 16 digits ending in 5, needs the exact value.
Digits FifteenDigits(double x) {
    if (const auto scaled = ScaledDigits(x)) return *scaled;
    // A subnormal's ulp is no longer small beside it: S may be far from x.
    if (std::fabs(x) < std::numeric_limits<double>::min()) return ExactDigits(x);
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
    Digits d = FromScientific(std::string_view(buf.data(), static_cast<std::size_t>(r.ptr - buf.data())));
    if (d.count <= 15) return d;
    if (d.count == 16 && d.digit[15] == '5') return ExactDigits(x);
    // The tail is never exactly half: S has no trailing zero.
    const bool up = d.digit[15] >= '5';
    d.count = 15;
    if (up) {
        int k = 14;
        for (; k >= 0 && d.digit[static_cast<std::size_t>(k)] == '9'; --k) d.digit[static_cast<std::size_t>(k)] = '0';
        if (k >= 0) {
            ++d.digit[static_cast<std::size_t>(k)];
        } else {  // 999... became 1000...
            d.digit[0] = '1';
            ++d.exponent;
        }
    }
    DropTrailingZeros(d);
    return d;
}

// Writes the digits in plain form for exponents -4 to 14, else scientific.
std::string_view Format(const Digits& d, NumberText& out) {
    char* p = out.data();
    const std::string_view digits(d.digit.data(), static_cast<std::size_t>(d.count));
    auto put = [&](std::string_view s) { p = std::copy(s.begin(), s.end(), p); };
    if (d.negative) *p++ = '-';
    if (d.exponent < -4 || d.exponent >= 15) {
        *p++ = digits[0];
        if (digits.size() > 1) {
            *p++ = '.';
            put(digits.substr(1));
        }
        *p++ = 'E';
        *p++ = d.exponent < 0 ? '-' : '+';
        const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
        if (magnitude < 10) *p++ = '0';
        p = std::to_chars(p, out.data() + out.size(), magnitude).ptr;
    } else if (d.exponent >= 0) {
        const auto intLen = static_cast<std::size_t>(d.exponent) + 1;
        if (digits.size() <= intLen) {
            put(digits);
            p = std::fill_n(p, intLen - digits.size(), '0');
        } else {
            put(digits.substr(0, intLen));
            *p++ = '.';
            put(digits.substr(intLen));
        }
    } else {
        put("0.");
        p = std::fill_n(p, -d.exponent - 1, '0');
        put(digits);
    }
    return {out.data(), static_cast<std::size_t>(p - out.data())};
}

// 10^0 .. 10^12, the whole parts' lengths; and "00" to "99".
constexpr std::array<std::uint64_t, 13> kWholePowers = {1,           10,           100,          1000,      10000,
                                                        100000,      1000000,      10000000,     100000000, 1000000000,
                                                        10000000000, 100000000000, 1000000000000};
constexpr std::string_view kDigitPairs =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The text of the figures most values are (at most two decimals), written
// straight into `out`. When x is the double nearest to k/100, with k of 15
// digits at most, k/100 is x rounded to 15 digits (x lies within half an ulp
// of it), so its digits are those of k; as |x| lies from 0.01 to 10^13 the
// text is plain: the whole part, and the hundredths without a trailing zero.
// That text reads back as x itself. No text for any other x.
std::optional<std::string_view> HundredthsText(double x, NumberText& out) {
    const double hundredths = std::nearbyint(x * 100.0);
    if (!(std::fabs(hundredths) < 1e15 && hundredths / 100.0 == x)) return std::nullopt;
    const auto k = static_cast<std::uint64_t>(std::fabs(hundredths));
    std::uint64_t whole = k / 100;
    const auto cents = static_cast<std::size_t>(k % 100);
    char* p = out.data();
    if (x < 0) *p++ = '-';
    std::size_t length = 1;
    while (length < kWholePowers.size() && whole >= kWholePowers[length]) ++length;
    p += length;
    // Two digits at a time from the last, as to_chars writes them.
    char* q = p;
    for (; whole >= 100; whole /= 100) {
        const std::size_t pair = static_cast<std::size_t>(whole % 100) * 2;
        *--q = kDigitPairs[pair + 1];
        *--q = kDigitPairs[pair];
    }
    if (whole >= 10) {
        *--q = kDigitPairs[whole * 2 + 1];
        *--q = kDigitPairs[whole * 2];
    } else {
        *--q = static_cast<char>('0' + whole);
    }
    if (cents != 0) {
        *p++ = '.';
        *p++ = kDigitPairs[cents * 2];
        if (cents % 10 != 0) *p++ = kDigitPairs[cents * 2 + 1];
    }
    return std::string_view(out.data(), static_cast<std::size_t>(p - out.data()));
}

}  // namespace

std::string_view NumberToText(double x, NumberText& buffer) {
    if (x == 0.0) {
        buffer[0] = '0';
        return {buffer.data(), 1};
    }
    // A message that quotes a value nobody typed (a NaN from a library
    // caller) must still read as words, not as digits of garbage.
    if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : (x < 0 ? "-infinity" : "infinity");
    if (const auto text = HundredthsText(x, buffer)) return *text;
    return Format(FifteenDigits(x), buffer);
}

std::string_view NumberToText(double x, NumberText& buffer, double& readsAs) {
    if (x == 0.0 || !std::isfinite(x)) {
        readsAs = x == 0.0 ? 0.0 : x;
        return NumberToText(x, buffer);
    }
    if (const auto text = HundredthsText(x, buffer)) {
        readsAs = x;
        return *text;
    }
    const Digits d = FifteenDigits(x);
    const std::string_view text = Format(d, buffer);
    // At most 15 digits make an exact whole number, and one multiplication or
    // division by an exact power of ten is correctly rounded: what reading
    // the text gives.
    std::uint64_t mantissa = 0;
    for (int i = 0; i < d.count; ++i)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(d.digit[static_cast<std::size_t>(i)] - '0');
    const int power = d.exponent - (d.count - 1);
    if (power >= -kExactPowers && power <= kExactPowers) {
        const auto m = static_cast<double>(mantissa);
        const double scale = kPowers[static_cast<std::size_t>(power < 0 ? -power : power)];
        const double value = power < 0 ? m / scale : m * scale;
        readsAs = d.negative ? -value : value;
    } else {
        // The largest doubles' 15 digits lie past the double range: their
        // text reads as no number, which a caller sees as an infinity.
        const std::optional<double> back = TextToNumber(text);
        readsAs = back ? *back : (d.negative ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    }
    return text;
}

std::string NumberToText(double x) {
    NumberText buffer;
    return std::string(NumberToText(x, buffer));
}

std::string NumberToTextFromExactDigits(double x) {
    if (x == 0.0) return "0";
    NumberText buffer;
    return std::string(Format(ExactDigits(x), buffer));
}

std::string WholeToText(std::int64_t n) { return std::to_string(n); }

std::optional<double> RoundHalfEven(double x, int n) {
    if (n < 0 || n >= static_cast<int>(kPow10.size()) || !std::isfinite(x)) return std::nullopt;
    const double scale = kPow10[static_cast<std::size_t>(n)];
    const double product = x * scale;
    if (!std::isfinite(product)) return std::nullopt;
    return RoundToWholeHalfEven(product) / scale;
}

std::optional<std::int32_t> NumberToWhole(double x, WholeWidth width) {
    if (!std::isfinite(x)) return std::nullopt;
    const double whole = RoundToWholeHalfEven(x);
    const double lo = width == WholeWidth::Bits16 ? -32768.0 : -2147483648.0;
    const double hi = width == WholeWidth::Bits16 ? 32767.0 : 2147483647.0;
    if (whole < lo || whole > hi) return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

}  // namespace quelvarin
