#include "profiles/profile_table.h"

#include "curves/rtd_curves.h"
#include "explain/why_error.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

CurveResult FigureAt(const Curve& curve, const CurveTableRequest& request, int degree) {
    return CurveValue(curve, static_cast<double>(degree), request.units, request.junctionCelsius);
}

}  // namespace

WholeDegreeTable CurveWholeDegreeTable(const Curve& curve, const CurveTableRequest& request) {
    WholeDegreeTable table{std::string(UnitCaption(request.units.temperature)),
                           std::string(ValueCaption(curve, request.units)),
                           {},
                           false};
    for (int t = request.from; t <= request.to; ++t) {
        table.lines.push_back({t, FigureAt(curve, request, t).text});
        table.anyError |= table.lines.back().figure == "Error";
        if (t == request.to) break;  // request.to may be the largest int
    }
    return table;
}

std::string KindDescription(const Profile& profile) {
    switch (KindOf(profile)) {
        case CurveKind::Cvd: return "Callendar-Van Dusen PRT";
        case CurveKind::Its90: return "ITS-90 SPRT";
        case CurveKind::Thermocouple:
            return SensorName(std::get<ThermocoupleDeviation>(profile.calibration).type) +
                   " thermocouple with a deviation function";
        case CurveKind::SteinhartHart: return "Steinhart-Hart thermistor";
        case CurveKind::Beta: return "beta-model thermistor";
        case CurveKind::NamedCurve:
            return "resistance thermometer on curve " +
                   std::string(InfoOf(std::get<RtdCurveDeviation>(profile.calibration).curve).name);
    }
    return "";
}

std::string OneLine(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return s;
}

PrintedTable ProfilePrintedTable(const Profile& profile, const Curve& curve, const CurveTableRequest& request) {
    const TemperatureUnit unit = request.units.temperature;
    const std::string symbol(UnitSymbol(unit));
    const int decimals = curve.resolution().temperatureDecimals;
    auto temperature = [&](double celsius) {
        return NumberToText(RoundHalfEven(FromCelsius(celsius, unit), decimals).value_or(celsius));
    };
    PrintedTable table;
    table.figureUnit = std::string(ValueUnit(curve, request.units));
    table.temperatureUnit = symbol;
    table.header.push_back(EscapeText(OneLine(profile.name)) + ": calibrated " + KindDescription(profile));
    if (!profile.certificate.empty())
        table.header.push_back("Certificate: " + EscapeText(OneLine(profile.certificate)));
    const TemperatureRange r = curve.range();
    table.header.push_back("Range: " + temperature(r.lowest) + " to " + temperature(r.highest) + " " + symbol +
                           "; shown: " + std::to_string(request.from) + " to " + std::to_string(request.to) + " " +
                           symbol);
    std::string what;
    switch (curve.quantity()) {
        case Quantity::Emf:
            table.header.push_back("Reference junction: " + temperature(request.junctionCelsius) + " " + symbol);
            what = "EMF in " + table.figureUnit;
            break;
        case Quantity::Resistance: what = "Resistance in ohms"; break;
        case Quantity::Ratio: what = "W = R/R(TPW)"; break;
    }
    table.header.push_back(what + " against temperature in " + symbol);
    table.rows = RowsOfTen(request.from, request.to, [&](int t) {
        return t < request.from || t > request.to ? std::string() : FigureAt(curve, request, t).text;
    });
    return table;
}

}  // namespace quelvarin
