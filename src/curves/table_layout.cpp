#include "curves/table_layout.h"

#include <algorithm>

namespace quelvarin {

std::vector<PrintedRow> RowsOfTen(int from, int to, const std::function<std::string(int)>& cellOf) {
    std::vector<PrintedRow> rows;
    // Below zero: rows 0, -10, ... whose columns count down, coldest row first.
    if (from < 0) {
        const int coldest = -((-std::min(from, 0) / 10) * 10);
        // The row that holds `to` is the last one asked for (row 0 when it
        // lies at or above zero).
        const int warmest = -((-std::min(to, 0) / 10) * 10);
        for (int base = coldest; base <= warmest; base += 10) {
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
