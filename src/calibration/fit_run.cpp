#include "calibration/fit_run.h"

#include <algorithm>

namespace quelvarin {

std::vector<UutFit> FitRun(const Run& run, const CalibrationResults& results, CurveKind kind) {
    std::vector<UutFit> fits;
    // Those need options a run file does not give (sub-range, curve).
    if (kind == CurveKind::Its90 || kind == CurveKind::NamedCurve) return fits;
    for (std::size_t u = 0; u < run.uuts.size(); ++u) {
        const UutSpec& uut = run.uuts[u];
        const bool emf = uut.kind == ReadingKind::Microvolt || uut.kind == ReadingKind::Millivolt;
        if (kind == CurveKind::Thermocouple) {
            if (!emf || !uut.sensor.classSensor || !IsThermocouple(*uut.sensor.classSensor)) continue;
        } else if (uut.kind != ReadingKind::Ohms) {
            continue;
        }
        auto usable = [&](const CalibrationCell& c) { return c.uut == u && c.tRef && c.mean; };
        const bool asLeft = std::any_of(results.cells.begin(), results.cells.end(), [&](const CalibrationCell& c) {
            return usable(c) && c.phase == Phase::AsLeft;
        });
        UutFit fit;
        fit.uut = u;
        fit.request.kind = kind;
        fit.request.unit = results.unit;
        fit.request.significantDigits = 10;
        if (kind == CurveKind::Thermocouple) {
            fit.request.type = *uut.sensor.classSensor;
            fit.request.junction = uut.refJunction;
        }
        const double scale = uut.kind == ReadingKind::Millivolt ? 1000.0 : 1.0;
        for (const CalibrationCell& c : results.cells) {
            if (!usable(c) || (c.phase == Phase::AsLeft) != asLeft) continue;
            fit.request.points.push_back({*c.tRef, *c.mean * scale, ""});
        }
        fit.result = Fit(fit.request);
        fits.push_back(std::move(fit));
    }
    return fits;
}

std::string RunCertificate(const RunHeader& header) {
    std::string text;
    for (const std::string* part : {&header.title, &header.laboratory, &header.date}) {
        if (part->empty()) continue;
        if (!text.empty()) text += ", ";
        text += *part;
    }
    return text;
}

}  // namespace quelvarin
