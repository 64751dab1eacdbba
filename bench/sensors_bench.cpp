// Reading a sensors file of many profiles: linear in their number (the
// duplicate-name check included), and one profile found among them.
#include <benchmark/benchmark.h>

#include <string>

#include "profiles/profile.h"
#include "profiles/sensors_file.h"

namespace {

// `count` beta thermistors, names in mixed case and outside ASCII too, so
// that every name goes through the Unicode comparison.
std::string ManyProfiles(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "[[sensor]]\nname = \"";
        text += i % 2 == 0 ? "Ofen-\u00C4 " : "bath ";
        text += std::to_string(i);
        text += "\"\nkind = \"beta\"\nr0 = 10000.0\nbeta = 3950.0\n\n";
    }
    return text;
}

void ReadProfiles(benchmark::State& state) {
    const std::string text = ManyProfiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const quelvarin::SensorsRead read = quelvarin::ParseSensorsText(text, "sensors.toml");
        if (!read.file) state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(read.file->profiles.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadProfiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The last profile of a file, by a name spelled in another case.
void FindProfile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const quelvarin::SensorsRead read = quelvarin::ParseSensorsText(ManyProfiles(count), "sensors.toml");
    const std::string name = "OFEN-\u00E4 " + std::to_string(count - 2);
    for (auto _ : state) benchmark::DoNotOptimize(quelvarin::FindProfile(read.file->profiles, name));
}
BENCHMARK(FindProfile)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
