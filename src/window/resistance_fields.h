// The fields a resistance conversion takes besides its entry: a curve's R0
// and the lead wires, typed as a technician types them ("," or "." as the
// decimal point). The main window and Calibrated Sensors share them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "curves/lead_wires.h"
#include "curves/rtd_curves.h"

namespace quelvarin {

// The R0 field's text for curve `id`: its R0 in ohms ("," or "." as the
// decimal point; empty for the curve's usual R0), or why it is none.
struct R0Entry {
    std::optional<double> ohms;
    std::string problem;
};
R0Entry ParseR0(std::string_view text, RtdCurveId id);

// The lead-wire fields: the connection, or why they give none. 4 wires take
// no lead (the fields are ignored); 2 and 3 need R1, and R2 empty means
// equal leads.
struct LeadWiresEntry {
    std::optional<LeadWires> leads;
    std::string problem;
};
LeadWiresEntry ParseLeadWires(int wires, std::string_view r1Text, std::string_view r2Text);

}  // namespace quelvarin
