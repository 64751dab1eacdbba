#include "explain/why_error.h"

#include <cstdio>
#include <optional>

#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "values/text_field.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr std::size_t kQuotedCharacters = 32;

// A figure of a message: two decimals at most, as the fields show them.
std::string Figure(double x) { return NumberToText(RoundHalfEven(x, 2).value_or(x)); }

std::string Outside(std::string_view value, std::string_view unit, double x, double lowest, double highest,
                    const std::string& whose) {
    const char* side = x < lowest ? "below" : "above";
    return std::string(value) + " " + std::string(unit) + " lies " + side + " " + whose + "'s range, " +
           Figure(lowest) + " to " + Figure(highest) + " " + std::string(unit);
}

constexpr std::string_view kCelsius = "\u00B0C";
constexpr std::string_view kMicrovolt = "\u00B5V";
constexpr std::string_view kOhm = "\u03A9";

}  // namespace

std::string QuoteValue(std::string_view text) {
    std::string out = "'";
    std::size_t i = 0;
    for (std::size_t shown = 0; i < text.size() && shown < kQuotedCharacters; ++shown) {
        const std::size_t n = Utf8CharacterLength(text.substr(i));
        const auto c = static_cast<unsigned char>(text[i]);
        if (n == 0 || c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    if (i < text.size()) out += "...";
    return out + "'";
}

std::string TooLongReason(std::string_view value, std::size_t capacity) {
    return QuoteValue(value) + " is too long for the field (" + std::to_string(capacity) + " characters)";
}

std::string WhyError(ConversionMode mode, const ConversionSelection& sel, std::string_view entry) {
    const std::string_view value = Trim(entry);
    if (value.empty()) return "no value to convert";
    const std::optional<double> x = TextToNumber(value);
    if (!x) return QuoteValue(value) + " is not a number";

    const SensorType s = sel.sensor;
    const std::string name = SensorName(s);
    const bool thermocouple = IsThermocouple(s);
    std::optional<double> junction = 0.0;
    if (thermocouple) {
        junction = JunctionEmf(sel);
        if (!junction) {
            const TemperatureRange r = RangeOf(s);
            return "the reference junction " + Figure(sel.referenceJunction) + " " + std::string(kCelsius) +
                   " lies outside " + name + "'s range, " + Figure(r.lowest) + " to " + Figure(r.highest) + " " +
                   std::string(kCelsius);
        }
    }

    switch (mode) {
        case ConversionMode::TempToMV:
        case ConversionMode::TempToOhms: {
            const TemperatureRange r = RangeOf(s);
            if (*x < r.lowest || *x > r.highest) return Outside(value, kCelsius, *x, r.lowest, r.highest, name);
            break;
        }
        case ConversionMode::MVToTemp: {
            // The tables hold E(t); the entry is what the meter reads, E(t) - E(Tr).
            const EmfSpan span = EmfSpanOf(s);
            const double meter = *x;
            const double e = meter + *junction;
            if (e < span.lowest || e > span.highest) {
                return Outside(value, kMicrovolt, e, span.lowest - *junction, span.highest - *junction, name);
            }
            if (const auto gap = EmfGapOf(s); gap && e >= gap->from && e < gap->below) {
                return std::string(value) + " " + std::string(kMicrovolt) + " falls between " + name +
                       "'s two sets, which leave " + Figure(gap->from - *junction) + " to " +
                       Figure(gap->below - *junction) + " " + std::string(kMicrovolt) + " without a temperature";
            }
            break;
        }
        case ConversionMode::OhmsToTemp: {
            const ResistanceSpan span = ResistanceSpanOf(s);
            if (*x < span.lowest || *x > span.highest) {
                return Outside(value, kOhm, *x, span.lowest, span.highest, name);
            }
            break;
        }
    }
    const std::string_view unit = EntersEmfOrOhms(mode) ? (thermocouple ? kMicrovolt : kOhm) : kCelsius;
    return "no figure for " + std::string(value) + " " + std::string(unit) + " on " + name;
}

}  // namespace quelvarin
