#include "window/frm_temp.h"

#include <cmath>

#include "explain/why_error.h"
#include "rtd/platinum.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/temp_to_emf.h"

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
    optCent_ = true;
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
    if (!sensorEnabled(s) || s == sensor_) return;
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
    emfOrOhmsCaption_ = std::string(info.emfOrOhmsCaption);
    if (info.thermocouple) {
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
    return "Ref. junction " + NumberToText(referenceJunction_) + " \u00B0C";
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

void FrmTemp::Digit(char d) {
    status_.clear();
    // A lone zero gives way to the digit, in either display field.
    if (fields_.txtResult.text() == "0") fields_.txtResult.clear();
    if (fields_.txtMicrovolt.text() == "0") fields_.txtMicrovolt.clear();
    NewEntry();
    Append(std::string_view(&d, 1));
}

void FrmTemp::Zero() {
    status_.clear();
    NewEntry();
    Append("0");
    if (fields_.txtResult.text() == "00") {
        fields_.txtResult.set("0");
    } else if (fields_.txtMicrovolt.text() == "00") {
        fields_.txtMicrovolt.set("0");
    }
}

void FrmTemp::Point() {
    status_.clear();
    if (inputField().text().find('.') == std::string::npos) Append(".");
}

void FrmTemp::Sign() {
    status_.clear();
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
    f.set(f.text().substr(0, f.text().size() - 1));
    if (f.empty()) return;
    if (f.text() == ".") f.clear();
    if (f.text() == "-") f.clear();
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
        f.set(entry);
        convertDone_.set(false);  // the pasted entry is the one to convert or edit
        return true;
    }
    return false;
}

void FrmTemp::TypeMinus() {
    TextField& f = inputField();
    if (f.empty() || convertDone_.get()) {
        status_.clear();
        f.set("-");
        convertDone_.set(false);
        return;
    }
    Sign();
}

std::optional<std::string> FrmTemp::Copy() {
    status_.clear();
    if (outputField().empty()) {
        status_ = "Nothing to copy: convert an entry first";
        return std::nullopt;
    }
    return outputField().text();
}

void FrmTemp::Convert() {
    status_.clear();
    const std::string t(Trim(fields_.txtResult.text()));
    const std::string e(Trim(fields_.txtMicrovolt.text()));
    ClearTextFields(fields_);
    if (!mode_ || !optCent_) return;

    // Exactly one case matches: the mode change keeps the sensor coupled to the mode.
    if (IsThermocouple(sensor_) != InfoOf(*mode_).thermocouple) return;
    convertDone_.set(true);
    const bool entersEmfOrOhms = EntersEmfOrOhms(*mode_);
    inputField().set(entersEmfOrOhms ? e : t);
    const ConversionSelection sel{optCent_, sensor_, referenceJunction_};
    switch (*mode_) {
        case ConversionMode::TempToMV: ConvertTempToMV(fields_, sel); break;
        case ConversionMode::MVToTemp: ConvertMVToTemp(fields_, sel); break;
        case ConversionMode::OhmsToTemp: ConvertOhmsToTemp(fields_, sel); break;
        case ConversionMode::TempToOhms: ConvertTempToOhms(fields_, sel); break;
    }
    TextField& output = entersEmfOrOhms ? fields_.txtResult : fields_.txtMicrovolt;
    if (output.empty()) {
        output.set("Error");
        status_ = Sentence(WhyError(*mode_, sel, entersEmfOrOhms ? e : t));
    }
}

JunctionEntry ParseReferenceJunction(std::string_view text) {
    std::string s(Trim(text));
    if (const auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
    const auto value = TextToNumber(s);
    const std::string range =
        "from " + NumberToText(kJunctionLowest) + " to " + NumberToText(kJunctionHighest) + " \u00B0C, to 0.1 \u00B0C";
    if (!value) return {std::nullopt, "Enter a temperature " + range};
    if (*value < kJunctionLowest || *value > kJunctionHighest) {
        return {std::nullopt, NumberToText(*value) + " \u00B0C is outside the range: enter a temperature " + range};
    }
    const auto tenths = RoundHalfEven(*value, 1);
    if (!tenths || *tenths != *value) return {std::nullopt, "Enter at most one decimal: a temperature " + range};
    return {*value == 0.0 ? 0.0 : *value, ""};
}

}  // namespace quelvarin
