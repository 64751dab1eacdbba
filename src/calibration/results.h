// The results of a calibration run, per set point and sensor under test:
// the reference temperature, the UUT's temperature and error, the
// uncertainty budget of the error (GUM), the limit and the verdict under the
// run's decision rule (ILAC-G8). Figures become text once, here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calibration/run.h"

namespace quelvarin {

enum class CellVerdict { Pass, ConditionalPass, ConditionalFail, Fail, Error };

// "pass", "conditional pass", "conditional fail", "fail", "Error".
std::string_view VerdictName(CellVerdict verdict);

// One line of a budget: a standard uncertainty of the error in °C, as
// value / divisor × sensitivity.
struct BudgetLine {
    std::string component;  // "reference calibration", ..., "reference junction"
    std::string value;      // as given or measured
    std::string unit;       // of the value: "°C", "Ω", "uV", ...
    std::string divisor;
    std::string sensitivity;   // °C per unit of the value
    std::string contribution;  // °C, two significant digits; "none: one reading" for a lone reading
    double celsius = 0.0;      // the contribution, unrounded
};

struct CalibrationCell {
    std::size_t uut = 0;    // index in Run::uuts
    std::size_t point = 0;  // index in Run::points
    double setpoint = 0.0;  // °C
    Phase phase = Phase::AsFound;

    // Unrounded, °C (the mean in the readings' unit); none where not reached.
    std::optional<double> tRef, mean, tUut, error, uc, expanded, limit;
    std::size_t nRef = 0, nUut = 0;

    std::vector<BudgetLine> budget;

    // As shown, in the results' unit.
    std::string setpointText, tRefText, meanText, tUutText, errorText, expandedText, limitText;
    std::string ucText;     // °C
    std::string ratioText;  // L/U
    CellVerdict verdict = CellVerdict::Error;
    std::string reason;              // why "Error"
    std::vector<std::string> notes;  // "UUT repeatability: one reading, no repeatability term"
};

struct UutOverall {
    std::size_t uut = 0;
    CellVerdict verdict = CellVerdict::Pass;  // the worst of its cells
};

struct CalibrationResults {
    TemperatureUnit unit = TemperatureUnit::Celsius;
    DecisionRule rule = DecisionRule::Simple;
    double coverage = 2.0;
    // Per UUT in the run's order; within one, the set points in the order
    // they first appear, each one's as-found before its as-left.
    std::vector<CalibrationCell> cells;
    std::vector<UutOverall> overall;
    bool allPass() const;  // a conditional pass counts as a pass
};

// Every cell of a run whose sensors are resolved. A cell that cannot be
// computed (no readings, a mean outside the curve's range, no tolerance at
// t_ref) is "Error" with the reason; the others are computed all the same.
CalibrationResults Calibrate(const Run& run, TemperatureUnit unit);

// The verdict of an error against a limit and an expanded uncertainty as
// shown (decimal text, any number of decimals), decided exactly on those
// decimals.
CellVerdict Decide(DecisionRule rule, std::string_view error, std::string_view expanded, std::string_view limit);

// The results table: a heading line, one line per cell (setpoint, phase,
// t_ref, UUT, mean reading, t_uut, e, U, L, verdict), then one "Overall"
// line per UUT; fields separated by `separator` (tab or comma).
std::string ResultsText(const Run& run, const CalibrationResults& results, char separator);

// Each cell's budget after a heading line naming it: component, value,
// unit, divisor, sensitivity and contribution (°C), then u_c, U and L/U.
std::string BudgetText(const Run& run, const CalibrationResults& results, char separator);

}  // namespace quelvarin
