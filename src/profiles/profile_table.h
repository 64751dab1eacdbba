// A calibrated sensor's reference tables, in the forms the built-in tables
// have (one line per whole degree, or rows of ten degrees), so the same
// table window and the same text serve both. Figures are at the profile's
// resolution.
#pragma once

#include <string>

#include "curves/curve.h"
#include "curves/curve_text.h"
#include "curves/table_layout.h"
#include "profiles/profile.h"

namespace quelvarin {

struct CurveTableRequest {
    CurveUnits units;
    double junctionCelsius = 0.0;  // thermocouples only
    int from = 0;                  // whole degrees in units.temperature, both included
    int to = 0;
};

// Temperature to value at each degree; "Error" where the curve has none
// (a reference junction outside its range).
WholeDegreeTable CurveWholeDegreeTable(const Curve& curve, const CurveTableRequest& request);

// The rows of ten degrees, under a header naming the profile, its kind, its
// certificate and range (and the reference junction for a thermocouple).
PrintedTable ProfilePrintedTable(const Profile& profile, const Curve& curve, const CurveTableRequest& request);

// "Callendar-Van Dusen PRT", "ITS-90 SPRT", "type K thermocouple with a
// deviation function", "Steinhart-Hart thermistor", "beta-model thermistor".
std::string KindDescription(const Profile& profile);

// `text` on one line: line breaks, tabs and other control characters as
// spaces.
std::string OneLine(std::string_view text);

}  // namespace quelvarin
