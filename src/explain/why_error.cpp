#include "explain/why_error.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "explain/junction_text.h"
#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/exact_inverse.h"
#include "values/step.h"
#include "values/text_field.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// A figure of a message: as many decimals as the fields show at most.
std::string Figure(double x, int decimals = 2) { return NumberToText(RoundHalfEven(x, decimals).value_or(x)); }

// The figure nearest to x on the side of `inward` that `accepts` takes, to at
// most `decimals` decimals and fewer where it would not fit the entry field.
template <typename Accepts>
double InwardFigure(double x, double inward, int decimals, Accepts accepts) {
    for (int d = decimals;; --d) {
        const double unit = std::pow(10.0, -d);
        double figure = RoundHalfEven(x, d).value_or(x);
        // Rounding may have gone outward, and reading the figure back may lose a last bit.
        for (int i = 0; i < 2 && !accepts(figure); ++i) {
            figure = RoundHalfEven(inward > x ? figure + unit : figure - unit, d).value_or(figure);
        }
        if (d == 0 || NumberToText(figure).size() <= kEmfFieldCapacity) return figure;
    }
}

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
// bytes that start no valid UTF-8 character as \xNN, C1 controls and format
// characters (which a terminal may act on, or which hide) as \u{NN};
// returns the bytes taken.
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
            continue;
        }
        UChar32 code = c;
        if (n > 1) {
            int32_t at = 0;
            U8_NEXT(text.data() + i, at, static_cast<int32_t>(n), code);
        }
        if ((code >= 0x80 && code <= 0x9F) || u_charType(code) == U_FORMAT_CHAR) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(code));
            out += hex;
        } else {
            out.append(text, i, n);
        }
        i += n;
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

std::string EscapeText(std::string_view text, std::size_t limit) {
    std::string out;
    if (AppendEscaped(out, text, limit) < text.size()) out += "...";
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
            return "the reference junction " + JunctionText(sel.referenceJunction, tu) + " " + std::string(degrees) +
                   " lies outside " + name + "'s range, " + Figure(FromCelsius(r.lowest, tu)) + " to " +
                   Figure(FromCelsius(r.highest, tu)) + " " + std::string(degrees);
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
            const EmfSpan span = *AcceptedEmfSpan(sel, kEmfFieldCapacity);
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
                // The outermost figures that convert, in the entry's unit.
                auto accepted = [&](double figure) {
                    const double m = *TextToNumber(NumberToText(figure)) * emfScale + *junction;
                    return m >= span.lowest && m <= span.highest;
                };
                const double lowest = (span.lowest - *junction) / emfScale;
                const double highest = (span.highest - *junction) / emfScale;
                return Outside(value, unit, e < span.lowest, InwardFigure(lowest, highest, emfDecimals, accepted),
                               InwardFigure(highest, lowest, emfDecimals, accepted), name, emfDecimals);
            }
            if (const auto gap = AcceptedEmfGap(sel, kEmfFieldCapacity); gap && e >= gap->from && e < gap->below) {
                // The gap's whole microvolts: `below` itself converts.
                const double last = std::ceil(gap->below) - 1.0;
                return std::string(value) + " " + std::string(unit) + " falls between " + name +
                       "'s two sets, which leave " + Figure((gap->from - *junction) / emfScale, emfDecimals) + " to " +
                       Figure((last - *junction) / emfScale, emfDecimals) + " " + std::string(unit) +
                       " without a temperature";
            }
            break;
        }
        case ConversionMode::OhmsToTemp: {
            const ResistanceSpan span = AcceptedResistanceSpan(s);
            if (*x < span.lowest || *x > span.highest) {
                auto accepted = [&](double figure) {
                    const double m = *TextToNumber(NumberToText(figure));
                    return m >= span.lowest && m <= span.highest;
                };
                return Outside(value, kOhm, *x < span.lowest, InwardFigure(span.lowest, span.highest, 2, accepted),
                               InwardFigure(span.highest, span.lowest, 2, accepted), name);
            }
            break;
        }
    }
    const std::string_view unit = EntersEmfOrOhms(mode) ? (thermocouple ? UnitSymbol(units.emf) : kOhm) : degrees;
    return "no figure for " + std::string(value) + " " + std::string(unit) + " on " + name;
}

}  // namespace quelvarin
