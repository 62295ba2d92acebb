#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/tests/fake_report_descriptors.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kVendor = 0xF7A1;
constexpr std::uint16_t kProduct = 0x0301;
constexpr std::uint16_t kForeignVendor = 0x1234;
// Every file a scan learns an interface's facts from.
constexpr std::array<const char*, 3> kFactFiles = {"uevent", "report_descriptor",
                                                   "bInterfaceNumber"};

// Counts the opens of every file (not directory) below a directory, by the kernel's word, so that
// the backend needs no hook of its own for it.
class OpenCounter {
public:
    explicit OpenCounter(const fs::path& top) : notify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        Watch(top);
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                Watch(entry.path());
            }
        }
    }

    // Opens since the last call, by file path.
    std::map<fs::path, int> Take() {
        std::map<fs::path, int> opens;
        alignas(inotify_event) std::array<char, 64 * 1024> buffer;
        ssize_t got = 0;
        while ((got = ::read(notify_.Get(), buffer.data(), buffer.size())) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                EXPECT_FALSE(event->mask & IN_Q_OVERFLOW) << "opens were lost";
                if (event->len > 0 && !(event->mask & IN_ISDIR)) {
                    ++opens[directories_.at(event->wd) / event->name];
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    void Watch(const fs::path& directory) {
        const int watch = ::inotify_add_watch(notify_.Get(), directory.c_str(), IN_OPEN);
        ASSERT_GE(watch, 0) << directory;
        directories_[watch] = directory;
    }

    UniqueFd notify_;
    std::map<int, fs::path> directories_;
};

// Two modules, a foreign USB device and a HID device that is not on USB.
class HidrawScanReadsTest : public ::testing::Test {
protected:
    HidrawScanReadsTest() {
        const auto joystick = test_support::VendorReportDescriptor(6, 0);
        const auto specialMode = test_support::VendorReportDescriptor(8, 8);
        tree_.AddInterface({"1-1", 0, 3, kVendor, kProduct, "TX-0001", joystick});
        tree_.AddInterface({"1-1", 1, 1, kVendor, kProduct, "TX-0001", specialMode});
        tree_.AddInterface({"1-2", 0, 0, kVendor, kProduct, "TX-0002", joystick});
        tree_.AddInterface({"1-2", 1, 2, kVendor, kProduct, "TX-0002", specialMode});
        tree_.AddInterface({"1-3", 0, 4, kForeignVendor, kProduct, "", joystick});
        tree_.AddInterface({"", 0, 5, kForeignVendor, kProduct, "BT", joystick});
    }

    // The fact files the tree holds, each with the count given.
    std::map<fs::path, int> EveryFactFile(int count) const {
        std::map<fs::path, int> files;
        for (const auto& entry : fs::recursive_directory_iterator(tree_.SysRoot() / "devices")) {
            for (const char* name : kFactFiles) {
                if (entry.path().filename() == name) {
                    files[entry.path()] = count;
                }
            }
        }
        return files;
    }

    // What a tool does on a device notice: list the interfaces, ask each for its facts and
    // open the modules' interfaces for transfers.
    void FindModules() {
        for (const auto& path : host_.EnumerateInterfaces()) {
            const auto probe = host_.Open(path, OpenMode::Query);
            ASSERT_TRUE(probe->IsValid()) << path;
            const auto attributes = probe->Attributes();
            ASSERT_TRUE(attributes) << path;
            EXPECT_TRUE(probe->Capabilities()) << path;
            probe->SerialNumber();
            if (attributes->vendorId == kVendor) {
                EXPECT_TRUE(host_.Open(path, OpenMode::ReadWrite)->IsValid()) << path;
            }
        }
    }

    test_support::FakeSysfs tree_;
    HidrawHost host_{tree_.SysRoot(), tree_.DevRoot(), tree_.RunRoot(), tree_.NodeIdentity()};
};

// Every notice makes every open tool scan: each interface's facts are read once a scan,
// and read again by the next one.
TEST_F(HidrawScanReadsTest, EachScanReadsEveryFactFileOnce) {
    const auto once = EveryFactFile(1);
    OpenCounter counter(tree_.SysRoot() / "devices");
    ASSERT_EQ(once.size(), 6u /*uevent*/ + 6u /*report_descriptor*/ + 5u /*on USB*/);

    FindModules();
    EXPECT_EQ(counter.Take(), once);
    FindModules();
    EXPECT_EQ(counter.Take(), once);
}

struct ChangeCase {
    const char* name;
    // What becomes of node 1 (TX-0001's special-mode interface) after the scan.
    std::function<void(test_support::FakeSysfs&)> meanwhile;
    bool valid;
    std::optional<std::u16string> serial;
    std::size_t inputReportLength;
};

class ChangeAfterTheScan : public HidrawScanReadsTest,
                           public ::testing::WithParamInterface<ChangeCase> {};

// A handle opened after the scan tells of the device there now, never of one the scan saw.
TEST_P(ChangeAfterTheScan, OpenTellsOfTheDeviceThereNow) {
    const std::string node = tree_.NodePath(1).string();
    host_.EnumerateInterfaces();
    GetParam().meanwhile(tree_);
    for (const OpenMode mode : {OpenMode::Query, OpenMode::ReadWrite}) {
        SCOPED_TRACE(mode == OpenMode::Query ? "query" : "read and write");
        const auto device = host_.Open(node, mode);
        EXPECT_EQ(device->IsValid(), GetParam().valid);
        EXPECT_EQ(device->SerialNumber(), GetParam().serial);
        const auto caps = device->Capabilities();
        EXPECT_EQ(caps ? caps->inputReportLength : 0, GetParam().inputReportLength);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeAfterTheScan,
    ::testing::Values(ChangeCase{"Unchanged", [](test_support::FakeSysfs&) {}, true, u"TX-0001", 9},
                      ChangeCase{"Unplugged",
                                 [](test_support::FakeSysfs& tree) { tree.RemoveSysfsEntry(1); },
                                 false, std::nullopt, 0},
                      // Another module of the same kind takes the number: same ids, its own facts.
                      ChangeCase{"NumberTakenByAnotherModule",
                                 [](test_support::FakeSysfs& tree) {
                                     tree.RemoveSysfsEntry(1);
                                     tree.AddInterface(
                                         {"1-4", 1, 1, kVendor, kProduct, "TX-0009",
                                          test_support::VendorReportDescriptor(12, 8)});
                                 },
                                 true, u"TX-0009", 13}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace tiltrix::hid
