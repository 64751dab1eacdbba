#include "loop/loop_check.h"

#include <cmath>

#include "explain/why_error.h"
#include "loop/figures.h"
#include "values/exact_figure.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// NAMUR NE 43 limits, mA.
constexpr double kFailureLow = 3.6;
constexpr double kMeasuringLow = 3.8;
constexpr double kMeasuringHigh = 20.5;
constexpr double kFailureHigh = 21.0;

constexpr std::string_view kFailureSignal = "FAIL: failure signal (NAMUR NE 43)";
constexpr std::string_view kOutOfRange = "FAIL: out of measuring range (NAMUR NE 43)";

std::string WithUnit(double value, TemperatureUnit unit) {
    return GivenText(value) + " " + std::string(UnitSymbol(unit));
}

// A measured current as shown: three decimals, like the expected one, unless
// it was typed with more.
std::string CurrentText(double milliamps) {
    const auto three = RoundHalfEven(milliamps, 3);
    return three && *three == milliamps ? FixedText(milliamps, 3) : GivenText(milliamps);
}

// 4 + 16·p/100 mA, exactly.
Exact ExactExpected(double percent) {
    return mpq_class(mpq_class(kLoopLowMilliamps) + mpq_class(kLoopSpanMilliamps) * DecimalOf(percent) / 100);
}

std::string CsvField(const std::string& cell) {
    if (cell.find_first_of(",\"\n\r") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void PutLine(std::string& out, const std::vector<std::string>& cells, char separator) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += separator;
        out += separator == ',' ? CsvField(cells[i]) : cells[i];
    }
    out += '\n';
}

}  // namespace

LoopSignal CurveSignal(const Curve& curve, const Units& units, double junction) {
    return [&curve, units, junction](double temperature) -> SignalFigure {
        const double value = Reading(curve, ToCelsius(temperature, units.temperature), junction);
        if (!std::isfinite(value)) {
            return {std::nullopt,
                    WithUnit(temperature, units.temperature) + " lies outside " + RangeText(curve, units.temperature)};
        }
        const bool millivolts = curve.quantity() == Quantity::Emf && units.emf == EmfScale::Millivolt;
        const int decimals = curve.resolution().valueDecimals + (millivolts ? 3 : 0);
        const double figure = millivolts ? value / 1000.0 : value;
        // Every figure at the resolution, zeros kept: 0.0000 Ω, not 0.
        return {FixedText(figure, decimals,
                          [&]() -> Exact {
                              const mpq_class celsius = *CelsiusFrom(DecimalOf(temperature), units.temperature);
                              Exact e =
                                  ExactReading(curve, ToCelsius(temperature, units.temperature), celsius, junction);
                              if (!e || !millivolts) return e;
                              return mpq_class(*e / 1000);
                          }),
                ""};
    };
}

CurrentState Ne43State(double milliamps) {
    if (milliamps <= kFailureLow || milliamps >= kFailureHigh) return CurrentState::FailureSignal;
    if (milliamps < kMeasuringLow || milliamps > kMeasuringHigh) return CurrentState::OutOfMeasuringRange;
    return CurrentState::Reading;
}

LoopCheck::Planned LoopCheck::Plan(const LoopSetup& setup, const LoopSignal& signal) {
    const Curve& curve = *setup.curve;
    const TemperatureUnit unit = setup.units.temperature;
    if (!(setup.lrv < setup.urv)) {
        return {std::nullopt, "the span is empty: LRV " + WithUnit(setup.lrv, unit) + " must lie below URV " +
                                  WithUnit(setup.urv, unit)};
    }
    if (!CelsiusInRange(setup.lrv, unit, curve.range()) || !CelsiusInRange(setup.urv, unit, curve.range())) {
        return {std::nullopt, "the span " + GivenText(setup.lrv) + " to " + WithUnit(setup.urv, unit) +
                                  " reaches outside " + RangeText(curve, unit)};
    }
    if (setup.points.empty()) return {std::nullopt, "no points to check"};
    for (double p : setup.points) {
        if (!(p >= 0.0 && p <= 100.0)) {
            return {std::nullopt, "point " + GivenText(p) + " % lies outside 0 to 100 % of the span"};
        }
    }
    if (curve.quantity() == Quantity::Emf && !std::isfinite(curve.Value(setup.junction))) {
        return {std::nullopt, "the reference junction " + WithUnit(FromCelsius(setup.junction, unit), unit) +
                                  " lies outside " + RangeText(curve, unit)};
    }

    LoopCheck check(setup);
    check.rows_.reserve(setup.points.size());
    for (double p : setup.points) {
        LoopRow row;
        row.percent = p;
        row.percentText = GivenText(p);
        const double t = setup.lrv + (setup.urv - setup.lrv) * p / 100.0;
        row.temperature = RoundFigure(t, 2, [&]() -> Exact {
                              const mpq_class lrv = DecimalOf(setup.lrv);
                              return mpq_class(lrv + (DecimalOf(setup.urv) - lrv) * DecimalOf(p) / 100);
                          }).value_or(t);
        if (row.temperature == 0.0) row.temperature = 0.0;
        row.temperatureText = FixedText(row.temperature, 2);
        const SignalFigure figure = signal(row.temperature);
        if (!figure.text) {
            return {std::nullopt, "at " + row.percentText + " % (" + row.temperatureText + " " +
                                      std::string(UnitSymbol(unit)) + "): " + figure.problem};
        }
        row.signalText = *figure.text;
        row.expected = kLoopLowMilliamps + kLoopSpanMilliamps * p / 100.0;
        row.expectedText = FixedText(row.expected, 3, [p] { return ExactExpected(p); });
        check.rows_.push_back(std::move(row));
    }
    return {std::move(check), ""};
}

void LoopCheck::SetLimit(std::optional<double> percent) {
    limit_ = percent;
    for (LoopRow& row : rows_) Assess(row);
}

void LoopCheck::SetMeasured(std::size_t row, std::string_view text) {
    LoopRow& r = rows_.at(row);
    const std::string_view typed = Trim(text);
    r.measured = typed.empty() ? std::nullopt : ParseTypedNumber(typed);
    r.measuredText = r.measured ? CurrentText(*r.measured) : std::string(typed);
    r.state = typed.empty() ? CurrentState::Empty : r.measured ? Ne43State(*r.measured) : CurrentState::NotANumber;
    Assess(r);
}

void LoopCheck::Assess(LoopRow& row) const {
    row.error.reset();
    row.errorText.clear();
    row.verdict = Verdict::None;
    row.resultText.clear();
    switch (row.state) {
        case CurrentState::Empty: return;
        case CurrentState::NotANumber: row.resultText = QuoteValue(row.measuredText) + " is not a number"; return;
        case CurrentState::FailureSignal:
            row.verdict = Verdict::Fail;
            row.resultText = kFailureSignal;
            return;
        case CurrentState::OutOfMeasuringRange:
            row.verdict = Verdict::Fail;
            row.resultText = kOutOfRange;
            return;
        case CurrentState::Reading: break;
    }
    const double error = (*row.measured - row.expected) / kLoopSpanMilliamps * 100.0;
    // The verdict below judges this figure, so it is the exact error's.
    row.error = RoundFigure(error, 2, [&]() -> Exact {
                    return mpq_class((DecimalOf(*row.measured) - *ExactExpected(row.percent)) /
                                     mpq_class(kLoopSpanMilliamps) * 100);
                }).value_or(error);
    row.errorText = FixedText(*row.error, 2);
    if (!limit_) return;
    // Judged on the figure shown, so a row never shows 0.25 and fails ±0.25.
    row.verdict = std::fabs(*row.error) <= *limit_ ? Verdict::Pass : Verdict::Fail;
    row.resultText = row.verdict == Verdict::Pass ? "pass" : "FAIL";
}

LoopOverall LoopCheck::Overall() const {
    LoopOverall o;
    for (const LoopRow& row : rows_) {
        if (row.state == CurrentState::Reading || row.state == CurrentState::OutOfMeasuringRange ||
            row.state == CurrentState::FailureSignal) {
            ++o.measured;
        }
        if (row.verdict == Verdict::Fail) ++o.failed;
    }
    const std::string of = " of " + std::to_string(rows_.size()) + " rows";
    if (o.failed > 0) {
        o.verdict = Verdict::Fail;
        o.text = "FAIL: " + std::to_string(o.failed) + of;
    } else if (o.measured == 0) {
        o.text = "";
    } else if (o.measured < rows_.size()) {
        o.text = "incomplete: " + std::to_string(o.measured) + of + " measured";
    } else if (!limit_) {
        o.text = "not judged: no limit";
    } else {
        o.verdict = Verdict::Pass;
        o.text = "pass";
    }
    return o;
}

std::vector<std::string> LoopCheck::Headings() const {
    const std::string_view valueUnit = ValueUnit(curve(), setup_.units.emf);
    return {"Point (%)",
            "Temperature (" + std::string(UnitSymbol(setup_.units.temperature)) + ")",
            valueUnit.empty() ? std::string("Signal") : "Signal (" + std::string(valueUnit) + ")",
            "Expected (mA)",
            "Measured (mA)",
            "Error (% of span)",
            "Result"};
}

std::vector<std::string> LoopCheck::Cells(const LoopRow& row) {
    return {row.percentText,  row.temperatureText, row.signalText, row.expectedText,
            row.measuredText, row.errorText,       row.resultText};
}

PointList ParsePoints(std::string_view text) {
    PointList list;
    std::size_t n = 0;
    for (std::size_t at = 0; at <= text.size(); ++n) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = Trim(text.substr(at, comma - at));
        at = comma + 1;
        const auto p = TextToNumber(item);
        if (!p) {
            const std::string which = "point " + std::to_string(n + 1);
            return {{}, item.empty() ? which + " is empty" : which + " " + QuoteValue(item) + " is not a number"};
        }
        if (!(*p >= 0.0 && *p <= 100.0)) {
            return {{}, "point " + GivenText(*p) + " % lies outside 0 to 100 % of the span"};
        }
        list.points.push_back(*p == 0.0 ? 0.0 : *p);
    }
    return list;
}

LimitEntry ParseLimit(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty()) return {};
    const std::string_view typed = s;
    for (std::string_view plusMinus : {std::string_view("\u00B1"), std::string_view("+-")}) {
        if (s.starts_with(plusMinus)) s.remove_prefix(plusMinus.size());
    }
    if (s.ends_with('%')) s.remove_suffix(1);
    const auto limit = ParseTypedNumber(s);
    if (!limit) return {std::nullopt, "the limit " + QuoteValue(typed) + " is not a number"};
    if (*limit < 0.0) return {std::nullopt, "the limit must be 0 % of span or more"};
    return {*limit == 0.0 ? 0.0 : *limit, ""};
}

std::string LoopTableText(const LoopCheck& check, char separator) {
    std::string out;
    const std::vector<std::string> headings = check.Headings();
    PutLine(out, headings, separator);
    for (const LoopRow& row : check.rows()) PutLine(out, LoopCheck::Cells(row), separator);
    const LoopOverall overall = check.Overall();
    if (overall.measured > 0) {
        std::vector<std::string> cells(headings.size());
        cells.front() = "Overall";
        cells.back() = overall.text;
        PutLine(out, cells, separator);
    }
    return out;
}

std::vector<std::string> LoopRecordHeader(const LoopCheck& check, const LoopRecordFields& fields) {
    const LoopSetup& s = check.setup();
    const TemperatureUnit unit = s.units.temperature;
    std::vector<std::string> lines = {
        "Loop check",
        "Tag: " + fields.tag,
        "Date: " + fields.date,
        "Sensor: " + check.curve().name(),
        "Span: " + GivenText(s.lrv) + " to " + WithUnit(s.urv, unit) + " = 4 to 20 mA",
    };
    if (check.curve().quantity() == Quantity::Emf) {
        lines.push_back(
            "Reference junction: " + GivenText(RoundHalfEven(FromCelsius(s.junction, unit), 2).value_or(0)) + " " +
            std::string(UnitSymbol(unit)));
    }
    lines.push_back(check.limit() ? "Limit: \u00B1" + GivenText(*check.limit()) + " % of span" : "Limit: none");
    if (!fields.notes.empty()) lines.push_back("Notes: " + fields.notes);
    return lines;
}

}  // namespace quelvarin
