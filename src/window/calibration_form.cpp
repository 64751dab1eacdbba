/*
 * Keeps the run as typed, as text fields in a draft, and derives the run and its results from it
 * again after every edit. Each mutator changes draft_ and then calls Recompute. Recompute writes
 * the draft as run-file text, parses that text back, resolves its sensor profiles and calibrates.
 * The first problem on that path goes into problem_ and leaves run_ and results_ empty. saved_ is
 * copied from the draft at construction, on Open and on MarkSaved, and unsaved() compares against
 * it.
 */
#include "window/calibration_form.h"

#include <algorithm>
#include <utility>

#include "values/text_number.h"

namespace quelvarin {

namespace {

// The id counts from the number of UUTs at the time of the call, so the third UUT added gets
// "UUT-3".
DraftFields NewUut(std::size_t number) {
    return {{"id", "UUT-" + std::to_string(number)}, {"sensor", "PT100"}, {"quantity", "ohms"}, {"class", "A"}};
}

// Column 0 is the reference readings and column c the readings of UUT c - 1. The caller must have
// checked that c is at most the UUT count and sized p.uut to it.
std::vector<std::string>& Column(DraftPoint& p, std::size_t column) {
    return column == 0 ? p.reference : p.uut[column - 1];
}

}  // namespace

// The first point's uut list has one column, matching the single UUT. saved_ is taken before
// Recompute, so a fresh form is not unsaved.
CalibrationForm::CalibrationForm(std::vector<Profile> profiles, std::string sensorsPath)
    : profiles_(std::move(profiles)), sensorsPath_(std::move(sensorsPath)) {
    draft_.run = {{"coverage", "2"}, {"decision", "simple"}, {"unit", "C"}};
    draft_.reference = {{"sensor", "PT100"}, {"quantity", "ohms"}, {"k", "2"}};
    draft_.uuts.push_back(NewUut(1));
    DraftPoint first;
    first.setpoint = "0";
    first.uut.resize(1);
    draft_.points.push_back(std::move(first));
    saved_ = draft_;
    Recompute();
}

// Every section other than Run and Reference writes into source. Empty text is stored as an empty
// value and does not remove the key.
void CalibrationForm::SetField(Section section, std::string_view key, std::string_view text) {
    DraftFields& fields = section == Section::Run         ? draft_.run
                          : section == Section::Reference ? draft_.reference
                                                          : draft_.source;
    fields[std::string(key)] = std::string(text);
    Recompute();
}

// A missing key reads as empty, the same as a key typed empty.
std::string CalibrationForm::Field(Section section, std::string_view key) const {
    const DraftFields& fields = section == Section::Run         ? draft_.run
                                : section == Section::Reference ? draft_.reference
                                                                : draft_.source;
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
}

void CalibrationForm::SetUutField(std::size_t uut, std::string_view key, std::string_view text) {
    // An index out of range is ignored, without a Recompute.
    if (uut >= draft_.uuts.size()) return;
    draft_.uuts[uut][std::string(key)] = std::string(text);
    Recompute();
}

std::string CalibrationForm::UutField(std::size_t uut, std::string_view key) const {
    if (uut >= draft_.uuts.size()) return "";
    const auto found = draft_.uuts[uut].find(key);
    return found == draft_.uuts[uut].end() ? std::string() : found->second;
}

void CalibrationForm::AddUut() {
    // Every point also gets an empty readings column for the new UUT, keeping grid column 1 + i on
    // UUT i.
    draft_.uuts.push_back(NewUut(draft_.uuts.size() + 1));
    for (DraftPoint& p : draft_.points) p.uut.resize(draft_.uuts.size());
    Recompute();
}

void CalibrationForm::RemoveUut(std::size_t uut) {
    if (uut >= draft_.uuts.size()) return;
    // The UUTs after it shift down one. For example, removing UUT 0 of 3 moves UUT 2's readings
    // from grid column 3 to column 2.
    draft_.uuts.erase(draft_.uuts.begin() + static_cast<std::ptrdiff_t>(uut));
    for (DraftPoint& p : draft_.points) {
        // Points whose list does not reach that column are left as they are.
        if (uut < p.uut.size()) p.uut.erase(p.uut.begin() + static_cast<std::ptrdiff_t>(uut));
    }
    Recompute();
}

void CalibrationForm::SetSetpoint(std::size_t point, std::string_view text) {
    if (point >= draft_.points.size()) return;
    draft_.points[point].setpoint = std::string(text);
    Recompute();
}

void CalibrationForm::SetPhase(std::size_t point, std::string_view text) {
    if (point >= draft_.points.size()) return;
    draft_.points[point].phase = std::string(text);
    Recompute();
}

// The new point has an empty set point and phase and one empty readings column per UUT.
void CalibrationForm::AddPoint() {
    DraftPoint p;
    p.uut.resize(draft_.uuts.size());
    draft_.points.push_back(std::move(p));
    Recompute();
}

void CalibrationForm::RemovePoint(std::size_t point) {
    if (point >= draft_.points.size()) return;
    draft_.points.erase(draft_.points.begin() + static_cast<std::ptrdiff_t>(point));
    Recompute();
}

std::size_t CalibrationForm::ReadingRows(std::size_t point) const {
    if (point >= draft_.points.size()) return 0;
    const DraftPoint& p = draft_.points[point];
    std::size_t rows = p.reference.size();
    // For example, 3 reference readings and a UUT with 5 give 5 rows; the shorter column shows
    // empty cells.
    for (const auto& u : p.uut) rows = std::max(rows, u.size());
    return rows;
}

std::string CalibrationForm::Reading(std::size_t point, std::size_t row, std::size_t column) const {
    // A column equal to the UUT count is the last UUT; any column past it reads as empty.
    if (point >= draft_.points.size() || column > draft_.uuts.size()) return "";
    const DraftPoint& p = draft_.points[point];
    const std::vector<std::string>& list = column == 0 ? p.reference : p.uut[column - 1];
    return row < list.size() ? list[row] : "";
}

void CalibrationForm::SetReading(std::size_t point, std::size_t row, std::size_t column, std::string_view text) {
    if (point >= draft_.points.size() || column > draft_.uuts.size()) return;
    DraftPoint& p = draft_.points[point];
    // Sized first so that Column can reach every UUT column, even where this point's list fell
    // short.
    p.uut.resize(draft_.uuts.size());
    std::vector<std::string>& list = Column(p, column);
    // Writing past the end pads with empty cells: row 4 in a 2-reading column adds rows 2 and 3
    // empty.
    if (list.size() <= row) list.resize(row + 1);
    list[row] = std::string(text);
    // Empty cells at the end hold no reading and no row.
    while (!list.empty() && Trim(list.back()).empty()) list.pop_back();
    Recompute();
}

std::size_t CalibrationForm::Paste(std::size_t point, std::size_t row, std::size_t column, std::string_view block) {
    if (point >= draft_.points.size()) return 0;
    DraftPoint& p = draft_.points[point];
    p.uut.resize(draft_.uuts.size());
    // Counts every cell written, empty ones included.
    std::size_t placed = 0;
    // A spreadsheet ends the block with a line end: no row after it.
    while (block.ends_with('\n') || block.ends_with('\r')) block.remove_suffix(1);
    std::size_t r = row;
    // One pass per line. The <= test gives the last line, which has no line end, its own pass. For
    // example, "1\t2\n3" fills rows row and row + 1.
    for (std::size_t at = 0; at <= block.size(); ++r) {
        const std::size_t end = std::min(block.find('\n', at), block.size());
        std::string_view line = block.substr(at, end - at);
        at = end + 1;
        // Lines ending in CR LF lose their CR.
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::size_t c = column;
        // One pass per cell, as with lines: "a\t\tb" gives three cells and writes the middle one
        // as empty.
        for (std::size_t from = 0; from <= line.size(); ++c) {
            const std::size_t tab = std::min(line.find('\t', from), line.size());
            const std::string_view cell = Trim(line.substr(from, tab - from));
            from = tab + 1;
            // c still advances, so cells past the last column are neither written nor counted.
            if (c > draft_.uuts.size()) continue;
            std::vector<std::string>& list = Column(p, c);
            if (list.size() <= r) list.resize(r + 1);
            list[r] = std::string(cell);
            ++placed;
        }
    }
    // Empty cells written at the bottom of a column would otherwise add rows, so each column loses
    // its trailing empties, as SetReading does.
    for (std::size_t c = 0; c <= draft_.uuts.size(); ++c) {
        std::vector<std::string>& list = Column(p, c);
        while (!list.empty() && Trim(list.back()).empty()) list.pop_back();
    }
    Recompute();
    return placed;
}

std::vector<FileProblem> CalibrationForm::ImportCsv(std::string_view text, const std::string& path) {
    // AddReadingsCsv edits draft_ directly. Recompute runs whatever it returns.
    std::vector<FileProblem> problems = AddReadingsCsv(draft_, text, path);
    Recompute();
    return problems;
}

std::vector<FileProblem> CalibrationForm::Open(std::string_view text, const std::string& path) {
    RunDraftRead read = ReadRunDraft(text, path);
    // The draft, saved_ and path_ stay untouched and no Recompute runs, so run, results and
    // problem stay as they were.
    if (!read.draft) return std::move(read.problems);
    draft_ = std::move(*read.draft);
    saved_ = draft_;
    path_ = path;
    Recompute();
    return {};
}

// No Recompute: the new path names the source in parse problems only from the next edit on.
void CalibrationForm::MarkSaved(const std::string& path) {
    saved_ = draft_;
    path_ = path;
}

std::string CalibrationForm::ResultsCsv() const {
    // Empty while the run gives no results. The table is separated by commas.
    if (!run_ || !results_) return "";
    return ResultsText(*run_, *results_, ',');
}

void CalibrationForm::Recompute() {
    // Cleared first, so a failure at any later step leaves no stale run or results.
    run_.reset();
    results_.reset();
    problem_.clear();
    const RunFileText text = WriteRunFileText(draft_);
    if (!text.problems.empty()) {
        problem_ = text.problems.front();
        // For example, three problems show the first followed by " (and 2 more)".
        if (text.problems.size() > 1) problem_ += " (and " + std::to_string(text.problems.size() - 1) + " more)";
        return;
    }
    // Parsed from the same text SaveText writes, so the results are those the saved file would
    // give. Until there is a path, "the run" names the source.
    RunRead read = ParseRunText(text.text, path_.empty() ? "the run" : path_);
    if (!read.run) {
        problem_ = read.problems.empty() ? std::string("the run does not read") : read.problems.front().message;
        return;
    }
    const std::vector<FileProblem> unresolved = ResolveSensors(*read.run, profiles_, sensorsPath_);
    if (!unresolved.empty()) {
        problem_ = unresolved.front().message;
        return;
    }
    results_ = Calibrate(*read.run, read.run->header.unit);
    // Moved only after Calibrate has read it.
    run_ = std::move(read.run);
}

}  // namespace quelvarin
