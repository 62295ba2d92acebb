/*
 * Checks the report lengths that ParseReportDescriptor works out from raw descriptor bytes, both
 * well formed and broken. A table pairs each descriptor with its expected result and one test body
 * runs for each row; a second test cuts one descriptor at every possible length. An expected
 * length is the largest report's bits rounded up to whole bytes, plus one for the ID byte, or 0
 * when that direction has no report.
 */
#include "platform/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tiltrix::hid {
namespace {

struct DescriptorCase {
    // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
    // accepts there; a space or a dash would not do.
    std::string name;
    std::vector<std::uint8_t> descriptor;
    // In bytes. The ID byte counts even when reports are unnumbered: a single input of 8 bytes is
    // expected as 9.
    std::size_t inputLength;
    std::size_t outputLength;
    // True for the descriptors that contain a report ID item (85), false for the others.
    bool numbered;
};

// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as a dump of the struct's raw bytes.
void PrintTo(const DescriptorCase& c, std::ostream* out) {
    *out << c.name;
}

class ReportDescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(ReportDescriptorTest, GivesReportLengthsWithIdByte) {
    const DescriptorCase& c = GetParam();
    // A broken descriptor has no error to check: the parser returns what it gathered up to the
    // break. In PopWithoutPushEndsTheParse the 2 input bytes before the pop give 3, and the 16
    // after it are not counted.
    const ReportLayout layout = ParseReportDescriptor(c.descriptor);
    // Items of one report are added up before reports are compared. In NumberedLargestReportWins
    // report 1 has 8 + 8 = 16 bytes and report 2 has 12, so 16 + 1 = 17 is expected.
    EXPECT_EQ(layout.caps.inputReportLength, c.inputLength);
    // A single 12-bit output takes 2 bytes and is expected as 3. In
    // TruncatedLongItemKeepsWhatCameBefore the bytes 91 02 belong to the long item's unfinished
    // data, so the output stays 0.
    EXPECT_EQ(layout.caps.outputReportLength, c.outputLength);
    EXPECT_EQ(layout.numberedReports, c.numbered);
}

// Short item prefixes used below: 75 report size, 95 report count (97: four data bytes),
// 85 report id, 81 input, 91 output, B1 feature, A4 push, B4 pop, A1/C0 collection.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, ReportDescriptorTest,
    ::testing::Values(
        DescriptorCase{"UnnumberedInputAndOutput",
                       {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x08,
                        0x09, 0x01, 0x81, 0x02, 0x95, 0x08, 0x09, 0x01, 0x91, 0x02, 0xC0},
                       9,
                       9,
                       false},
        // Report 1 has two input items that only win when summed (8 + 8 bytes > 12).
        DescriptorCase{
            "NumberedLargestReportWins",
            {0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x81, 0x02, 0x95, 0x02,
             0x91, 0x02, 0x85, 0x02, 0x95, 0x0C, 0x81, 0x02, 0x95, 0x06, 0x91, 0x02, 0xC0},
            17,
            7,
            true},
        DescriptorCase{"OnlyInput", {0x75, 0x08, 0x95, 0x06, 0x81, 0x02}, 7, 0, false},
        DescriptorCase{"FeatureItemsAreNotOutput",
                       {0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x95, 0x10, 0xB1, 0x02},
                       5,
                       0,
                       false},
        // 3 + 5 bits fill one byte; rounding each item up would give two.
        DescriptorCase{"BitFieldsRoundedUpOverTheWholeReport",
                       {0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x03,
                        0x75, 0x0C, 0x95, 0x01, 0x91, 0x02},
                       2,
                       3,
                       false},
        DescriptorCase{"FourByteItemData",
                       {0x75, 0x08, 0x97, 0x03, 0x00, 0x00, 0x00, 0x81, 0x02},
                       4,
                       0,
                       false},
        // 2 x 8 bits before and after a pushed 4 x 1 bit: 36 bits.
        DescriptorCase{"PopRestoresPushedReportSizeAndCount",
                       {0x75, 0x08, 0x95, 0x02, 0xA4, 0x75, 0x01, 0x95, 0x04, 0x81, 0x02, 0xB4,
                        0x81, 0x02, 0x81, 0x02},
                       6,
                       0,
                       false},
        DescriptorCase{"PopRestoresPushedReportId",
                       {0x85, 0x01, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0xA4, 0x85, 0x02, 0x95,
                        0x02, 0x91, 0x02, 0xB4, 0x81, 0x02},
                       9,
                       3,
                       true},
        DescriptorCase{"PopWithoutPushEndsTheParse",
                       {0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xB4, 0x95, 0x10, 0x81, 0x02},
                       3,
                       0,
                       false},
        DescriptorCase{"PushesBeyondTheStackBoundEndTheParse",
                       {0x75, 0x08, 0x95, 0x02, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4,
                        0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0x81, 0x02},
                       0,
                       0,
                       false},
        // The long item's data looks like "count 64, input": it must not be read as items.
        DescriptorCase{
            "LongItemSkipped",
            {0x75, 0x08, 0x95, 0x02, 0xFE, 0x04, 0x00, 0x95, 0x40, 0x81, 0x02, 0x81, 0x02},
            3,
            0,
            false},
        DescriptorCase{"TruncatedShortItemKeepsWhatCameBefore",
                       {0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x91, 0x02, 0x97, 0x10, 0x00},
                       5,
                       5,
                       false},
        DescriptorCase{"TruncatedLongItemKeepsWhatCameBefore",
                       {0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0xFE, 0x10, 0x00, 0x91, 0x02},
                       5,
                       0,
                       false},
        DescriptorCase{
            "LongItemHeaderCutShort", {0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0xFE}, 5, 0, false},
        DescriptorCase{"Empty", {}, 0, 0, false}),
    [](const auto& testCase) { return testCase.param.name; });

// Every cut of a real descriptor parses within its bytes (the sanitizer build watches the
// reads) and never describes more than the whole descriptor does.
TEST(ReportDescriptorTruncation, EveryPrefixParsesWithinBounds) {
    // Report 1 is an input of 32 bytes whose count uses the four-byte form, and report 2 an output
    // of 16 bytes. A long item with two data bytes lies between them, so the cuts fall inside each
    // kind of item.
    const std::vector<std::uint8_t> whole = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x97, 0x20, 0x00, 0x00,
        0x00, 0x81, 0x02, 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x85, 0x02, 0x95, 0x10, 0x91, 0x02, 0xC0};
    const ReportLayout full = ParseReportDescriptor(whole);
    // These lengths, 32 + 1 and 16 + 1, are the limits for the loop below. A wrong one stops the
    // test here, since comparing against it would prove nothing.
    ASSERT_EQ(full.caps.inputReportLength, 33u);
    ASSERT_EQ(full.caps.outputReportLength, 17u);

    // Starts with no bytes at all and stops one short of the whole, which has been parsed above.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // A copy of exactly this size puts the end of the allocation right after the last byte,
        // where the sanitizer notices a read too far. A view into `whole` would hide it, as the
        // bytes after the cut are still valid there.
        const std::vector<std::uint8_t> prefix(whole.begin(),
                                               whole.begin() + static_cast<std::ptrdiff_t>(size));
        const ReportLayout cut = ParseReportDescriptor(prefix);
        // At most, not equal: the input item is complete only from 18 bytes on and the output item
        // from 29, so shorter cuts may lack either. The size is printed to tell which cut failed.
        EXPECT_LE(cut.caps.inputReportLength, full.caps.inputReportLength) << size;
        EXPECT_LE(cut.caps.outputReportLength, full.caps.outputReportLength) << size;
    }
}

}  // namespace
}  // namespace tiltrix::hid
