#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "thermocouple/coefficients.h"
#include "window/reference_table.h"

namespace quelvarin {
namespace {

// The NIST ITS-90 tables print E(t) in mV rounded to three decimals.
std::string Nist(SensorType type, int t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::round(ReferenceEmf(type, t).value()) / 1000.0);
    std::string s = text;
    return s == "-0.000" ? "0.000" : s;
}

// Every row of the printed layout of the eight standard types agrees with
// the NIST tables at three decimals of mV.
TEST(PrintedTable, AgreesWithTheNistTables) {
    for (SensorType type : {SensorType::K, SensorType::J, SensorType::T, SensorType::E, SensorType::N, SensorType::R,
                            SensorType::S, SensorType::B}) {
        const DegreeRange range = WholeDegrees(type, TemperatureUnit::Celsius);
        const PrintedTable table = BuildPrintedTable({type, {}, 0.0, range.lowest, range.highest});
        int cells = 0;
        for (const PrintedRow& row : table.rows) {
            for (int c = 0; c < 10; ++c) {
                const int t = row.negative ? row.base - c : row.base + c;
                const std::string& cell = row.cells[static_cast<std::size_t>(c)];
                if (t < range.lowest || t > range.highest) {
                    EXPECT_EQ(cell, "") << SensorCode(type) << " " << t;
                    continue;
                }
                ++cells;
                // The whole microvolt the table rounds to, and the mV printed from it.
                const double uv = std::round(ReferenceEmf(type, t).value());
                if (std::fabs(ReferenceEmf(type, t).value() - uv) > 0.4999) continue;  // a tie either way
                EXPECT_EQ(cell, Nist(type, t)) << SensorCode(type) << " " << t << " °C";
            }
        }
        EXPECT_EQ(cells, range.highest - range.lowest + 1 + (range.lowest < 0 ? 1 : 0)) << SensorCode(type);
    }
    // Figures as the printed tables give them.
    struct Anchor {
        SensorType type;
        int row;
        int column;
        const char* mv;
    };
    for (const Anchor& a : {Anchor{SensorType::K, 100, 0, "4.096"}, Anchor{SensorType::K, 1000, 0, "41.276"},
                            Anchor{SensorType::J, 100, 0, "5.269"}, Anchor{SensorType::T, 100, 0, "4.279"},
                            Anchor{SensorType::E, 100, 0, "6.319"}, Anchor{SensorType::N, 100, 0, "2.774"},
                            Anchor{SensorType::R, 1000, 0, "10.506"}, Anchor{SensorType::S, 1000, 0, "9.587"},
                            Anchor{SensorType::B, 1000, 0, "4.834"}, Anchor{SensorType::K, -10, 9, "-0.739"}}) {
        const PrintedTable table = BuildPrintedTable({a.type, {}, 0.0, a.row - 20, a.row + 20});
        bool found = false;
        for (const PrintedRow& row : table.rows) {
            if (row.base == a.row && row.negative == (a.row < 0)) {
                EXPECT_EQ(row.cells[static_cast<std::size_t>(a.column)], a.mv) << SensorCode(a.type) << " " << a.row;
                found = true;
            }
        }
        EXPECT_TRUE(found) << SensorCode(a.type) << " " << a.row;
    }
}

TEST(PrintedTable, LaysOutRowsOfTenAndTheirHeader) {
    const PrintedTable t =
        BuildPrintedTable({SensorType::PT100, {TemperatureUnit::Celsius, EmfScale::Microvolt}, 0.0, -12, 11});
    ASSERT_EQ(t.rows.size(), 4u);  // -10, -0, 0, 10
    EXPECT_EQ(RowLabel(t.rows[0]), "-10");
    EXPECT_EQ(RowLabel(t.rows[1]), "-0");
    EXPECT_EQ(t.rows[0].cells[2], "95.30");  // -12 °C, ohms to two decimals
    EXPECT_EQ(t.rows[0].cells[3], "");
    EXPECT_EQ(t.rows[2].cells[0], "100.00");
    EXPECT_EQ(t.rows[3].cells[1], "104.29");
    EXPECT_EQ(t.rows[3].cells[2], "");
    EXPECT_EQ(RowAsTabSeparated(t.rows[3]), "10\t103.90\t104.29\t\t\t\t\t\t\t\t");
    EXPECT_EQ(t.figureUnit, "\u03A9");
    EXPECT_NE(t.header[1].find("60751"), std::string::npos);

    const PrintedTable k =
        BuildPrintedTable({SensorType::K, {TemperatureUnit::Fahrenheit, EmfScale::Microvolt}, 23.0, 210, 212});
    EXPECT_NE(k.header[3].find("Reference junction: 73.4 \u00B0F"), std::string::npos) << k.header[3];
    EXPECT_EQ(k.rows.back().cells[2], "3.177");  // 212 °F = 100 °C, less E(23 °C)
}

}  // namespace
}  // namespace quelvarin
