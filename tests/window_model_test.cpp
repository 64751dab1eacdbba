/*
 * Drives the FrmTemp window model as a user would and checks fields, captions, status text and
 * notices. The user actions covered are loading, clicking modes, sensors and units, keypad keys,
 * typed minus, paste, copy, reference-junction entry, RTD curves and lead wires. StartedIn gives a
 * window already in a mode and sensor; WriteEntry sets the entry, and Convert fills the other
 * field with a figure, or with "Error" and a reason in status. txtMicrovolt holds the EMF or
 * resistance and txtResult the temperature, so which one is the entry depends on the mode;
 * inputField and outputField name them by role. The last curve tests run the command line through
 * Cli and require the same output text and the same reason.
 */
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_support.h"
#include "thermocouple/coefficients.h"
#include "values/text_number.h"
#include "window/frm_temp.h"
#include "window_support.h"

namespace quelvarin {
namespace {

using testing_support::StartedIn;

// True only when the enabled sensor buttons are exactly the thermocouples.
bool OnlyThermocouplesEnabled(const FrmTemp& w) {
    for (SensorType s : kAllSensors) {
        if (w.sensorEnabled(s) != IsThermocouple(s)) return false;
    }
    return true;
}

// True only when every enabled button is a non-thermocouple and every thermocouple is disabled.
bool OnlyRtdsEnabled(const FrmTemp& w) {
    for (SensorType s : kAllSensors) {
        if (w.sensorEnabled(s) == IsThermocouple(s)) return false;
    }
    return true;
}

// A fresh window after Load: K in the EMF-to-temperature mode, Celsius chosen, thermocouples only,
// and both fields empty.
TEST(WindowStartUp, LoadsIntoMicrovoltToTemperatureWithK) {
    FrmTemp w;
    w.Load();
    EXPECT_EQ(w.mode(), ConversionMode::MVToTemp);
    EXPECT_EQ(w.sensor(), SensorType::K);
    EXPECT_TRUE(w.optCent());
    EXPECT_TRUE(OnlyThermocouplesEnabled(w));
    EXPECT_EQ(w.emfOrOhmsCaption(), "Microvolt");
    EXPECT_EQ(w.temperatureCaption(), "Centigrade");
    EXPECT_TRUE(w.txtMicrovolt().empty());
    EXPECT_TRUE(w.txtResult().empty());
    // convertDone is a TextFlag, and before any Convert its text is "False".
    EXPECT_EQ(w.convertDone().text(), "False");
    EXPECT_EQ(w.widthTwips(), 7680);
    EXPECT_EQ(w.heightTwips(), 4830);
}

// A real mode change resets the sensor to the mode's first (K or PT100) and empties both fields.
// The entry "123" therefore does not survive the move to TempToMV.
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
    EXPECT_EQ(w.emfOrOhmsCaption(), "Ohms");
    w.ClickSensor(SensorType::PT200);
    EXPECT_EQ(w.sensor(), SensorType::PT200);
    // PT200 stays because K's button is disabled in a resistance mode.
    w.ClickSensor(SensorType::K);  // disabled: no effect
    EXPECT_EQ(w.sensor(), SensorType::PT200);

    // Even between the two resistance modes, the sensor goes back to PT100.
    w.ClickMode(ConversionMode::TempToOhms);
    EXPECT_EQ(w.sensor(), SensorType::PT100);
    EXPECT_TRUE(OnlyRtdsEnabled(w));

    w.ClickMode(ConversionMode::MVToTemp);
    EXPECT_TRUE(OnlyThermocouplesEnabled(w));
    EXPECT_EQ(w.emfOrOhmsCaption(), "Microvolt");
}

// One window reaches each mode by its caption label and a twin by its option button. Each first
// moves away from m.mode so that the final click is a real change, and both must then agree on
// sensor and caption.
TEST(ModeChange, CaptionLabelsSelectTheirMode) {
    for (const ModeInfo& m : kModes) {
        FrmTemp viaLabel = StartedIn(ConversionMode::MVToTemp, SensorType::K);
        FrmTemp viaOption = StartedIn(ConversionMode::MVToTemp, SensorType::K);
        viaLabel.ClickMode(m.mode == ConversionMode::MVToTemp ? ConversionMode::TempToMV : ConversionMode::MVToTemp);
        // The twin starts from the same mode the labelled window now shows.
        viaOption.ClickMode(*viaLabel.mode());
        // ClickLabel returns whether the name belongs to a mode label.
        EXPECT_TRUE(viaLabel.ClickLabel(m.labelName));
        viaOption.ClickMode(m.mode);
        EXPECT_EQ(viaLabel.mode(), m.mode);
        EXPECT_EQ(viaLabel.sensor(), viaOption.sensor());
        EXPECT_EQ(viaLabel.emfOrOhmsCaption(), viaOption.emfOrOhmsCaption());
    }
    FrmTemp w;
    w.Load();
    // A name that is no mode label is refused.
    EXPECT_FALSE(w.ClickLabel("Label4"));
}

// Clicking the mode already shown is no change, so the entry and sensor stay.
TEST(ModeChange, ReselectingTheCurrentModeKeepsTheEntry) {
    FrmTemp w = StartedIn(ConversionMode::MVToTemp, SensorType::J);
    w.WriteEntry("42");
    w.ClickMode(ConversionMode::MVToTemp);
    EXPECT_EQ(w.txtMicrovolt().text(), "42");
    EXPECT_EQ(w.sensor(), SensorType::J);
}

// With no entry, every mode writes "Error" to its output, leaves the input empty and still sets
// the convert flag.
TEST(Convert, EmptyEntryShowsErrorInTheOutputField) {
    for (const ModeInfo& m : kModes) {
        FrmTemp w = StartedIn(m.mode, m.thermocouple ? SensorType::K : SensorType::PT100);
        w.Convert();
        EXPECT_EQ(w.outputField().text(), "Error") << m.cliName;
        EXPECT_TRUE(w.inputField().empty());
        EXPECT_TRUE(w.convertDone().get());
    }
}

// The spaces around " 110 " are dropped in the shown entry, and 110 Ω on PT100 gives 25.69 °C. A
// second Convert must give the same figure. The scratch fields txtMV, txtMV1 and txtConstant must
// be empty once it ends.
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
    // Key captions, each turned into a Key by KeyFromCaption, pressed in order from start-up.
    std::vector<std::string> keys;
    // Expected text of txtMicrovolt, the entry in kMv and the output in kTmv.
    const char* microvolt;
    const char* result;
};

// Lets gtest print a failing parameter as the mode's command-line name and its keys.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << InfoOf(c.mode).cliName << ":";
    for (const std::string& k : c.keys) *os << " " << k;
}

class Keypad : public ::testing::TestWithParam<KeyCase> {};

// K or PT100 is chosen by whether the mode is a thermocouple one. The trace of keys is printed
// with a failure.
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

// Leading zeros collapse ("0 0 7" gives "7"), and a second point is ignored. The EMF field stops
// at 7 characters and the temperature field at 8. In kTmv, "0 ." converts to 0 µV and the entry
// "0." keeps its point; the sign key leaves a zero as it was. "1 2 3 4 5 6 +/-" fits as "-123456"
// in 7 characters, so the following "7" is refused.
INSTANTIATE_TEST_SUITE_P(
    Entry, Keypad,
    ::testing::Values(
        KeyCase{kMv, {"1", "2", ".", "5"}, "12.5", ""}, KeyCase{kMv, {"0", "0", "7"}, "7", ""},
        KeyCase{kMv, {"0", ".", "5"}, "0.5", ""}, KeyCase{kMv, {".", "5"}, ".5", ""},
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "7", "8"}, "1234567", ""},
        KeyCase{kTmv, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "", "12345678"},
        KeyCase{kMv, {"1", ".", "5", "."}, "1.5", ""},
        KeyCase{kMv, {"Convert", "0", "+/-", "0"}, "-00", ""},  // no collapse after a sign
        KeyCase{kMv, {"2", "5", "+/-"}, "-25", ""}, KeyCase{kMv, {"2", "5", "+/-", "+/-"}, "25", ""},
        KeyCase{kMv, {"0", ".", "+/-"}, "0.", ""}, KeyCase{kMv, {"0", ".", "<-", "<-"}, "", ""},
        KeyCase{kMv, {"+/-"}, "", ""}, KeyCase{kTmv, {"+/-"}, "", ""},
        KeyCase{kMv, {"1", "2", ".", "5", "<-"}, "12.", ""}, KeyCase{kMv, {"1", ".", "<-"}, "1", ""},
        KeyCase{kMv, {"5", "+/-", "<-"}, "", ""}, KeyCase{kMv, {"0", ".", "5", "<-"}, "0.", ""},
        KeyCase{kMv, {"<-"}, "", ""}, KeyCase{kMv, {"1", "CE"}, "", ""}, KeyCase{kTmv, {"1", "CE"}, "", ""},
        // After Convert a digit starts a fresh entry; "<-" edits the converted one.
        // Either way the result, which belonged to the converted entry, goes.
        KeyCase{kMv, {"2", "5", "Convert", "7"}, "7", ""}, KeyCase{kMv, {"2", "5", "Convert", "<-", "7"}, "7", ""},
        KeyCase{kMv, {"2", "5", "Convert", "<-"}, "2", ""}, KeyCase{kMv, {"2", "5", "Convert", ".", "7"}, "7", ""},
        KeyCase{kMv, {"2", "5", "Convert", "."}, "25.", ""}, KeyCase{kMv, {"2", "5", "Convert", "+/-"}, "-25", ""},
        // Keys that leave the entry as it was leave its result too.
        KeyCase{kMv, {"2", ".", "5", "Convert", "."}, "2.5", "0.06"}, KeyCase{kMv, {"Convert", "<-"}, "", "Error"},
        KeyCase{kTmv, {"0", ".", "Convert", "+/-"}, "0", "0."}, KeyCase{kMv, {"0", "Convert", "7"}, "7", ""},
        KeyCase{kMv, {"2", "5", "Convert", "CE", "7"}, "7", ""},
        // The sign on an empty EMF entry beside "Error" empties it; digits follow.
        KeyCase{kMv, {"Convert", "1", "<-", "+/-", "5"}, "5", ""}, KeyCase{kMv, {"Convert", "+/-", "5"}, "5", ""},
        // A full field takes no sign rather than losing its last digit.
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "7", "+/-"}, "1234567", ""},
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "+/-"}, "-123456", ""},
        KeyCase{kMv, {"1", "2", "3", "4", "5", "6", "+/-", "7"}, "-123456", ""},
        KeyCase{kTmv, {"1", "2", "3", "4", "5", "6", "7", "8", "+/-"}, "", "12345678"}));

// After Convert the entry is rewritten in NumberToText form, "1E-05". The sign key then negates
// the whole figure, not just its mantissa or exponent.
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

// Only a digit starts fresh, so only a digit clears the flag Convert set.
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

// Paste is all or nothing: one number that fits replaces the entry whole.
TEST(Paste, ReplacesTheEntryWithOneNumberOrLeavesItAndSaysWhy) {
    struct Case {
        ConversionMode mode;
        const char* clipboard;
        // Starts from "12" in every case: what the input field holds after the paste.
        const char* entry;   // the input field afterwards, from "12"
        const char* status;  // part of the status, "" when accepted
    };
    // Surrounding whitespace is dropped, and "34" replaces "12" rather than appending. A lone
    // decimal comma becomes a point, but "1,234.5" and "1,2,3" are refused. U+2212 is read as a
    // minus. "12345678" is eight characters, one past the EMF field's seven. The escape byte is
    // echoed back as "\x1b".
    for (const Case& c :
         {Case{ConversionMode::MVToTemp, "1001", "1001", ""},
          Case{ConversionMode::MVToTemp, " \t-12.5\r\n", "-12.5", ""},
          Case{ConversionMode::MVToTemp, "34", "34", ""},  // not 1234
          Case{ConversionMode::MVToTemp, "1e3", "1e3", ""}, Case{ConversionMode::MVToTemp, "12,5", "12.5", ""},
          Case{ConversionMode::TempToMV, "\u22127", "-7", ""}, Case{ConversionMode::TempToMV, "-0.5", "-0.5", ""},
          Case{ConversionMode::MVToTemp, "1,234.5", "12", "'1,234.5' is not a number"},
          Case{ConversionMode::MVToTemp, "1,2,3", "12", "is not a number"},
          Case{ConversionMode::TempToMV, "1.2.3", "12", "'1.2.3' is not a number"},
          Case{ConversionMode::MVToTemp, "3.5 mV", "12", "'3.5 mV' is not a number"},
          Case{ConversionMode::TempToMV, "abc", "12", "'abc' is not a number"},
          Case{ConversionMode::TempToMV, "  ", "12", "no number"},
          Case{ConversionMode::MVToTemp, "12345678", "12", "too long for the field (7 characters)"},
          Case{ConversionMode::TempToMV, "123456789", "12", "(8 characters)"},
          Case{ConversionMode::TempToMV, "\x1b[2J", "12", "'\\x1b[2J' is not a number"}}) {
        FrmTemp w = testing_support::StartedIn(c.mode, SensorType::K);
        w.WriteEntry("12");
        const bool pasted = w.Paste(c.clipboard);
        // Paste reports success exactly when no status fragment is expected.
        EXPECT_EQ(pasted, *c.status == '\0') << c.clipboard;
        EXPECT_EQ(w.inputField().text(), c.entry) << c.clipboard;
        // find("") matches at 0, so accepted pastes pass whatever the status says.
        EXPECT_NE(w.status().find(c.status), std::string::npos) << c.clipboard << " -> " << w.status();
    }
}

// The pasted "4" is not treated as a converted entry: a following digit appends to it, giving
// "40", instead of starting fresh.
TEST(Paste, AfterAConvertThePastedEntryIsTheOneTheKeysEdit) {
    FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, SensorType::K);
    w.WriteEntry("1001");
    w.Convert();
    ASSERT_TRUE(w.Paste("4"));
    w.Press(Key::Digit0);
    EXPECT_EQ(w.txtMicrovolt().text(), "40");
}

// The keyboard's minus starts a negative entry; elsewhere it acts as "+/-".
TEST(TypedMinus, StartsANegativeEntryBeforeTheDigits) {
    // In TempToMV the entry is txtResult; -40 °C on K converts to -1526.9 µV.
    FrmTemp w = testing_support::StartedIn(ConversionMode::TempToMV, SensorType::K);
    w.TypeMinus();
    for (Key k : {Key::Digit4, Key::Digit0}) w.Press(k);
    EXPECT_EQ(w.txtResult().text(), "-40");
    w.Convert();
    EXPECT_EQ(w.txtMicrovolt().text(), "-1526.9");

    w.TypeMinus();  // the first key after a Convert
    for (Key k : {Key::Digit5, Key::Digit0, Key::Digit0}) w.Press(k);
    EXPECT_EQ(w.txtResult().text(), "-500");

    w.TypeMinus();  // on an entry: the sign key
    EXPECT_EQ(w.txtResult().text(), "500");
    w.TypeMinus();
    EXPECT_EQ(w.txtResult().text(), "-500");

    // After Clear, a typed minus followed by Back leaves the field empty, not a lone "-".
    w.Clear();
    w.TypeMinus();
    w.Press(Key::Back);  // no lone sign stays
    EXPECT_EQ(w.txtResult().text(), "");
}

// 1100 µV on K gives 27.46 °C. A new sensor drops the result but keeps the entry for converting
// again.
TEST(SensorChange, EmptiesTheOutputAndKeepsTheEntry) {
    FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, SensorType::K);
    w.WriteEntry("1100");
    w.Convert();
    ASSERT_EQ(w.txtResult().text(), "27.46");
    w.ClickSensor(SensorType::C);
    EXPECT_EQ(w.sensor(), SensorType::C);
    EXPECT_EQ(w.txtResult().text(), "");
    EXPECT_EQ(w.txtMicrovolt().text(), "1100");
    w.Convert();
    const std::string onC = w.txtResult().text();
    // Reclicking C and clicking PT100, which is disabled here, are both no change, so the C result
    // stays.
    w.ClickSensor(SensorType::C);  // the same sensor again changes nothing
    EXPECT_EQ(w.txtResult().text(), onC);
    w.ClickSensor(SensorType::PT100);  // not offered in this mode
    EXPECT_EQ(w.txtResult().text(), onC);
}

// Copy returns the output figure, and clears the status, only after a successful Convert. With
// nothing converted it gives no value and says so.
TEST(Copy, GivesTheOutputOrNothing) {
    FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, SensorType::K);
    EXPECT_EQ(w.Copy(), std::nullopt);
    EXPECT_NE(w.status().find("Nothing to copy"), std::string::npos);
    w.WriteEntry("1001");
    w.Convert();
    EXPECT_EQ(w.Copy(), "25.02");
    EXPECT_EQ(w.status(), "");
}

// "Error" is no figure to copy: the status keeps, or gives again, the reason.
TEST(Copy, OnErrorGivesNothingAndKeepsTheReason) {
    // 5000 °C is above K's range, so Convert writes "Error" and the reason. Copy must not hand out
    // "Error" as a figure.
    FrmTemp w = testing_support::StartedIn(ConversionMode::TempToMV, SensorType::K);
    w.WriteEntry("5000");
    w.Convert();
    ASSERT_EQ(w.outputField().text(), "Error");
    const std::string reason = w.status();
    ASSERT_NE(reason.find("5000 \u00B0C lies above type K's range"), std::string::npos) << reason;
    EXPECT_EQ(w.Copy(), std::nullopt);
    EXPECT_EQ(w.status(), reason);
    // The status is emptied by SetExactInverse, but Copy on the still-shown "Error" puts the same
    // reason back.
    w.SetExactInverse(true);  // clears the status, not the "Error" of this mode
    ASSERT_EQ(w.outputField().text(), "Error");
    EXPECT_EQ(w.Copy(), std::nullopt);
    EXPECT_EQ(w.status(), reason);
}

// A result belongs to the entry it was converted from: editing the entry in
// any way empties it, and with it the tolerance line and what Copy gives.
TEST(StaleResult, AnyChangeOfTheEntryEmptiesTheResult) {
    struct Case {
        const char* name;
        // Each edit is a captureless lambda, which converts to this plain function pointer.
        void (*edit)(FrmTemp&);
    };
    // Every edit, including one that keeps the same text length such as the sign, must drop the
    // result, the tolerance line and what Copy gives.
    for (const Case& c :
         {Case{"digit", [](FrmTemp& w) { w.Press(Key::Digit2); }},
          Case{"zero", [](FrmTemp& w) { w.Press(Key::Digit0); }},
          Case{"point", [](FrmTemp& w) { w.Press(Key::Point); }}, Case{"sign", [](FrmTemp& w) { w.Press(Key::Sign); }},
          Case{"back", [](FrmTemp& w) { w.Press(Key::Back); }}, Case{"typed minus", [](FrmTemp& w) { w.TypeMinus(); }},
          Case{"paste", [](FrmTemp& w) { w.Paste("2000"); }}}) {
        FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, SensorType::K);
        w.WriteEntry("1001");
        w.Convert();
        ASSERT_EQ(w.txtResult().text(), "25.02");
        ASSERT_NE(w.toleranceLine(), "");
        c.edit(w);
        EXPECT_EQ(w.txtResult().text(), "") << c.name;
        EXPECT_EQ(w.toleranceLine(), "") << c.name;
        EXPECT_EQ(w.Copy(), std::nullopt) << c.name;
    }
    // In the temperature modes the entry is the temperature: its own line stays.
    FrmTemp w = testing_support::StartedIn(ConversionMode::TempToMV, SensorType::K);
    // Back on the temperature entry empties the EMF output. The tolerance line follows the
    // temperature still in the entry, so it stays.
    w.WriteEntry("500");
    w.Convert();
    w.Press(Key::Back);
    EXPECT_EQ(w.txtMicrovolt().text(), "");
    EXPECT_TRUE(w.toleranceLine().starts_with("Class 1 \u00B1")) << w.toleranceLine();
}

// Each kind of "Error", and the other actions that give no figure, say why.
TEST(Status, SaysWhyAnActionGaveNoFigure) {
    struct Case {
        ConversionMode mode;
        SensorType sensor;
        double junction;
        const char* entry;
        const char* status;
    };
    using M = ConversionMode;
    using S = SensorType;
    // With a 23 °C junction, K's EMF range moves from -6458 to 54886.4 µV to -7377.2 to 53967.1
    // µV, both ends lower by about 919.3 µV. D's gap, from 13815 to 13821 µV, is the one between
    // D1 at 783 and D2 at 783.01. "1E+400" overflows a double and reads as no number.
    for (const Case& c :
         {Case{M::MVToTemp, S::K, 0, "60000", "60000 \u00B5V lies above type K's range, -6458 to 54886.4 \u00B5V"},
          Case{M::MVToTemp, S::K, 0, "-7000", "-7000 \u00B5V lies below type K's range"},
          Case{M::MVToTemp, S::K, 0, "-", "'-' is not a number"}, Case{M::MVToTemp, S::K, 0, "", "No value to convert"},
          Case{M::MVToTemp, S::D, 0, "13817",
               "13817 \u00B5V falls between type D's two sets, which leave 13815 to 13821 \u00B5V without"},
          Case{M::MVToTemp, S::A, 0, "0", "0 \u00B5V lies below type A's range, 0.72 to 33640 \u00B5V"},
          Case{M::MVToTemp, S::B, -5, "1100",
               "The reference junction -5 \u00B0C lies outside type B's range, 0 to 1820 \u00B0C"},
          Case{M::MVToTemp, S::K, 23, "60000", "lies above type K's range, -7377.2 to 53967.1 \u00B5V"},
          Case{M::TempToMV, S::K, 0, "1400", "1400 \u00B0C lies above type K's range, -270 to 1372 \u00B0C"},
          Case{M::TempToMV, S::R, 0, "-60", "-60 \u00B0C lies below type R's range, -50 to 1768.1 \u00B0C"},
          Case{M::OhmsToTemp, S::PT100, 0, "400", "400 \u03A9 lies above PT-100's range, 18.52 to 390.48 \u03A9"},
          Case{M::OhmsToTemp, S::PT200, 0, "30", "30 \u03A9 lies below PT-200's range, 37.04 to 780.96 \u03A9"},
          Case{M::TempToOhms, S::PT100, 0, "-201", "-201 \u00B0C lies below PT-100's range, -200 to 850 \u00B0C"},
          Case{M::TempToOhms, S::PT100, 0, "1E+400", "is not a number"}}) {
        FrmTemp w = testing_support::StartedIn(c.mode, c.sensor);
        w.SetReferenceJunction(c.junction);
        w.WriteEntry(c.entry);
        w.Convert();
        EXPECT_EQ(w.outputField().text(), "Error") << c.entry;
        EXPECT_NE(w.status().find(c.status), std::string::npos) << c.entry << " -> " << w.status();
        // "1" still fails for some rows, such as 1 Ω on PT100, so the status is checked only where
        // a figure came out.
        w.WriteEntry("1");  // a figure clears the reason
        w.Convert();
        if (w.outputField().text() != "Error") {
            EXPECT_EQ(w.status(), "");
        }
    }

    // The eighth "1" is refused and the status names the 7-character limit. The next key, Back,
    // clears the status.
    FrmTemp w = testing_support::StartedIn(M::MVToTemp, S::K);
    for (int i = 0; i < 8; ++i) w.Press(Key::Digit1);
    EXPECT_EQ(w.txtMicrovolt().text(), "1111111");
    EXPECT_NE(w.status().find("full (7 characters)"), std::string::npos) << w.status();
    w.Press(Key::Back);
    EXPECT_EQ(w.status(), "");
}

TEST(ReferenceJunctionEntry, TakesOneNumberInRangeOrSaysWhy) {
    struct Case {
        const char* text;
        std::optional<double> celsius;
        const char* problem;
    };
    // The range is -50 to 100 °C with at most one decimal; a decimal comma and surrounding spaces
    // are accepted. "-0" is taken as 0, since -0.0 compares equal to 0.0. Empty or non-numeric
    // text gives the range as its problem.
    for (const Case& c : {Case{"23", 23.0, ""}, Case{" 23,5 ", 23.5, ""}, Case{"-50", -50.0, ""},
                          Case{"100.0", 100.0, ""}, Case{"-0", 0.0, ""}, Case{"150", std::nullopt, "outside"},
                          Case{"-50.1", std::nullopt, "outside"}, Case{"23.45", std::nullopt, "one decimal"},
                          Case{"", std::nullopt, "from -50 to 100"}, Case{"warm", std::nullopt, "from -50 to 100"}}) {
        const JunctionEntry e = ParseReferenceJunction(c.text);
        // celsius is empty exactly when the entry is refused.
        EXPECT_EQ(e.celsius, c.celsius) << c.text;
        EXPECT_NE(e.problem.find(c.problem), std::string::npos) << c.text << " -> " << e.problem;
    }
}

// Entries and figures in °F, K and mV; the conversions still work in °C and µV.
TEST(Units, ConvertInTheChosenUnits) {
    struct Case {
        ConversionMode mode;
        SensorType sensor;
        TemperatureUnit unit;
        bool millivolts;
        double junctionCelsius;
        const char* entry;
        const char* shown;
    };
    using M = ConversionMode;
    using S = SensorType;
    using U = TemperatureUnit;
    // 212 °F and 373.15 K are both 100 °C, giving 4096.23 µV. With the mV flag and a 23 °C
    // junction, 1.1 mV reads 49.91 °C, which is 121.84 °F. 2502 °F is 1372.22 °C, past K's 1372,
    // and 273.14 K is -0.01 °C, under B's 0.
    for (const Case& c : {
             Case{M::TempToMV, S::K, U::Fahrenheit, false, 0, "212", "4096.23"},
             Case{M::TempToMV, S::K, U::Fahrenheit, false, 0, "32", "0"},
             Case{M::TempToMV, S::K, U::Kelvin, false, 0, "373.15", "4096.23"},
             Case{M::MVToTemp, S::K, U::Fahrenheit, false, 0, "4096", "212"},
             Case{M::MVToTemp, S::K, U::Fahrenheit, true, 23, "1.1", "121.84"},
             Case{M::MVToTemp, S::K, U::Celsius, true, 23, "1.1", "49.91"},
             Case{M::OhmsToTemp, S::PT100, U::Fahrenheit, false, 0, "138.51", "212"},
             Case{M::MVToTemp, S::K, U::Celsius, true, 0, "4.096", "100"},
             Case{M::TempToMV, S::K, U::Celsius, true, 0, "1372", "54.886"},
             Case{M::TempToMV, S::D, U::Celsius, true, 0, "783.01", "13.822"},
             Case{M::TempToMV, S::K, U::Celsius, true, 0, "-270", "-6.458"},
             Case{M::TempToOhms, S::PT100, U::Kelvin, false, 0, "73.15", "18.52"},
             Case{M::TempToOhms, S::PT1000, U::Fahrenheit, false, 0, "1562", "3904.81"},
             Case{M::TempToMV, S::K, U::Fahrenheit, false, 0, "2502", "Error"},  // 1372.22 °C
             Case{M::TempToMV, S::B, U::Kelvin, false, 0, "273.14", "Error"},    // -0.01 °C
         }) {
        FrmTemp w = testing_support::StartedIn(c.mode, c.sensor);
        w.ClickUnit(c.unit);
        w.SetEmfInMillivolts(c.millivolts);
        w.SetReferenceJunction(c.junctionCelsius);
        w.WriteEntry(c.entry);
        w.Convert();
        EXPECT_EQ(w.outputField().text(), c.shown) << c.entry << " " << SensorCode(c.sensor);
        // The entry stays in the unit it was typed in, not rewritten in °C.
        EXPECT_EQ(w.inputField().text(), c.entry);  // the entry stays as keyed
    }
}

// Every sensor's first and last degree, shown in °F and K from the unrounded
// temperature, and entered in them.
TEST(Units, RangeEndsInFahrenheitAndKelvin) {
    // c converts the first and last whole degree in °C. w must give the same figure from that
    // temperature typed in °F or K. back and backInUnit then turn c's figure into a temperature in
    // °C and in the chosen unit.
    for (SensorType s : kAllSensors) {
        const TemperatureRange r = RangeOf(s);
        const bool tc = IsThermocouple(s);
        // ceil and floor keep both degrees inside the range even where its ends are fractional,
        // such as 1768.1.
        for (double celsius : {std::ceil(r.lowest), std::floor(r.highest)}) {
            FrmTemp c = testing_support::StartedIn(tc ? ConversionMode::TempToMV : ConversionMode::TempToOhms, s);
            c.WriteEntry(NumberToText(celsius));
            c.Convert();
            for (TemperatureUnit u : {TemperatureUnit::Fahrenheit, TemperatureUnit::Kelvin}) {
                FrmTemp w = testing_support::StartedIn(tc ? ConversionMode::TempToMV : ConversionMode::TempToOhms, s);
                w.ClickUnit(u);
                w.WriteEntry(TemperatureText(celsius, u));
                w.Convert();
                EXPECT_EQ(w.outputField().text(), c.outputField().text()) << SensorCode(s) << " " << celsius;

                FrmTemp back =
                    testing_support::StartedIn(tc ? ConversionMode::MVToTemp : ConversionMode::OhmsToTemp, s);
                back.WriteEntry(c.outputField().text());
                back.Convert();
                FrmTemp backInUnit =
                    testing_support::StartedIn(tc ? ConversionMode::MVToTemp : ConversionMode::OhmsToTemp, s);
                backInUnit.ClickUnit(u);
                backInUnit.WriteEntry(c.outputField().text());
                backInUnit.Convert();
                if (back.outputField().text() == "Error") continue;  // a rounded end may fall just outside
                // Within 0.005 of the exact figure of the unrounded temperature.
                const double exact = FromCelsius(*back.fields().unrounded, u);
                // backInUnit's shown figure must lie within half a hundredth of back's unrounded
                // °C temperature converted to the unit. The 1e-9 allows for floating error at an
                // exact half.
                EXPECT_NEAR(*TextToNumber(backInUnit.outputField().text()), exact, 0.005 + 1e-9)
                    << SensorCode(s) << " " << celsius;
            }
        }
    }
}

// A unit change empties both fields, and Kelvin clears optCent. The mV setting outlasts the trip
// through a resistance mode. In °F, K's range of -270 to 1372 °C becomes -454 to 2501.6. With the
// 23 °C junction, its EMF range is -7.377 to 53.967 mV.
TEST(Units, ChangingAUnitEmptiesTheFieldsAndRenamesThem) {
    FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, SensorType::K);
    w.WriteEntry("1001");
    w.Convert();
    w.ClickUnit(TemperatureUnit::Kelvin);
    EXPECT_EQ(w.txtMicrovolt().text(), "");
    EXPECT_EQ(w.txtResult().text(), "");
    EXPECT_EQ(w.temperatureCaption(), "Kelvin");
    EXPECT_FALSE(w.optCent());
    w.SetEmfInMillivolts(true);
    EXPECT_EQ(w.emfOrOhmsCaption(), "Millivolt");
    w.ClickMode(ConversionMode::OhmsToTemp);
    EXPECT_EQ(w.emfOrOhmsCaption(), "Ohms");
    w.ClickMode(ConversionMode::TempToMV);
    EXPECT_EQ(w.emfOrOhmsCaption(), "Millivolt");
    w.SetReferenceJunction(23.0);
    EXPECT_EQ(w.referenceJunctionNotice(), "Ref. junction 296.15 K");
    w.ClickUnit(TemperatureUnit::Fahrenheit);
    EXPECT_EQ(w.referenceJunctionNotice(), "Ref. junction 73.4 \u00B0F");
    w.WriteEntry("3000");
    w.Convert();
    EXPECT_NE(w.status().find("3000 \u00B0F lies above type K's range, -454 to 2501.6 \u00B0F"), std::string::npos)
        << w.status();
    w.ClickMode(ConversionMode::MVToTemp);
    w.WriteEntry("60");
    w.Convert();
    EXPECT_NE(w.status().find("60 mV lies above type K's range, -7.377 to 53.967 mV"), std::string::npos) << w.status();
}

// The junction, kept to 0.01 °C: -10 °F shows as -23.33 °C and as -10 °F again, and the dialog
// takes that text back as the same junction, though °C takes one decimal.
TEST(ReferenceJunctionEntry, TakesBackTheJunctionAsShownInAnotherUnit) {
    // -10 °F is -23.333… °C, kept to the hundredth as -23.33.
    const double tr = *ParseReferenceJunction("-10", TemperatureUnit::Fahrenheit).celsius;
    EXPECT_EQ(TemperatureText(tr, TemperatureUnit::Celsius), "-23.33");
    for (const char* shown : {"-23.33", " -23,33 ", "-23.330"}) {
        // Given the current junction, the text it shows in °C is accepted back as that same
        // junction, though °C entries otherwise take one decimal. Comma, spaces and a trailing
        // zero are all allowed.
        const JunctionEntry e = ParseReferenceJunction(shown, TemperatureUnit::Celsius, tr);
        EXPECT_EQ(e.celsius, tr) << shown;
        EXPECT_EQ(e.problem, "") << shown;
    }
    // -23.34 has two decimals and is not the shown figure, so it is refused, while -23.3 is a new
    // one-decimal junction.
    EXPECT_EQ(ParseReferenceJunction("-23.34", TemperatureUnit::Celsius, tr).celsius, std::nullopt);
    EXPECT_EQ(ParseReferenceJunction("-23.3", TemperatureUnit::Celsius, tr).celsius, -23.3);
    EXPECT_EQ(ParseReferenceJunction(TemperatureText(tr, TemperatureUnit::Kelvin), TemperatureUnit::Kelvin, tr).celsius,
              tr);
    EXPECT_EQ(JunctionText(tr, TemperatureUnit::Fahrenheit), "-10");

    FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, SensorType::K);
    w.ClickUnit(TemperatureUnit::Fahrenheit);
    w.SetReferenceJunction(tr);
    w.ClickUnit(TemperatureUnit::Celsius);
    EXPECT_EQ(w.referenceJunctionNotice(), "Ref. junction -23.33 \u00B0C");
    w.ClickUnit(TemperatureUnit::Fahrenheit);
    EXPECT_EQ(w.referenceJunctionNotice(), "Ref. junction -10 \u00B0F");
}

// In °F the range is -58 to 212 (-50 to 100 °C); in K it is 223.15 to 373.15. 212 °F converts to
// exactly 100, whereas 73.4 °F is only within 1e-12 of 23.
TEST(ReferenceJunctionEntry, FollowsTheUnit) {
    EXPECT_EQ(ParseReferenceJunction("73.4", TemperatureUnit::Fahrenheit).celsius.has_value(), true);
    EXPECT_NEAR(*ParseReferenceJunction("73.4", TemperatureUnit::Fahrenheit).celsius, 23.0, 1e-12);
    EXPECT_EQ(ParseReferenceJunction("212", TemperatureUnit::Fahrenheit).celsius, 100.0);
    EXPECT_NE(ParseReferenceJunction("213", TemperatureUnit::Fahrenheit).problem.find("-58 to 212"), std::string::npos);
    EXPECT_EQ(ParseReferenceJunction("223.15", TemperatureUnit::Kelvin).celsius, -50.0);
    EXPECT_NE(ParseReferenceJunction("373.16", TemperatureUnit::Kelvin).problem.find("223.15 to 373.15 K"),
              std::string::npos);
}

// A junction typed in °F or K is rounded as a temperature entry is, so a
// temperature equal to it gives exactly 0 and 0 gives it back; the window
// shows it as typed.
TEST(ReferenceJunctionEntry, InFahrenheitAndKelvinIsRoundedAsAnEntry) {
    struct Case {
        TemperatureUnit unit;
        const char* junction;
        double celsius;
    };
    using U = TemperatureUnit;
    // Each junction is rounded to the hundredth of a degree Celsius: 70 °F is 21.111…, which gives
    // 21.11; 70.1 °F is 21.1666…, which gives 21.17. 300 K gives 26.85, and 294.26 K gives 21.11
    // again. Both ParseReferenceJunction and JunctionCelsius must give that figure, and
    // JunctionText must turn it back into the typed text.
    for (const Case& c :
         {Case{U::Fahrenheit, "70", 21.11}, Case{U::Fahrenheit, "70.1", 21.17}, Case{U::Fahrenheit, "-57.9", -49.94},
          Case{U::Fahrenheit, "98.6", 37.0}, Case{U::Kelvin, "300", 26.85}, Case{U::Kelvin, "294.26", 21.11},
          Case{U::Celsius, "21.1", 21.1}}) {
        const double celsius = *ParseReferenceJunction(c.junction, c.unit).celsius;
        EXPECT_EQ(celsius, c.celsius) << c.junction;
        EXPECT_EQ(JunctionCelsius(*TextToNumber(c.junction), c.unit), c.celsius) << c.junction;
        EXPECT_EQ(JunctionText(celsius, c.unit), c.junction);
        for (SensorType s : {SensorType::K, SensorType::T, SensorType::S, SensorType::D}) {
            // Sensors whose range starts above the junction, checked against the rounded °C
            // figure, are skipped.
            if (celsius < RangeOf(s).lowest) continue;
            FrmTemp w = testing_support::StartedIn(ConversionMode::TempToMV, s);
            w.ClickUnit(c.unit);
            w.SetReferenceJunction(celsius);
            EXPECT_EQ(w.referenceJunctionNotice(),
                      "Ref. junction " + std::string(c.junction) + " " + std::string(UnitSymbol(c.unit)));
            // Entering the junction's own temperature must give exactly "0", in µV and in mV.
            w.WriteEntry(c.junction);
            w.Convert();
            EXPECT_EQ(w.outputField().text(), "0") << SensorCode(s) << " " << c.junction;
            w.SetEmfInMillivolts(true);
            w.WriteEntry(c.junction);
            w.Convert();
            EXPECT_EQ(w.outputField().text(), "0") << SensorCode(s) << " " << c.junction << " mV";
            // And back: 0 is the junction's temperature, to the hundredth of a degree it was rounded to.
            w.ClickMode(ConversionMode::MVToTemp);
            w.ClickSensor(s);
            w.ClickUnit(U::Celsius);
            // With the exact inverse on, 0 µV in °C must give back the rounded junction, such as
            // 21.11.
            w.SetExactInverse(true);
            w.WriteEntry("0");
            w.Convert();
            EXPECT_EQ(w.outputField().text(), NumberToText(c.celsius)) << SensorCode(s);
        }
    }
    // A junction set in °C and shown in °F keeps its figure to two decimals.
    EXPECT_EQ(JunctionText(21.1, U::Fahrenheit), "69.98");
}

// PT-500 and PT-1000: R0 times the same W(t), and every whole degree back.
TEST(PlatinumSensors, FiveHundredAndThousandOhms) {
    struct Case {
        SensorType sensor;
        const char* celsius;
        const char* ohms;
    };
    // PT1000 gives ten times PT100's figures and PT500 five times: 18.52 Ω at -200 °C becomes
    // 185.2 and 92.6.
    for (const Case& c : {Case{SensorType::PT1000, "0", "1000"}, Case{SensorType::PT1000, "-200", "185.2"},
                          Case{SensorType::PT1000, "850", "3904.81"}, Case{SensorType::PT500, "0", "500"},
                          Case{SensorType::PT500, "-200", "92.6"}, Case{SensorType::PT500, "850", "1952.41"}}) {
        EXPECT_EQ(testing_support::Converted(ConversionMode::TempToOhms, c.sensor, c.celsius), c.ohms)
            << SensorCode(c.sensor) << " " << c.celsius;
    }
    for (SensorType s : {SensorType::PT500, SensorType::PT1000}) {
        // Every whole degree from kRtdLowest to kRtdHighest must convert to ohms and back to the
        // same whole-degree text.
        for (int t = kRtdLowest; t <= kRtdHighest; ++t) {
            const std::string ohms = testing_support::Converted(ConversionMode::TempToOhms, s, std::to_string(t));
            ASSERT_EQ(testing_support::Converted(ConversionMode::OhmsToTemp, s, ohms), std::to_string(t))
                << SensorCode(s) << " via " << ohms;
        }
    }
}

// The resistance modes' curve, R0 and lead wires, as the window is set.
struct CurveSetting {
    // Empty means no curve: the sensor buttons decide, through sensor below.
    std::optional<RtdCurveId> curve;
    std::string r0;  // "" for the curve's usual R0
    int wires = 4;
    // R1, and R2 where the leads differ. An empty r2 gives the command line one --lead value,
    // otherwise --leads R1,R2.
    std::string r1;
    std::string r2;
    TemperatureUnit unit = TemperatureUnit::Celsius;
    SensorType sensor = SensorType::PT100;
};

// Unit, curve, R0 and leads are set in this order on a window started in the mode and sensor.
FrmTemp SetUpIn(ConversionMode mode, const CurveSetting& s) {
    FrmTemp w = StartedIn(mode, s.sensor);
    w.ClickUnit(s.unit);
    w.ChooseCurve(s.curve);
    w.SetR0Text(s.r0);
    w.SetLeadWires(s.wires, s.r1, s.r2);
    return w;
}

// Each figure and each refusal is the command line's, over the curves, R0,
// the range ends and both lead connections, both ways.
TEST(WindowCurves, ConvertAsTheCommandLineDoes) {
    using M = ConversionMode;
    using C = RtdCurveId;
    struct Case {
        M mode;
        CurveSetting setting;
        const char* entry;
    };
    // Two leads of 0.4 Ω add 0.8: 100 °C gives 138.51 + 0.8 = 139.31 Ω, which is also one of the
    // entries below.
    const CurveSetting pt100_2wire{std::nullopt, "", 2, "0.4", ""};
    // With three wires the figure moves by R1 − R2 = 0.05 Ω, so the entry 100.05 matches 100 Ω.
    const CurveSetting pt100_3wire{std::nullopt, "", 3, "0.4", "0.35"};
    // Jpt at 500.005 is half a hundredth past the end and is taken as the end; 500.006 is past
    // that.
    for (const Case& c : {
             Case{M::TempToOhms, {C::NiDin, "1000"}, "100"},
             Case{M::OhmsToTemp, {C::NiDin, "1000"}, "1617.785"},
             Case{M::OhmsToTemp, {C::NiDin}, "161.7785"},
             Case{M::TempToOhms, {C::Pt392}, "-200"},
             Case{M::TempToOhms, {C::PtGost, "50"}, "850"},
             Case{M::TempToOhms, {C::Cu10}, "25"},
             Case{M::OhmsToTemp, {C::Cu10}, "10.000"},
             Case{M::TempToOhms, {C::Ni120}, "260"},
             Case{M::TempToOhms, {C::NiTk5000}, "100"},
             Case{M::TempToOhms, {C::CuGost, "", 4, "", "", TemperatureUnit::Fahrenheit}, "32"},
             Case{M::OhmsToTemp, {C::Jpt, "", 4, "", "", TemperatureUnit::Kelvin}, "100"},
             Case{M::TempToOhms, {C::Jpt}, "500.005"},  // half a unit beyond the end reads as the end
             Case{M::TempToOhms, {C::Jpt}, "500.006"},
             Case{M::OhmsToTemp, {C::NiDin}, "69.4"},
             Case{M::OhmsToTemp, {C::Pt3911}, "abc"},
             Case{M::TempToOhms, pt100_2wire, "100"},
             Case{M::OhmsToTemp, pt100_2wire, "139.31"},
             Case{M::TempToOhms, pt100_3wire, "-200"},
             Case{M::OhmsToTemp, pt100_3wire, "100.05"},
             Case{M::OhmsToTemp, {std::nullopt, "", 2, "5", "", TemperatureUnit::Celsius, SensorType::PT1000}, "10"},
             Case{M::TempToOhms, {C::Ni120, "", 2, "1.5", ""}, "0"},
             Case{M::OhmsToTemp, {C::Pt3902, "500", 3, "0.25", "0.5"}, "692.5"},
         }) {
        FrmTemp w = SetUpIn(c.mode, c.setting);
        w.WriteEntry(c.entry);
        w.Convert();

        // The command line is built as: convert, the mode, the curve or sensor code, then any
        // --r0, --wires with --lead or --leads, and --unit K or F, then the entry.
        std::vector<std::string> args{"convert", std::string(InfoOf(c.mode).cliName)};
        args.emplace_back(c.setting.curve ? std::string(InfoOf(*c.setting.curve).name)
                                          : std::string(SensorCode(c.setting.sensor)));
        if (!c.setting.r0.empty()) args.insert(args.end(), {"--r0", c.setting.r0});
        if (c.setting.wires != 4) {
            args.insert(args.end(), {"--wires", std::to_string(c.setting.wires)});
            if (c.setting.r2.empty()) {
                args.insert(args.end(), {"--lead", c.setting.r1});
            } else {
                args.insert(args.end(), {"--leads", c.setting.r1 + "," + c.setting.r2});
            }
        }
        if (c.setting.unit != TemperatureUnit::Celsius)
            args.insert(args.end(), {"--unit", c.setting.unit == TemperatureUnit::Kelvin ? "K" : "F"});
        args.emplace_back(c.entry);
        const testing_support::CliRun cli =
            testing_support::Cli(std::vector<std::string_view>(args.begin(), args.end()));
        std::string line;
        for (const std::string& a : args) line += a + " ";

        // The command line prints the same text the window shows, "Error" included, followed by a
        // newline.
        EXPECT_EQ(w.outputField().text() + "\n", cli.out) << line;
        EXPECT_EQ(w.inputField().text(), c.entry) << line;
        if (w.outputField().text() == "Error") {
            const std::string prefix = "quelvarin-cli: value 1: ";
            ASSERT_TRUE(cli.err.starts_with(prefix)) << line << cli.err;
            // Drops the prefix and the trailing newline.
            std::string reason = cli.err.substr(prefix.size(), cli.err.size() - prefix.size() - 1);
            // The window's status starts with a capital where the command line's message does not.
            // The cast to unsigned char keeps toupper's argument in range.
            reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
            EXPECT_EQ(w.status(), reason) << line;
        } else {
            EXPECT_EQ(w.status(), "") << line;
            EXPECT_TRUE(cli.err.empty()) << line << cli.err;
        }
    }
}

TEST(WindowCurves, ACurveIsChosenBesideTheSensorButtons) {
    FrmTemp w = StartedIn(ConversionMode::MVToTemp, SensorType::K);
    // Thermocouple modes ignore a curve and keep the 7-character field.
    w.ChooseCurve(RtdCurveId::NiDin);  // thermocouple modes offer no curve
    EXPECT_FALSE(w.curve());
    EXPECT_EQ(w.txtMicrovolt().capacity(), kEmfFieldCapacity);

    w.ClickMode(ConversionMode::OhmsToTemp);
    w.ChooseCurve(RtdCurveId::NiTk5000);
    // A curve widens the ohms field to FrmTemp::kCurveOhmsCapacity.
    EXPECT_EQ(w.txtMicrovolt().capacity(), FrmTemp::kCurveOhmsCapacity);
    w.WriteEntry("1500.005");
    w.Convert();
    // 1500.005 Ω on NiTk5000 reads 100.00 with the exact-inverse notice. A curve has no tolerance
    // line, but it does have a sensitivity line.
    EXPECT_EQ(w.txtResult().text(), "100.00");
    EXPECT_EQ(w.exactInverseNotice(), "Exact inverse");
    EXPECT_EQ(w.toleranceLine(), "");
    EXPECT_FALSE(w.sensitivityLine().empty());

    // The other direction keeps the curve; the figure on screen goes with a new R0.
    w.ClickMode(ConversionMode::TempToOhms);
    EXPECT_EQ(w.curve(), RtdCurveId::NiTk5000);
    w.WriteEntry("100");
    w.Convert();
    EXPECT_EQ(w.txtMicrovolt().text(), "1500.005");
    // The ohms figure belonged to the old R0, so setting R0 empties it. The temperature entry
    // stays, and converting again gives 750.002, about half the 1500.005 shown before.
    w.SetR0Text("500");
    EXPECT_TRUE(w.txtMicrovolt().empty());
    EXPECT_EQ(w.txtResult().text(), "100");
    w.Convert();
    EXPECT_EQ(w.txtMicrovolt().text(), "750.002");

    // A sensor button ends the choice, and the field holds its seven characters again.
    w.ClickSensor(SensorType::PT100);
    EXPECT_FALSE(w.curve());
    EXPECT_EQ(w.txtMicrovolt().capacity(), kEmfFieldCapacity);
    w.Convert();
    EXPECT_EQ(w.txtMicrovolt().text(), "138.51");
    EXPECT_EQ(w.exactInverseNotice(), "");

    // Leaving the resistance modes also drops a chosen curve.
    w.ChooseCurve(RtdCurveId::Cu10);
    w.ClickMode(ConversionMode::TempToMV);
    EXPECT_FALSE(w.curve());
    EXPECT_EQ(w.txtMicrovolt().capacity(), kEmfFieldCapacity);
}

TEST(WindowCurves, R0AndLeadsTakeADecimalCommaAndRefuseWhatIsNone) {
    // Decimal commas in R0 and in the lead fields must give the same figure as points.
    FrmTemp comma = SetUpIn(ConversionMode::TempToOhms, {RtdCurveId::Pt392, "1000,5", 2, "0,4", ""});
    FrmTemp point = SetUpIn(ConversionMode::TempToOhms, {RtdCurveId::Pt392, "1000.5", 2, "0.4", ""});
    for (FrmTemp* w : {&comma, &point}) {
        w->WriteEntry("100");
        w->Convert();
    }
    EXPECT_EQ(comma.txtMicrovolt().text(), point.txtMicrovolt().text());
    EXPECT_EQ(comma.leadWiresNotice(), "2-wire, 0.40 \u03A9 per lead");

    // A field that gives none says so at once, and Convert says it again.
    FrmTemp w = StartedIn(ConversionMode::OhmsToTemp, SensorType::PT100);
    w.ChooseCurve(RtdCurveId::Ni120);
    // A bad R0 is reported as soon as it is set, not only at Convert.
    w.SetR0Text("12o");
    EXPECT_EQ(w.status(), "R0 must be a resistance in ohms, not '12o'");
    w.SetLeadWires(2, "", "");
    EXPECT_EQ(w.status(), "A 2-wire connection needs its leads' resistance: enter R1, and R2 where they differ");

    struct Refusal {
        CurveSetting setting;
        const char* reason;
    };
    for (const Refusal& r : {
             // Every refusal turns the output into "Error" with the same reason, and Copy then
             // refuses and keeps it. "1e9" as R0 gives a 14-character figure at 0 °C,
             // 1000000000.000, past the field's 10.
             Refusal{{RtdCurveId::NiDin, "abc"}, "R0 must be a resistance in ohms, not 'abc'"},
             Refusal{{RtdCurveId::NiDin, "0"}, "R0 must be a resistance above 0 ohms, not 0"},
             Refusal{{RtdCurveId::NiDin, "-100"}, "R0 must be a resistance above 0 ohms, not -100"},
             Refusal{{std::nullopt, "", 2, "", ""},
                     "A 2-wire connection needs its leads' resistance: enter R1, and R2 where they differ"},
             Refusal{{std::nullopt, "", 3, "0.4", "x"}, "Lead R2 must be a resistance in ohms, not 'x'"},
             Refusal{{std::nullopt, "", 2, "-0.4", ""}, "A lead's resistance must be 0 ohms or more, not -0.4"},
             // A figure longer than the field is refused, not cut.
             Refusal{{RtdCurveId::Pt392, "1e9"}, "The figure 1000000000.000 is longer than the field's 10 characters"},
         }) {
        FrmTemp w = SetUpIn(ConversionMode::TempToOhms, r.setting);
        // No lead notice is shown for these settings.
        EXPECT_EQ(w.leadWiresNotice(), "");
        w.WriteEntry("0");
        w.Convert();
        EXPECT_EQ(w.txtMicrovolt().text(), "Error");
        EXPECT_EQ(w.status(), r.reason);
        EXPECT_FALSE(w.Copy());
        EXPECT_EQ(w.status(), r.reason);
    }
}

TEST(WindowCurves, LeadsServeTheResistanceModesOnly) {
    // Three wires give a notice naming both leads.
    FrmTemp w = SetUpIn(ConversionMode::OhmsToTemp, {std::nullopt, "", 3, "0.4", "0.35"});
    EXPECT_EQ(w.leadWiresNotice(), "3-wire, leads 0.40 \u03A9 and 0.35 \u03A9");
    // The lead setting does nothing in a thermocouple mode and has no notice there.
    w.ClickMode(ConversionMode::TempToMV);
    EXPECT_EQ(w.leadWiresNotice(), "");
    w.WriteEntry("100");
    w.Convert();
    EXPECT_EQ(w.txtMicrovolt().text(), "4096.23");  // type K as ever
    w.ClickMode(ConversionMode::TempToOhms);
    // The setting outlasts the thermocouple mode: three wires again on return.
    EXPECT_EQ(w.wires(), 3);
    w.WriteEntry("100");
    w.Convert();
    // The 0.05 is R1 − R2, 0.4 − 0.35.
    EXPECT_EQ(w.txtMicrovolt().text(), "138.56");  // 138.506 + 0.05
    w.SetLeadWires(4, "0.4", "0.35");              // 4 wires read no lead: the fields are left aside
    EXPECT_EQ(w.status(), "");
    EXPECT_EQ(w.leadWiresNotice(), "");
    w.Convert();
    // With four wires the lead fields are ignored, so 100 °C gives the plain 138.51.
    EXPECT_EQ(w.txtMicrovolt().text(), "138.51");
}

}  // namespace
}  // namespace quelvarin
