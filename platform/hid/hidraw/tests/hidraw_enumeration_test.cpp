#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/tests/fake_report_descriptors.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"

namespace tiltrix::hid {
namespace {

constexpr std::uint16_t kVendor = 0xF7A1;
constexpr std::uint16_t kProduct = 0x0301;
constexpr std::uint16_t kForeignVendor = 0x1234;
constexpr std::uint16_t kForeignProduct = 0x5678;

struct ExpectedInterface {
    int hidrawNumber;
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::optional<std::u16string> serialNumber;
    std::size_t inputReportLength;
    std::size_t outputReportLength;
};

// Two modules whose hidraw numbers follow a plug order unlike their USB paths, a foreign
// USB device with interfaces 0x1a and 0x20 (bInterfaceNumber is hex), and a HID device that is not
// on USB.
class HidrawEnumerationTest : public ::testing::Test {
protected:
    HidrawEnumerationTest() {
        const auto joystick = test_support::VendorReportDescriptor(6, 0);
        const auto specialMode = test_support::VendorReportDescriptor(8, 8);
        const auto foreign = test_support::VendorReportDescriptor(3, 1, 2);
        tree_.AddInterface({"1-1", 0, 3, kVendor, kProduct, "TX-0001", joystick});
        tree_.AddInterface({"1-1", 1, 1, kVendor, kProduct, "TX-0001", specialMode});
        tree_.AddInterface({"1-2", 1, 2, kVendor, kProduct, "TX-0002", specialMode});
        tree_.AddInterface({"1-2", 0, 0, kVendor, kProduct, "TX-0002", joystick});
        tree_.AddInterface({"1-10", 0x20, 4, kForeignVendor, kForeignProduct, "", foreign});
        tree_.AddInterface({"1-10", 0x1a, 6, kForeignVendor, kForeignProduct, "", foreign});
        tree_.AddInterface({"", 0, 5, kForeignVendor, kProduct, "\xC3\x84", joystick});
    }

    std::string Node(int hidrawNumber) const { return tree_.NodePath(hidrawNumber).string(); }

    test_support::FakeSysfs tree_;
    HidrawHost host_{tree_.SysRoot(), tree_.DevRoot(), tree_.RunRoot(), tree_.NodeIdentity()};
};

// USB paths compare as text ("1-10" before "1-2"), interface numbers as numbers.
TEST_F(HidrawEnumerationTest, OrdersByUsbDeviceThenInterfaceNumber) {
    EXPECT_EQ(
        host_.EnumerateInterfaces(),
        (std::vector<std::string>{Node(3), Node(1), Node(6), Node(4), Node(0), Node(2), Node(5)}));
}

TEST_F(HidrawEnumerationTest, QueryHandlesGiveEachInterfacesFacts) {
    const std::vector<ExpectedInterface> expected = {
        {3, kVendor, kProduct, u"TX-0001", 7, 0},
        {1, kVendor, kProduct, u"TX-0001", 9, 9},
        {0, kVendor, kProduct, u"TX-0002", 7, 0},
        {4, kForeignVendor, kForeignProduct, std::nullopt, 4, 2},
        {5, kForeignVendor, kProduct, u"\u00C4", 7, 0},
    };
    for (const ExpectedInterface& interface : expected) {
        SCOPED_TRACE(interface.hidrawNumber);
        const auto device = host_.Open(Node(interface.hidrawNumber), OpenMode::Query);
        ASSERT_TRUE(device->IsValid());
        const auto attributes = device->Attributes();
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->vendorId, interface.vendorId);
        EXPECT_EQ(attributes->productId, interface.productId);
        EXPECT_EQ(device->SerialNumber(), interface.serialNumber);
        const auto caps = device->Capabilities();
        ASSERT_TRUE(caps);
        EXPECT_EQ(caps->inputReportLength, interface.inputReportLength);
        EXPECT_EQ(caps->outputReportLength, interface.outputReportLength);
    }
}

// Queries come from sysfs alone, so they work on nodes nobody may open.
TEST_F(HidrawEnumerationTest, QueryDoesNotNeedTheNode) {
    std::filesystem::remove(tree_.NodePath(1));
    const auto device = host_.Open(Node(1), OpenMode::Query);
    ASSERT_TRUE(device->IsValid());
    EXPECT_EQ(device->SerialNumber(), u"TX-0001");
}

TEST_F(HidrawEnumerationTest, UnpluggedInterfaceDropsOutAndGivesInvalidQueryHandle) {
    tree_.RemoveSysfsEntry(1);
    EXPECT_EQ(host_.EnumerateInterfaces(),
              (std::vector<std::string>{Node(3), Node(6), Node(4), Node(0), Node(2), Node(5)}));
    const auto device = host_.Open(Node(1), OpenMode::Query);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsValid());
    EXPECT_FALSE(device->Attributes());
    EXPECT_FALSE(device->Capabilities());
    EXPECT_FALSE(device->SerialNumber());
}

// A handle answers for the device it was opened on: once that is gone, so is its serial,
// even when a replugged module takes the node's name again.
TEST_F(HidrawEnumerationTest, HandlesOfAGoneDeviceReadNoSerial) {
    const auto query = host_.Open(Node(1), OpenMode::Query);
    const auto readWrite = host_.Open(Node(1), OpenMode::ReadWrite);
    ASSERT_TRUE(readWrite->IsValid());
    ASSERT_EQ(query->SerialNumber(), u"TX-0001");
    ASSERT_EQ(readWrite->SerialNumber(), u"TX-0001");

    tree_.RemoveSysfsEntry(1);
    EXPECT_EQ(query->SerialNumber(), std::nullopt);
    EXPECT_EQ(readWrite->SerialNumber(), std::nullopt);

    tree_.AddInterface(
        {"1-3", 1, 1, kVendor, kProduct, "TX-0001", test_support::VendorReportDescriptor(8, 8)});
    EXPECT_EQ(query->SerialNumber(), std::nullopt);
    EXPECT_EQ(readWrite->SerialNumber(), std::nullopt);
    EXPECT_EQ(host_.Open(Node(1), OpenMode::Query)->SerialNumber(), u"TX-0001");
}

struct DescriptorCase {
    const char* name;
    std::vector<std::uint8_t> descriptor;
    bool served;
};

class ClaimedReportLengths : public ::testing::TestWithParam<DescriptorCase> {};

// A descriptor may claim any length; a device claiming more than a node ever moves is
// neither listed nor opened, so no read has to make room for its claim.
TEST_P(ClaimedReportLengths, BeyondTheLargestReportAreRefused) {
    test_support::FakeSysfs tree;
    const std::string node =
        tree.AddInterface({"1-1", 1, 1, kVendor, kProduct, "TX-0001", GetParam().descriptor});
    HidrawHost host(tree.SysRoot(), tree.DevRoot(), tree.RunRoot(), tree.NodeIdentity());
    const std::vector<std::string> listed =
        GetParam().served ? std::vector<std::string>{node} : std::vector<std::string>{};
    EXPECT_EQ(host.EnumerateInterfaces(), listed);
    EXPECT_EQ(host.Open(node, OpenMode::Query)->IsValid(), GetParam().served);
    EXPECT_EQ(host.Open(node, OpenMode::ReadWrite)->IsValid(), GetParam().served);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ClaimedReportLengths,
    ::testing::Values(
        DescriptorCase{"BothAtTheLargest", test_support::VendorReportDescriptor(4095, 4095), true},
        DescriptorCase{"InputOneBeyond", test_support::VendorReportDescriptor(4096, 8), false},
        DescriptorCase{"OutputOneBeyond", test_support::VendorReportDescriptor(8, 4096), false},
        // Report size 8, a four-byte report count of 0x049D0000: 77 MB a report.
        DescriptorCase{"HugeCount", {0x75, 0x08, 0x97, 0x00, 0x00, 0x9d, 0x04, 0x81, 0x63}, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HidrawEnumerationEmpty, NoHidrawClassGivesNoInterfaces) {
    const std::filesystem::path nowhere = std::filesystem::temp_directory_path() / "no-such-sysfs";
    HidrawHost host(nowhere, nowhere, nowhere);
    EXPECT_TRUE(host.EnumerateInterfaces().empty());
}

}  // namespace
}  // namespace tiltrix::hid
