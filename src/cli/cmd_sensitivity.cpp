// sensitivity SENSOR T...: dE/dt or dR/dt at each temperature, from the
// derivative of the sensor's equation.
#include <cstddef>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/profiles_cli.h"
#include "cli/rtd_cli.h"
#include "curves/curve.h"
#include "explain/why_error.h"
#include "loop/sensitivity.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kOptions[] = {kUnitOption, kEmfUnitOption, kQuietOption, kSensorsOption, kR0Option, kEndOfOptions};

// As tolerance and convert do: a T without a sensitivity (not a number, or
// outside the sensor's range) prints "Error" on its line and says why on
// standard error; the others still print.
int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty() || a.values.empty()) throw UsageError{"sensitivity needs SENSOR and temperatures"};
    const std::optional<SensorCurve> sensor = SensorCurveNamed(a, a.positional[0], io);
    if (!sensor) return kExitUsage;
    Units units;
    units.temperature = UnitOf(a).value_or(TemperatureUnit::Celsius);
    if (const auto emf = EmfUnitOf(a)) {
        if (!sensor->thermocouple) throw UsageError{"--emf-unit applies to thermocouples only, not " + sensor->name};
        units.emf = *emf;
    }
    const bool quiet = a.has(kQuietOption.name);
    const Curve& curve = *sensor->curve;
    const std::string unit = SensitivityUnit(curve, units);
    bool allShown = true;
    std::size_t n = 0;
    for (std::string_view value : a.values) {
        ++n;
        const auto t = TextToNumber(value);
        const SensitivityResult s = t ? SensitivityAt(curve, *t, units) : SensitivityResult{};
        if (!s.value) {
            io.out.put("Error\n");
            allShown = false;
            const std::string why = t ? s.problem : QuoteValue(value) + " is not a number";
            if (!quiet) io.err.put("quelvarin-cli: value " + std::to_string(n) + ": " + why + "\n");
            continue;
        }
        io.out.put(Trim(value));
        io.out.put('\t');
        io.out.put(s.text);
        io.out.put('\t');
        io.out.put(unit);
        io.out.put('\n');
    }
    return allShown ? kExitOk : kExitError;
}

}  // namespace

const Command kSensitivityCommand{
    "sensitivity",
    "sensitivity [--unit C|F|K] [--emf-unit uV|mV] [--quiet] [--sensors FILE] SENSOR [--] T...",
    "Print, per temperature, the sensitivity of SENSOR there: dE/dt in uV\n"
    "(or mV) per degree for a thermocouple, dR/dt in ohms per degree for a\n"
    "platinum sensor, to five significant digits. At a joint between two\n"
    "coefficient sets, the set whose interval ends there. A T outside the\n"
    "sensor's range prints \"Error\" and says why on standard error.",
    kOptions,
    1,
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too), or the name of a calibrated sensor of the\n"
    "        sensors file (any case): the slope of its curve; or a curve\n"
    "        (pt392 ... cu10, R0 by --r0)\n"
    "\n"
    "Exit status: 0 when every T has a sensitivity, 1 when any printed \"Error\",\n"
    "2 for a usage error or a sensors file with problems, 3 when reading the\n"
    "sensors file or writing the output failed.\n",
    Run,
};

}  // namespace quelvarin
