#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "thermocouple/coefficients.h"
#include "window/reference_table.h"
#include "window/reference_table_window.h"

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

// The table window follows the main window's units and junction, keeping
// the degrees it shows; a table of "Error" says why.
TEST(ReferenceTableWindow, FollowsTheMainWindowAndSaysWhyFiguresFail) {
    ReferenceTableWindow w({SensorType::K, {}, 0.0, 0, 0});
    EXPECT_EQ(w.request().from, -270);  // the whole range, whatever the request said
    EXPECT_EQ(w.request().to, 1372);
    EXPECT_FALSE(w.Follow({}, 0.0));  // nothing changed
    EXPECT_TRUE(w.Follow({TemperatureUnit::Fahrenheit, EmfScale::Microvolt}, 20.0));
    EXPECT_EQ(w.request().from, -454);  // still the whole range, now in °F
    EXPECT_EQ(w.request().to, 2501);
    EXPECT_EQ(w.table().temperatureUnit, "\u00B0F");
    EXPECT_EQ(w.table().header[3], "Reference junction: 68 \u00B0F");
    w.ChooseDegrees(212, 32);
    EXPECT_EQ(w.request().from, 32);
    EXPECT_EQ(w.request().to, 212);
    EXPECT_TRUE(w.Follow({TemperatureUnit::Kelvin, EmfScale::Millivolt}, 20.0));
    EXPECT_EQ(w.request().from, 273);  // 273.15 to 373.15 K, covered
    EXPECT_EQ(w.request().to, 374);
    EXPECT_EQ(w.request().units.emf, EmfScale::Millivolt);
    EXPECT_EQ(w.problem(), "");
    EXPECT_EQ(w.ErrorWarning("Save"), "");

    EXPECT_TRUE(w.ChooseSensor(SensorType::B));
    EXPECT_EQ(w.request().from, 274);  // B's whole range, 0 to 1820 °C
    EXPECT_EQ(w.request().to, 2093);
    EXPECT_TRUE(
        w.Follow({TemperatureUnit::Fahrenheit, EmfScale::Microvolt}, ToCelsius(-10.0, TemperatureUnit::Fahrenheit)));
    EXPECT_EQ(w.problem(),
              "Every figure reads Error: the reference junction -10 \u00B0F lies outside type B's range, 32 to 3308 "
              "\u00B0F");
    EXPECT_EQ(w.ErrorWarning("Print").substr(w.problem().size()), ". Print it anyway?");

    EXPECT_EQ(w.SuggestedFileName("csv"), "type-B-table.csv");
    EXPECT_TRUE(w.ChooseSensor(SensorType::PT1000));
    EXPECT_EQ(w.problem(), "");  // the platinum sensors have no junction
    EXPECT_EQ(w.SuggestedFileName("pdf"), "PT-1000-table.pdf");
}

TEST(ReferenceTableWindow, SaveNamesGetTheirExtension) {
    for (const auto& [typed, saved] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/tmp/bench", "/tmp/bench.csv"},
             {"/tmp/bench.csv", "/tmp/bench.csv"},
             {"/tmp/bench.txt", "/tmp/bench.txt"},  // an extension of the user's own stays
             {"/tmp/v1.2/bench", "/tmp/v1.2/bench.csv"},
             {"bench", "bench.csv"},
             {"/tmp/", "/tmp/"}}) {
        EXPECT_EQ(WithExtension(typed, "csv"), saved) << typed;
    }
}

// Beside the main window where there is room, never off the screen.
TEST(ReferenceTableWindow, OpensBesideTheMainWindow) {
    struct Case {
        ScreenBox main;
        int expectedX;
        int expectedY;
    };
    const ScreenBox screen{0, 0, 1920, 1080};
    for (const Case& c : {Case{{600, 300, 500, 420}, 1108, 300},    // room on the right
                          Case{{1300, 300, 500, 420}, 592, 300},    // room on the left only
                          Case{{700, 300, 520, 420}, 1220, 300},    // neither: the roomier side, at the edge
                          Case{{200, 900, 520, 420}, 728, 480}}) {  // level with it, kept on the screen
        const ScreenBox at = PlaceBeside(screen, c.main, 700, 600);
        EXPECT_EQ(at.x, c.expectedX) << c.main.x;
        EXPECT_EQ(at.y, c.expectedY) << c.main.x;
    }
    const ScreenBox small = PlaceBeside({0, 0, 800, 600}, {100, 50, 520, 420}, 900, 700);
    EXPECT_EQ(small.x, 0);  // wider than the screen: from its left edge
    EXPECT_EQ(small.y, 0);
}

}  // namespace
}  // namespace quelvarin
