// Programming eight simulated modules at once against programming one, on the real clock:
// the run is mostly fixed waits, which overlap when every module has its own worker.
// Target: the eight take at most 1.2 times as long as the one.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "regmodel/config_file_writer.h"
#include "simulator/simulated_hid_host.h"
#include "tools/tiltrix/tiltrix_cli.h"

namespace tiltrix {
namespace {

constexpr int kRuns = 3;

std::string ProjectFile() {
    static const std::string path = [] {
        RegisterImage image{};
        const std::uint8_t values[] = {0x05, 0x0A, 0x00, 0x80, 0x00, 0x10,
                                       0x4A, 0x00, 0x00, 0xEC, 0x80};
        std::copy(std::begin(values), std::end(values), image.begin() + 2);
        const auto file = std::filesystem::temp_directory_path() / "tiltrix-bench-project.cfg";
        SaveConfigFile(file, image);
        return file.string();
    }();
    return path;
}

void ProgramModules(benchmark::State& state, int modules, bool all) {
    SystemClock clock;
    sim::SimulatedHidHost host(clock);
    host.SetWireRecording(false);
    for (int i = 0; i < modules; ++i)
        host.AddModule({.serial = u"TX" + std::u16string(1, static_cast<char16_t>(u'A' + i))});
    std::vector<std::string> arguments{"program", ProjectFile()};
    if (all) arguments.push_back("--all");
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        cli::CliContext context(host, clock, out, err);
        if (cli::RunTiltrix(arguments, context) != 0) state.SkipWithError(err.str().c_str());
    }
}

void BM_BaselineProgramOneModule(benchmark::State& state) {
    ProgramModules(state, 1, false);
}
BENCHMARK(BM_BaselineProgramOneModule)
    ->Iterations(kRuns)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ProgramAllEightModules(benchmark::State& state) {
    ProgramModules(state, 8, true);
}
BENCHMARK(BM_ProgramAllEightModules)
    ->Iterations(kRuns)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiltrix
