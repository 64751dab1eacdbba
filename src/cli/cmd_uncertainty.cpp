// uncertainty SENSOR VALUE: the temperature of a reading and its uncertainty
// budget by the law of propagation, contribution by contribution.
#include <string>

#include "cli/commands.h"
#include "cli/profiles_cli.h"
#include "cli/rtd_cli.h"
#include "curves/curve.h"
#include "explain/why_error.h"
#include "loop/uncertainty.h"
#include "values/text_number.h"
#include "window/frm_temp.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kUEmfOption{"--u-emf", "U", "standard uncertainty of the EMF reading, in the --emf-unit"};
constexpr OptionSpec kUOhmsOption{"--u-ohms", "U", "standard uncertainty of the resistance reading, ohms"};
constexpr OptionSpec kURefJunctionOption{"--u-ref-junction", "U",
                                         "standard uncertainty of the reference junction,\nin the --unit"};
constexpr OptionSpec kClassOption{"--class", "NAME",
                                  "add the tolerance class NAME (\"1\", \"A\", \"Class 2\") as a\nrectangular "
                                  "contribution, tolerance/sqrt(3)"};
constexpr OptionSpec kULeadOption{"--u-lead", "U",
                                  "standard uncertainty of each lead's resistance, ohms\n(with --wires 2 or 3; "
                                  "the two leads independent)"};
constexpr OptionSpec kCoverageOption{"--k", "K", "coverage factor of the expanded uncertainty (default 2)"};
constexpr OptionSpec kOptions[] = {kUEmfOption,     kUOhmsOption, kRefJunctionOption, kURefJunctionOption, kClassOption,
                                   kCoverageOption, kUnitOption,  kEmfUnitOption,     kSensorsOption,      kR0Option,
                                   kWiresOption,    kLeadOption,  kLeadsOption,       kULeadOption};

std::optional<double> NumberOption(const ParsedArgs& a, const OptionSpec& option) {
    const auto text = a.value(option.name);
    if (!text) return std::nullopt;
    const auto x = TextToNumber(*text);
    if (!x) throw UsageError{std::string(option.name) + " needs a number, not " + QuoteValue(*text)};
    return *x;
}

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.size() < 2) throw UsageError{"uncertainty needs SENSOR and VALUE"};
    if (!a.values.empty()) throw UsageError{"uncertainty takes one VALUE, not also " + QuoteValue(a.values[0])};
    const std::optional<SensorCurve> sensor = SensorCurveNamed(a, a.positional[0], io);
    if (!sensor) return kExitUsage;
    const bool thermocouple = sensor->thermocouple;
    const std::string& code = sensor->name;
    auto only = [&](const OptionSpec& option, bool applies, const char* kind) {
        if (a.has(option.name) && !applies) {
            throw UsageError{std::string(option.name) + " applies to " + kind + " only, not " + code};
        }
    };
    only(kUEmfOption, thermocouple, "thermocouples");
    only(kEmfUnitOption, thermocouple, "thermocouples");
    only(kRefJunctionOption, thermocouple, "thermocouples");
    only(kURefJunctionOption, thermocouple, "thermocouples");
    only(kUOhmsOption, !thermocouple, sensor->builtIn ? "platinum sensors" : "resistance sensors");
    // A calibrated sensor's tolerance is its certificate's, not a class.
    only(kClassOption, sensor->builtIn.has_value(), "the built-in sensors");

    UncertaintySetup setup;
    setup.curve = sensor->curve;
    setup.units.temperature = UnitOf(a).value_or(TemperatureUnit::Celsius);
    setup.units.emf = EmfUnitOf(a).value_or(EmfScale::Microvolt);
    const auto reading = TextToNumber(a.positional[1]);
    if (!reading) throw UsageError{QuoteValue(a.positional[1]) + " is not a number"};
    setup.reading = *reading;
    setup.readingText = Trim(a.positional[1]);
    const OptionSpec& readingOption = thermocouple ? kUEmfOption : kUOhmsOption;
    setup.readingUncertainty = NumberOption(a, readingOption);
    setup.readingUncertaintyText = Trim(a.value(readingOption.name).value_or(""));
    setup.junctionUncertaintyText = Trim(a.value(kURefJunctionOption.name).value_or(""));
    setup.kText = Trim(a.value(kCoverageOption.name).value_or(""));
    if (const auto junction = ReferenceJunctionOf(a))
        setup.junction = JunctionCelsius(*junction, setup.units.temperature);
    setup.junctionUncertainty = NumberOption(a, kURefJunctionOption);
    if (const auto name = a.value(kClassOption.name)) {
        ClassChoice choice = BuiltInClass(*sensor->builtIn, *name);
        if (!choice.tolerance) throw UsageError{choice.problem};
        setup.tolerance = std::move(choice.tolerance);
    }
    setup.leadUncertainty = NumberOption(a, kULeadOption);
    if (setup.leadUncertainty && !(sensor->leads && sensor->leads->wires != 4)) {
        throw UsageError{"--u-lead needs --wires 2 or 3 with the leads"};
    }
    setup.k = NumberOption(a, kCoverageOption).value_or(2.0);
    if (!setup.readingUncertainty && !setup.junctionUncertainty && !setup.tolerance && !setup.leadUncertainty) {
        throw UsageError{std::string("uncertainty needs at least one of ") +
                         (thermocouple    ? "--u-emf, --u-ref-junction"
                          : sensor->leads ? "--u-ohms, --u-lead"
                                          : "--u-ohms") +
                         (sensor->builtIn ? " and --class" : "")};
    }

    // A reading the curve has no temperature for, or a class with no
    // tolerance there, is an answer of its own, as convert's "Error" is.
    const UncertaintyResult result = Uncertainty(setup);
    if (!result.budget) {
        if (result.inInputs) throw UsageError{result.problem};
        io.err.put("quelvarin-cli: " + result.problem + "\n");
        return kExitError;
    }
    std::string text;
    for (const std::string& line : UncertaintyLines(*result.budget)) text += line + "\n";
    io.out.put(text);
    return kExitOk;
}

}  // namespace

const Command kUncertaintyCommand{
    "uncertainty",
    "uncertainty [OPTIONS] SENSOR VALUE",
    "Print the temperature of the reading VALUE (uV or mV, or ohms) and its\n"
    "standard uncertainty by the law of propagation (GUM):\n"
    "  u(t)^2 = (u(E)/S(t))^2 + (S(Tr)/S(t) u(Tr))^2 [+ tolerance^2/3]\n"
    "  [+ 2 (u(r)/S(t))^2 for the two leads of a 2- or 3-wire reading]\n"
    "each contribution on its own line, then u(t) and U = k u.",
    kOptions,
    2,
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too), or the name of a calibrated sensor of the\n"
    "        sensors file (any case): its curve as it is, without --class,\n"
    "        or a curve (pt392 ... cu10, R0 by --r0), without --class\n"
    "The temperature is the exact inverse of the reference equation (of a\n"
    "calibrated sensor, of its own equation).\n"
    "\n"
    "Exit status: 0 for a budget, 1 for a reading without a temperature or a\n"
    "class without a tolerance there (with the reason), 2 for a usage error,\n"
    "3 when writing the output failed.\n",
    Run,
};

}  // namespace quelvarin
