// convert MODE SENSOR [VALUE...]: each value (or each line of standard input)
// through the window model, one result a line.
#include "cli/commands.h"
#include "cli/drive.h"
#include "cli/profiles_cli.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kOptions[] = {kUnitOption,  kEmfUnitOption, kRefJunctionOption, kMethodOption,
                                   kQuietOption, kSensorsOption, kEndOfOptions};

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.size() < 2) throw UsageError{"convert needs MODE and SENSOR"};
    if (IsProfileName(a.positional[1])) return ConvertWithProfile(a, io);
    FrmTemp w;
    Select(w, a.positional[0], a.positional[1]);
    ApplyOptions(w, a);

    Converter converter(w, io.out, io.err, a.has(kQuietOption.name));
    if (!a.values.empty()) {
        std::size_t n = 0;
        for (std::string_view v : a.values) converter.Convert(v, false, "value", ++n);
    } else {
        LineReader lines(io.in, io.out, io.err);
        std::size_t n = 0;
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
    "name of a calibrated sensor of the sensors file (any case).",
    kOptions,
    2,
    "MODE:   mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms; for an ITS-90\n"
    "        sensor also w-to-temp temp-to-w\n"
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too)\n",
    Run,
};

}  // namespace quelvarin
