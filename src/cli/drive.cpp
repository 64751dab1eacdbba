#include "cli/drive.h"

#include "explain/why_error.h"
#include "values/text_number.h"

namespace quelvarin {

void Select(FrmTemp& w, std::string_view modeName, std::string_view sensorName) {
    const auto mode = ModeFromCliName(modeName);
    if (!mode) throw UsageError{"unknown mode " + QuoteValue(modeName) + "; choose one of: " + ModeChoices()};
    const SensorType sensor = SensorNamed(sensorName);
    w.Load();
    w.ClickMode(*mode);
    if (!w.sensorEnabled(sensor)) {
        throw UsageError{"mode " + std::string(modeName) + " does not offer sensor " + std::string(SensorCode(sensor)) +
                         "; choose one of: " + SensorChoices(mode)};
    }
    w.ClickSensor(sensor);
}

void ApplyOptions(FrmTemp& w, const ParsedArgs& a) {
    const std::string sensor(SensorCode(w.sensor()));
    if (const auto unit = UnitOf(a)) w.ClickUnit(*unit);
    w.SetExactInverse(ExactMethodOf(a));
    if (const auto emfUnit = EmfUnitOf(a)) {
        if (!IsThermocouple(w.sensor())) throw UsageError{"--emf-unit applies to thermocouples only, not " + sensor};
        w.SetEmfInMillivolts(*emfUnit == EmfScale::Millivolt);
    }
    const auto junction = ReferenceJunctionOf(a);
    if (!junction) return;
    if (!IsThermocouple(w.sensor())) throw UsageError{"--ref-junction applies to thermocouples only, not " + sensor};
    w.SetReferenceJunction(JunctionCelsius(*junction, w.temperatureUnit()));
}

namespace {

std::string_view TrimEntry(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);  // lines from CRLF files
    return Trim(s);
}

}  // namespace

void Converter::Convert(std::string_view raw, bool cut, std::string_view whereKind, std::size_t where) {
    const std::string_view value = TrimEntry(raw);
    if (cut || !w_.inputField().fits(value)) {
        Fail(whereKind, where, TooLongReason(value, w_.inputField().capacity()));
        return;
    }
    w_.WriteEntry(value);
    w_.Convert();
    const std::string& shown = w_.outputField().text();
    out_.put(shown);
    out_.put('\n');
    if (!w_.status().empty()) Complain(whereKind, where, w_.status());
    allConverted_ &= shown != "Error";
}

void Converter::Fail(std::string_view whereKind, std::size_t where, const std::string& reason) {
    out_.put("Error\n");
    allConverted_ = false;
    Complain(whereKind, where, reason);
}

void Converter::Complain(std::string_view whereKind, std::size_t where, const std::string& reason) {
    if (quiet_) return;
    err_.put("quelvarin-cli: ");
    err_.put(whereKind);
    err_.put(' ');
    err_.put(std::to_string(where));
    err_.put(": ");
    err_.put(reason);
    err_.put('\n');
}

}  // namespace quelvarin
