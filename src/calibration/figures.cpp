#include "calibration/figures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "curves/curve_text.h"  // FixedText

namespace quelvarin::calibration {

std::string Rounded(double x, int decimals) { return FixedText(x, decimals); }

std::string Significant(double x, int digits) {
    if (x == 0.0 || !std::isfinite(x)) return x == 0.0 ? "0" : Rounded(x, 0);
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    if (digits - 1 - exponent < 0) {
        // Whole tens, hundreds, ...: the leading digits rounded, then zeros.
        const int zeros = exponent - (digits - 1);
        return Rounded(x / std::pow(10.0, zeros), 0) + std::string(static_cast<std::size_t>(zeros), '0');
    }
    const int decimals = std::min(digits - 1 - exponent, 15);
    std::string text = Rounded(x, decimals);
    // Rounding may carry into the next power of ten (0.0996 to 0.100): one
    // decimal fewer keeps the count of significant digits.
    std::size_t significant = 0;
    bool leading = true;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++significant;
    }
    if (decimals > 0 && significant > static_cast<std::size_t>(digits)) text = Rounded(x, decimals - 1);
    return text;
}

}  // namespace quelvarin::calibration
