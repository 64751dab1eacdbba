// New coefficients for the sensors under test from a run: each UUT's
// (t_ref, mean reading) points fitted with the fit of its kind.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calibration/results.h"
#include "calibration/run.h"
#include "fit/fit.h"

namespace quelvarin {

struct UutFit {
    std::size_t uut = 0;
    FitRequest request;
    FitResult result;  // result.problem says why a fit was refused
};

// One fit per UUT whose readings the kind fits (ohms for cvd, steinhart-hart
// and beta; uV or mV of a thermocouple for thermocouple, its type and
// reference junction the run's), from its cells that have t_ref and a mean:
// the as-left ones where it has any, else the as-found ones. its90 is not
// fitted here (its sub-range and Rtpw are the fit command's).
std::vector<UutFit> FitRun(const Run& run, const CalibrationResults& results, CurveKind kind);

// The certificate text of a profile fitted from the run: its title,
// laboratory and date, those given, separated by ", ".
std::string RunCertificate(const RunHeader& header);

}  // namespace quelvarin
