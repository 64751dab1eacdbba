#include "explain/junction_text.h"

#include "values/text_number.h"

namespace quelvarin {

double JunctionCelsius(double value, TemperatureUnit unit) {
    if (unit == TemperatureUnit::Celsius) return value;
    // As a temperature entry in that unit is: so that t = Tr gives exactly 0.
    const double celsius = ToCelsius(value, unit);
    return RoundHalfEven(celsius, 2).value_or(celsius);
}

std::string JunctionText(double celsius, TemperatureUnit unit) {
    const double value = FromCelsius(celsius, unit);
    for (int decimals = 0; decimals < 2; ++decimals) {
        const double figure = RoundHalfEven(value, decimals).value_or(value);
        if (JunctionCelsius(figure, unit) == celsius) return NumberToText(figure);
    }
    return TemperatureText(celsius, unit);
}

std::string TemperatureText(double celsius, TemperatureUnit unit) {
    return NumberToText(RoundHalfEven(FromCelsius(celsius, unit), 2).value_or(0.0));
}

}  // namespace quelvarin
