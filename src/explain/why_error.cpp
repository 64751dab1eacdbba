#include "explain/why_error.h"

#include <cstdio>
#include <optional>

#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/exact_inverse.h"
#include "values/text_field.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr std::size_t kQuotedCharacters = 32;

// A figure of a message: as many decimals as the fields show at most.
std::string Figure(double x, int decimals = 2) { return NumberToText(RoundHalfEven(x, decimals).value_or(x)); }

// "V U lies above W's range, L to H U", with lowest and highest in the
// value's unit.
std::string Outside(std::string_view value, std::string_view unit, bool below, double lowest, double highest,
                    const std::string& whose, int decimals = 2) {
    const char* side = below ? "below" : "above";
    return std::string(value) + " " + std::string(unit) + " lies " + side + " " + whose + "'s range, " +
           Figure(lowest, decimals) + " to " + Figure(highest, decimals) + " " + std::string(unit);
}

constexpr std::string_view kOhm = "\u03A9";

// Appends `text` to `out`, at most `limit` characters of it, control bytes and
// bytes that start no valid UTF-8 character as \xNN; returns the bytes taken.
std::size_t AppendEscaped(std::string& out, std::string_view text, std::size_t limit) {
    std::size_t i = 0;
    for (std::size_t shown = 0; i < text.size() && shown < limit; ++shown) {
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
    return i;
}

}  // namespace

std::string QuoteValue(std::string_view text) {
    std::string out = "'";
    if (AppendEscaped(out, text, kQuotedCharacters) < text.size()) out += "...";
    return out + "'";
}

std::string EscapeText(std::string_view text) {
    std::string out;
    AppendEscaped(out, text, text.size());
    return out;
}

std::string TooLongReason(std::string_view value, std::size_t capacity) {
    return QuoteValue(value) + " is too long for the field (" + std::to_string(capacity) + " characters)";
}

std::string WhyError(ConversionMode mode, const ConversionSelection& sel, std::string_view entry, const Units& units,
                     bool exact) {
    const std::string_view value = Trim(entry);
    if (value.empty()) return "no value to convert";
    const std::optional<double> x = TextToNumber(value);
    if (!x) return QuoteValue(value) + " is not a number";

    const SensorType s = sel.sensor;
    const std::string name = SensorName(s);
    const bool thermocouple = IsThermocouple(s);
    const TemperatureUnit tu = units.temperature;
    const std::string_view degrees = UnitSymbol(tu);
    const bool millivolts = units.emf == EmfScale::Millivolt;
    // An EMF in the entry's unit from one in µV.
    const double emfScale = millivolts ? 1000.0 : 1.0;
    const int emfDecimals = millivolts ? 3 : 2;
    std::optional<double> junction = 0.0;
    if (thermocouple) {
        junction = JunctionEmf(sel);
        if (!junction) {
            const TemperatureRange r = RangeOf(s);
            return "the reference junction " + Figure(FromCelsius(sel.referenceJunction, tu)) + " " +
                   std::string(degrees) + " lies outside " + name + "'s range, " + Figure(FromCelsius(r.lowest, tu)) +
                   " to " + Figure(FromCelsius(r.highest, tu)) + " " + std::string(degrees);
        }
    }

    switch (mode) {
        case ConversionMode::TempToMV:
        case ConversionMode::TempToOhms: {
            const TemperatureRange r = RangeOf(s);
            const double celsius = RoundHalfEven(ToCelsius(*x, tu), 2).value_or(*x);
            if (celsius < r.lowest || celsius > r.highest) {
                return Outside(value, degrees, celsius < r.lowest, FromCelsius(r.lowest, tu),
                               FromCelsius(r.highest, tu), name);
            }
            break;
        }
        case ConversionMode::MVToTemp: {
            // The tables hold E(t); the entry is what the meter reads, E(t) - E(Tr).
            const EmfSpan span = EmfSpanOf(s);
            const std::string_view unit = UnitSymbol(units.emf);
            const double e = *x * emfScale + *junction;
            if (exact) {
                switch (ExactTemperature(s, e).failure) {
                    case InverseFailure::DoubleValued:
                        return std::string(value) + " " + std::string(unit) + " lies where " + name +
                               " has two temperatures for each EMF (0 " + std::string(unit) +
                               " and below, up to about 42 \u00B0C): the exact inverse needs an EMF above it";
                    case InverseFailure::BetweenSets:
                        return std::string(value) + " " + std::string(unit) + " falls between " + name +
                               "'s two sets, where no temperature has that EMF";
                    default: break;
                }
            }
            if (e < span.lowest || e > span.highest) {
                return Outside(value, unit, e < span.lowest, (span.lowest - *junction) / emfScale,
                               (span.highest - *junction) / emfScale, name, emfDecimals);
            }
            if (const auto gap = EmfGapOf(s); gap && e >= gap->from && e < gap->below) {
                return std::string(value) + " " + std::string(unit) + " falls between " + name +
                       "'s two sets, which leave " + Figure((gap->from - *junction) / emfScale, emfDecimals) + " to " +
                       Figure((gap->below - *junction) / emfScale, emfDecimals) + " " + std::string(unit) +
                       " without a temperature";
            }
            break;
        }
        case ConversionMode::OhmsToTemp: {
            const ResistanceSpan span = ResistanceSpanOf(s);
            if (*x < span.lowest || *x > span.highest) {
                return Outside(value, kOhm, *x < span.lowest, span.lowest, span.highest, name);
            }
            break;
        }
    }
    const std::string_view unit = EntersEmfOrOhms(mode) ? (thermocouple ? UnitSymbol(units.emf) : kOhm) : degrees;
    return "no figure for " + std::string(value) + " " + std::string(unit) + " on " + name;
}

}  // namespace quelvarin
