#include "window/resistance_fields.h"

#include <utility>

#include "explain/why_error.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// A resistance as typed into a field: "," or "." as the decimal point.
std::optional<double> OhmsOfText(std::string_view text) {
    std::string s(Trim(text));
    if (const auto comma = s.find(',');
        comma != std::string::npos && s.find(',', comma + 1) == std::string::npos && s.find('.') == std::string::npos) {
        s[comma] = '.';
    }
    return TextToNumber(s);
}

}  // namespace

R0Entry ParseR0(std::string_view text, RtdCurveId id) {
    if (Trim(text).empty()) return {InfoOf(id).defaultR0, ""};
    const auto r0 = OhmsOfText(text);
    if (!r0) return {std::nullopt, "R0 must be a resistance in ohms, not " + QuoteValue(Trim(text))};
    if (auto problem = R0Problem(*r0)) return {std::nullopt, std::move(*problem)};
    return {*r0, ""};
}

LeadWiresEntry ParseLeadWires(int wires, std::string_view r1Text, std::string_view r2Text) {
    LeadWires leads;
    leads.wires = wires;
    if (wires == 4) return {leads, ""};
    if (wires != 2 && wires != 3) return {std::nullopt, *LeadProblem(leads)};
    if (Trim(r1Text).empty()) {
        return {std::nullopt, "a " + std::to_string(wires) +
                                  "-wire connection needs its leads' resistance: enter R1, and R2 where they differ"};
    }
    const auto r1 = OhmsOfText(r1Text);
    if (!r1) return {std::nullopt, "lead R1 must be a resistance in ohms, not " + QuoteValue(Trim(r1Text))};
    leads.r1 = leads.r2 = *r1;
    if (!Trim(r2Text).empty()) {
        const auto r2 = OhmsOfText(r2Text);
        if (!r2) return {std::nullopt, "lead R2 must be a resistance in ohms, not " + QuoteValue(Trim(r2Text))};
        leads.r2 = *r2;
    }
    if (auto problem = LeadProblem(leads)) return {std::nullopt, std::move(*problem)};
    return {leads, ""};
}

}  // namespace quelvarin
