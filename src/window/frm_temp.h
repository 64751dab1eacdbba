// The main window as a model, free of any toolkit: its fields, option groups,
// flag, mode changes, keypad and Convert. A view shows what this holds and
// forwards every click to it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "curves/lead_wires.h"
#include "curves/rtd_curves.h"
#include "explain/junction_text.h"
#include "values/conversion_fields.h"
#include "values/text_field.h"
#include "values/units.h"
#include "window/controls.h"
#include "window/resistance_fields.h"

namespace quelvarin {

class FrmTemp {
public:
    // Fixed outer size, in twips.
    static constexpr int kWidthTwips = 7680;
    static constexpr int kHeightTwips = 4830;

    // Creating the window runs nothing; Load runs on its first showing.
    FrmTemp() = default;

    void Load();
    void Activate();

    // Option groups. A click on an option, or on a mode's caption label,
    // selects it; selecting a mode runs the mode change at once. Clicks on
    // disabled options, and on the mode already selected, change nothing.
    void ClickMode(ConversionMode m) { SelectMode(m); }
    bool ClickLabel(std::string_view labelName);
    void ClickSensor(SensorType s);

    std::optional<ConversionMode> mode() const { return mode_; }
    SensorType sensor() const { return sensor_; }
    bool sensorEnabled(SensorType s) const { return sensorEnabled_[Index(s)]; }
    // The "Temperature Unit" options optCent, optFahr and optKelvin. Choosing
    // another unit empties both display fields, as a mode change does. The
    // conversions work in °C; Convert converts an entry in °F or K to °C
    // before and a temperature figure from °C after them.
    void ClickUnit(TemperatureUnit unit);
    TemperatureUnit temperatureUnit() const { return units_.temperature; }
    bool optCent() const { return units_.temperature == TemperatureUnit::Celsius; }

    // The resistance modes' curve choice: a curve (pt392 … cu10) converts in
    // place of the selected sensor button, at the R0 of its field; none while
    // a sensor button converts. A sensor button, or a thermocouple mode, ends
    // the choice. While a curve converts, the resistance field holds
    // kCurveOhmsCapacity characters (R0 1000 Ω at 0.001 Ω takes eight).
    static constexpr std::size_t kCurveOhmsCapacity = 10;
    void ChooseCurve(std::optional<RtdCurveId> id);
    std::optional<RtdCurveId> curve() const { return curve_; }
    bool curveEnabled() const;  // in the resistance modes
    // The R0 field as typed, "," or "." as the decimal point; empty for the
    // curve's usual R0. A text that is no R0 is kept, the status says why at
    // once, and Convert shows "Error" with that reason until it is mended.
    void SetR0Text(std::string_view text);
    const std::string& r0Text() const { return r0Text_; }
    // The lead wires, as chosen and typed: 2, 3 or 4 wires; R1 and R2 in
    // ohms ("," or "." as the decimal point), R2 empty for leads equal to R1.
    // Kept and refused as the R0 field is. They apply in the resistance modes,
    // to a curve and to a sensor button alike, both ways as the command line
    // applies --wires: temperature to resistance adds them, resistance to
    // temperature takes them off; with 2 or 3 wires the equation is solved
    // exactly whatever "Exact inverse" says.
    void SetLeadWires(int wires, std::string_view r1Text, std::string_view r2Text);
    int wires() const { return wires_; }
    const std::string& leadR1Text() const { return leadR1Text_; }
    const std::string& leadR2Text() const { return leadR2Text_; }
    // "2-wire, 0.40 Ω per lead" in the resistance modes while 2 or 3 wires
    // are set and the leads read, else "".
    std::string leadWiresNotice() const;

    // Options ▸ "EMF in millivolts": the EMF field takes and shows mV.
    void SetEmfInMillivolts(bool on);
    bool emfInMillivolts() const { return units_.emf == EmfScale::Millivolt; }
    const Units& units() const { return units_; }

    // Options ▸ "Exact inverse": EMF and resistance to temperature solve the
    // reference equation instead of interpolating the whole-degree table. Off
    // at every start, so the figures are the table's unless asked.
    void SetExactInverse(bool on);
    bool exactInverse() const { return exactInverse_; }
    // "Exact inverse" while it is on, in the modes it serves, else "".
    std::string exactInverseNotice() const;

    // The permissible deviations of the sensor's tolerance classes at the
    // temperature in txtResult (an entry or a result), in the chosen unit:
    // "Class 1 ±2.00 °C · Class 2 ±3.75 °C"; "" while that field holds no
    // temperature or the sensor has no class.
    std::string toleranceLine() const;
    // The sensor's sensitivity at that same temperature, in the chosen units:
    // "dE/dt 42.628 µV/°C", "dR/dt 0.39083 Ω/°C"; "" when there is none.
    std::string sensitivityLine() const;
    // The units the two fields are in, shown while they are empty.
    std::string_view emfOrOhmsUnit() const;
    std::string_view temperatureUnitSymbol() const { return UnitSymbol(units_.temperature); }
    // The captions beside the display fields (Label4 and Label5).
    const std::string& emfOrOhmsCaption() const { return emfOrOhmsCaption_; }
    std::string_view temperatureCaption() const { return UnitCaption(units_.temperature); }
    int widthTwips() const { return widthTwips_; }

    // Thermocouple reference-junction temperature in °C, 0 at every start
    // (the window enters and shows it in the chosen unit).
    // Changing it keeps the entry and empties the output field, whose figure
    // belonged to the old junction.
    void SetReferenceJunction(double celsius);
    double referenceJunction() const { return referenceJunction_; }
    // What the window shows in the thermocouple modes while the junction is
    // not at 0 °C, else "".
    std::string referenceJunctionNotice() const;
    int heightTwips() const { return heightTwips_; }

    // Keypad and Convert. A key that changes the entry empties the output
    // field: its figure belonged to the entry before.
    void Press(Key k);
    void Digit(char d);  // '1' to '9'
    void Zero();
    void Point();
    void Sign();
    void Back();
    void Clear();
    void Convert();

    const ConversionFields& fields() const { return fields_; }
    const TextField& txtMicrovolt() const { return fields_.txtMicrovolt; }
    const TextField& txtResult() const { return fields_.txtResult; }
    const TextFlag& convertDone() const { return convertDone_; }

    // The field the keypad edits and Convert reads in the current mode.
    TextField& inputField();
    const TextField& inputField() const;
    const TextField& outputField() const;

    // Writes an entry into the input field as a whole, as a script does;
    // subject to the field's capacity like every write.
    void WriteEntry(std::string_view text) { inputField().set(text); }

    // Pastes text as the entry, all or nothing: the trimmed text must be one
    // number the input field can hold ("," as the decimal point, "-" or the
    // typographic minus as its sign). It then replaces the entry as a whole
    // and starts a fresh entry; anything else leaves the entry as it was and
    // the status says why. True when the entry was replaced.
    bool Paste(std::string_view text);

    // The minus key of the computer keyboard: before the digits of an entry
    // (on an empty field, or as the first key after a Convert) it starts a
    // negative entry; on an entry it changes the sign as "+/-" does.
    void TypeMinus();

    // What Copy puts on the clipboard: the output field's text, or nothing
    // when the field is empty (the status then says so) or shows "Error" (the
    // status then gives the reason again).
    std::optional<std::string> Copy();

    // What the last action did when it gave no figure: why Convert showed
    // "Error", why a paste was refused, that a key found the field full.
    // Empty after an action that went as expected.
    const std::string& status() const { return status_; }

private:
    static std::size_t Index(SensorType s) { return static_cast<std::size_t>(s); }

    void SetInitialSelections();
    void SelectMode(ConversionMode m);
    void ModeChanged(ConversionMode m);
    void SelectSensor(SensorType s) { sensor_ = s; }
    void Append(std::string_view s);
    TextField& outputFieldForEdit();
    bool EntryNeedsConversion() const;
    std::string EntryForConversion(const std::string& entry) const;
    // `solvedFrom`: the entry as the procedure read it (µV or Ω).
    void ShowInUnits(TextField& output, const std::string& solvedFrom);
    void NewEntry();
    void SignKey();
    // Empties the output field when a key changed the entry from `before`.
    void EntryEdited(const std::string& before);
    bool ConvertsOnCurve() const;
    void ConvertOnCurve(const std::string& entry);
    void SetOhmsCapacity(std::size_t capacity);

    ConversionFields fields_;
    TextFlag convertDone_;
    std::optional<ConversionMode> mode_;
    SensorType sensor_ = SensorType::K;
    std::array<bool, kSensorCount> sensorEnabled_{};
    Units units_;
    bool exactInverse_ = false;
    std::string emfOrOhmsCaption_ = "Microvolt";
    int widthTwips_ = 0;
    int heightTwips_ = 0;
    double referenceJunction_ = 0.0;
    std::optional<RtdCurveId> curve_;
    std::string r0Text_;
    int wires_ = 4;
    std::string leadR1Text_;
    std::string leadR2Text_;
    std::string status_;
    std::string errorReason_;  // why the output field shows "Error"
};

// The reference junction's temperature as typed into its dialog in `unit`: a
// number with "." or "," as the decimal point, at most one decimal (two in
// K), from -50 to 100 °C (-58 to 212 °F, 223.15 to 373.15 K). Either the value
// in °C or, when the text is none of these, why not.
struct JunctionEntry {
    std::optional<double> celsius;
    std::string problem;
};
inline constexpr double kJunctionLowest = -50.0;   // °C
inline constexpr double kJunctionHighest = 100.0;  // °C
// The junction temperatures the dialog takes in `unit`: its limits as shown
// in that unit, and the decimals it may be typed to.
struct JunctionLimits {
    double lowest;
    double highest;
    int decimals;
};
JunctionLimits JunctionLimitsIn(TemperatureUnit unit);

// `current`, the junction now set, is taken back as it is from its text as
// the window shows it in `unit`, though that may have more decimals than
// `unit` takes (a junction entered in °F shown in °C).
JunctionEntry ParseReferenceJunction(std::string_view text, TemperatureUnit unit = TemperatureUnit::Celsius,
                                     std::optional<double> current = std::nullopt);

// Empties every text field of the window, hidden ones included.
void ClearTextFields(ConversionFields& fields);

}  // namespace quelvarin
