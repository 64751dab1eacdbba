/*
 * Checks Tolerance, which gives the permitted deviation for a sensor, class name and Celsius
 * temperature, or no value where that class does not apply. It is tested against sample figures
 * and against every row ToleranceRowsOf gives, at both ends and the middle. It is also tested
 * through the window's tolerance line, which lists each class's figure in the chosen unit.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tolerance/tolerance.h"
#include "window/frm_temp.h"
#include "window_support.h"

namespace quelvarin {
namespace {

TEST(Tolerance, PublishedFigures) {
    struct Case {
        SensorType sensor;
        const char* className;
        double celsius;
        std::optional<double> limit;
    };
    using S = SensorType;
    for (const Case& c : {
             Case{S::K, "Class 1", 500, 2.0},
             Case{S::K, "Class 2", 500, 3.75},
             Case{S::K, "Class 1", 100, 1.5},
             Case{S::T, "Class 1", 100, 0.5},
             Case{S::S, "Class 1", 1200, 1.3},
             Case{S::PT100, "Class A", 100, 0.35},
             Case{S::PT100, "Class B", 100, 0.8},
             Case{S::PT100, "Class AA", 100, 0.27},
             Case{S::PT1000, "Class A", 100, 0.35},
             Case{S::K, "Class 3", 500, std::nullopt},
             Case{S::B, "Class 2", 500, std::nullopt},
             Case{S::PT100, "Class AA", 300, std::nullopt},
             Case{S::C, "Standard", 1000, 10.0},
         }) {
        // The presence of a value is asserted first, so a refused class never reaches the
        // dereference below.
        const auto limit = Tolerance(c.sensor, c.className, c.celsius);
        ASSERT_EQ(limit.has_value(), c.limit.has_value()) << SensorCode(c.sensor) << " " << c.className;
        if (limit) {
            EXPECT_NEAR(*limit, *c.limit, 1e-12) << SensorCode(c.sensor) << " " << c.className << " " << c.celsius;
        }
    }
}

// Every row at both ends and its middle; adjoining rows of a class meet
// where their figures are equal, so the limit has no jump.
TEST(Tolerance, EveryRowAtItsEndsAndMiddle) {
    for (SensorType s : kAllSensors) {
        for (const ToleranceRow& r : ToleranceRowsOf(s)) {
            for (double t : {r.lowest, 0.5 * (r.lowest + r.highest), r.highest}) {
                const auto limit = Tolerance(s, r.className, t);
                ASSERT_TRUE(limit.has_value()) << SensorCode(s) << " " << r.className << " " << t;
                // The row's own formula is constant plus fraction times (|t| − offset). A 0.02
                // margin allows for the row a shared end actually resolves to.
                EXPECT_NEAR(*limit, r.constant + r.fraction * (std::abs(t) - r.offset), 0.02)
                    << SensorCode(s) << " " << r.className << " " << t;
                EXPECT_GT(*limit, 0.0);
            }
            // -300 °C is below every row, so each class must refuse it.
            EXPECT_FALSE(Tolerance(s, r.className, -300.0)) << SensorCode(s);
        }
    }
    // D, A and L have no tolerance classes at all.
    for (SensorType s : {SensorType::D, SensorType::A, SensorType::L}) EXPECT_TRUE(ClassesOf(s).empty());
}

TEST(Tolerance, TheWindowLineFollowsSensorResultAndUnit) {
    FrmTemp w = testing_support::StartedIn(ConversionMode::TempToMV, SensorType::K);
    w.WriteEntry("500");
    EXPECT_EQ(w.toleranceLine(), "Class 1 \u00B12.00 \u00B0C \u00B7 Class 2 \u00B13.75 \u00B0C");
    w.ClickSensor(SensorType::D);
    // D has no classes, so the line is empty. B has classes, but none covers 500 °C, so the line
    // says so instead.
    EXPECT_EQ(w.toleranceLine(), "");
    w.ClickSensor(SensorType::B);
    EXPECT_EQ(w.toleranceLine(), "no class at this temperature");
    w.ClickUnit(TemperatureUnit::Fahrenheit);
    w.WriteEntry("932");  // 500 °C
    w.ClickSensor(SensorType::K);
    // 932 °F is 500 °C, and each limit is scaled by 1.8 into °F: 2.00 becomes 3.60 and 3.75
    // becomes 6.75.
    EXPECT_EQ(w.toleranceLine(), "Class 1 \u00B13.60 \u00B0F \u00B7 Class 2 \u00B16.75 \u00B0F");
    // 138.51 Ω on PT100 converts to about 100 °C, where all four RTD classes apply.
    FrmTemp r = testing_support::StartedIn(ConversionMode::OhmsToTemp, SensorType::PT100);
    r.WriteEntry("138.51");
    r.Convert();
    EXPECT_EQ(r.toleranceLine(),
              "Class AA \u00B10.27 \u00B0C \u00B7 Class A \u00B10.35 \u00B0C \u00B7 Class B \u00B10.80 \u00B0C "
              "\u00B7 Class C \u00B11.60 \u00B0C");
}

}  // namespace
}  // namespace quelvarin
