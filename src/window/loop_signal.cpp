#include "window/loop_signal.h"

#include <memory>

#include "values/text_number.h"
#include "window/frm_temp.h"

namespace quelvarin {

LoopSignal WindowSignal(SensorType sensor, const Units& units, double junctionCelsius) {
    auto w = std::make_shared<FrmTemp>();
    w->Load();
    w->ClickMode(IsThermocouple(sensor) ? ConversionMode::TempToMV : ConversionMode::TempToOhms);
    w->ClickSensor(sensor);
    w->ClickUnit(units.temperature);
    if (IsThermocouple(sensor)) {
        w->SetEmfInMillivolts(units.emf == EmfScale::Millivolt);
        w->SetReferenceJunction(junctionCelsius);
    }
    return [w](double temperature) -> SignalFigure {
        w->WriteEntry(NumberToText(temperature));
        w->Convert();
        const std::string& shown = w->outputField().text();
        if (shown == "Error") return {std::nullopt, w->status()};
        return {shown, ""};
    };
}

}  // namespace quelvarin
