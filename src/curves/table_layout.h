// The layouts of a reference table, whoever fills them in (the built-in
// sensors through the window, a calibrated sensor through its curve): one
// line per whole degree, or rows of ten degrees as printed tables have them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace quelvarin {

// One line per degree: the degree and its figure ("Error" where it has none).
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
