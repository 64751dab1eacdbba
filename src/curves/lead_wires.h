// Lead-wire resistance between a resistance thermometer and its meter.
// A 2-wire meter reads both leads with the element, R_m = R_t + r1 + r2; a
// 3-wire meter (lead-subtracting, or a bridge at balance) only their
// mismatch, R_m = R_t + (r1 − r2); a 4-wire meter none of them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "curves/curve.h"

namespace quelvarin {

struct LeadWires {
    int wires = 4;    // 2, 3 or 4
    double r1 = 0.0;  // Ω, the lead to one end of the element
    double r2 = 0.0;  // Ω, the lead to the other end (3-wire: the one the meter subtracts)
    bool operator==(const LeadWires&) const = default;
};

// What the leads add to the element's resistance in the meter's reading.
double LeadOffset(const LeadWires& leads);

// Why the leads cannot serve, or none: 2, 3 or 4 wires; leads finite and
// not negative; none given for 4 wires.
std::optional<std::string> LeadProblem(const LeadWires& leads);

// For the status line: "2-wire, 0.40 Ω per lead", "3-wire, leads 0.40 Ω
// and 0.35 Ω", "4-wire". Lead resistances to two decimals.
std::string LeadWiresText(const LeadWires& leads);

// `curve` (a resistance curve, which must outlive the result) as the meter
// reads it through the leads: Value adds LeadOffset, Temperature takes it
// off first; range, slope and figures are the curve's own.
std::unique_ptr<Curve> ThroughLeads(const Curve& curve, const LeadWires& leads);

}  // namespace quelvarin
