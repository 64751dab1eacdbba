// Resistance thermometers on other curves (pt392 … cu10) and lead-wire
// resistance on the command line: --r0, --wires, --lead, --leads, and
// convert and table on a curve.
#pragma once

#include <optional>

#include "cli/commands.h"
#include "curves/lead_wires.h"
#include "curves/rtd_curves.h"

namespace quelvarin {

inline constexpr OptionSpec kR0Option{"--r0", "R",
                                      "R0 of a curve sensor (pt392 ... cu10), ohms at 0 C\n(default: its usual one; "
                                      "see the curves command)"};
inline constexpr OptionSpec kWiresOption{
    "--wires", "2|3|4",
    "how a resistance thermometer is connected: a 2-wire meter\nreads both leads with the element, a 3-wire one "
    "their\nmismatch (R1 - R2), a 4-wire one none; 2 and 3 need\n--lead or --leads. Uncorrected, 1 ohm of lead on "
    "a\n2-wire PT-100 reads about 2.6 C high"};
inline constexpr OptionSpec kLeadOption{"--lead", "R", "each lead's resistance, ohms (equal leads)"};
inline constexpr OptionSpec kLeadsOption{"--leads", "R1,R2", "the two current-carrying leads' resistances, ohms"};

// The connection --wires, --lead and --leads give, or none without --wires.
// Throws UsageError.
std::optional<LeadWires> LeadWiresOf(const ParsedArgs& a);

// R0 for curve `id`: --r0, or its usual one. Throws UsageError.
double R0Of(const ParsedArgs& a, RtdCurveId id);

// Refuses --r0 for a sensor that is no curve (`name` as messages name it).
void RefuseR0(const ParsedArgs& a, const std::string& name);

// convert MODE SENSOR on a curve, or on any resistance sensor with --wires.
int ConvertOnCurve(const ParsedArgs& a, Streams& io);
// table SENSOR for a curve.
int TableOfRtdCurve(const ParsedArgs& a, Streams& io);

}  // namespace quelvarin
