#include "window/reference_table.h"

#include <cmath>

#include "thermocouple/coefficients.h"
#include "values/text_number.h"
#include "window/frm_temp.h"
#include "window/info_windows.h"

namespace quelvarin {

namespace {

// A window converting whole degrees of the request to EMF or resistance.
FrmTemp TableWindow(const TableRequest& r, bool millivolts) {
    FrmTemp w;
    w.Load();
    w.ClickMode(IsThermocouple(r.sensor) ? ConversionMode::TempToMV : ConversionMode::TempToOhms);
    w.ClickSensor(r.sensor);
    w.ClickUnit(r.units.temperature);
    if (IsThermocouple(r.sensor)) {
        w.SetEmfInMillivolts(millivolts);
        w.SetReferenceJunction(r.junctionCelsius);
    }
    return w;
}

const std::string& Figure(FrmTemp& w, int degree) {
    w.WriteEntry(std::to_string(degree));
    w.Convert();
    return w.outputField().text();
}

// A figure with exactly `decimals` decimals, as printed tables align them.
std::string Padded(const std::string& figure, int decimals) {
    if (figure == "Error" || figure.find('E') != std::string::npos) return figure;
    std::string s = figure;
    const auto point = s.find('.');
    const int have = point == std::string::npos ? 0 : static_cast<int>(s.size() - point - 1);
    if (point == std::string::npos) s += '.';
    s.append(static_cast<std::size_t>(decimals - have), '0');
    return s;
}

std::string StandardOf(SensorType s) {
    if (!IsThermocouple(s)) return std::string(ReferencesText::rows.back().standard);
    for (const StandardRow& row : ReferencesText::rows) {
        if (row.code == SensorCode(s)) return std::string(row.standard);
    }
    return "Built-in coefficient set of the calculator";
}

}  // namespace

DegreeRange WholeDegrees(SensorType sensor, TemperatureUnit unit) {
    const TemperatureRange r = RangeOf(sensor);
    return {static_cast<int>(std::ceil(*TextToNumber(TemperatureText(r.lowest, unit)))),
            static_cast<int>(std::floor(*TextToNumber(TemperatureText(r.highest, unit))))};
}

WholeDegreeTable BuildWholeDegreeTable(const TableRequest& request) {
    FrmTemp w = TableWindow(request, request.units.emf == EmfScale::Millivolt);
    WholeDegreeTable table{std::string(w.temperatureCaption()), w.emfOrOhmsCaption(), {}, false};
    table.lines.reserve(static_cast<std::size_t>(std::max(0, request.to - request.from + 1)));
    for (int t = request.from; t <= request.to; ++t) {
        table.lines.push_back({t, Figure(w, t)});
        table.anyError |= table.lines.back().figure == "Error";
    }
    return table;
}

PrintedTable BuildPrintedTable(const TableRequest& request) {
    const bool thermocouple = IsThermocouple(request.sensor);
    // EMF as the window shows it in mV: three decimals, one microvolt.
    FrmTemp w = TableWindow(request, true);
    const TemperatureUnit unit = request.units.temperature;
    const std::string symbol(UnitSymbol(unit));
    PrintedTable table;
    table.figureUnit = thermocouple ? "mV" : "\u03A9";
    table.temperatureUnit = symbol;
    const DegreeRange range = WholeDegrees(request.sensor, unit);
    table.header.push_back(thermocouple ? "Type " + std::string(SensorCode(request.sensor)) + " thermocouple"
                                        : SensorName(request.sensor) + " platinum resistance thermometer");
    table.header.push_back("Standard: " + StandardOf(request.sensor));
    table.header.push_back("Range: " + std::to_string(range.lowest) + " to " + std::to_string(range.highest) + " " +
                           symbol + "; shown: " + std::to_string(request.from) + " to " + std::to_string(request.to) +
                           " " + symbol);
    if (thermocouple) {
        table.header.push_back("Reference junction: " + TemperatureText(request.junctionCelsius, unit) + " " + symbol);
        table.header.push_back("EMF in mV against temperature in " + symbol);
    } else {
        table.header.push_back("Resistance in ohms against temperature in " + symbol);
    }

    const int decimals = thermocouple ? 3 : 2;
    auto cellOf = [&](int t) {
        return t < request.from || t > request.to ? std::string() : Padded(Figure(w, t), decimals);
    };
    table.rows = RowsOfTen(request.from, request.to, cellOf);
    return table;
}

std::vector<PrintedRow> RowsOfTen(int from, int to, const std::function<std::string(int)>& cellOf) {
    std::vector<PrintedRow> rows;
    // Below zero: rows 0, -10, ... whose columns count down, coldest row first.
    if (from < 0) {
        const int coldest = -((-std::min(from, 0) / 10) * 10);
        for (int base = coldest; base <= 0; base += 10) {
            PrintedRow row{base, true, {}};
            for (int c = 0; c < 10; ++c) row.cells[static_cast<std::size_t>(c)] = cellOf(base - c);
            rows.push_back(row);
        }
    }
    if (to >= 0) {
        const int first = std::max(from, 0) / 10 * 10;
        for (int base = first; base <= to; base += 10) {
            PrintedRow row{base, false, {}};
            for (int c = 0; c < 10; ++c) row.cells[static_cast<std::size_t>(c)] = cellOf(base + c);
            rows.push_back(row);
        }
    }
    return rows;
}

std::string RowLabel(const PrintedRow& row) { return row.negative && row.base == 0 ? "-0" : std::to_string(row.base); }

std::string PrintedTableText(const PrintedTable& table) {
    std::string out;
    for (const std::string& line : table.header) out += line + "\n";
    std::size_t width = 6;
    for (const PrintedRow& row : table.rows) {
        for (const std::string& cell : row.cells) width = std::max(width, cell.size());
    }
    auto column = [&](const std::string& s, std::size_t w) {
        return std::string(w > s.size() ? w - s.size() : 0, ' ') + s;
    };
    bool negativeHeading = false;
    bool positiveHeading = false;
    for (const PrintedRow& row : table.rows) {
        bool& shown = row.negative ? negativeHeading : positiveHeading;
        if (!shown) {
            shown = true;
            out += '\n';
            out += column(table.temperatureUnit, 6);
            for (int c = 0; c < 10; ++c) {
                out += ' ';
                out += column(std::to_string(row.negative ? -c : c), width);
            }
            out += '\n';
        }
        out += column(RowLabel(row), 6);
        for (const std::string& cell : row.cells) {
            out += ' ';
            out += column(cell, width);
        }
        out += '\n';
    }
    return out;
}

std::string RowAsTabSeparated(const PrintedRow& row) {
    std::string out = RowLabel(row);
    for (const std::string& cell : row.cells) out += "\t" + cell;
    return out;
}

std::string WholeDegreeTableText(const WholeDegreeTable& table, char separator) {
    std::string out = table.temperatureCaption + separator + table.figureCaption + "\n";
    for (const DegreeLine& line : table.lines) out += std::to_string(line.degree) + separator + line.figure + "\n";
    return out;
}

}  // namespace quelvarin
