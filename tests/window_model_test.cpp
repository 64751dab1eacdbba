#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/frm_temp.h"
#include "window_support.h"

namespace quelvarin {
namespace {

using testing_support::StartedIn;

bool OnlyThermocouplesEnabled(const FrmTemp& w) {
    for (SensorType s : kAllSensors) {
        if (w.sensorEnabled(s) != IsThermocouple(s)) return false;
    }
    return true;
}

bool OnlyRtdsEnabled(const FrmTemp& w) {
    for (SensorType s : kAllSensors) {
        if (w.sensorEnabled(s) == IsThermocouple(s)) return false;
    }
    return true;
}

TEST(WindowStartUp, LoadsIntoMicrovoltToTemperatureWithK) {
    FrmTemp w;
    w.Load();
    EXPECT_EQ(w.mode(), ConversionMode::MVToTemp);
    EXPECT_EQ(w.sensor(), SensorType::K);
    EXPECT_TRUE(w.optCent());
    EXPECT_TRUE(OnlyThermocouplesEnabled(w));
    EXPECT_EQ(w.label4(), "Microvolt");
    EXPECT_EQ(w.label5(), "Centigrade");
    EXPECT_TRUE(w.txtMicrovolt().empty());
    EXPECT_TRUE(w.txtResult().empty());
    EXPECT_EQ(w.convertDone().text(), "False");
    EXPECT_EQ(w.widthTwips(), 7680);
    EXPECT_EQ(w.heightTwips(), 4830);
}

TEST(ModeChange, CouplesTheSensorsToTheMode) {
    FrmTemp w = StartedIn(ConversionMode::MVToTemp, SensorType::J);
    w.WriteEntry("123");
    w.ClickMode(ConversionMode::TempToMV);
    EXPECT_EQ(w.sensor(), SensorType::K);
    EXPECT_TRUE(w.txtMicrovolt().empty());
    EXPECT_TRUE(w.txtResult().empty());

    w.ClickMode(ConversionMode::OhmsToTemp);
    EXPECT_TRUE(OnlyRtdsEnabled(w));
    EXPECT_EQ(w.sensor(), SensorType::PT100);
    EXPECT_EQ(w.label4(), "Ohms");
    w.ClickSensor(SensorType::PT200);
    EXPECT_EQ(w.sensor(), SensorType::PT200);
    w.ClickSensor(SensorType::K);  // disabled: no effect
    EXPECT_EQ(w.sensor(), SensorType::PT200);

    w.ClickMode(ConversionMode::TempToOhms);
    EXPECT_EQ(w.sensor(), SensorType::PT100);
    EXPECT_TRUE(OnlyRtdsEnabled(w));

    w.ClickMode(ConversionMode::MVToTemp);
    EXPECT_TRUE(OnlyThermocouplesEnabled(w));
    EXPECT_EQ(w.label4(), "Microvolt");
}

TEST(ModeChange, CaptionLabelsSelectTheirMode) {
    for (const ModeInfo& m : kModes) {
        FrmTemp viaLabel = StartedIn(ConversionMode::MVToTemp, SensorType::K);
        FrmTemp viaOption = StartedIn(ConversionMode::MVToTemp, SensorType::K);
        viaLabel.ClickMode(m.mode == ConversionMode::MVToTemp ? ConversionMode::TempToMV
                                                              : ConversionMode::MVToTemp);
        viaOption.ClickMode(*viaLabel.mode());
        EXPECT_TRUE(viaLabel.ClickLabel(m.labelName));
        viaOption.ClickMode(m.mode);
        EXPECT_EQ(viaLabel.mode(), m.mode);
        EXPECT_EQ(viaLabel.sensor(), viaOption.sensor());
        EXPECT_EQ(viaLabel.label4(), viaOption.label4());
    }
    FrmTemp w;
    w.Load();
    EXPECT_FALSE(w.ClickLabel("Label4"));
}

TEST(ModeChange, ReselectingTheCurrentModeKeepsTheEntry) {
    FrmTemp w = StartedIn(ConversionMode::MVToTemp, SensorType::J);
    w.WriteEntry("42");
    w.ClickMode(ConversionMode::MVToTemp);
    EXPECT_EQ(w.txtMicrovolt().text(), "42");
    EXPECT_EQ(w.sensor(), SensorType::J);
}

TEST(Convert, EmptyEntryShowsErrorInTheOutputField) {
    for (const ModeInfo& m : kModes) {
        FrmTemp w = StartedIn(m.mode, m.thermocouple ? SensorType::K : SensorType::PT100);
        w.Convert();
        EXPECT_EQ(w.outputField().text(), "Error") << m.cliName;
        EXPECT_TRUE(w.inputField().empty());
        EXPECT_TRUE(w.convertDone().get());
    }
}

TEST(Convert, TwiceInARowGivesTheSameFigureAndEmptiesScratchFields) {
    FrmTemp w = StartedIn(ConversionMode::OhmsToTemp, SensorType::PT100);
    w.WriteEntry(" 110 ");
    w.Convert();
    EXPECT_EQ(w.txtResult().text(), "25.69");
    EXPECT_EQ(w.txtMicrovolt().text(), "110");
    w.Convert();
    EXPECT_EQ(w.txtResult().text(), "25.69");
    EXPECT_TRUE(w.fields().txtMV.empty());
    EXPECT_TRUE(w.fields().txtMV1.empty());
    EXPECT_TRUE(w.fields().txtConstant.empty());
}

// Keys pressed from start-up in a mode, and what the two display fields show.
struct KeyCase {
    ConversionMode mode;
    std::vector<std::string> keys;
    const char* microvolt;
    const char* result;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << InfoOf(c.mode).cliName << ":";
    for (const std::string& k : c.keys) *os << " " << k;
}

class Keypad : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keypad, BuildsTheEntry) {
    const KeyCase& c = GetParam();
    FrmTemp w = StartedIn(c.mode, InfoOf(c.mode).thermocouple ? SensorType::K : SensorType::PT100);
    std::string trace;
    for (const std::string& k : c.keys) {
        w.Press(*KeyFromCaption(k));
        trace += k + " ";
    }
    EXPECT_EQ(w.txtMicrovolt().text(), c.microvolt) << trace;
    EXPECT_EQ(w.txtResult().text(), c.result) << trace;
}

constexpr auto kMv = ConversionMode::MVToTemp;
constexpr auto kTmv = ConversionMode::TempToMV;

INSTANTIATE_TEST_SUITE_P(
    Entry, Keypad,
    ::testing::Values(
        KeyCase{kMv, {"1", "2", ".", "5"}, "12.5", ""}, KeyCase{kMv, {"0", "0", "7"}, "7", ""},
        KeyCase{kMv, {"0", ".", "5"}, "0.5", ""}, KeyCase{kMv, {".", "5"}, ".5", ""},
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "7", "8"}, "1234567", ""},
        KeyCase{kTmv, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "", "12345678"},
        KeyCase{kMv, {"1", ".", "5", "."}, "1.5", ""},
        KeyCase{kMv, {"Convert", "0", "+/-", "0"}, "-00", "Error"},  // no collapse after a sign
        KeyCase{kMv, {"2", "5", "+/-"}, "-25", ""}, KeyCase{kMv, {"2", "5", "+/-", "+/-"}, "25", ""},
        KeyCase{kMv, {"0", ".", "+/-"}, "0.", ""}, KeyCase{kMv, {"0", ".", "<-", "<-"}, "", ""},
        KeyCase{kMv, {"+/-"}, "", ""}, KeyCase{kTmv, {"+/-"}, "", ""},
        KeyCase{kMv, {"1", "2", ".", "5", "<-"}, "12.", ""}, KeyCase{kMv, {"1", ".", "<-"}, "1", ""},
        KeyCase{kMv, {"5", "+/-", "<-"}, "", ""}, KeyCase{kMv, {"0", ".", "5", "<-"}, "0.", ""},
        KeyCase{kMv, {"<-"}, "", ""}, KeyCase{kMv, {"1", "CE"}, "", ""},
        KeyCase{kTmv, {"1", "CE"}, "", ""},
        // After Convert a digit starts a fresh entry; "<-" edits the converted one.
        KeyCase{kMv, {"2", "5", "Convert", "7"}, "7", "0.64"},
        KeyCase{kMv, {"2", "5", "Convert", "<-", "7"}, "7", "0.64"},
        KeyCase{kMv, {"2", "5", "Convert", "<-"}, "2", "0.64"},
        KeyCase{kMv, {"2", "5", "Convert", ".", "7"}, "7", "0.64"},
        KeyCase{kMv, {"0", "Convert", "7"}, "7", ""},
        KeyCase{kMv, {"2", "5", "Convert", "CE", "7"}, "7", ""},
        // The sign on an empty EMF entry stays while the result field holds a longer text.
        KeyCase{kMv, {"Convert", "1", "<-", "+/-", "5"}, "-5", "Error"},
        KeyCase{kMv, {"Convert", "+/-", "5"}, "5", "Error"},
        // A full field takes no sign rather than losing its last digit.
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "7", "+/-"}, "1234567", ""},
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "+/-"}, "-123456", ""},
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "+/-", "7"}, "-123456", ""},
        KeyCase{kTmv, {"1", "2", "3", "4", "5", "6", "7", "8", "+/-"}, "", "12345678"}));

TEST(Keypad, SignAfterConvertTogglesAScientificEntryAsAWhole) {
    FrmTemp w = StartedIn(ConversionMode::OhmsToTemp, SensorType::PT100);
    w.WriteEntry("0.00001");
    w.Convert();
    ASSERT_EQ(w.txtMicrovolt().text(), "1E-05");
    w.Sign();
    EXPECT_EQ(w.txtMicrovolt().text(), "-1E-05");
    w.Sign();
    EXPECT_EQ(w.txtMicrovolt().text(), "1E-05");
}

TEST(Keypad, DigitKeysClearTheFlagButOtherKeysDoNot) {
    FrmTemp w = StartedIn(ConversionMode::MVToTemp, SensorType::K);
    w.Press(Key::Convert);
    for (Key k : {Key::Point, Key::Sign, Key::Back, Key::Clear}) {
        w.Press(k);
        EXPECT_TRUE(w.convertDone().get());
    }
    w.Press(Key::Digit0);
    EXPECT_FALSE(w.convertDone().get());
}

}  // namespace
}  // namespace quelvarin

namespace quelvarin {
namespace {

TEST(Paste, EntersTextThroughTheKeypadHandlers) {
    struct Case {
        ConversionMode mode;
        const char* clipboard;
        const char* entry;
    };
    for (const Case& c : {Case{ConversionMode::MVToTemp, "1001", "1001"},
                          Case{ConversionMode::MVToTemp, " -12.5 µV\n", "-12.5"},
                          Case{ConversionMode::MVToTemp, "1,234.5", "1234.5"},
                          Case{ConversionMode::MVToTemp, "12345678", "1234567"},
                          Case{ConversionMode::MVToTemp, "007", "7"},
                          Case{ConversionMode::TempToMV, "1.2.3", "1.23"},
                          Case{ConversionMode::TempToMV, "abc", ""}}) {
        FrmTemp w = testing_support::StartedIn(c.mode, SensorType::K);
        w.Paste(c.clipboard);
        EXPECT_EQ(w.inputField().text(), c.entry) << c.clipboard;
    }
}

}  // namespace
}  // namespace quelvarin
