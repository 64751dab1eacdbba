// tolerance SENSOR T...: per temperature, each tolerance class of the sensor
// and its permissible deviation (in the chosen unit), or "none".
#include <cstdio>

#include "cli/commands.h"
#include "explain/why_error.h"
#include "tolerance/tolerance.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kOptions[] = {kUnitOption, kEndOfOptions};

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty() || a.values.empty()) throw UsageError{"tolerance needs SENSOR and temperatures"};
    const SensorType sensor = SensorNamed(a.positional[0]);
    const TemperatureUnit unit = UnitOf(a).value_or(TemperatureUnit::Celsius);
    const double scale = unit == TemperatureUnit::Fahrenheit ? 1.8 : 1.0;
    const auto classes = ClassesOf(sensor);
    if (classes.empty()) throw UsageError{"no tolerance class is published for " + SensorName(sensor)};
    for (std::string_view value : a.values) {
        const auto t = TextToNumber(value);
        if (!t) throw UsageError{QuoteValue(value) + " is not a temperature"};
        const double celsius = ToCelsius(*t, unit);
        for (std::string_view c : classes) {
            io.out.put(value);
            io.out.put('\t');
            io.out.put(c);
            io.out.put('\t');
            if (const auto limit = Tolerance(sensor, c, celsius)) {
                char figure[32];
                std::snprintf(figure, sizeof figure, "%.2f", *RoundHalfEven(*limit * scale, 2));
                io.out.put(figure);
            } else {
                io.out.put("none");  // an answer, not a failure
            }
            io.out.put('\n');
        }
    }
    return kExitOk;
}

}  // namespace

const Command kToleranceCommand{
    "tolerance",
    "tolerance [--unit C|F|K] SENSOR T...",
    "Print, per temperature, each tolerance class of SENSOR and its\n"
    "permissible deviation (IEC 60584-1, IEC 60751, ASTM E230), or none.",
    kOptions,
    1,
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too)\n",
    Run,
};

}  // namespace quelvarin
