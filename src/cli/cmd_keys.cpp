// keys KEY...: presses keypad keys and prints both fields, as the window
// shows them.
#include <vector>

#include "cli/commands.h"
#include "cli/drive.h"
#include "explain/why_error.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kModeOption{"--mode", "MODE", "the conversion mode (default mv-to-temp)"};
constexpr OptionSpec kSensorOption{"--sensor", "SENSOR", "the sensor (default K, or PT100 for an RTD mode)"};
constexpr OptionSpec kOptions[] = {kModeOption, kSensorOption, kEndOfOptions};

int Run(const ParsedArgs& a, Streams& io) {
    const std::string_view modeName = a.value(kModeOption.name).value_or("mv-to-temp");
    const auto mode = ModeFromCliName(modeName);
    const std::string_view sensorName =
        a.value(kSensorOption.name).value_or(mode && !InfoOf(*mode).thermocouple ? "PT100" : "K");

    std::vector<Key> keys;
    for (std::string_view k : a.values) {
        const auto key = KeyFromCaption(k);
        if (!key) {
            throw UsageError{"unknown key " + QuoteValue(k) + "; keys are: 0 1 2 3 4 5 6 7 8 9 . +/- <- CE Convert"};
        }
        keys.push_back(*key);
    }
    FrmTemp w;
    Select(w, modeName, sensorName);
    for (Key k : keys) w.Press(k);
    io.out.put(w.txtMicrovolt().text());
    io.out.put('\n');
    io.out.put(w.txtResult().text());
    io.out.put('\n');
    return w.outputField().text() == "Error" ? kExitError : kExitOk;
}

}  // namespace

const Command kKeysCommand{
    "keys",
    "keys [--mode MODE] [--sensor SENSOR] KEY...",
    "Press keypad keys and print the EMF/resistance field, then the\n"
    "temperature field.",
    kOptions,
    0,
    "MODE:   mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms\n"
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too)\n"
    "KEY:    0-9 . +/- <- CE Convert\n",
    Run,
};

}  // namespace quelvarin
