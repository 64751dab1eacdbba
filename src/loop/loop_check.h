// A loop check: a transmitter ranged LRV to URV is fed the signal of points
// along its span (in % of it), and the current it sends is compared with
// 4-20 mA. The table, its judgement and its record are decided here; the
// command line prints them and the Loop Check window shows them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "curves/curve.h"
#include "values/units.h"

namespace quelvarin {

// The figure of the signal to simulate at a temperature in the check's unit
// (to two decimals), or why there is none.
struct SignalFigure {
    std::optional<std::string> text;
    std::string problem;
};
using LoopSignal = std::function<SignalFigure(double temperature)>;

// The curve's own figure: E(t) - E(Tr) or R(t), rounded half to even to the
// curve's resolution (µV, three more decimals in mV). The built-in sensors
// take the main window's figure instead (window/loop_signal.h).
LoopSignal CurveSignal(const Curve& curve, const Units& units, double junction);

inline constexpr double kLoopLowMilliamps = 4.0;
inline constexpr double kLoopSpanMilliamps = 16.0;

struct LoopSetup {
    const Curve* curve = nullptr;
    Units units;
    double junction = 0.0;  // °C, thermocouples only
    double lrv = 0.0;       // in units.temperature
    double urv = 0.0;
    std::vector<double> points{0.0, 25.0, 50.0, 75.0, 100.0};  // % of span, in the order checked
};

// What a current says by NAMUR NE 43: 3.8 to 20.5 mA carries a reading;
// above 3.6 and below 3.8 mA, or above 20.5 and below 21.0 mA, the
// transmitter is out of its measuring range; at or below 3.6 mA or at or
// above 21.0 mA it signals a failure. Neither of the last two is a reading.
enum class CurrentState { Empty, NotANumber, Reading, OutOfMeasuringRange, FailureSignal };
CurrentState Ne43State(double milliamps);

enum class Verdict { None, Pass, Fail };

struct LoopRow {
    double percent = 0.0;
    double temperature = 0.0;  // in the check's unit, rounded to two decimals
    double expected = 0.0;     // mA, 4 + 16·p/100, unrounded
    std::string percentText;
    std::string temperatureText;
    std::string signalText;
    std::string expectedText;  // three decimals
    // From the measured current, once one is entered.
    std::string measuredText;
    std::optional<double> measured;
    CurrentState state = CurrentState::Empty;
    std::optional<double> error;  // % of span, rounded half to even to two decimals
    std::string errorText;
    Verdict verdict = Verdict::None;
    std::string resultText;  // "pass", "FAIL", "FAIL: failure signal (NAMUR NE 43)", ...
};

struct LoopOverall {
    Verdict verdict = Verdict::None;
    std::size_t measured = 0;  // rows with a current (a reading or a NAMUR signal)
    std::size_t failed = 0;
    std::string text;  // "pass", "FAIL: 2 of 9 rows", "incomplete: 3 of 5 rows measured", ...
};

class LoopCheck {
public:
    // The check of `setup`, its rows planned, or why there is none: LRV not
    // below URV, a span outside the curve's range, no points or one outside
    // 0-100 %, a reference junction outside the range, a point without a signal.
    struct Planned;
    static Planned Plan(const LoopSetup& setup, const LoopSignal& signal);

    const LoopSetup& setup() const { return setup_; }
    const Curve& curve() const { return *setup_.curve; }
    const std::vector<LoopRow>& rows() const { return rows_; }

    // The limit in ± % of span; none leaves every reading unjudged.
    void SetLimit(std::optional<double> percent);
    std::optional<double> limit() const { return limit_; }

    // The current measured at a row, as typed ("" clears it); the row's
    // error and verdict follow at once.
    void SetMeasured(std::size_t row, std::string_view text);

    LoopOverall Overall() const;

    // The table's column headings and a row's cells, as printed and shown.
    std::vector<std::string> Headings() const;
    static std::vector<std::string> Cells(const LoopRow& row);

private:
    explicit LoopCheck(const LoopSetup& setup) : setup_(setup) {}
    void Assess(LoopRow& row) const;

    LoopSetup setup_;
    std::vector<LoopRow> rows_;
    std::optional<double> limit_;
};

struct LoopCheck::Planned {
    std::optional<LoopCheck> check;
    std::string problem;
};

// Points as typed: numbers separated by commas ("0,25,50,75,100"), each 0 to
// 100. Either the list or why not.
struct PointList {
    std::vector<double> points;
    std::string problem;
};
PointList ParsePoints(std::string_view text);

// A limit as typed: "0.25", "±0.25" or "0.25 %"; "" is no limit. A negative
// or non-numeric limit is refused.
struct LimitEntry {
    std::optional<double> percent;
    std::string problem;
};
LimitEntry ParseLimit(std::string_view text);

// The table as text: the headings, one line per row, and, once any current
// is measured, an "Overall" line; fields separated by a tab or a comma (CSV
// fields quoted where they hold a comma or a quote).
std::string LoopTableText(const LoopCheck& check, char separator);

// The header of the one-page record.
struct LoopRecordFields {
    std::string tag;
    std::string date;
    std::string notes;
};
std::vector<std::string> LoopRecordHeader(const LoopCheck& check, const LoopRecordFields& fields);

}  // namespace quelvarin
