// Any byte string through TextToNumber, and any double through NumberToText,
// checked against independent oracles: a regular expression for the grammar,
// the C library's strtod for the correctly rounded value, and printf's %.14e
// for 15 significant digits rounded half to even.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "values/text_number.h"

namespace {

void Check(bool ok, const char* what, const std::string& subject) {
    if (ok) return;
    std::fprintf(stderr, "%s: '%s'\n", what, subject.c_str());
    std::abort();
}

void CheckParse(const std::string& text) {
    static const std::regex grammar(R"(^ *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *$)");
    const auto parsed = quelvarin::TextToNumber(text);
    const bool grammatical = text.find('\0') == std::string::npos && std::regex_match(text, grammar);
    if (!grammatical) {
        Check(!parsed, "accepted text outside the grammar", text);
        return;
    }
    errno = 0;
    const double expected = std::strtod(text.c_str(), nullptr);  // the "C" locale: '.' is the point
    if (std::isinf(expected)) {
        Check(!parsed, "accepted a value beyond the double range", text);
        return;
    }
    Check(parsed.has_value(), "rejected a grammatical number", text);
    Check(*parsed == expected && std::signbit(*parsed) == std::signbit(expected), "not the correctly rounded value",
          text);
}

void CheckFormat(double x) {
    if (!std::isfinite(x)) return;
    const std::string text = quelvarin::NumberToText(x);
    if (x == 0) {
        Check(text == "0", "zero not written as 0", text);
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    const double rounded = std::strtod(buf, nullptr);
    const auto back = quelvarin::TextToNumber(text);
    if (std::isinf(rounded)) {
        // Within half a unit of the 15th digit of the largest doubles, the
        // rounded value itself lies beyond the double range and reads as none.
        Check(!back, "read back a value beyond the double range", text);
    } else {
        Check(back && *back == rounded, "does not read back as the 15-digit value", text);
    }

    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    static const std::regex plain(R"(^-?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?$)");
    static const std::regex scientific(R"(^-?[1-9](\.[0-9]*[1-9])?E[+-][0-9]{2,3}$)");
    if (exponent < -4 || exponent >= 15) {
        Check(std::regex_match(text, scientific), "not in scientific form", text);
    } else {
        Check(std::regex_match(text, plain), "not in plain form", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckParse(text);
    if (size >= sizeof(double)) {
        double x;
        std::memcpy(&x, data, sizeof x);
        CheckFormat(x);
    }
    if (const auto v = quelvarin::TextToNumber(text)) CheckFormat(*v);
    return 0;
}
