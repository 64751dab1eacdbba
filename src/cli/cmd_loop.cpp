// loop SENSOR --span LRV:URV: the loop-check table of a transmitter ranged
// over the span, with the signal to simulate at each point and the current
// expected; with measured currents their error, and with a limit the verdict.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/profiles_cli.h"
#include "cli/rtd_cli.h"
#include "curves/curve.h"
#include "curves/curve_text.h"
#include "explain/why_error.h"
#include "loop/loop_check.h"
#include "values/text_number.h"
#include "window/frm_temp.h"
#include "window/loop_signal.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kSpanOption{"--span", "LRV:URV", "the transmitter's range, in the --unit"};
constexpr OptionSpec kPointsOption{"--points", "P,...",
                                   "points in % of span, in the order checked\n(default: 0,25,50,75,100)"};
constexpr OptionSpec kMeasuredOption{"--measured", "I,...", "the currents measured at the points, mA"};
constexpr OptionSpec kLimitOption{"--limit", "X", "pass a row whose error lies within +/-X % of span"};
constexpr OptionSpec kOptions[] = {kSpanOption, kPointsOption,  kMeasuredOption, kLimitOption,  kRefJunctionOption,
                                   kUnitOption, kEmfUnitOption, kFormatOption,   kOutputOption, kSensorsOption,
                                   kR0Option,   kWiresOption,   kLeadOption,     kLeadsOption};

// "LRV:URV" as two numbers.
std::pair<double, double> SpanOf(std::string_view text) {
    const std::size_t colon = text.find(':');
    const auto lrv = colon == std::string_view::npos ? std::nullopt : TextToNumber(text.substr(0, colon));
    const auto urv = colon == std::string_view::npos ? std::nullopt : TextToNumber(text.substr(colon + 1));
    if (!lrv || !urv) throw UsageError{"--span takes LRV:URV, two temperatures, not " + QuoteValue(text)};
    return {*lrv, *urv};
}

// The measured currents, one per point, each a number.
std::vector<std::string_view> CurrentsOf(std::string_view text, std::size_t points) {
    std::vector<std::string_view> currents;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = Trim(text.substr(at, comma - at));
        at = comma + 1;
        const std::string which = "--measured: current " + std::to_string(currents.size() + 1);
        if (item.empty()) throw UsageError{which + " is empty"};
        if (!TextToNumber(item)) throw UsageError{which + " " + QuoteValue(item) + " is not a number"};
        currents.push_back(item);
    }
    if (currents.size() != points) {
        throw UsageError{"--measured gives " + std::to_string(currents.size()) + " currents for " +
                         std::to_string(points) + " points"};
    }
    return currents;
}

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty()) throw UsageError{"loop needs SENSOR and --span LRV:URV"};
    if (!a.values.empty()) throw UsageError{"loop takes SENSOR and options, not " + QuoteValue(a.values[0])};
    const std::optional<SensorCurve> sensor = SensorCurveNamed(a, a.positional[0], io);
    if (!sensor) return kExitUsage;
    const auto spanText = a.value(kSpanOption.name);
    if (!spanText) throw UsageError{"loop needs --span LRV:URV"};

    LoopSetup setup;
    setup.curve = sensor->curve;
    setup.units.temperature = UnitOf(a).value_or(TemperatureUnit::Celsius);
    const std::string& code = sensor->name;
    if (const auto emf = EmfUnitOf(a)) {
        if (!sensor->thermocouple) throw UsageError{"--emf-unit applies to thermocouples only, not " + code};
        setup.units.emf = *emf;
    }
    if (const auto junction = ReferenceJunctionOf(a)) {
        if (!sensor->thermocouple) throw UsageError{"--ref-junction applies to thermocouples only, not " + code};
        setup.junction = JunctionCelsius(*junction, setup.units.temperature);
    }
    std::tie(setup.lrv, setup.urv) = SpanOf(*spanText);
    if (const auto points = a.value(kPointsOption.name)) {
        PointList list = ParsePoints(*points);
        if (!list.problem.empty()) throw UsageError{"--points: " + list.problem};
        setup.points = std::move(list.points);
    }
    const auto measured = a.value(kMeasuredOption.name);
    const LimitEntry limit = ParseLimit(a.value(kLimitOption.name).value_or(""));
    if (!limit.problem.empty()) throw UsageError{"--limit: " + limit.problem};
    if (a.has(kLimitOption.name) && !measured) throw UsageError{"--limit needs --measured"};
    const char separator = SeparatorOf(a);
    const auto output = OutputOf(a);

    // A built-in sensor shows the main window's figure; a profile its
    // curve's, at the profile's resolution.
    // Through leads, the meter's reading: the curve's figure plus the leads.
    // A curve and a built-in sensor through leads show fixed decimals.
    LoopSignal signal;
    if (sensor->builtIn && !sensor->leads) {
        signal = WindowSignal(*sensor->builtIn, setup.units, setup.junction);
    } else if (sensor->builtIn || RtdCurveFromName(a.positional[0])) {
        signal = [&curve = *setup.curve, units = setup.units](double temperature) -> SignalFigure {
            CurveUnits curveUnits;
            curveUnits.temperature = units.temperature;
            CurveResult r = CurveValue(curve, temperature, curveUnits);
            if (!r.value) return {std::nullopt, r.reason};
            return {std::move(r.text), ""};
        };
    } else {
        signal = CurveSignal(*setup.curve, setup.units, setup.junction);
    }
    LoopCheck::Planned planned = LoopCheck::Plan(setup, signal);
    if (!planned.check) throw UsageError{planned.problem};
    LoopCheck& check = *planned.check;
    check.SetLimit(limit.percent);
    if (measured) {
        const std::vector<std::string_view> currents = CurrentsOf(*measured, check.rows().size());
        for (std::size_t i = 0; i < currents.size(); ++i) check.SetMeasured(i, currents[i]);
    }

    const std::string text = LoopTableText(check, separator);
    if (output) {
        WriteOutput(*output, text, io.out);
    } else {
        io.out.put(text);
    }
    return check.Overall().verdict == Verdict::Fail ? kExitError : kExitOk;
}

}  // namespace

const Command kLoopCommand{
    "loop",
    "loop [OPTIONS] SENSOR --span LRV:URV",
    "Print the loop-check table of a transmitter ranged LRV to URV: per\n"
    "point the % of span, the temperature, the signal to simulate (E(t) - E(Tr)\n"
    "or R(t), as the window shows it) and the current expected, 4 + 16 p mA.\n"
    "With --measured, the error in % of span; with --limit, pass or FAIL per\n"
    "row and overall. A current at or below 3.6 mA or at or above 21.0 mA is a\n"
    "failure signal, one below 3.8 or above 20.5 mA out of the measuring range\n"
    "(NAMUR NE 43): the row says so and fails.",
    kOptions,
    1,
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too), or the name of a calibrated sensor of the\n"
    "        sensors file (any case): its curve gives the signal, to the\n"
    "        profile's resolution; or a curve (pt392 ... cu10, R0 by --r0).\n"
    "        With --wires, the signal is what the meter reads through the leads\n"
    "\n"
    "Exit status: 0 when every row passes (or no limit was given and no\n"
    "current is a NAMUR signal), 1 when any row fails, 2 for a usage error or\n"
    "a check that cannot be made (the span, a point, a current), 3 when\n"
    "writing the output failed.\n",
    Run,
};

}  // namespace quelvarin
