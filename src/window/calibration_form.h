// The Calibration Run window as a model, free of any toolkit: the run as
// typed (header, reference, source, UUTs, set points and each point's
// readings), the results it gives as the readings arrive (or why it gives
// none), and the run file it is opened from and saved to. A view shows what
// this holds and forwards each edit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/results.h"
#include "calibration/run_draft.h"
#include "profiles/profile.h"

namespace quelvarin {

class CalibrationForm {
public:
    // A new run: a PT100 reference read in ohms, one PT100 UUT of class A
    // and a set point at 0 °C. Profiles named by the run are looked up in
    // `profiles`, read from `sensorsPath`.
    explicit CalibrationForm(std::vector<Profile> profiles = {}, std::string sensorsPath = "");

    const RunDraft& draft() const { return draft_; }

    // A field of [run], [reference] or [source] by its key, as typed.
    enum class Section { Run, Reference, Source };
    void SetField(Section section, std::string_view key, std::string_view text);
    std::string Field(Section section, std::string_view key) const;

    // A UUT's field by key ("id", "sensor", "quantity", "resolution", "lrv",
    // "urv", "ref_junction", "u_ref_junction", "class", "limit").
    void SetUutField(std::size_t uut, std::string_view key, std::string_view text);
    std::string UutField(std::size_t uut, std::string_view key) const;
    void AddUut();
    void RemoveUut(std::size_t uut);

    void SetSetpoint(std::size_t point, std::string_view text);
    void SetPhase(std::size_t point, std::string_view text);
    void AddPoint();
    void RemovePoint(std::size_t point);

    // The readings of a point as a grid: column 0 the reference, column
    // 1 + i the UUT i; a row per reading. Rows is the longest column.
    std::size_t ReadingRows(std::size_t point) const;
    std::string Reading(std::size_t point, std::size_t row, std::size_t column) const;
    void SetReading(std::size_t point, std::size_t row, std::size_t column, std::string_view text);
    // A block copied from a spreadsheet (cells separated by tabs, rows by
    // line ends) placed from (row, column) on; cells past the last column
    // are dropped. The number of cells placed.
    std::size_t Paste(std::size_t point, std::size_t row, std::size_t column, std::string_view block);
    // A data logger's CSV added to the points; a refused file adds nothing.
    std::vector<FileProblem> ImportCsv(std::string_view text, const std::string& path);

    // Replaces the run with the one of a run file's text, unless it has
    // problems (then those, and the run stays as it was).
    std::vector<FileProblem> Open(std::string_view text, const std::string& path);
    // The run file's text, or the problems that keep the run from one.
    RunFileText SaveText() const { return WriteRunFileText(draft_); }
    // The run as it stands was written to `path`.
    void MarkSaved(const std::string& path);
    const std::string& path() const { return path_; }
    // Whether something typed or imported is not in the run file yet.
    bool unsaved() const { return !(draft_ == saved_); }

    // The run and its results, or none while the run makes none; then
    // `problem` says why.
    const std::optional<Run>& run() const { return run_; }
    const std::optional<CalibrationResults>& results() const { return results_; }
    const std::string& problem() const { return problem_; }
    // The results table as `quelvarin-cli calibrate --format csv` prints it.
    std::string ResultsCsv() const;

private:
    void Recompute();

    std::vector<Profile> profiles_;
    std::string sensorsPath_;
    RunDraft draft_;
    RunDraft saved_;
    std::string path_;
    std::optional<Run> run_;
    std::optional<CalibrationResults> results_;
    std::string problem_;
};

}  // namespace quelvarin
