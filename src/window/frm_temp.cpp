#include "window/frm_temp.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "curves/curve.h"
#include "curves/curve_text.h"
#include "explain/why_error.h"
#include "loop/sensitivity.h"
#include "rtd/platinum.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/exact_inverse.h"
#include "thermocouple/temp_to_emf.h"
#include "tolerance/tolerance.h"

namespace quelvarin {

namespace {

// A reason as the status line shows it: a sentence.
std::string Sentence(std::string reason) {
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    return reason;
}

constexpr std::string_view kTypographicMinus = "\u2212";

}  // namespace

void ClearTextFields(ConversionFields& fields) {
    for (TextField* f : {&fields.txtMicrovolt, &fields.txtResult, &fields.txtHide, &fields.txtMV, &fields.txtMV1,
                         &fields.txtMV2, &fields.txtConstant}) {
        f->clear();
    }
    fields.unrounded.reset();
    fields.exact = {};
}

void FrmTemp::Load() {
    heightTwips_ = kHeightTwips;
    widthTwips_ = kWidthTwips;
    convertDone_.set(false);
    SetInitialSelections();
}

void FrmTemp::Activate() {
    heightTwips_ = kHeightTwips;
    widthTwips_ = kWidthTwips;
}

void FrmTemp::SetInitialSelections() {
    units_ = Units{};
    SelectSensor(SensorType::K);
    SelectMode(ConversionMode::MVToTemp);
}

bool FrmTemp::ClickLabel(std::string_view labelName) {
    for (const ModeInfo& m : kModes) {
        if (m.labelName == labelName) {
            SelectMode(m.mode);
            return true;
        }
    }
    return false;  // the sensor captions and the rest take no clicks
}

void FrmTemp::ClickSensor(SensorType s) {
    status_.clear();
    if (!sensorEnabled(s) || (s == sensor_ && !curve_)) return;
    if (curve_) {
        curve_.reset();
        SetOhmsCapacity(kEmfFieldCapacity);
    }
    SelectSensor(s);
    // The figure shown belonged to the other sensor; the entry stays.
    outputFieldForEdit().clear();
}

void FrmTemp::SelectMode(ConversionMode m) {
    status_.clear();
    if (mode_ == m) return;
    mode_ = m;
    ModeChanged(m);
}

void FrmTemp::ModeChanged(ConversionMode m) {
    const ModeInfo& info = InfoOf(m);
    emfOrOhmsCaption_ = std::string(info.thermocouple && emfInMillivolts() ? "Millivolt" : info.emfOrOhmsCaption);
    if (info.thermocouple) {
        // The curves are resistance thermometers; both resistance modes keep one.
        curve_.reset();
        SetOhmsCapacity(kEmfFieldCapacity);
        SelectSensor(SensorType::K);
        for (SensorType s : kAllSensors) sensorEnabled_[Index(s)] = IsThermocouple(s);
    } else {
        for (SensorType s : kAllSensors) sensorEnabled_[Index(s)] = !IsThermocouple(s);
        SelectSensor(SensorType::PT100);
    }
    fields_.txtMicrovolt.clear();
    fields_.txtResult.clear();
}

void FrmTemp::SetReferenceJunction(double celsius) {
    status_.clear();
    if (!std::isfinite(celsius) || celsius == referenceJunction_) return;
    referenceJunction_ = celsius == 0.0 ? 0.0 : celsius;  // no -0
    outputFieldForEdit().clear();
}

std::string FrmTemp::referenceJunctionNotice() const {
    // The RTD modes ignore the junction, so they show no notice.
    if (referenceJunction_ == 0.0 || !mode_ || !InfoOf(*mode_).thermocouple) return "";
    return "Ref. junction " + JunctionText(referenceJunction_, units_.temperature) + " " +
           std::string(UnitSymbol(units_.temperature));
}

std::string_view FrmTemp::emfOrOhmsUnit() const {
    return mode_ && !InfoOf(*mode_).thermocouple ? "\u03A9" : UnitSymbol(units_.emf);
}

void FrmTemp::SetExactInverse(bool on) {
    status_.clear();
    if (on == exactInverse_) return;
    exactInverse_ = on;
    // A figure on screen came from the other method.
    if (mode_ && EntersEmfOrOhms(*mode_)) fields_.txtResult.clear();
}

std::string FrmTemp::exactInverseNotice() const {
    // A curve, and a sensor read through leads, always solve their equation.
    const bool exact = exactInverse_ || (mode_ && ConvertsOnCurve());
    return exact && mode_ && EntersEmfOrOhms(*mode_) ? "Exact inverse" : "";
}

std::string FrmTemp::toleranceLine() const {
    const auto shown = TextToNumber(fields_.txtResult.text());
    if (!shown || curve_) return "";  // the curves' classes are not the built-in sensors'
    return ToleranceLine(sensor_, ToCelsius(*shown, units_.temperature), units_.temperature);
}

std::string FrmTemp::sensitivityLine() const {
    const auto shown = TextToNumber(fields_.txtResult.text());
    if (!shown) return "";
    const double celsius = ToCelsius(*shown, units_.temperature);
    if (curve_) {
        const R0Entry r0 = ParseR0(r0Text_, *curve_);
        return r0.ohms ? SensitivityLine(*MakeRtdCurve(*curve_, *r0.ohms), celsius, units_) : "";
    }
    return SensitivityLine(BuiltInCurve(sensor_), celsius, units_);
}

bool FrmTemp::curveEnabled() const { return mode_ && !InfoOf(*mode_).thermocouple; }

void FrmTemp::SetOhmsCapacity(std::size_t capacity) {
    if (fields_.txtMicrovolt.capacity() == capacity) return;
    TextField resized(capacity);
    if (resized.fits(fields_.txtMicrovolt.text())) resized.set(fields_.txtMicrovolt.text());
    fields_.txtMicrovolt = resized;
}

void FrmTemp::ChooseCurve(std::optional<RtdCurveId> id) {
    status_.clear();
    if (id == curve_ || (id && !curveEnabled())) return;
    curve_ = id;
    SetOhmsCapacity(id ? kCurveOhmsCapacity : kEmfFieldCapacity);
    // The figure shown belonged to the other sensor; the entry stays.
    outputFieldForEdit().clear();
    if (id) {
        if (const R0Entry r0 = ParseR0(r0Text_, *id); !r0.ohms) status_ = Sentence(r0.problem);
    }
}

void FrmTemp::SetR0Text(std::string_view text) {
    status_.clear();
    if (text == r0Text_) return;
    r0Text_ = std::string(text);
    if (!curve_) return;  // R0 serves the curves only
    outputFieldForEdit().clear();
    if (const R0Entry r0 = ParseR0(r0Text_, *curve_); !r0.ohms) status_ = Sentence(r0.problem);
}

void FrmTemp::SetLeadWires(int wires, std::string_view r1Text, std::string_view r2Text) {
    status_.clear();
    if (wires == wires_ && r1Text == leadR1Text_ && r2Text == leadR2Text_) return;
    wires_ = wires;
    leadR1Text_ = std::string(r1Text);
    leadR2Text_ = std::string(r2Text);
    if (!curveEnabled()) return;
    outputFieldForEdit().clear();
    if (const LeadWiresEntry leads = ParseLeadWires(wires_, leadR1Text_, leadR2Text_); !leads.leads) {
        status_ = Sentence(leads.problem);
    }
}

std::string FrmTemp::leadWiresNotice() const {
    if (!curveEnabled() || wires_ == 4) return "";
    const LeadWiresEntry leads = ParseLeadWires(wires_, leadR1Text_, leadR2Text_);
    return leads.leads ? LeadWiresText(*leads.leads) : "";
}

bool FrmTemp::ConvertsOnCurve() const { return curveEnabled() && (curve_ || wires_ != 4); }

// As the command line converts a curve or a sensor through its leads: the
// same words, the figures at the curve's resolution.
void FrmTemp::ConvertOnCurve(const std::string& entry) {
    std::string problem;
    const Curve* curve = &BuiltInCurve(sensor_);
    std::unique_ptr<Curve> own;
    if (curve_) {
        const R0Entry r0 = ParseR0(r0Text_, *curve_);
        if (r0.ohms) {
            own = MakeRtdCurve(*curve_, *r0.ohms);
            curve = own.get();
        } else {
            problem = r0.problem;
        }
    }
    const LeadWiresEntry leads = ParseLeadWires(wires_, leadR1Text_, leadR2Text_);
    if (problem.empty() && !leads.leads) problem = leads.problem;
    std::unique_ptr<Curve> throughLeads;
    if (problem.empty() && leads.leads->wires != 4) {
        throughLeads = ThroughLeads(*curve, *leads.leads);
        curve = throughLeads.get();
    }
    TextField& output = outputFieldForEdit();
    if (problem.empty()) {
        const CurveUnits units{units_.temperature, units_.emf};
        const CurveResult r = *mode_ == ConversionMode::OhmsToTemp ? CurveTemperature(*curve, entry, units)
                                                                   : CurveValue(*curve, entry, units);
        problem = r.reason;
        if (problem.empty() && !output.fits(r.text)) {
            problem = "the figure " + r.text + " is longer than the field's " + std::to_string(output.capacity()) +
                      " characters";
        }
        if (problem.empty()) {
            output.set(r.text);
            return;
        }
    }
    output.set("Error");
    errorReason_ = Sentence(problem);
    status_ = errorReason_;
}

void FrmTemp::ClickUnit(TemperatureUnit unit) {
    status_.clear();
    if (unit == units_.temperature) return;
    units_.temperature = unit;
    fields_.txtMicrovolt.clear();
    fields_.txtResult.clear();
}

void FrmTemp::SetEmfInMillivolts(bool on) {
    status_.clear();
    const EmfScale scale = on ? EmfScale::Millivolt : EmfScale::Microvolt;
    if (scale == units_.emf) return;
    units_.emf = scale;
    if (mode_ && InfoOf(*mode_).thermocouple) {
        emfOrOhmsCaption_ = on ? "Millivolt" : std::string(InfoOf(*mode_).emfOrOhmsCaption);
        // The figures on screen were in the other unit.
        fields_.txtMicrovolt.clear();
        fields_.txtResult.clear();
    }
}

TextField& FrmTemp::inputField() { return mode_ && EntersEmfOrOhms(*mode_) ? fields_.txtMicrovolt : fields_.txtResult; }

const TextField& FrmTemp::inputField() const {
    return mode_ && EntersEmfOrOhms(*mode_) ? fields_.txtMicrovolt : fields_.txtResult;
}

const TextField& FrmTemp::outputField() const {
    return mode_ && EntersEmfOrOhms(*mode_) ? fields_.txtResult : fields_.txtMicrovolt;
}

TextField& FrmTemp::outputFieldForEdit() {
    return mode_ && EntersEmfOrOhms(*mode_) ? fields_.txtResult : fields_.txtMicrovolt;
}

void FrmTemp::Press(Key k) {
    switch (k) {
        case Key::Digit0: Zero(); break;
        case Key::Point: Point(); break;
        case Key::Sign: Sign(); break;
        case Key::Back: Back(); break;
        case Key::Clear: Clear(); break;
        case Key::Convert: Convert(); break;
        default: Digit(static_cast<char>('0' + static_cast<int>(k) - static_cast<int>(Key::Digit0)));
    }
}

void FrmTemp::Append(std::string_view s) {
    TextField& f = inputField();
    if (!f.fits(f.text() + std::string(s))) {
        status_ =
            "The entry is full (" + std::to_string(f.capacity()) + " characters): " + QuoteValue(s) + " was not added";
    }
    fields_.txtHide.set(s);
    f.set(f.text() + fields_.txtHide.text());
    fields_.txtHide.clear();
}

void FrmTemp::NewEntry() {
    if (convertDone_.get()) {
        inputField().clear();
        convertDone_.set(false);
    }
}

void FrmTemp::EntryEdited(const std::string& before) {
    // A figure beside another entry than its own would be read as that entry's.
    if (inputField().text() != before) outputFieldForEdit().clear();
}

void FrmTemp::Digit(char d) {
    status_.clear();
    const std::string before = inputField().text();
    // A lone zero gives way to the digit, in either display field.
    if (fields_.txtResult.text() == "0") fields_.txtResult.clear();
    if (fields_.txtMicrovolt.text() == "0") fields_.txtMicrovolt.clear();
    NewEntry();
    Append(std::string_view(&d, 1));
    EntryEdited(before);
}

void FrmTemp::Zero() {
    status_.clear();
    const std::string before = inputField().text();
    NewEntry();
    Append("0");
    if (fields_.txtResult.text() == "00") {
        fields_.txtResult.set("0");
    } else if (fields_.txtMicrovolt.text() == "00") {
        fields_.txtMicrovolt.set("0");
    }
    EntryEdited(before);
}

void FrmTemp::Point() {
    status_.clear();
    const std::string before = inputField().text();
    if (inputField().text().find('.') == std::string::npos) Append(".");
    EntryEdited(before);
}

void FrmTemp::Sign() {
    status_.clear();
    const std::string before = inputField().text();
    SignKey();
    EntryEdited(before);
}

void FrmTemp::SignKey() {
    TextField& f = inputField();
    if (f.text() == "0.") return;
    if (!f.text().empty() && f.text().front() == '-') {
        f.set(f.text().substr(1));
    } else {
        // A sign that would push the last character out of a full field is
        // refused, rather than silently dropping a digit. An inner '-' only
        // occurs in an exponent and is no sign of the entry.
        const std::string signed_ = "-" + f.text();
        if (!f.fits(signed_)) {
            status_ = "The entry is full (" + std::to_string(f.capacity()) + " characters): no room for the sign";
            return;
        }
        f.set(signed_);
    }
    if (fields_.txtResult.text().size() <= 1) {
        if (fields_.txtResult.text() == "-") fields_.txtResult.clear();
        if (fields_.txtMicrovolt.text() == "-") fields_.txtMicrovolt.clear();
    }
}

void FrmTemp::Back() {
    status_.clear();
    TextField& f = inputField();
    if (f.empty()) return;  // nothing to remove: the step has no effect
    const std::string before = f.text();
    f.set(f.text().substr(0, f.text().size() - 1));
    if (f.text() == "." || f.text() == "-") f.clear();
    EntryEdited(before);
}

void FrmTemp::Clear() {
    status_.clear();
    fields_.txtResult.clear();
    fields_.txtMicrovolt.clear();
    fields_.txtHide.clear();
}

bool FrmTemp::Paste(std::string_view text) {
    status_.clear();
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    const std::string_view trimmed = first == std::string_view::npos ? "" : text.substr(first, last - first + 1);
    std::string entry(trimmed);
    if (entry.starts_with(kTypographicMinus)) entry.replace(0, kTypographicMinus.size(), "-");
    // A single comma is the decimal point of the technician's locale.
    if (const auto comma = entry.find(','); comma != std::string::npos &&
                                            entry.find(',', comma + 1) == std::string::npos &&
                                            entry.find('.') == std::string::npos) {
        entry[comma] = '.';
    }
    TextField& f = inputField();
    if (trimmed.empty()) {
        status_ = "Paste: the clipboard holds no number";
    } else if (!TextToNumber(entry)) {
        status_ = "Paste: " + QuoteValue(trimmed) + " is not a number";
    } else if (!f.fits(entry)) {
        status_ = "Paste: " + TooLongReason(trimmed, f.capacity());
    } else {
        const std::string before = f.text();
        f.set(entry);
        convertDone_.set(false);  // the pasted entry is the one to convert or edit
        EntryEdited(before);
        return true;
    }
    return false;
}

void FrmTemp::TypeMinus() {
    TextField& f = inputField();
    if (f.empty() || convertDone_.get()) {
        status_.clear();
        const std::string before = f.text();
        f.set("-");
        convertDone_.set(false);
        EntryEdited(before);
        return;
    }
    Sign();
}

std::optional<std::string> FrmTemp::Copy() {
    // "Error" is no figure: the clipboard keeps what it held, the status line
    // the reason.
    if (outputField().text() == "Error") {
        status_ = errorReason_;
        return std::nullopt;
    }
    status_.clear();
    if (outputField().empty()) {
        status_ = "Nothing to copy: convert an entry first";
        return std::nullopt;
    }
    return outputField().text();
}

void FrmTemp::Convert() {
    status_.clear();
    // The mode's entry field is the one read (the input field); all are cleared.
    const std::string entry(Trim(inputField().text()));
    ClearTextFields(fields_);
    if (!mode_) return;

    // Exactly one case matches: the mode change keeps the sensor coupled to the mode.
    if (IsThermocouple(sensor_) != InfoOf(*mode_).thermocouple) return;
    convertDone_.set(true);
    if (ConvertsOnCurve()) {
        inputField().set(entry);
        ConvertOnCurve(entry);
        return;
    }
    // The procedures read °C and µV: an entry in another unit goes in as the
    // text of its value in those, and the input field shows the entry again after.
    const bool converts = EntryNeedsConversion();
    std::string converted;  // as the field keeps it
    if (converts) {
        inputField().set(EntryForConversion(entry));
        converted = inputField().text();
    } else {
        inputField().set(entry);
    }
    // The entry came trimmed from this field, so the field keeps it whole.
    const std::string& solvedFrom = converts ? converted : entry;
    // The procedures work in °C, which the window has just made sure of.
    const ConversionSelection sel{true, sensor_, referenceJunction_, units_.emf};
    switch (*mode_) {
        case ConversionMode::TempToMV: ConvertTempToMV(fields_, sel); break;
        case ConversionMode::MVToTemp: (exactInverse_ ? ConvertMVToTempExact : ConvertMVToTemp)(fields_, sel); break;
        case ConversionMode::OhmsToTemp:
            (exactInverse_ ? ConvertOhmsToTempExact : ConvertOhmsToTemp)(fields_, sel);
            break;
        case ConversionMode::TempToOhms: ConvertTempToOhms(fields_, sel); break;
    }
    if (converts) inputField().set(entry);
    TextField& output = outputFieldForEdit();
    if (output.empty()) {
        output.set("Error");
        errorReason_ = Sentence(WhyError(*mode_, sel, entry, units_, exactInverse_));
        status_ = errorReason_;
        return;
    }
    ShowInUnits(output, solvedFrom);
}

bool FrmTemp::EntryNeedsConversion() const {
    return (!EntersEmfOrOhms(*mode_) && !optCent()) || (*mode_ == ConversionMode::MVToTemp && emfInMillivolts());
}

std::string FrmTemp::EntryForConversion(const std::string& entry) const {
    const bool millivolts = *mode_ == ConversionMode::MVToTemp && emfInMillivolts();
    const Num x = Read(entry);
    if (!x.ok()) return entry;  // not a number: it fails in the procedure as it is
    // An entry times 1000 as text-held numbers are multiplied; a temperature
    // to °C rounded half to even to two decimals.
    const Num value = millivolts ? x * 1000.0 : Round(ToCelsius(x.value(), units_.temperature), 2);
    return value.ok() ? NumberToText(value.value()) : entry;
}

void FrmTemp::ShowInUnits(TextField& output, const std::string& solvedFrom) {
    if (&output == &fields_.txtResult) {
        if (optCent()) return;
        // An exact inverse's root next to a half in this unit: the half put
        // back into the equation, against the exact entry, decides.
        if (exactInverse_ && EntersEmfOrOhms(*mode_) && fields_.unrounded) {
            const double t = FromCelsius(*fields_.unrounded, units_.temperature);
            const Exact reading = DecimalOf(std::string_view(solvedFrom));
            if (reading && NearTie(t, 2, kRootSlack)) {
                const double figure =
                    InverseFigure(BuiltInCurve(sensor_), t, units_.temperature, 2, *reading, referenceJunction_);
                if (NumberToText(figure).size() <= output.capacity()) {
                    Assign(output, Num(figure));
                    return;
                }
            }
        }
        // From the procedure's temperature before its rounding, where it has one.
        const Num celsius = fields_.unrounded ? Num(*fields_.unrounded) : Read(output);
        // The exact twin of the temperature: the procedure's, or the figure's own.
        const ExactRecipe exact = fields_.unrounded ? fields_.exact : DecimalRecipe(celsius.get().value_or(0.0));
        if (celsius.ok())
            Assign(output, RoundFigureToFit(FromCelsius(celsius.value(), units_.temperature), 2, output.capacity(),
                                            [&] { return CelsiusIn(exact(), units_.temperature); }));
        return;
    }
    if (*mode_ == ConversionMode::TempToMV && emfInMillivolts()) {
        const Num microvolts = fields_.unrounded ? Num(*fields_.unrounded) : Read(output);
        const ExactRecipe exact = fields_.unrounded ? fields_.exact : DecimalRecipe(microvolts.get().value_or(0.0));
        Assign(output, MillivoltFigure(microvolts, output.capacity(), exact));
    }
}

JunctionLimits JunctionLimitsIn(TemperatureUnit unit) {
    // Compared in the unit typed, against the limits as shown in it.
    return {*TextToNumber(TemperatureText(kJunctionLowest, unit)),
            *TextToNumber(TemperatureText(kJunctionHighest, unit)), unit == TemperatureUnit::Kelvin ? 2 : 1};
}

JunctionEntry ParseReferenceJunction(std::string_view text, TemperatureUnit unit, std::optional<double> current) {
    std::string s(Trim(text));
    if (const auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
    const auto value = TextToNumber(s);
    // The junction as the window shows it in this unit stands for itself,
    // whatever unit it was entered in.
    if (value && current && *value == *TextToNumber(TemperatureText(*current, unit))) return {*current, ""};
    const std::string symbol(UnitSymbol(unit));
    const JunctionLimits limits = JunctionLimitsIn(unit);
    const int decimals = limits.decimals;
    const std::string range = "from " + TemperatureText(kJunctionLowest, unit) + " to " +
                              TemperatureText(kJunctionHighest, unit) + " " + symbol + ", to " +
                              (decimals == 1 ? "0.1 " : "0.01 ") + symbol;
    if (!value) return {std::nullopt, "Enter a temperature " + range};
    if (*value < limits.lowest || *value > limits.highest) {
        return {std::nullopt,
                NumberToText(*value) + " " + symbol + " is outside the range: enter a temperature " + range};
    }
    const auto rounded = RoundHalfEven(*value, decimals);
    if (!rounded || *rounded != *value) {
        return {std::nullopt, std::string("Enter at most ") + (decimals == 1 ? "one decimal" : "two decimals") +
                                  ": a temperature " + range};
    }
    const double celsius = std::clamp(JunctionCelsius(*value, unit), kJunctionLowest, kJunctionHighest);
    return {celsius == 0.0 ? 0.0 : celsius, ""};
}

}  // namespace quelvarin
