#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/hid/hidraw_host.h"
#include "platform/hid/tests/fake_report_descriptors.h"
#include "platform/hid/tests/fake_sysfs.h"

namespace {

using tiltrix::hid::HidrawHost;
using tiltrix::hid::OpenMode;
using tiltrix::hid::test_support::FakeHidInterface;
using tiltrix::hid::test_support::FakeSysfs;
using tiltrix::hid::test_support::VendorReportDescriptor;

constexpr int kModules = 50;
constexpr int kInterfacesPerModule = 2;

// Built once: fifty two-interface modules, hidraw numbers handed out in reverse so the
// scan has to sort.
const FakeSysfs& HundredInterfaceTree() {
    static const auto tree = [] {
        auto fake = std::make_unique<FakeSysfs>();
        const auto joystick = VendorReportDescriptor(6, 0);
        const auto specialMode = VendorReportDescriptor(8, 8);
        for (int module = 0; module < kModules; ++module) {
            for (int interface = 0; interface < kInterfacesPerModule; ++interface) {
                FakeHidInterface spec;
                spec.usbDevice = "1-" + std::to_string(module + 1);
                spec.interfaceNumber = interface;
                spec.hidrawNumber = kModules * kInterfacesPerModule - 1 -
                                    (module * kInterfacesPerModule + interface);
                spec.vendorId = 0xF7A1;
                spec.productId = 0x0301;
                spec.serialNumber = "TX-" + std::to_string(1000 + module);
                spec.reportDescriptor = interface == 0 ? joystick : specialMode;
                fake->AddInterface(spec);
            }
        }
        return fake;
    }();
    return *tree;
}

// The directory listing alone, as a floor for the scan below.
void BM_ListHidrawClassDirectory(benchmark::State& state) {
    const auto classDir = HundredInterfaceTree().SysRoot() / "class/hidraw";
    for (auto _ : state) {
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(classDir)) {
            benchmark::DoNotOptimize(entry);
            ++entries;
        }
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ListHidrawClassDirectory);

// What a tool does to find its modules: list, then read every interface's facts.
void BM_EnumerateAndQueryAll(benchmark::State& state) {
    const FakeSysfs& tree = HundredInterfaceTree();
    HidrawHost host(tree.SysRoot(), tree.DevRoot(), tree.RunRoot());
    for (auto _ : state) {
        for (const auto& path : host.EnumerateInterfaces()) {
            const auto device = host.Open(path, OpenMode::Query);
            benchmark::DoNotOptimize(device->Attributes());
            benchmark::DoNotOptimize(device->Capabilities());
            benchmark::DoNotOptimize(device->SerialNumber());
        }
    }
    state.SetItemsProcessed(state.iterations() * kModules * kInterfacesPerModule);
}
BENCHMARK(BM_EnumerateAndQueryAll);

}  // namespace
