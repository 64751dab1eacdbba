// The loop check's signal for a built-in sensor: the figure the main window
// shows for the temperature in Temp To MV or Temp To Ohms, with the same
// units and reference junction.
#pragma once

#include "loop/loop_check.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

LoopSignal WindowSignal(SensorType sensor, const Units& units, double junctionCelsius);

}  // namespace quelvarin
