// Costs of the module protocol on the simulated backend, each beside a baseline of the same
// run, so that figures compare across machines as ratios.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "modulelink/accel_sample.h"
#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "platform/test_clock.h"
#include "regmodel/register_image.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix {
namespace {

// Members are built in this order and destroyed in reverse. The host is constructed from the clock
// and the module is filled in from the host, so the module goes first and the clock last.
struct SimulatedSetup {
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    ModuleDevice module;

    SimulatedSetup() {
        // Switched off before the module is added, so neither discovery nor the timed loops run
        // with recording on.
        host.SetWireRecording(false);
        host.AddModule();
        FindModule(host, module, kRegwrightDiscovery);
    }
};

// Baseline: one request and its answer straight on the simulated handle.
void BM_BaselineRawTransfer(benchmark::State& state) {
    SimulatedSetup setup;
    // Both buffers take their lengths from the module's own caps and are allocated before the
    // loop, so allocation is not part of the figure.
    std::vector<std::uint8_t> request(setup.module.m_Caps.outputReportLength, 0);
    request[1] = kCmdRegisterAccess;
    request[2] = 0x14 | kRegisterReadFlag;
    std::vector<std::uint8_t> answer(setup.module.m_Caps.inputReportLength, 0);
    for (auto _ : state) {
        setup.module.SpecialMode()->Write(request);
        setup.module.SpecialMode()->Read(answer, kRegisterAnswerTimeout);
        benchmark::DoNotOptimize(answer.data());
    }
}
BENCHMARK(BM_BaselineRawTransfer);

void BM_ReadRegister(benchmark::State& state) {
    SimulatedSetup setup;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadRegister(setup.module, kRegwrightExchange, 0x14));
    }
}
BENCHMARK(BM_ReadRegister);

void BM_ReadRegisterImage(benchmark::State& state) {
    SimulatedSetup setup;
    RegisterImage image{};
    for (auto _ : state) {
        // One iteration is a whole image, with one ReadRegister call per entry of kImageRegisters
        // and one EndSpecialMode. To compare it with BM_ReadRegister, divide by the number of
        // entries; the closing call is still included.
        for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
            image[i] = ReadRegister(setup.module, kRegwrightExchange, kImageRegisters[i]);
        }
        EndSpecialMode(setup.module, kRegwrightExchange);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_ReadRegisterImage);

// Baseline: copying the report's axis bytes.
void BM_BaselineCopyReport(benchmark::State& state) {
    const std::array<std::uint8_t, 7> report{0, 0x34, 0x02, 0x10, 0x01, 0xFF, 0x02};
    std::array<std::uint8_t, 7> copy{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(report.data());
        copy = report;
        // The address of the copy escapes here, so the assignment above cannot be dropped as
        // unused.
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BaselineCopyReport);

void BM_DecodeJoystickReport(benchmark::State& state) {
    // The same bytes as in BM_BaselineCopyReport, so the two figures differ by the decoding and
    // not by the input.
    const std::array<std::uint8_t, 7> report{0, 0x34, 0x02, 0x10, 0x01, 0xFF, 0x02};
    for (auto _ : state) {
        benchmark::DoNotOptimize(report.data());
        benchmark::DoNotOptimize(DecodeJoystickReport(report));
    }
}
BENCHMARK(BM_DecodeJoystickReport);

}  // namespace
}  // namespace tiltrix
