// The Loop Check window as a model, free of any toolkit: the fields as typed,
// the check they make (or why they make none), the measured currents and the
// record's header fields. A view shows what this holds and forwards each edit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loop/loop_check.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

class LoopForm {
public:
    // Opens on `sensor` in the main window's units and reference junction,
    // with a span of 0 to 100 degrees and the five default points.
    LoopForm(SensorType sensor, const Units& units, double junctionCelsius);

    void SetSensor(SensorType sensor);
    void SetLrv(std::string_view text);
    void SetUrv(std::string_view text);
    // In the window's unit, as the reference-junction dialog takes it.
    void SetJunction(std::string_view text);
    void SetPoints(std::string_view text);
    void SetLimit(std::string_view text);
    // The current measured at a row as typed; kept by row when the rows are
    // planned again (also past the rows of a shorter list of points).
    void SetMeasured(std::size_t row, std::string_view text);

    SensorType sensor() const { return sensor_; }
    const Units& units() const { return units_; }
    bool junctionApplies() const { return IsThermocouple(sensor_); }
    const std::string& lrv() const { return lrv_; }
    const std::string& urv() const { return urv_; }
    const std::string& junction() const { return junction_; }
    const std::string& points() const { return points_; }
    const std::string& limit() const { return limit_; }
    const std::vector<std::string>& measured() const { return measured_; }

    // The check, or none while the fields make none; then `problem` says why
    // ("URV 'x' is not a number", "the span is empty: ...").
    const std::optional<LoopCheck>& check() const { return check_; }
    const std::string& problem() const { return problem_; }
    // "Overall: pass", "Overall: FAIL: 2 of 5 rows", ...; "" before any current.
    std::string overallLine() const;

    LoopRecordFields record;

    // What "Save as CSV" writes: the table as `quelvarin-cli loop --format csv`
    // prints it for the same check.
    std::string CsvText() const;

    // Whether a current, tag or notes typed here is not yet in a saved or
    // printed record: closing then asks first.
    bool unsaved() const;
    // The record as it stands went to a file or the printer.
    void MarkSaved();
    // The name Save offers: "TAG-DATE.csv" ("loop-check-DATE.csv" without a
    // tag), with what a file name cannot hold made a dash.
    std::string SuggestedFileName(std::string_view extension) const;

private:
    void Replan();

    SensorType sensor_;
    Units units_;
    std::string lrv_ = "0";
    std::string urv_ = "100";
    std::string junction_;
    std::string points_ = "0,25,50,75,100";
    std::string limit_;
    std::vector<std::string> measured_;
    std::optional<LoopCheck> check_;
    std::string problem_;
    // What was saved last: the currents, tag and notes.
    std::vector<std::string> savedMeasured_;
    LoopRecordFields savedRecord_;
};

}  // namespace quelvarin
