#include "platform/hid/hidraw/sysfs_facts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/hid/hidraw/tests/fake_report_descriptors.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"

namespace tiltrix::hid {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNode = "hidraw9";
constexpr std::uint16_t kVendor = 0xF7A1;

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A HID device directory with its attributes and the node's directory inside it, whose
// `device` link leads back up; returns the node's directory.
fs::path MakeHidDevice(const fs::path& device) {
    fs::create_directories(device / "hidraw" / kNode);
    WriteFile(device / "uevent", "HID_ID=0003:0000F7A1:00000301\nHID_UNIQ=TX-9\n");
    const auto descriptor = test_support::VendorReportDescriptor(8, 8);
    WriteFile(device / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
    fs::create_directory_symlink("../..", device / "hidraw" / kNode / "device");
    return device / "hidraw" / kNode;
}

struct LinkCase {
    const char* name;
    // Makes the class entry of kNode below `sys`, the way the case has it.
    void (*make)(const fs::path& sys);
    bool hasFacts;
};

class LinkShapes : public ::testing::TestWithParam<LinkCase> {};

// Links are followed by reading them, not by asking about every component of the path:
// whatever the link texts look like, the facts come from the directory the kernel
// reaches, and the HID device directory is the one it names.
TEST_P(LinkShapes, LeadWhereTheKernelGoes) {
    test_support::FakeSysfs tree;
    const fs::path sys = fs::canonical(tree.SysRoot());
    GetParam().make(sys);

    const fs::path entry = sys / "class/hidraw" / kNode;
    std::error_code error;
    const fs::path reached = fs::canonical(entry / "device", error);
    const bool isDirectory = !error && fs::is_directory(reached);
    ASSERT_EQ(isDirectory, GetParam().hasFacts) << "the case is not what it says";

    const auto facts = ReadInterfaceFacts(sys, kNode);
    ASSERT_EQ(facts.has_value(), GetParam().hasFacts);
    if (facts) {
        EXPECT_EQ(facts->deviceDirectory, reached.string());
        ASSERT_TRUE(facts->attributes);
        EXPECT_EQ(facts->attributes->vendorId, kVendor);
        EXPECT_EQ(facts->serialNumber, u"TX-9");
        EXPECT_EQ(NodeDirectory(sys, kNode), facts->nodeDirectory);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkShapes,
    ::testing::Values(
        LinkCase{"DotsAndDoubleSlashes",
                 [](const fs::path& sys) {
                     fs::create_directories(sys / "devices/odd/detour");
                     MakeHidDevice(sys / "devices/odd/hid1");
                     fs::create_directory_symlink(
                         std::string("..//../devices/./odd/detour/../hid1/hidraw/") + kNode,
                         sys / "class/hidraw" / kNode);
                 },
                 true},
        LinkCase{"Absolute",
                 [](const fs::path& sys) {
                     fs::create_directory_symlink(MakeHidDevice(sys / "devices/abs/hid1"),
                                                  sys / "class/hidraw" / kNode);
                 },
                 true},
        // The class entry a directory of its own, its device link the only link.
        LinkCase{"ClassEntryIsADirectory",
                 [](const fs::path& sys) {
                     MakeHidDevice(sys / "devices/plain/hid1");
                     fs::create_directories(sys / "class/hidraw" / kNode);
                     fs::create_directory_symlink("../../../devices/plain/hid1/",
                                                  sys / "class/hidraw" / kNode / "device");
                 },
                 true},
        LinkCase{"Dangling",
                 [](const fs::path& sys) {
                     fs::create_directory_symlink("../../devices/gone/hidraw/hidraw9",
                                                  sys / "class/hidraw" / kNode);
                 },
                 false},
        LinkCase{"DeviceLinkToAFile",
                 [](const fs::path& sys) {
                     const fs::path node = sys / "devices/file/hidraw" / kNode;
                     fs::create_directories(node);
                     WriteFile(sys / "devices/file/uevent", "");
                     fs::create_symlink("../../uevent", node / "device");
                     fs::create_directory_symlink(node, sys / "class/hidraw" / kNode);
                 },
                 false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace tiltrix::hid
