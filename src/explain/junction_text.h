// How the reference junction is kept and shown in a temperature unit: the
// window, its messages and the command line agree on it.
#pragma once

#include <string>

#include "values/units.h"

namespace quelvarin {

// A reference-junction temperature given in `unit`, in °C: one in °F or K is
// rounded half to even to two decimals of °C, as a temperature entry is.
double JunctionCelsius(double value, TemperatureUnit unit);

// A reference junction in `unit` as the window shows it: the figure with the
// fewest decimals (two at most) that gives the junction back when entered, so
// a junction typed in °F shows as typed.
std::string JunctionText(double celsius, TemperatureUnit unit);

// A temperature in `unit` as the window shows it: two decimals at most.
std::string TemperatureText(double celsius, TemperatureUnit unit);

}  // namespace quelvarin
