// A run as it is being edited: every field and reading as the user typed it,
// written back to the run file with those digits and read from one with the
// digits the file holds, so a run opened, edited and saved changes only
// what was edited.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/run.h"

namespace quelvarin {

// The values of one table of the run file by key, as typed: "title", "U",
// "sensor", ... For a UUT the span is "lrv" and "urv". An empty text is a
// key the file leaves out.
using DraftFields = std::map<std::string, std::string, std::less<>>;

struct DraftPoint {
    std::string setpoint;  // °C
    std::string phase;     // "as-found", "as-left" or empty (as-found)
    // The readings as typed; an empty text is no reading.
    std::vector<std::string> reference;
    std::vector<std::vector<std::string>> uut;  // per UUT, in the order of RunDraft::uuts
    bool operator==(const DraftPoint&) const = default;
};

struct RunDraft {
    DraftFields run, reference, source;
    std::vector<DraftFields> uuts;
    std::vector<DraftPoint> points;
    bool operator==(const RunDraft&) const = default;
};

// Whether a key of a table holds a figure (written as a TOML number) rather
// than text.
bool IsDraftFigure(std::string_view key);

// A figure as typed made a TOML number with the same digits: a decimal
// comma read as the point, leading zeros and a bare point dropped ("0,50"
// gives "0.50", ".5" gives "0.5"). None when it is no number.
std::optional<std::string> TomlFigure(std::string_view typed);

struct RunFileText {
    std::string text;                   // empty when there are problems
    std::vector<std::string> problems;  // "UUT 2: resolution \"x\" is not a number", ...
};

// The run file for a draft: [run], [reference], [source], a [[uut]] per UUT
// and a [[point]] per set point, each figure with its typed digits, each
// string quoted and escaped, empty fields and readings left out. The text
// must read back as a run (ParseRunText): every figure that is no number and
// every problem of the run as it stands is a problem instead.
RunFileText WriteRunFileText(const RunDraft& draft);

struct RunDraftRead {
    std::optional<RunDraft> draft;  // none when there are problems
    std::vector<FileProblem> problems;
};

// A run file's text as a draft, every figure with the digits the file gives
// it. The file is checked as ParseRunText checks it; its problems are the
// draft's. `path` names the file in messages.
RunDraftRead ReadRunDraft(std::string_view text, const std::string& path);

// Adds a data logger's readings (as AddReadingsCsv reads them) to the
// draft's points, with the digits of the CSV's cells: a refused file adds
// nothing and gives its problems.
std::vector<FileProblem> AddReadingsCsv(RunDraft& draft, std::string_view text, const std::string& path);

}  // namespace quelvarin
