#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/tests/fake_report_descriptors.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"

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

// Reads a whole file with nothing between us and the kernel; gives the bytes read.
std::size_t ReadWholeFile(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    // A report descriptor is at most 4096 bytes, an attribute at most a page.
    std::array<char, 4096> buffer;
    std::size_t total = 0;
    ssize_t got = 0;
    while ((got = ::read(file, buffer.data(), buffer.size())) > 0) {
        total += static_cast<std::size_t>(got);
    }
    ::close(file);
    return total;
}

// The floor for a scan: every fact the scan needs of each interface (which USB device it is
// on, its interface number, uevent and report descriptor), read once with plain system
// calls. The kernel follows the links itself, so no path is made canonical here.
std::size_t ReadEveryInterfaceFactOnce(const std::string& classDir) {
    DIR* directory = ::opendir(classDir.c_str());
    if (directory == nullptr) {
        return 0;
    }
    std::size_t bytes = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string node = classDir + "/" + entry->d_name;
        std::array<char, 4096> link;
        const ssize_t linkLength = ::readlink(node.c_str(), link.data(), link.size());
        bytes += linkLength > 0 ? static_cast<std::size_t>(linkLength) : 0;
        bytes += ReadWholeFile(node + "/device/uevent");
        bytes += ReadWholeFile(node + "/device/report_descriptor");
        bytes += ReadWholeFile(node + "/device/../bInterfaceNumber");
    }
    ::closedir(directory);
    return bytes;
}

// What a tool does to find its modules: list, then read every interface's facts.
void EnumerateAndQueryAll(HidrawHost& host) {
    for (const auto& path : host.EnumerateInterfaces()) {
        const auto device = host.Open(path, OpenMode::Query);
        benchmark::DoNotOptimize(device->Attributes());
        benchmark::DoNotOptimize(device->Capabilities());
        benchmark::DoNotOptimize(device->SerialNumber());
    }
}

std::string ClassDirectory(const FakeSysfs& tree) {
    return (tree.SysRoot() / "class/hidraw").string();
}

void BM_BaselineReadHidrawFactsOnce(benchmark::State& state) {
    const std::string classDir = ClassDirectory(HundredInterfaceTree());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadEveryInterfaceFactOnce(classDir));
    }
    state.SetItemsProcessed(state.iterations() * kModules * kInterfacesPerModule);
}
BENCHMARK(BM_BaselineReadHidrawFactsOnce);

void BM_EnumerateAndQueryAll(benchmark::State& state) {
    const FakeSysfs& tree = HundredInterfaceTree();
    HidrawHost host(tree.SysRoot(), tree.DevRoot(), tree.RunRoot());
    for (auto _ : state) {
        EnumerateAndQueryAll(host);
    }
    state.SetItemsProcessed(state.iterations() * kModules * kInterfacesPerModule);
}
BENCHMARK(BM_EnumerateAndQueryAll);

// The two above taking turns, so that a busy machine slows both alike; the counter
// `over_baseline` is the scan's time over the baseline's.
void BM_EnumerateAndQueryAllOverBaseline(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const FakeSysfs& tree = HundredInterfaceTree();
    const std::string classDir = ClassDirectory(tree);
    HidrawHost host(tree.SysRoot(), tree.DevRoot(), tree.RunRoot());
    Clock::duration baseline{};
    Clock::duration scan{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ReadEveryInterfaceFactOnce(classDir));
        const auto between = Clock::now();
        EnumerateAndQueryAll(host);
        scan += Clock::now() - between;
        baseline += between - start;
    }
    if (baseline.count() > 0) {
        state.counters["over_baseline"] =
            static_cast<double>(scan.count()) / static_cast<double>(baseline.count());
    }
}
BENCHMARK(BM_EnumerateAndQueryAllOverBaseline);

}  // namespace
