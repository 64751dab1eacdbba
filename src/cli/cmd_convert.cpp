// convert MODE SENSOR [VALUE...]: each value (or each line of standard input)
// through the window model, one result a line.
#include "cli/commands.h"
#include "cli/drive.h"
#include "cli/profiles_cli.h"
#include "cli/rtd_cli.h"
#include "explain/why_error.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kOptions[] = {kUnitOption,  kEmfUnitOption, kRefJunctionOption, kMethodOption,
                                   kQuietOption, kSensorsOption, kR0Option,          kWiresOption,
                                   kLeadOption,  kLeadsOption,   kEndOfOptions};

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.size() < 2) throw UsageError{"convert needs MODE and SENSOR"};
    if (RtdCurveFromName(a.positional[1]) || a.has(kWiresOption.name)) return ConvertOnCurve(a, io);
    if (a.has(kLeadOption.name) || a.has(kLeadsOption.name)) LeadWiresOf(a);  // says what is missing
    if (IsProfileName(a.positional[1])) {
        RefuseR0(a, QuoteValue(a.positional[1]));
        return ConvertWithProfile(a, io);
    }
    RefuseR0(a, QuoteValue(a.positional[1]));
    FrmTemp w;
    Select(w, a.positional[0], a.positional[1]);
    ApplyOptions(w, a);

    Converter converter(w, io.out, io.err, a.has(kQuietOption.name));
    if (!a.values.empty()) {
        long long n = 0;
        for (std::string_view v : a.values) converter.Convert(v, false, "value", ++n);
    } else {
        LineReader lines(io.in, io.out, io.err);
        long long n = 0;
        while (const auto line = lines.Next()) converter.Convert(line->text, line->cut, "line", ++n);
    }
    return converter.allConverted() ? kExitOk : kExitError;
}

}  // namespace

const Command kConvertCommand{
    "convert",
    "convert [OPTIONS] MODE SENSOR [OPTIONS] [--] [VALUE...]",
    "Convert each VALUE (or each line of standard input when no VALUE is\n"
    "given) and print the result, one line per value. SENSOR may be the\n"
    "name of a calibrated sensor of the sensors file (any case), or a\n"
    "curve (pt392 ... cu10) at any R0. With --wires, the resistance is what\n"
    "the meter reads through the leads: temp-to-ohms adds them, ohms-to-temp\n"
    "takes them off, solving the equation exactly.",
    kOptions,
    2,
    "MODE:   mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms; for an ITS-90\n"
    "        sensor also w-to-temp temp-to-w\n"
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too),\n"
    "        or a curve: pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120\n"
    "        ni-tk5000 cu-gost cu10 (any case; R0 by --r0, see the curves command)\n"
    "Lead wires: a 2-wire reading holds both leads, R_t = R_m - (R1 + R2); a\n"
    "3-wire one their mismatch, R_t = R_m - (R1 - R2); a 4-wire one none.\n"
    "Uncorrected, 1 ohm of lead costs about 2.6 C on a PT-100, 0.26 C on a\n"
    "PT-1000, 1.4 C on a Ni120 and 26 C on a Cu10.\n",
    Run,
};

}  // namespace quelvarin
