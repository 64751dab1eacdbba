#include "window/loop_form.h"

#include <algorithm>
#include <functional>

#include "explain/why_error.h"
#include "loop/figures.h"
#include "values/text_number.h"
#include "window/frm_temp.h"
#include "window/loop_signal.h"

namespace quelvarin {

LoopForm::LoopForm(SensorType sensor, const Units& units, double junctionCelsius)
    : sensor_(sensor), units_(units), junction_(TemperatureText(junctionCelsius, units.temperature)) {
    Replan();
}

void LoopForm::SetSensor(SensorType sensor) {
    sensor_ = sensor;
    Replan();
}

void LoopForm::SetLrv(std::string_view text) {
    lrv_ = text;
    Replan();
}

void LoopForm::SetUrv(std::string_view text) {
    urv_ = text;
    Replan();
}

void LoopForm::SetJunction(std::string_view text) {
    junction_ = text;
    Replan();
}

void LoopForm::SetPoints(std::string_view text) {
    points_ = text;
    Replan();
}

void LoopForm::SetLimit(std::string_view text) {
    limit_ = text;
    Replan();
}

void LoopForm::SetMeasured(std::size_t row, std::string_view text) {
    if (row >= measured_.size()) measured_.resize(row + 1);
    measured_[row] = text;
    if (check_ && row < check_->rows().size()) check_->SetMeasured(row, text);
}

void LoopForm::Replan() {
    check_.reset();
    problem_.clear();
    auto number = [this](const char* what, const std::string& text) {
        const auto x = ParseTypedNumber(text);
        if (!x && problem_.empty()) problem_ = std::string(what) + " " + QuoteValue(Trim(text)) + " is not a number";
        return x.value_or(0.0);
    };
    LoopSetup setup;
    setup.curve = &BuiltInCurve(sensor_);
    setup.units = units_;
    setup.lrv = number("LRV", lrv_);
    setup.urv = number("URV", urv_);
    if (junctionApplies()) {
        const JunctionEntry j = ParseReferenceJunction(junction_, units_.temperature);
        if (!j.celsius && problem_.empty()) problem_ = "Reference junction: " + j.problem;
        setup.junction = j.celsius.value_or(0.0);
    }
    PointList list = ParsePoints(points_);
    if (!list.problem.empty() && problem_.empty()) problem_ = "Points: " + list.problem;
    setup.points = std::move(list.points);
    const LimitEntry limit = ParseLimit(limit_);
    if (!limit.problem.empty() && problem_.empty()) problem_ = "Limit: " + limit.problem;
    if (!problem_.empty()) return;

    LoopCheck::Planned planned = LoopCheck::Plan(setup, WindowSignal(sensor_, units_, setup.junction));
    if (!planned.check) {
        problem_ = planned.problem;
        if (!problem_.empty() && problem_[0] >= 'a' && problem_[0] <= 'z')
            problem_[0] = static_cast<char>(problem_[0] - 'a' + 'A');
        return;
    }
    check_ = std::move(planned.check);
    check_->SetLimit(limit.percent);
    // Never shortened: a list of points half typed keeps the currents after it.
    const std::size_t rows = check_->rows().size();
    if (measured_.size() < rows) measured_.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) check_->SetMeasured(i, measured_[i]);
}

std::string LoopForm::overallLine() const {
    if (!check_) return "";
    const std::string text = check_->Overall().text;
    return text.empty() ? "" : "Overall: " + text;
}

bool LoopForm::unsaved() const {
    auto blank = [](const std::string& text) { return Trim(text).empty(); };
    const bool typed = !blank(record.tag) || !blank(record.notes) || std::ranges::any_of(measured_, std::not_fn(blank));
    if (!typed) return false;
    // Rows that were never typed in count as empty on both sides.
    const std::size_t rows = std::max(measured_.size(), savedMeasured_.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string now = i < measured_.size() ? measured_[i] : std::string();
        const std::string then = i < savedMeasured_.size() ? savedMeasured_[i] : std::string();
        if (now != then) return true;
    }
    return record.tag != savedRecord_.tag || record.notes != savedRecord_.notes || record.date != savedRecord_.date;
}

void LoopForm::MarkSaved() {
    savedMeasured_ = measured_;
    savedRecord_ = record;
}

std::string LoopForm::SuggestedFileName(std::string_view extension) const {
    std::string name = Trim(record.tag).empty() ? std::string("loop-check") : std::string(Trim(record.tag));
    if (!Trim(record.date).empty()) {
        name += '-';
        name += Trim(record.date);
    }
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == ' ' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            c = '-';
    }
    return name + "." + std::string(extension);
}

std::string LoopForm::CsvText() const { return check_ ? LoopTableText(*check_, ',') : ""; }

}  // namespace quelvarin
