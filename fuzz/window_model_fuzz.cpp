// Any sequence of actions on a fresh window model: keys, mode and sensor
// choices, caption clicks, pastes, the reference junction and Convert. After every action the fields
// respect their capacities, the sensors stay coupled to the mode, the flag is
// "True" or "False", and after Convert the output holds a number or "Error",
// the same as the step-by-step scan shows for EMF to temperature.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "thermocouple/emf_scan.h"
#include "thermocouple/emf_to_temp.h"
#include "values/text_field.h"
#include "values/text_number.h"
#include "window/frm_temp.h"

namespace {

using namespace quelvarin;

void Check(bool ok, const char* what, const FrmTemp& w) {
    if (ok) return;
    std::fprintf(stderr, "%s: microvolt '%s' result '%s'\n", what, w.txtMicrovolt().text().c_str(),
                 w.txtResult().text().c_str());
    std::abort();
}

void CheckInvariants(const FrmTemp& w) {
    // Capacity counts characters, as an entry box does.
    Check(CharacterCount(w.txtMicrovolt().text()) <= 7, "txtMicrovolt over capacity", w);
    Check(CharacterCount(w.txtResult().text()) <= 8, "txtResult over capacity", w);
    Check(w.convertDone().text() == "True" || w.convertDone().text() == "False", "flag neither True nor False", w);
    Check(w.mode().has_value(), "no mode selected", w);
    const bool thermocoupleMode = InfoOf(*w.mode()).thermocouple;
    Check(IsThermocouple(w.sensor()) == thermocoupleMode, "sensor not offered by the mode", w);
    for (SensorType s : kAllSensors) {
        Check(w.sensorEnabled(s) == (IsThermocouple(s) == thermocoupleMode), "wrong sensors enabled", w);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrmTemp w;
    w.Load();
    CheckInvariants(w);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t op = data[i];
        const std::uint8_t arg = i + 1 < size ? data[i + 1] : 0;
        switch (op % 9) {
            case 0:
            case 1:
            case 2:  // keypad keys, the most common action
                w.Press(static_cast<Key>(arg % kKeys.size()));
                ++i;
                break;
            case 3:
                w.ClickMode(static_cast<ConversionMode>(arg % kModes.size()));
                ++i;
                break;
            case 4:
                w.ClickSensor(kAllSensors[arg % kAllSensors.size()]);
                ++i;
                break;
            case 5:
                w.ClickLabel(kModes[arg % kModes.size()].labelName);
                ++i;
                break;
            case 6: {  // paste or write a short text
                const std::size_t n = arg % 12;
                const std::size_t from = std::min(size, i + 2);
                const std::string text(reinterpret_cast<const char*>(data) + from, std::min(n, size - from));
                if (arg & 0x80) {
                    w.Paste(text);
                } else {
                    w.WriteEntry(text);
                }
                i = from + text.size() - 1;
                break;
            }
            case 7:  // the reference junction, -64 to 63.5 °C
                w.SetReferenceJunction((arg - 128) * 0.5);
                ++i;
                break;
            default: {
                const std::string entry(Trim(w.inputField().text()));
                w.Convert();
                const std::string& out = w.outputField().text();
                Check(out == "Error" || TextToNumber(out).has_value(), "output neither a number nor Error", w);
                if (*w.mode() == ConversionMode::MVToTemp) {
                    ConversionFields scan;
                    scan.txtMicrovolt.set(entry);
                    ConvertMVToTempByScan(scan, ConversionSelection{true, w.sensor(), w.referenceJunction()});
                    const std::string expected = scan.txtResult.empty() ? "Error" : scan.txtResult.text();
                    Check(out == expected, "differs from the step-by-step scan", w);
                }
                break;
            }
        }
        CheckInvariants(w);
    }
    return 0;
}
