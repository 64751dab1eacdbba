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

std::string NumberToText(double x) {
    if (x == 0.0) return "0";

    // to_chars rounds the exact binary value half to even.
    std::array<char, 64> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, 14);
    const std::string_view sci(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));

    const bool negative = sci.front() == '-';
    const std::size_t lead = negative ? 1 : 0;
    const std::size_t ePos = sci.find('e');
    std::string digits;
    digits.reserve(15);
    for (std::size_t k = lead; k < ePos; ++k) {
        if (sci[k] != '.') digits.push_back(sci[k]);
    }
    int exponent = 0;
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out;
    if (negative) out.push_back('-');
    if (exponent < -4 || exponent >= 15) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out.push_back('0');
        out += std::to_string(magnitude);
    } else if (exponent >= 0) {
        const auto intLen = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            out += digits;
            out.append(intLen - digits.size(), '0');
        } else {
            out.append(digits, 0, intLen);
            out.push_back('.');
            out.append(digits, intLen);
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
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
