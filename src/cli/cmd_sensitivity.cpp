// sensitivity SENSOR T...: dE/dt or dR/dt at each temperature, from the
// derivative of the sensor's equation.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "curves/curve.h"
#include "explain/why_error.h"
#include "loop/sensitivity.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kOptions[] = {kUnitOption, kEmfUnitOption, kEndOfOptions};

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty() || a.values.empty()) throw UsageError{"sensitivity needs SENSOR and temperatures"};
    const SensorType sensor = SensorNamed(a.positional[0]);
    Units units;
    units.temperature = UnitOf(a).value_or(TemperatureUnit::Celsius);
    if (const auto emf = EmfUnitOf(a)) {
        if (!IsThermocouple(sensor)) {
            throw UsageError{"--emf-unit applies to thermocouples only, not " + std::string(SensorCode(sensor))};
        }
        units.emf = *emf;
    }
    const Curve& curve = BuiltInCurve(sensor);
    const std::string unit = SensitivityUnit(curve, units);
    // Every temperature is checked before the first line is printed.
    std::string text;
    for (std::string_view value : a.values) {
        const auto t = TextToNumber(value);
        if (!t) throw UsageError{QuoteValue(value) + " is not a temperature"};
        const SensitivityResult s = SensitivityAt(curve, *t, units);
        if (!s.value) throw UsageError{s.problem};
        text += std::string(Trim(value)) + "\t" + s.text + "\t" + unit + "\n";
    }
    io.out.put(text);
    return kExitOk;
}

}  // namespace

const Command kSensitivityCommand{
    "sensitivity",
    "sensitivity [--unit C|F|K] [--emf-unit uV|mV] SENSOR T...",
    "Print, per temperature, the sensitivity of SENSOR there: dE/dt in uV\n"
    "(or mV) per degree for a thermocouple, dR/dt in ohms per degree for a\n"
    "platinum sensor, to five significant digits. At a joint between two\n"
    "coefficient sets, the set whose interval ends there.",
    kOptions,
    1,
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too)\n"
    "\n"
    "Exit status: 0, or 2 for a usage error or a temperature outside the\n"
    "sensor's range (then nothing is printed), 3 when writing the output failed.\n",
    Run,
};

}  // namespace quelvarin
