/*
 * Builds HID report descriptors byte by byte for the tests. The report id and the 8-bit report
 * size are global items, so VendorReportDescriptor writes them once, ahead of the input and output
 * reports that AppendReport adds.
 */
#include "platform/hid/hidraw/tests/fake_report_descriptors.h"

#include <span>

namespace tiltrix::hid::test_support {
namespace {

constexpr std::uint8_t kUsagePageVendor[] = {0x06, 0x00, 0xFF};
constexpr std::uint8_t kUsageVendor[] = {0x09, 0x01};
constexpr std::uint8_t kCollectionApplication[] = {0xA1, 0x01};
constexpr std::uint8_t kEndCollection = 0xC0;
constexpr std::uint8_t kReportId = 0x85;
constexpr std::uint8_t kReportSizeEightBits[] = {0x75, 0x08};
constexpr std::uint8_t kReportCountTwoBytes = 0x96;
constexpr std::uint8_t kInputDataVariable[] = {0x81, 0x02};
constexpr std::uint8_t kOutputDataVariable[] = {0x91, 0x02};

// Byte by byte: GCC 12 at -O3 mistakes a range insert into an empty vector for an overflow.
void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        out.push_back(byte);
    }
}

void AppendReport(std::vector<std::uint8_t>& out, std::size_t bytes,
                  std::span<const std::uint8_t> mainItem) {
    if (bytes == 0) {
        return;
    }
    out.push_back(kReportCountTwoBytes);
    // The count goes low byte first: 4095 becomes FF 0F and 4096 becomes 00 10. Two bytes hold at
    // most 65535.
    out.push_back(static_cast<std::uint8_t>(bytes & 0xFF));
    out.push_back(static_cast<std::uint8_t>(bytes >> 8));
    // A usage is a local item, used up by the next main item (the collection took the earlier
    // one), so each report needs its own.
    Append(out, kUsageVendor);
    Append(out, mainItem);
}

}  // namespace

std::vector<std::uint8_t> VendorReportDescriptor(std::size_t inputBytes, std::size_t outputBytes,
                                                 std::uint8_t reportId) {
    std::vector<std::uint8_t> out;
    Append(out, kUsagePageVendor);
    Append(out, kUsageVendor);
    Append(out, kCollectionApplication);
    // HID reserves report id 0, so it is free to mean that there is none.
    if (reportId != 0) {
        out.push_back(kReportId);
        out.push_back(reportId);
    }
    Append(out, kReportSizeEightBits);
    AppendReport(out, inputBytes, kInputDataVariable);
    AppendReport(out, outputBytes, kOutputDataVariable);
    out.push_back(kEndCollection);
    return out;
}

}  // namespace tiltrix::hid::test_support
