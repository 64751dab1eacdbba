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

// `count` profiles of every kind in turn, each with its certificate's
// coefficients moved a little so that no two are the same: cvd, Steinhart-Hart,
// its90 (two sub-ranges), thermocouple (type K, full range) and beta.
std::string MixedProfiles(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string tail = std::to_string(i % 1000);
        text += "[[sensor]]\nname = \"";
        text += i % 2 == 0 ? "Ofen-\u00C4 " : "bath ";
        text += n + "\"\n";
        switch (i % 5) {
            case 0:
                text += "kind = \"cvd\"\nrange = [-80, 300]\nr0 = 100.0" + tail +
                        "\nA = 3.90802e-3\nB = -5.8019e-7\nC = -4.2735e-12\n\n";
                break;
            case 1:
                text += "kind = \"steinhart-hart\"\nA = 1.129148e-3\nB = 2.34125e-4\nC = 8.76741" + tail + "e-8\n\n";
                break;
            case 2:
                text += "kind = \"its90\"\nrtpw = 25.55" + tail +
                        "\n[[sensor.subrange]]\nnumber = 4\na = -1.5e-4\nb = -1.2e-5\n"
                        "[[sensor.subrange]]\nnumber = 7\na = -2.982376094e-4\nb = -2.347216137e-5\nc = "
                        "5.058518333e-6\n\n";
                break;
            case 3:
                text += "kind = \"thermocouple\"\ntype = \"K\"\ndeviation = [0.0, 0.04, 1.0" + tail + "e-5]\n\n";
                break;
            default: text += "kind = \"beta\"\nr0 = 10000." + tail + "\nt0 = 25\nbeta = 3950\n\n"; break;
        }
    }
    return text;
}

void Read(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        const quelvarin::SensorsRead read = quelvarin::ParseSensorsText(text, "sensors.toml");
        if (!read.file) {
            state.SkipWithError(read.problems.empty() ? "the file did not read" : read.problems[0].text().c_str());
            break;
        }
        benchmark::DoNotOptimize(read.file->profiles.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadProfiles(benchmark::State& state) { Read(state, ManyProfiles(static_cast<int>(state.range(0)))); }
BENCHMARK(ReadProfiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadMixedProfiles(benchmark::State& state) { Read(state, MixedProfiles(static_cast<int>(state.range(0)))); }
BENCHMARK(ReadMixedProfiles)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
