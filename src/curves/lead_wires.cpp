#include "curves/lead_wires.h"

#include <cmath>

#include "curves/curve_text.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

class LeadCurve final : public Curve {
public:
    LeadCurve(const Curve& inner, const LeadWires& leads) : inner_(inner), leads_(leads), offset_(LeadOffset(leads)) {}

    std::string name() const override { return inner_.name(); }
    Quantity quantity() const override { return inner_.quantity(); }
    TemperatureRange range() const override { return inner_.range(); }
    Resolution resolution() const override { return inner_.resolution(); }
    bool EndsTakeHalfUnit() const override { return inner_.EndsTakeHalfUnit(); }
    double Value(double celsius) const override { return inner_.Value(celsius) + offset_; }
    double Slope(double celsius) const override { return inner_.Slope(celsius); }
    CurveInverse Temperature(double value) const override { return inner_.Temperature(value - offset_); }
    // R_t + r1 + r2 (or r1 - r2) for the leads' decimals as given.
    Exact ExactValue(double celsius, const mpq_class& t) const override {
        Exact element = inner_.ExactValue(celsius, t);
        if (!element) return std::nullopt;
        switch (leads_.wires) {
            case 2: return mpq_class(*element + DecimalOf(leads_.r1) + DecimalOf(leads_.r2));
            case 3: return mpq_class(*element + DecimalOf(leads_.r1) - DecimalOf(leads_.r2));
            default: break;
        }
        return element;
    }
    Exact ExactSlope(double celsius, const mpq_class& t) const override { return inner_.ExactSlope(celsius, t); }

private:
    const Curve& inner_;
    LeadWires leads_;
    double offset_;
};

}  // namespace

double LeadOffset(const LeadWires& leads) {
    switch (leads.wires) {
        case 2: return leads.r1 + leads.r2;
        case 3: return leads.r1 - leads.r2;
        default: break;
    }
    return 0.0;
}

std::optional<std::string> LeadProblem(const LeadWires& leads) {
    if (leads.wires != 2 && leads.wires != 3 && leads.wires != 4) {
        return "a connection has 2, 3 or 4 wires, not " + std::to_string(leads.wires);
    }
    for (double r : {leads.r1, leads.r2}) {
        if (!std::isfinite(r) || r < 0.0) return "a lead's resistance must be 0 ohms or more, not " + NumberToText(r);
    }
    if (leads.wires == 4 && (leads.r1 != 0.0 || leads.r2 != 0.0)) {
        return "a 4-wire connection takes no lead resistance: the meter reads none of it";
    }
    return std::nullopt;
}

std::string LeadWiresText(const LeadWires& leads) {
    std::string s = std::to_string(leads.wires) + "-wire";
    if (leads.wires == 4) return s;
    if (leads.r1 == leads.r2) return s + ", " + FixedText(leads.r1, 2) + " \u03A9 per lead";
    return s + ", leads " + FixedText(leads.r1, 2) + " \u03A9 and " + FixedText(leads.r2, 2) + " \u03A9";
}

std::unique_ptr<Curve> ThroughLeads(const Curve& curve, const LeadWires& leads) {
    return std::make_unique<LeadCurve>(curve, leads);
}

}  // namespace quelvarin
