// The reference tables of a sensor, as technicians keep them at the bench:
// the whole-degree table (one line per degree) and the printed layout (one
// row per ten degrees, one column per degree, EMF in mV to three decimals or
// resistance in ohms to two). Every figure is what the main window shows for
// temperature to EMF or to resistance; nothing is computed a second way.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

struct TableRequest {
    SensorType sensor = SensorType::K;
    Units units;                   // temperatures in units.temperature
    double junctionCelsius = 0.0;  // thermocouples only
    int from = 0;                  // whole degrees in units.temperature, included
    int to = 0;
};

// The whole degrees of the sensor's range in `unit`.
struct DegreeRange {
    int lowest;
    int highest;
};
DegreeRange WholeDegrees(SensorType sensor, TemperatureUnit unit);

// One line per degree: the degree and the window's figure ("Error" where the
// window shows it).
struct DegreeLine {
    int degree;
    std::string figure;
};
struct WholeDegreeTable {
    std::string temperatureCaption;  // "Centigrade", ...
    std::string figureCaption;       // "Microvolt", "Millivolt", "Ohms"
    std::vector<DegreeLine> lines;
    bool anyError = false;
};
WholeDegreeTable BuildWholeDegreeTable(const TableRequest& request);

// The printed layout. Rows of ten degrees: for a row at base b >= 0 the
// columns are b, b+1, ..., b+9; in the rows below zero (as the printed tables
// have them) b, b-1, ..., b-9. A cell outside the requested degrees is empty.
struct PrintedRow {
    int base;
    bool negative;  // columns count down: 0, -1, ..., -9
    std::array<std::string, 10> cells;
};
struct PrintedTable {
    std::vector<std::string> header;  // sensor, standard, range, junction, units
    std::string figureUnit;           // "mV" or "Ω"
    std::string temperatureUnit;      // "°C", "°F", "K"
    std::vector<PrintedRow> rows;
};
PrintedTable BuildPrintedTable(const TableRequest& request);

// The rows of ten degrees that hold `from` to `to`, each cell cellOf(t) (which
// gives "" for a degree outside them).
std::vector<PrintedRow> RowsOfTen(int from, int to, const std::function<std::string(int)>& cellOf);

// A row label as printed: "100", "-10", and "-0" for the row of 0 to -9.
std::string RowLabel(const PrintedRow& row);

// The printed layout as plain text, header lines first, columns aligned.
std::string PrintedTableText(const PrintedTable& table);

// One printed row as tab-separated text: its label, then its ten cells.
std::string RowAsTabSeparated(const PrintedRow& row);

// The whole-degree table as text: a header line, then one line per degree,
// fields separated by `separator` (tab or comma).
std::string WholeDegreeTableText(const WholeDegreeTable& table, char separator);

}  // namespace quelvarin
