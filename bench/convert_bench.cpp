// Convert in every mode for every sensor, the worst cases, and the command
// line's batch throughput.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "cli/cli.h"
#include "thermocouple/emf_scan.h"
#include "thermocouple/emf_to_temp.h"
#include "window/frm_temp.h"

namespace {

using namespace quelvarin;

// A mid-range entry for each sensor in each direction.
struct Workload {
    SensorType sensor;
    // The entry for the direction into temperature, written as text: microvolts for a
    // thermocouple, ohms for a platinum sensor.
    const char* emfOrOhms;
    const char* temperature;
};

// Each workload registers two Convert benchmarks (into and out of temperature) and one Exact
// benchmark.
constexpr Workload kWorkloads[] = {
    {SensorType::K, "20000", "500"},   {SensorType::T, "9000", "200"},    {SensorType::J, "30000", "550"},
    {SensorType::N, "20000", "600"},   {SensorType::E, "40000", "550"},   {SensorType::R, "10000", "1000"},
    {SensorType::S, "10000", "1000"},  {SensorType::B, "5000", "1000"},   {SensorType::C, "20000", "1100"},
    {SensorType::D, "20000", "1100"},  {SensorType::A, "20000", "1250"},  {SensorType::L, "20000", "360"},
    {SensorType::PT100, "250", "400"}, {SensorType::PT200, "500", "400"},
};

// The mode is clicked before the sensor. The window enables only sensors of the mode's kind, so
// the sensor chosen afterwards is one the mode offers.
FrmTemp Window(ConversionMode mode, SensorType sensor) {
    FrmTemp w;
    w.Load();
    w.ClickMode(mode);
    w.ClickSensor(sensor);
    return w;
}

// The window is built once, outside the timed loop. Each iteration writes the entry again, so
// every Convert starts from the same input and not from the last result. DoNotOptimize on the
// output text keeps the conversion from being optimised away.
void Convert(benchmark::State& state, ConversionMode mode, SensorType sensor, const std::string& entry) {
    FrmTemp w = Window(mode, sensor);
    for (auto _ : state) {
        w.WriteEntry(entry);
        w.Convert();
        benchmark::DoNotOptimize(w.outputField().text().data());
    }
}

// The same as Convert, with the exact inverse switched on before timing starts.
void ConvertExact(benchmark::State& state, ConversionMode mode, SensorType sensor, const std::string& entry) {
    FrmTemp w = Window(mode, sensor);
    w.SetExactInverse(true);
    for (auto _ : state) {
        w.WriteEntry(entry);
        w.Convert();
        benchmark::DoNotOptimize(w.outputField().text().data());
    }
}

// The step-by-step scan, for comparison with the tabulated search.
void ScanOnly(benchmark::State& state, SensorType sensor, const std::string& entry) {
    // A fresh ConversionFields is built in each iteration, so its construction is part of the
    // time.
    for (auto _ : state) {
        ConversionFields f;
        f.txtMicrovolt.set(entry);
        ConvertMVToTempByScan(f, ConversionSelection{true, sensor});
        benchmark::DoNotOptimize(f.txtResult.text().data());
    }
}

// quelvarin-cli convert over a batch of lines on standard input.
void CliBatch(benchmark::State& state, const char* mode, const char* sensor, int lowest, int highest, int scale) {
    std::string input;
    const int lines = static_cast<int>(state.range(0));
    for (int i = 0; i < lines; ++i) {
        input += std::to_string((lowest + i % (highest - lowest + 1)) * scale) + "\n";
    }
    const std::vector<std::string_view> args = {"convert", mode, sensor};
    for (auto _ : state) {
        // Input and output streams are made anew in each iteration, because a run consumes its
        // input.
        StringInput in(input);
        StringOutput out, err;
        benchmark::DoNotOptimize(RunCli(args, in, out, err));
    }
    // Gives a rate in lines per second rather than in whole batches.
    state.SetItemsProcessed(state.iterations() * lines);
}

// Each benchmark name is "Convert/", the sensor code and the mode's command-line name, so a name
// can be selected with a filter.
void RegisterAll() {
    for (const Workload& w : kWorkloads) {
        const std::string code(SensorCode(w.sensor));
        const bool tc = IsThermocouple(w.sensor);
        const auto in = tc ? ConversionMode::MVToTemp : ConversionMode::OhmsToTemp;
        const auto out = tc ? ConversionMode::TempToMV : ConversionMode::TempToOhms;
        benchmark::RegisterBenchmark(("Convert/" + code + "/" + std::string(InfoOf(in).cliName)).c_str(), Convert, in,
                                     w.sensor, std::string(w.emfOrOhms));
        benchmark::RegisterBenchmark(("Convert/" + code + "/" + std::string(InfoOf(out).cliName)).c_str(), Convert, out,
                                     w.sensor, std::string(w.temperature));
    }
    // The exact inverse beside temperature to EMF (or resistance) of the same sensor.
    for (const Workload& w : kWorkloads) {
        const std::string code(SensorCode(w.sensor));
        const auto in = IsThermocouple(w.sensor) ? ConversionMode::MVToTemp : ConversionMode::OhmsToTemp;
        benchmark::RegisterBenchmark(("Exact/" + code + "/" + std::string(InfoOf(in).cliName)).c_str(), ConvertExact,
                                     in, w.sensor, std::string(w.emfOrOhms));
    }

    // Worst cases: an EMF near the top of type A; a non-number for R and S,
    // which the step-by-step scan runs through all three ranges for.
    benchmark::RegisterBenchmark("Worst/A/mv-to-temp/33600", Convert, ConversionMode::MVToTemp, SensorType::A,
                                 std::string("33600"));
    // "-" and "." are entries that start like numbers but are not numbers.
    benchmark::RegisterBenchmark("Worst/R/mv-to-temp/non-number", Convert, ConversionMode::MVToTemp, SensorType::R,
                                 std::string("-"));
    benchmark::RegisterBenchmark("Worst/S/mv-to-temp/non-number", Convert, ConversionMode::MVToTemp, SensorType::S,
                                 std::string("."));
    benchmark::RegisterBenchmark("Worst/RTD/ohms-to-temp/390", Convert, ConversionMode::OhmsToTemp, SensorType::PT100,
                                 std::string("390"));
    benchmark::RegisterBenchmark("Scan/A/33600", ScanOnly, SensorType::A, std::string("33600"));
    benchmark::RegisterBenchmark("Scan/R/non-number", ScanOnly, SensorType::R, std::string("-"));

    // Same-sized batches of type A, both directions, side by side.
    benchmark::RegisterBenchmark("CliBatch/A/mv-to-temp", CliBatch, "mv-to-temp", "A", 1, 33639, 1)->Arg(10000);
    benchmark::RegisterBenchmark("CliBatch/A/temp-to-mv", CliBatch, "temp-to-mv", "A", 0, 2500, 1)->Arg(10000);
    // Entries 19 to 390 Ω, all of them whole ohms.
    benchmark::RegisterBenchmark("CliBatch/PT100/ohms-to-temp", CliBatch, "ohms-to-temp", "PT100", 19, 390, 1)
        ->Arg(10000);
}

}  // namespace

// Benchmarks are registered before Initialize, so the filtering and listing flags it parses see
// all of them.
int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    // Exits with status 1 when a flag is left that the library did not recognise.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
