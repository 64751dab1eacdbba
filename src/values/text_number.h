// Numbers read from and written to text, with half-to-even rounding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvarin {

// Reads [+|-] digits with at most one '.' (at least one digit) and an optional
// exponent [eE][+|-]digits, ignoring leading and trailing spaces. The result is
// the correctly rounded double; anything else, or a value past the double range,
// gives no number. A value too small for a double reads as zero.
std::optional<double> TextToNumber(std::string_view text);

// 15 significant digits, rounded half to even on the exact value of x; plain
// form for decimal exponents -4 to 14, otherwise d.dddE+XX. Zero is "0";
// a NaN is "NaN" and the infinities "infinity" and "-infinity", which no
// reading takes back.
std::string NumberToText(double x);

// The same text written into `buffer`, for callers that keep no string.
using NumberText = std::array<char, 32>;
std::string_view NumberToText(double x, NumberText& buffer);

// The same, and in `readsAs` the number that text reads back as, found
// without parsing it.
std::string_view NumberToText(double x, NumberText& buffer, double& readsAs);

// NumberToText formed from the exact binary value's 15 digits alone: slower,
// kept as the reference the tests hold NumberToText to.
std::string NumberToTextFromExactDigits(double x);

// Whole numbers as plain decimal digits.
std::string WholeToText(std::int64_t n);

// x rounded to n decimals (0 to 15): x * 10^n rounded to a whole number with
// halves to even, divided by 10^n. No number when the product overflows.
std::optional<double> RoundHalfEven(double x, int n);

enum class WholeWidth { Bits16, Bits32 };

// x rounded half to even to a whole number; none outside the width's range.
std::optional<std::int32_t> NumberToWhole(double x, WholeWidth width);

// The length in bytes of the valid UTF-8 character `text` starts with, or 0
// when its first byte starts none (or it is empty).
std::size_t Utf8CharacterLength(std::string_view text);

// Removes leading and trailing spaces.
std::string_view Trim(std::string_view text);

}  // namespace quelvarin
