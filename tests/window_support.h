// Drives the window model as a technician would: start-up, mode, sensor, an
// entry in the input field, Convert.
#pragma once

#include <string>
#include <string_view>

#include "window/frm_temp.h"

namespace quelvarin::testing_support {

inline FrmTemp StartedIn(ConversionMode mode, SensorType sensor) {
    FrmTemp w;
    w.Load();
    w.ClickMode(mode);
    w.ClickSensor(sensor);
    return w;
}

// The output field's text after converting `entry`.
inline std::string Converted(ConversionMode mode, SensorType sensor, std::string_view entry) {
    FrmTemp w = StartedIn(mode, sensor);
    w.WriteEntry(entry);
    w.Convert();
    return w.outputField().text();
}

}  // namespace quelvarin::testing_support
