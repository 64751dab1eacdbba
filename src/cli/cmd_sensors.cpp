// sensors: the profiles of the sensors file, one a line (name, kind, range,
// certificate), after checking the whole file.
#include "cli/commands.h"
#include "cli/profiles_cli.h"
#include "explain/why_error.h"
#include "profiles/profile_table.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kOptions[] = {kSensorsOption};

int Run(const ParsedArgs& a, Streams& io) {
    if (!a.values.empty()) throw UsageError{"sensors takes no arguments, not " + QuoteValue(a.values[0])};
    const auto file = LoadSensors(a, io);
    if (!file) return kExitUsage;
    for (const Profile& p : file->profiles) {
        const TemperatureRange r = EffectiveRange(p);
        io.out.put(EscapeText(p.name));
        io.out.put('\t');
        io.out.put(KindName(KindOf(p)));
        io.out.put('\t');
        io.out.put(NumberToText(r.lowest) + " to " + NumberToText(r.highest) + " \u00B0C");
        io.out.put('\t');
        io.out.put(EscapeText(OneLine(p.certificate)));
        io.out.put('\n');
        // Said beside the listing, whose lines stay one a profile.
        for (const std::string& note : ProfileNotes(p)) {
            io.err.put("quelvarin-cli: note: " + EscapeText(p.name) + ": " + note + "\n");
        }
    }
    return kExitOk;
}

}  // namespace

const Command kSensorsCommand{
    "sensors",
    "sensors [--sensors FILE]",
    "Check the sensors file and list its calibrated sensors, one a line:\n"
    "name, kind, range and certificate, separated by tabs. A file with\n"
    "problems gives each with its line and column, and status 2. Where two\n"
    "ITS-90 sub-ranges do not meet, a note on standard error gives the step.",
    kOptions,
    0,
    "Exit status: 0 when the file has no problem (a missing default file holds\n"
    "no sensors), 2 for a usage error or a file with problems, 3 when the file\n"
    "cannot be read or writing the output failed.\n",
    Run,
};

}  // namespace quelvarin
