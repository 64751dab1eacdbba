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
    table.header.push_back("Standard: " + std::string(StandardOf(request.sensor)));
    table.header.push_back("Range: " + std::to_string(range.lowest) + " to " + std::to_string(range.highest) + " " +
                           symbol + "; shown: " + std::to_string(request.from) + " to " + std::to_string(request.to) +
                           " " + symbol);
    if (thermocouple) {
        table.header.push_back("Reference junction: " + JunctionText(request.junctionCelsius, unit) + " " + symbol);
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

}  // namespace quelvarin
