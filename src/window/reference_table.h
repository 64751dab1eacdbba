// The reference tables of a sensor, as technicians keep them at the bench:
// the whole-degree table (one line per degree) and the printed layout (one
// row per ten degrees, one column per degree, EMF in mV to three decimals or
// resistance in ohms to two). Every figure is what the main window shows for
// temperature to EMF or to resistance; nothing is computed a second way.
#pragma once

#include <string>
#include <vector>

#include "curves/table_layout.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

struct TableRequest {
    SensorType sensor = SensorType::K;
    Units units;                   // temperatures in units.temperature
    double junctionCelsius = 0.0;  // thermocouples only
    int from = 0;                  // whole degrees in units.temperature, included
    int to = 0;
};

// The whole degrees of the sensor's range in `unit`.
struct DegreeRange {
    int lowest;
    int highest;
};
DegreeRange WholeDegrees(SensorType sensor, TemperatureUnit unit);

// One line per degree with the window's figure ("Error" where the window
// shows it).
WholeDegreeTable BuildWholeDegreeTable(const TableRequest& request);

// The printed layout under a header naming the sensor, its standard, range
// and reference junction.
PrintedTable BuildPrintedTable(const TableRequest& request);

}  // namespace quelvarin
