#include "tolerance/tolerance.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <cstdio>

#include "values/exact_figure.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

using S = SensorType;

// IEC 60584-1:2013, Table 2 (thermocouples, classes 1 to 3); IEC 60751:2008,
// Table 3 (platinum resistors, wire-wound classes AA, A, B, C); ASTM
// E230/E230M-17, Table 1 (type C, standard limits; no special limits are
// published for it). Where a class gives a constant and a fraction of |t|
// over adjoining intervals, the rows meet where the two are equal.
constexpr ToleranceRow kRows[] = {
    // clang-format off
    {S::T, "Class 1", -40, 125, 0.5, 0, 0},     {S::T, "Class 1", 125, 350, 0, 0.004, 0},
    {S::T, "Class 2", -40, 133, 1.0, 0, 0},     {S::T, "Class 2", 133, 350, 0, 0.0075, 0},
    {S::T, "Class 3", -67, 40, 1.0, 0, 0},      {S::T, "Class 3", -200, -67, 0, 0.015, 0},
    {S::E, "Class 1", -40, 375, 1.5, 0, 0},     {S::E, "Class 1", 375, 800, 0, 0.004, 0},
    {S::E, "Class 2", -40, 333, 2.5, 0, 0},     {S::E, "Class 2", 333, 900, 0, 0.0075, 0},
    {S::E, "Class 3", -167, 40, 2.5, 0, 0},     {S::E, "Class 3", -200, -167, 0, 0.015, 0},
    {S::J, "Class 1", -40, 375, 1.5, 0, 0},     {S::J, "Class 1", 375, 750, 0, 0.004, 0},
    {S::J, "Class 2", -40, 333, 2.5, 0, 0},     {S::J, "Class 2", 333, 750, 0, 0.0075, 0},
    {S::K, "Class 1", -40, 375, 1.5, 0, 0},     {S::K, "Class 1", 375, 1000, 0, 0.004, 0},
    {S::K, "Class 2", -40, 333, 2.5, 0, 0},     {S::K, "Class 2", 333, 1200, 0, 0.0075, 0},
    {S::K, "Class 3", -167, 40, 2.5, 0, 0},     {S::K, "Class 3", -200, -167, 0, 0.015, 0},
    {S::N, "Class 1", -40, 375, 1.5, 0, 0},     {S::N, "Class 1", 375, 1000, 0, 0.004, 0},
    {S::N, "Class 2", -40, 333, 2.5, 0, 0},     {S::N, "Class 2", 333, 1200, 0, 0.0075, 0},
    {S::N, "Class 3", -167, 40, 2.5, 0, 0},     {S::N, "Class 3", -200, -167, 0, 0.015, 0},
    {S::R, "Class 1", 0, 1100, 1.0, 0, 0},      {S::R, "Class 1", 1100, 1600, 1.0, 0.003, 1100},
    {S::R, "Class 2", 0, 600, 1.5, 0, 0},       {S::R, "Class 2", 600, 1600, 0, 0.0025, 0},
    {S::S, "Class 1", 0, 1100, 1.0, 0, 0},      {S::S, "Class 1", 1100, 1600, 1.0, 0.003, 1100},
    {S::S, "Class 2", 0, 600, 1.5, 0, 0},       {S::S, "Class 2", 600, 1600, 0, 0.0025, 0},
    {S::B, "Class 2", 600, 1700, 0, 0.0025, 0},
    {S::B, "Class 3", 600, 800, 4.0, 0, 0},     {S::B, "Class 3", 800, 1700, 0, 0.005, 0},
    {S::C, "Standard", 0, 450, 4.5, 0, 0},      {S::C, "Standard", 450, 2315, 0, 0.01, 0},
    // clang-format on
};

// The platinum classes are the same for every R0.
constexpr std::array<ToleranceRow, 4> kPlatinum = {{
    {S::PT100, "Class AA", -50, 250, 0.1, 0.0017, 0},
    {S::PT100, "Class A", -100, 450, 0.15, 0.002, 0},
    {S::PT100, "Class B", -196, 600, 0.3, 0.005, 0},
    {S::PT100, "Class C", -196, 600, 0.6, 0.01, 0},
}};

}  // namespace

std::span<const ToleranceRow> ToleranceRowsOf(SensorType sensor) {
    if (!IsThermocouple(sensor)) return kPlatinum;
    const auto* first =
        std::find_if(std::begin(kRows), std::end(kRows), [&](const ToleranceRow& r) { return r.sensor == sensor; });
    const auto* last = std::find_if(first, std::end(kRows), [&](const ToleranceRow& r) { return r.sensor != sensor; });
    return {first, last};
}

std::vector<std::string_view> ClassesOf(SensorType sensor) {
    std::vector<std::string_view> classes;
    for (const ToleranceRow& r : ToleranceRowsOf(sensor)) {
        if (std::find(classes.begin(), classes.end(), r.className) == classes.end()) classes.push_back(r.className);
    }
    return classes;
}

std::optional<double> Tolerance(SensorType sensor, std::string_view className, double celsius) {
    for (const ToleranceRow& r : ToleranceRowsOf(sensor)) {
        if (r.className == className && celsius >= r.lowest && celsius <= r.highest) {
            return r.constant + r.fraction * (std::fabs(celsius) - r.offset);
        }
    }
    return std::nullopt;
}

Exact ExactTolerance(SensorType sensor, std::string_view className, double celsius, const mpq_class& exact) {
    for (const ToleranceRow& r : ToleranceRowsOf(sensor)) {
        if (r.className == className && celsius >= r.lowest && celsius <= r.highest) {
            return mpq_class(DecimalOf(r.constant) + DecimalOf(r.fraction) * (abs(exact) - DecimalOf(r.offset)));
        }
    }
    return std::nullopt;
}

std::optional<std::string> ToleranceFigure(SensorType sensor, std::string_view className, double celsius,
                                           TemperatureUnit unit) {
    const auto limit = Tolerance(sensor, className, celsius);
    if (!limit) return std::nullopt;
    // A deviation is a difference: °F degrees are 1.8 to the °C one, kelvins 1.
    const bool fahrenheit = unit == TemperatureUnit::Fahrenheit;
    const double scale = fahrenheit ? 1.8 : 1.0;
    const auto rounded = RoundFigure(*limit * scale, 2, [&]() -> Exact {
        Exact l = ExactTolerance(sensor, className, celsius, *CelsiusFrom(DecimalOf(FromCelsius(celsius, unit)), unit));
        if (!l || !fahrenheit) return l;
        return mpq_class(*l * mpq_class(9, 5));
    });
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2f", rounded.value_or(*limit * scale));
    return figure;
}

std::string ToleranceLine(SensorType sensor, double celsius, TemperatureUnit unit) {
    std::string line;
    for (std::string_view c : ClassesOf(sensor)) {
        const auto figure = ToleranceFigure(sensor, c, celsius, unit);
        if (!figure) continue;
        line += (line.empty() ? "" : " \u00B7 ") + std::string(c) + " \u00B1" + *figure + " " +
                std::string(UnitSymbol(unit));
    }
    if (line.empty() && !ClassesOf(sensor).empty()) return "no class at this temperature";
    return line;
}

}  // namespace quelvarin
