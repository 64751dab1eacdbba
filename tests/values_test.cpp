#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "values/step.h"
#include "values/text_field.h"
#include "values/text_number.h"

namespace quelvarin {
namespace {

struct ParseCase {
    const char* text;
    double value;
};

class TextToNumberAccepts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToNumberAccepts, GivesTheCorrectlyRoundedValue) {
    const auto v = TextToNumber(GetParam().text);
    ASSERT_TRUE(v.has_value()) << GetParam().text;
    EXPECT_EQ(*v, GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Grammar, TextToNumberAccepts,
                         ::testing::Values(ParseCase{"0.", 0.0}, ParseCase{".5", 0.5}, ParseCase{"-.5", -0.5},
                                           ParseCase{"5.", 5.0}, ParseCase{" 12 ", 12.0}, ParseCase{"1E-05", 0.00001},
                                           ParseCase{"+7", 7.0}, ParseCase{"2.5e+3", 2500.0}, ParseCase{"1e0", 1.0},
                                           ParseCase{"0.1", 0.1}, ParseCase{"138.51", 138.51},
                                           // nearest double, ties to even
                                           ParseCase{"9007199254740993", 9007199254740992.0},
                                           ParseCase{"9007199254740995", 9007199254740996.0},
                                           ParseCase{"1.7976931348623157e308", std::numeric_limits<double>::max()},
                                           // too small for a double: reads as zero, or as the least subnormal
                                           ParseCase{"1e-400", 0.0}, ParseCase{"3e-324", 4.9406564584124654e-324},
                                           ParseCase{"0e99999999999", 0.0}));

class TextToNumberRejects : public ::testing::TestWithParam<const char*> {};

TEST_P(TextToNumberRejects, GivesNoNumber) { EXPECT_FALSE(TextToNumber(GetParam()).has_value()); }

INSTANTIATE_TEST_SUITE_P(Grammar, TextToNumberRejects,
                         ::testing::Values("", " ", "-", ".", "-.", "Error", "1..2", "1.2.", "--1", "+-1", "1e", "1e+",
                                           "e5", ".e5", "0x10", "inf", "-inf", "nan", "1,5", "1 2", "\t1", "1d",
                                           "1.7976931348623159e308", "1e400", "-1e99999999999999999999"));

TEST(TextToNumber, KeepsTheSignOfZero) {
    EXPECT_TRUE(std::signbit(*TextToNumber("-0")));
    EXPECT_TRUE(std::signbit(*TextToNumber("-1e-999")));
}

struct FormatCase {
    double value;
    const char* text;
};

class NumberToTextWrites : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberToTextWrites, FifteenDigitsHalfToEven) { EXPECT_EQ(NumberToText(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Forms, NumberToTextWrites,
    ::testing::Values(FormatCase{100, "100"}, FormatCase{-0.5, "-0.5"}, FormatCase{1.0 / 3, "0.333333333333333"},
                      FormatCase{0.0001, "0.0001"}, FormatCase{0.00001, "1E-05"}, FormatCase{1e15, "1E+15"},
                      FormatCase{-0.0, "0"}, FormatCase{0.0, "0"}, FormatCase{138.51 * 1000, "138510"},
                      FormatCase{1.5e-5, "1.5E-05"}, FormatCase{999999999999999.0, "999999999999999"},
                      FormatCase{9999999999999999.0, "1E+16"}, FormatCase{2.0 / 3, "0.666666666666667"},
                      FormatCase{1e100, "1E+100"}, FormatCase{-1.25e-300, "-1.25E-300"}, FormatCase{0.1 + 0.2, "0.3"},
                      FormatCase{41275.61, "41275.61"},
                      // exact binary ties at the 16th digit go to the even digit
                      FormatCase{100000000000000.5, "100000000000000"},
                      FormatCase{100000000000001.5, "100000000000002"},
                      FormatCase{-100000000000002.5, "-100000000000002"},
                      // a message quoting a value no reading gave says what it is
                      FormatCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      FormatCase{std::numeric_limits<double>::infinity(), "infinity"},
                      FormatCase{-std::numeric_limits<double>::infinity(), "-infinity"}));

// Rounded to 15 digits, the largest doubles lie beyond the double range, so
// their text reads as no number (and a step that reads it fails).
TEST(NumberToText, TheLargestDoublesRoundPastTheRange) {
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(NumberToText(largest), "1.79769313486232E+308");
    EXPECT_EQ(NumberToText(-largest), "-1.79769313486232E+308");
    EXPECT_FALSE(TextToNumber(NumberToText(largest)).has_value());
    EXPECT_EQ(*TextToNumber(NumberToText(1.79769313486231e308)), 1.79769313486231e308);
    // What the text reads as, found without reading it: past the range, an infinity.
    for (const double x : {largest, -largest, 1.79769313486231e308}) {
        NumberText buffer;
        double readsAs = 0.0;
        const std::string text(NumberToText(x, buffer, readsAs));
        const std::optional<double> back = TextToNumber(text);
        EXPECT_EQ(readsAs, back ? *back : std::copysign(std::numeric_limits<double>::infinity(), x)) << text;
    }
}

TEST(NumberToText, ReadsBackAsTheValueRoundedToFifteenDigits) {
    for (double x : {1.0 / 7, 123456.789012345678, -2.0 / 3 * 1e-7, 6.02214076e23, 1e-5 / 3}) {
        const std::string text = NumberToText(x);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.14e", x);
        EXPECT_EQ(*TextToNumber(text), *TextToNumber(expected)) << text;
    }
}

struct RoundCase {
    double x;
    int n;
    double rounded;
};

class RoundHalfEvenGives : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenGives, Value) { EXPECT_EQ(*RoundHalfEven(GetParam().x, GetParam().n), GetParam().rounded); }

INSTANTIATE_TEST_SUITE_P(Cases, RoundHalfEvenGives,
                         ::testing::Values(RoundCase{2.5, 0, 2}, RoundCase{3.5, 0, 4}, RoundCase{-2.5, 0, -2},
                                           RoundCase{-3.5, 0, -4}, RoundCase{0.125, 2, 0.12}, RoundCase{0.375, 2, 0.38},
                                           RoundCase{12.5, 0, 12}, RoundCase{100.0, 2, 100}, RoundCase{-0.4, 0, 0},
                                           RoundCase{1000.242, 0, 1000}, RoundCase{25.0244, 2, 25.02},
                                           RoundCase{1e300, 2, 1e300}));

TEST(RoundHalfEven, FailsWhenTheScaledValueOverflows) {
    EXPECT_FALSE(RoundHalfEven(1e300, 15).has_value());
    EXPECT_EQ(NumberToText(*RoundHalfEven(100.0, 2)), "100");
    EXPECT_EQ(NumberToText(*RoundHalfEven(12.5, 0)), "12");
}

TEST(NumberToWhole, RoundsHalfToEvenWithinItsWidth) {
    EXPECT_EQ(NumberToWhole(2.5, WholeWidth::Bits16), 2);
    EXPECT_EQ(NumberToWhole(-200, WholeWidth::Bits16), -200);
    EXPECT_EQ(NumberToWhole(32767.4, WholeWidth::Bits16), 32767);
    EXPECT_EQ(NumberToWhole(-32768.5, WholeWidth::Bits16), -32768);
    EXPECT_FALSE(NumberToWhole(32767.5, WholeWidth::Bits16));
    EXPECT_FALSE(NumberToWhole(-32769, WholeWidth::Bits16));
    EXPECT_EQ(NumberToWhole(2147483647.4, WholeWidth::Bits32), 2147483647);
    EXPECT_FALSE(NumberToWhole(2147483647.5, WholeWidth::Bits32));
    EXPECT_FALSE(NumberToWhole(std::numeric_limits<double>::quiet_NaN(), WholeWidth::Bits32));
}

TEST(TextField, EveryWriteIsCutToTheCapacity) {
    TextField microvolt(7), result(8), hidden;
    microvolt.set("123456789");
    result.set("123456789");
    hidden.set("123456789");
    EXPECT_EQ(microvolt.text(), "1234567");
    EXPECT_EQ(result.text(), "12345678");
    EXPECT_EQ(hidden.text(), "123456789");
    microvolt.set("Error");
    EXPECT_EQ(microvolt.text(), "Error");
}

// Capacity counts characters, as an entry box does, never cutting one in half;
// a byte that starts no character counts as one.
TEST(TextField, CapacityCountsCharactersNotBytes) {
    TextField field(3);
    field.set("\u00B5\u00B5\u00B5\u00B5");
    EXPECT_EQ(field.text(), "\u00B5\u00B5\u00B5");
    EXPECT_TRUE(field.fits("\u2212\u00B51"));
    EXPECT_FALSE(field.fits("\u221212.5"));
    field.set("1\xff\xfe\x80");
    EXPECT_EQ(field.text(), "1\xff\xfe");
    EXPECT_EQ(CharacterCount("\xe2\x88"), 2u);      // a character cut short: two bytes
    EXPECT_EQ(CharacterCount("\xed\xa0\x80"), 3u);  // a surrogate is no character
}

TEST(TextFlag, ReadsTrueOnlyForTheTextTrue) {
    TextFlag flag;
    EXPECT_EQ(flag.text(), "False");
    EXPECT_FALSE(flag.get());
    flag.set(true);
    EXPECT_EQ(flag.text(), "True");
    EXPECT_TRUE(flag.get());
}

TEST(StepRule, FailuresPropagateAndConditionsThatFailCountAsMet) {
    TextField empty, five;
    five.set("5");
    EXPECT_FALSE((Read(empty) + 1.0).ok());
    EXPECT_FALSE((Read(five) / 0.0).ok());
    EXPECT_FALSE((Num(1e308) * 10.0).ok());
    EXPECT_EQ((Read(five) * 2.0).value(), 10.0);
    EXPECT_TRUE(Num(1e-308 * 1e-10).ok());  // underflow is taken as it comes

    // The worked case: two range tests over an empty field both count as met,
    // and both guarded writes fail.
    TextField out;
    int testsMet = 0;
    if ((Read(empty) >= -200.0 && Read(empty) <= 0.0).met()) {
        ++testsMet;
        Assign(out, Read(empty) * 2.0);
    }
    if ((Read(empty) > 0.0 && Read(empty) <= 850.0).met()) {
        ++testsMet;
        Assign(out, Read(empty) * 2.0);
    }
    EXPECT_EQ(testsMet, 2);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE((Read(five) > 0.0 && Read(five) > 9.0).met());
}

// The fast 15-digit text equals the one formed from the exact binary value,
// over every kind of double: random bits, ties at the 15th digit, results of
// the calculator's own arithmetic, near powers of ten, subnormals.
TEST(NumberToText, EqualsTheTextOfTheExactDigits) {
    std::mt19937_64 random(2026);
    std::vector<double> values = {1e15,
                                  999999999999999.5,
                                  9.999999999999995,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  1.7976931348623157e308,
                                  123456789012345.6,
                                  0.000123456789012345,
                                  138.51 * 1000.0,
                                  1234567890123456.0};
    for (int i = 0; i < 1'000'000; ++i) {
        double x;
        const std::uint64_t bits = random();
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) values.push_back(x);
    }
    // Exact ties at the 15th digit: q * 5^s / 2 with q odd is a whole number
    // and a half, so q / 2^(s + 1) lies on a tie s digits further left.
    for (int s = 0; s <= 6; ++s) {
        const double five = std::pow(5.0, s);
        for (int i = 0; i < 100'000; ++i) {
            const auto lo = static_cast<std::uint64_t>(2e14 / five);
            const std::uint64_t q = (lo + random() % (9 * lo)) | 1U;
            const double x = std::ldexp(static_cast<double>(q), -(s + 1));
            values.insert(values.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)});
        }
    }
    for (double p = 1.0; p <= 1e16; p *= 10.0) values.insert(values.end(), {std::nextafter(p, 0.0), p});
    for (int i = 0; i < 1'000'000; ++i) {
        // 16-digit decimals ending in 5 (midpoints of 15-digit ones) and their neighbours.
        const double m = (static_cast<double>(random() % 9'000'000'000'000'000ULL) + 1e15) * 10.0 + 5.0;
        const double x = m * std::pow(10.0, static_cast<int>(random() % 40) - 30);
        values.push_back(x);
        values.push_back(std::nextafter(x, 0.0));
        values.push_back(std::nextafter(x, 1e308));
    }
    for (int i = 0; i < 1'000'000; ++i) {
        const double t = static_cast<double>(random() % 2'000'000) / 100.0 - 300.0;  // interpolations and sums
        values.push_back(static_cast<double>(random() % 200'000'000'000'000'000ULL) / 100.0);  // figures
        values.push_back(t + 1.0 / 3.0);
        values.push_back(t * 1000.0);
        values.push_back((t - 0.25) / 41.0 * 7.0);
    }
    for (double x : values) {
        for (double v : {x, -x}) {
            const std::string text = NumberToTextFromExactDigits(v);
            ASSERT_EQ(NumberToText(v), text) << std::hexfloat << v;
            // The form that also says what the text reads back as, without reading it.
            NumberText buffer;
            double readsAs = 0.0;
            ASSERT_EQ(NumberToText(v, buffer, readsAs), text) << std::hexfloat << v;
            const std::optional<double> back = TextToNumber(text);
            ASSERT_EQ(readsAs, back ? *back : std::copysign(std::numeric_limits<double>::infinity(), v)) << text;
        }
    }
}

// Short decimals take a quicker road to the same correctly rounded double.
TEST(TextToNumber, GivesWhatStrtodGivesForEveryShape) {
    std::mt19937_64 random(90);
    for (int i = 0; i < 1'000'000; ++i) {
        const auto sign = random() % 6;
        std::string text = sign == 0 ? "-" : sign == 1 ? "+" : "";
        const int length = 1 + static_cast<int>(random() % 18);
        const int point = static_cast<int>(random() % (length + 2));
        for (int k = 0; k < length; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (point == length) text += '.';  // "12." reads as 12
        if (random() % 3 == 0) {
            text += 'e';
            text += std::to_string(static_cast<int>(random() % 60) - 30);
        }
        const auto value = TextToNumber(text);
        ASSERT_TRUE(value.has_value()) << text;
        const double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(*value, expected) << text;
        ASSERT_EQ(std::signbit(*value), std::signbit(expected)) << text;  // -0 too
    }
}

}  // namespace
}  // namespace quelvarin
