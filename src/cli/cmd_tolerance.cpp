// tolerance SENSOR T...: per temperature, each tolerance class of the sensor
// and its permissible deviation (in the chosen unit), or "none".
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "curves/rtd_curves.h"
#include "explain/why_error.h"
#include "tolerance/tolerance.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kOptions[] = {kUnitOption, kQuietOption, kEndOfOptions};

// Why `value` names no temperature, or nothing when it does.
std::optional<std::string> NotATemperature(std::string_view value, std::optional<double> t, TemperatureUnit unit) {
    if (!t) return QuoteValue(value) + " is not a number";
    if (ToCelsius(*t, unit) < -273.15) return QuoteValue(value) + " lies below absolute zero";
    return std::nullopt;
}

// As convert does: a value that is no temperature prints "Error" on its line
// and says why on standard error; the others still print.
int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty() || a.values.empty()) throw UsageError{"tolerance needs SENSOR and temperatures"};
    // No tolerance class of the curves' standards is confirmed by two
    // sources: each answers "none".
    const bool curve = RtdCurveFromName(a.positional[0]).has_value();
    const SensorType sensor = curve ? SensorType::PT100 : SensorNamed(a.positional[0]);
    const TemperatureUnit unit = UnitOf(a).value_or(TemperatureUnit::Celsius);
    const bool quiet = a.has(kQuietOption.name);
    const std::vector<std::string_view> classes = curve ? std::vector<std::string_view>{} : ClassesOf(sensor);
    bool allShown = true;
    long long n = 0;
    for (std::string_view value : a.values) {
        ++n;
        const auto t = TextToNumber(value);
        if (const auto why = NotATemperature(value, t, unit)) {
            io.out.put("Error\n");
            allShown = false;
            if (!quiet) io.err.put("quelvarin-cli: value " + std::to_string(n) + ": " + *why + "\n");
            continue;
        }
        const double celsius = ToCelsius(*t, unit);
        // No class published for the sensor (types D, A, L): an answer too.
        if (classes.empty()) {
            io.out.put(value);
            io.out.put("\tnone\n");
        }
        for (std::string_view c : classes) {
            io.out.put(value);
            io.out.put('\t');
            io.out.put(c);
            io.out.put('\t');
            if (const auto figure = ToleranceFigure(sensor, c, celsius, unit)) {
                io.out.put(*figure);
            } else {
                io.out.put("none");  // an answer, not a failure
            }
            io.out.put('\n');
        }
    }
    return allShown ? kExitOk : kExitError;
}

}  // namespace

const Command kToleranceCommand{
    "tolerance",
    "tolerance [--unit C|F|K] [--quiet] SENSOR [--] T...",
    "Print, per temperature, each tolerance class of SENSOR and its\n"
    "permissible deviation (IEC 60584-1, IEC 60751, ASTM E230), or none;\n"
    "\"none\" alone where no class is published for SENSOR. A T that is no\n"
    "temperature prints \"Error\" and says why on standard error.",
    kOptions,
    1,
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too), or a curve (pt392 ... cu10): none of these\n"
    "        has a tolerance class confirmed here, so each says none\n",
    Run,
};

}  // namespace quelvarin
