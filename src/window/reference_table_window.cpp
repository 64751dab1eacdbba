#include "window/reference_table_window.h"

#include <algorithm>
#include <cmath>

#include "explain/why_error.h"
#include "values/text_number.h"
#include "window/frm_temp.h"

namespace quelvarin {

namespace {

// A temperature as the window shows it, read back: no binary residue.
double Shown(double celsius, TemperatureUnit unit) { return *TextToNumber(TemperatureText(celsius, unit)); }

}  // namespace

ReferenceTableWindow::ReferenceTableWindow(const TableRequest& request) : request_(request) {
    const DegreeRange whole = range();
    request_.from = whole.lowest;
    request_.to = whole.highest;
    Rebuild();
}

bool ReferenceTableWindow::Follow(const Units& units, double junctionCelsius) {
    if (units.temperature == request_.units.temperature && units.emf == request_.units.emf &&
        junctionCelsius == request_.junctionCelsius) {
        return false;
    }
    if (units.temperature != request_.units.temperature) {
        const DegreeRange before = range();
        const TemperatureUnit from = request_.units.temperature;
        const bool whole = request_.from == before.lowest && request_.to == before.highest;
        request_.units.temperature = units.temperature;
        const DegreeRange after = range();
        if (whole) {
            request_.from = after.lowest;
            request_.to = after.highest;
        } else {
            const double low = Shown(ToCelsius(request_.from, from), units.temperature);
            const double high = Shown(ToCelsius(request_.to, from), units.temperature);
            request_.from = std::clamp(static_cast<int>(std::floor(low)), after.lowest, after.highest);
            request_.to = std::clamp(static_cast<int>(std::ceil(high)), after.lowest, after.highest);
        }
    }
    request_.units.emf = units.emf;
    request_.junctionCelsius = junctionCelsius;
    Rebuild();
    return true;
}

bool ReferenceTableWindow::ChooseSensor(SensorType sensor) {
    if (sensor == request_.sensor) return false;
    request_.sensor = sensor;
    const DegreeRange whole = range();
    request_.from = whole.lowest;
    request_.to = whole.highest;
    Rebuild();
    return true;
}

void ReferenceTableWindow::ChooseDegrees(int from, int to) {
    const DegreeRange whole = range();
    const int low = std::clamp(std::min(from, to), whole.lowest, whole.highest);
    const int high = std::clamp(std::max(from, to), whole.lowest, whole.highest);
    if (low == request_.from && high == request_.to) return;
    request_.from = low;
    request_.to = high;
    Rebuild();
}

void ReferenceTableWindow::Rebuild() {
    table_ = BuildPrintedTable(request_);
    problem_.clear();
    int cells = 0;
    int errors = 0;
    int firstError = 0;
    for (const PrintedRow& row : table_.rows) {
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (row.cells[c].empty()) continue;
            ++cells;
            if (row.cells[c] != "Error") continue;
            if (errors++ == 0)
                firstError = row.negative ? row.base - static_cast<int>(c) : row.base + static_cast<int>(c);
        }
    }
    if (errors == 0) return;
    const ConversionMode mode = IsThermocouple(request_.sensor) ? ConversionMode::TempToMV : ConversionMode::TempToOhms;
    const ConversionSelection sel{true, request_.sensor, request_.junctionCelsius};
    problem_ = std::string(errors == cells ? "Every figure reads Error: " : "Some figures read Error: ") +
               WhyError(mode, sel, std::to_string(firstError), request_.units);
}

std::string ReferenceTableWindow::ErrorWarning(std::string_view action) const {
    if (problem_.empty()) return "";
    return problem_ + ". " + std::string(action) + " it anyway?";
}

std::string ReferenceTableWindow::SuggestedFileName(std::string_view extension) const {
    std::string name = SensorName(request_.sensor);
    std::replace(name.begin(), name.end(), ' ', '-');
    name += "-table.";
    name += extension;
    return name;
}

std::string WithExtension(std::string path, std::string_view extension) {
    const auto slash = path.find_last_of('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (!name.empty() && name.find('.') == std::string_view::npos) {
        path += '.';
        path += extension;
    }
    return path;
}

ScreenBox PlaceBeside(const ScreenBox& screen, const ScreenBox& main, int width, int height) {
    constexpr int kGap = 8;
    const int screenRight = screen.x + screen.width;
    const int mainRight = main.x + main.width;
    int x = 0;
    if (mainRight + kGap + width <= screenRight) {
        x = mainRight + kGap;
    } else if (main.x - kGap - width >= screen.x) {
        x = main.x - kGap - width;
    } else {
        x = screenRight - mainRight >= main.x - screen.x ? screenRight - width : screen.x;
    }
    x = std::max(screen.x, std::min(x, screenRight - width));
    const int y = std::max(screen.y, std::min(main.y, screen.y + screen.height - height));
    return {x, y, width, height};
}

}  // namespace quelvarin
