#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/exact_inverse.h"
#include "values/text_number.h"
#include "window/frm_temp.h"
#include "window_support.h"

namespace quelvarin {
namespace {

// The unrounded reference EMF (or resistance) of a temperature.
double Forward(SensorType s, double t) {
    if (IsThermocouple(s)) return ReferenceEmf(s, t).value();
    return ResistanceRatio(t, t <= 0.0).value() * 100.0 * SensorFactor(s);
}

std::optional<double> Inverse(SensorType s, double value) {
    return IsThermocouple(s) ? ExactTemperature(s, value).celsius : ExactRtdTemperature(s, value);
}

// Every whole degree and 20 random temperatures in each set's interval come
// back within 0.0005 °C; the figure shown is t to two decimals, except where
// t lies within 0.0005 of a rounding half.
TEST(ExactInverse, GivesBackEveryTemperature) {
    std::mt19937 random(15);
    for (SensorType s : kAllSensors) {
        const TemperatureRange r = RangeOf(s);
        std::vector<double> temperatures;
        for (int t = static_cast<int>(std::ceil(r.lowest)); t <= static_cast<int>(std::floor(r.highest)); ++t) {
            temperatures.push_back(t);
        }
        std::vector<std::pair<double, double>> segments;
        for (SetLabel label : SetsOf(s)) segments.emplace_back(GetSet(label).lower, GetSet(label).upper);
        if (!IsThermocouple(s)) segments = {{r.lowest, 0.0}, {0.0, r.highest}};
        for (const auto& [lo, hi] : segments) {
            std::uniform_real_distribution<double> within(lo, hi);
            for (int i = 0; i < 20; ++i) temperatures.push_back(within(random));
        }
        for (double t : temperatures) {
            if (s == SensorType::B && t < 50.0) continue;  // B's EMF is double-valued below about 42 °C
            const auto back = Inverse(s, Forward(s, t));
            ASSERT_TRUE(back.has_value()) << SensorCode(s) << " " << t;
            ASSERT_NEAR(*back, t, 0.0005) << SensorCode(s);
            const double shown = RoundHalfEven(*back, 2).value();
            const double fraction = std::fabs(t * 100.0 - std::floor(t * 100.0) - 0.5);
            if (fraction > 0.05) {
                EXPECT_EQ(shown, RoundHalfEven(t, 2).value()) << SensorCode(s) << " " << t;
            }
        }
    }
}

TEST(ExactInverse, SaysWhyAtTheEdges) {
    EXPECT_EQ(ExactTemperature(SensorType::B, -1.0).failure, InverseFailure::DoubleValued);
    EXPECT_EQ(ExactTemperature(SensorType::B, 0.0).failure, InverseFailure::DoubleValued);
    EXPECT_EQ(ExactTemperature(SensorType::D, 13817.0).failure, InverseFailure::BetweenSets);
    EXPECT_EQ(ExactTemperature(SensorType::K, 60000.0).failure, InverseFailure::Outside);
    EXPECT_EQ(ExactTemperature(SensorType::K, -7000.0).failure, InverseFailure::Outside);
    EXPECT_NEAR(*ExactTemperature(SensorType::D, 13814.0).celsius, 782.99, 0.01);
    EXPECT_FALSE(ExactRtdTemperature(SensorType::PT100, 400.0));
}

// Through the window: the option, its notice, the figures and the reasons.
TEST(ExactInverse, InTheWindowModel) {
    FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, SensorType::S);
    w.WriteEntry("10000");
    w.Convert();
    const std::string table = w.txtResult().text();
    EXPECT_EQ(w.exactInverseNotice(), "");
    w.SetExactInverse(true);
    EXPECT_EQ(w.exactInverseNotice(), "Exact inverse");
    EXPECT_EQ(w.txtResult().text(), "");  // the table's figure goes
    w.Convert();
    EXPECT_EQ(w.txtResult().text(), "1035.61");
    EXPECT_NE(w.txtResult().text(), table);

    w.ClickSensor(SensorType::B);
    w.WriteEntry("-1");
    w.Convert();
    EXPECT_EQ(w.txtResult().text(), "Error");
    EXPECT_NE(w.status().find("two temperatures for each EMF"), std::string::npos) << w.status();

    w.ClickUnit(TemperatureUnit::Fahrenheit);
    w.ClickSensor(SensorType::K);
    w.WriteEntry("4096");
    w.Convert();
    EXPECT_EQ(w.txtResult().text(), "211.99");  // 99.9943 °C, exactly solved

    w.ClickMode(ConversionMode::TempToMV);
    EXPECT_EQ(w.exactInverseNotice(), "");  // temperature to EMF is exact already
}

}  // namespace
}  // namespace quelvarin
