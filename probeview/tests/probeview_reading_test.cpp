/*
 * Checks what choosing a module sends over the wire and how the register bytes read back become
 * the texts shown. A test sets registers on a simulated module, starts the window and calls
 * Choose(), which sets off the whole reading; the window's texts and the recorded exchanges are
 * then compared with literal expectations. Registers must be set before the choice, since the
 * values shown stem from that one reading. Where a test makes several choices, it clears the wire
 * record before the next one, so that Exchanges() holds a single reading.
 */
#include <algorithm>

#include "probeview/tests/probeview_fixture.h"

namespace tiltrix::probeview {
namespace {

using ProbeviewReadingTest = ProbeviewTest;

TEST_F(ProbeviewReadingTest, AChoiceReadsTheRegistersInOrderAndReadsEveryAnswer) {
    auto module = host.AddModule({.serial = u"TX1"});
    Start();
    Choose("TX1");

    EXPECT_EQ(Exchanges(), FullReading(module.SpecialModePath()));
    // Exchanges() compares only bytes 1 to 3 of a request, so this loop covers the rest: byte 0
    // and the five bytes from index 4 on, which must be zero.
    for (const sim::WireRecord& record : host.Wire()) {
        if (record.direction != sim::WireDirection::Out) continue;
        // ASSERT rather than EXPECT, because the lines below index into the bytes and need them to
        // be there.
        ASSERT_EQ(record.bytes.size(), 9u);
        EXPECT_EQ(record.bytes[0], 0x00) << "report id";
        EXPECT_TRUE(std::all_of(record.bytes.begin() + 4, record.bytes.end(),
                                [](std::uint8_t byte) { return byte == 0; }));
    }
    // The reading sets register 0x0A to 0x10 before the axis registers and back to 0x00 as its
    // last request; this checks the state the module is left in.
    EXPECT_EQ(module.Register(0x0A), 0x00) << "the EEPROM is closed for writing again";
    EXPECT_EQ(host.OpenHandleCount(), 2u);
    EXPECT_EQ(dialog->module().m_Caps.outputReportLength, 9u);
}

// One value of register 0x14 and the two texts it must give; an empty text stands for a code that
// has none.
struct RangeBandwidthCase {
    std::uint8_t register14;
    const char* range;
    const char* bandwidth;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the register value in a
// failure instead of the raw bytes of the struct.
void PrintTo(const RangeBandwidthCase& testCase, std::ostream* out) {
    *out << "register 0x14 = 0x" << std::hex << int{testCase.register14};
}

// ProbeviewTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RangeBandwidthTest : public ProbeviewTest,
                           public ::testing::WithParamInterface<RangeBandwidthCase> {};

// Bits 4..3 select the range and bits 2..0 the bandwidth. 0x1B is 11 011, so range 3 leaves its
// text empty while bandwidth 3 still shows 190 Hz; 0xEC differs from 0x0C only in bits 7..5 and
// must show the same.
TEST_P(RangeBandwidthTest, ShowsTheTextsOfRegister14) {
    auto module = host.AddModule({.serial = u"TX1"});
    module.SetRegister(0x14, GetParam().register14);
    Start();
    Choose("TX1");
    EXPECT_EQ(dialog->Text(kRangeText), GetParam().range);
    EXPECT_EQ(dialog->Text(kBandwidthText), GetParam().bandwidth);
}

// Bits 7..5 belong to the sensor and change nothing; range 3 and bandwidth 7 have no text.
INSTANTIATE_TEST_SUITE_P(Codes, RangeBandwidthTest,
                         ::testing::Values(RangeBandwidthCase{0x00, "+/- 2G", "25 Hz"},
                                           RangeBandwidthCase{0x09, "+/- 4G", "50 Hz"},
                                           RangeBandwidthCase{0x12, "+/- 8G", "100 Hz"},
                                           RangeBandwidthCase{0x1B, "", "190 Hz"},
                                           RangeBandwidthCase{0x0C, "+/- 4G", "375 Hz"},
                                           RangeBandwidthCase{0xEC, "+/- 4G", "375 Hz"},
                                           RangeBandwidthCase{0x05, "+/- 2G", "750 Hz"},
                                           RangeBandwidthCase{0x16, "+/- 8G", "1500 Hz"},
                                           RangeBandwidthCase{0x07, "+/- 2G", ""},
                                           RangeBandwidthCase{0x1F, "", ""}));

// Per axis X, Y, Z: register 0x16 + axis (offset bits 1..0 and gain), 0x1A + axis (offset
// bits 9..2), and the cells shown.
struct AxisRegisters {
    // Bits 7..6 are the low end of the offset, bits 5..0 the gain, so a fault in either mask shows
    // up in the other cell.
    std::uint8_t lowGain;
    std::uint8_t high;
    const char* offset;
    const char* gain;
};
using CalibrationCase = std::array<AxisRegisters, 3>;

class CalibrationTest : public ProbeviewTest,
                        public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(CalibrationTest, ShowsOffsetAndGainOfEachAxis) {
    auto module = host.AddModule({.serial = u"TX1"});
    for (std::uint8_t axis = 0; axis < 3; ++axis) {
        // Axis 0, 1 and 2 use registers 0x16 to 0x18 here and 0x1A to 0x1C for the high bits.
        module.SetRegister(static_cast<std::uint8_t>(0x16 + axis), GetParam()[axis].lowGain);
        module.SetRegister(static_cast<std::uint8_t>(0x1A + axis), GetParam()[axis].high);
    }
    Start();
    Choose("TX1");
    const char* letters[] = {"X", "Y", "Z"};
    std::vector<QStringList> expected;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        expected.push_back({letters[axis], GetParam()[axis].offset, GetParam()[axis].gain});
    }
    EXPECT_EQ(AxisRows(), expected);
}

// For 0xC5 and 0xFF the offset is (0xFF << 2) | (0xC5 >> 6) = 0x3FC | 3 = 0x3FF and the gain 0xC5
// & 0x3F = 0x05. The pairs 0x40, 0x00 and 0x3F, 0x80 set bits on one side of a boundary only,
// which catches a shift that is off by one.
INSTANTIATE_TEST_SUITE_P(Registers, CalibrationTest,
                         ::testing::Values(CalibrationCase{{{0xC5, 0xFF, "0x3FF", "0x005"},
                                                            {0x40, 0x00, "0x001", "0x000"},
                                                            {0x3F, 0x80, "0x200", "0x03F"}}},
                                           CalibrationCase{{{0x00, 0x00, "0x000", "0x000"},
                                                            {0xFF, 0xFF, "0x3FF", "0x03F"},
                                                            {0x81, 0x01, "0x006", "0x001"}}}));

TEST_F(ProbeviewReadingTest, EveryChoiceReadsAfreshFromTheChosenModuleAlone) {
    auto first = host.AddModule({.serial = u"TX1"});
    auto second = host.AddModule({.serial = u"TX2"});
    first.SetRegister(0x14, 0x00);
    second.SetRegister(0x14, 0x12);
    // Gives the X offset (0x40 << 2) | (0x45 >> 6) = 0x101 and the gain 0x05.
    second.SetRegister(0x16, 0x45);
    second.SetRegister(0x1A, 0x40);
    Start();

    Choose("TX1");
    EXPECT_EQ(dialog->Text(kRangeText), "+/- 2G");
    EXPECT_EQ(host.OpenHandleCount(), 2u);

    host.ClearWire();
    Choose("TX2");
    EXPECT_EQ(dialog->Text(kRangeText), "+/- 8G");
    EXPECT_EQ(dialog->Text(kBandwidthText), "100 Hz");
    EXPECT_EQ(AxisRows().at(0), QStringList({"X", "0x101", "0x005"}));
    EXPECT_EQ(Exchanges(), FullReading(second.SpecialModePath()));
    EXPECT_EQ(host.OpenHandleCount(), 2u) << "the first module's handles were closed";

    // Changed while TX2 is the chosen module, so values kept from the first reading of TX1 would
    // show up as +/- 2G instead of +/- 4G.
    first.SetRegister(0x14, 0x09);
    first.SetRegister(0x16, 0x01);
    first.SetRegister(0x1A, 0x02);
    host.ClearWire();
    Choose("TX1");
    EXPECT_EQ(dialog->Text(kRangeText), "+/- 4G");
    EXPECT_EQ(dialog->Text(kBandwidthText), "50 Hz");
    EXPECT_EQ(AxisRows().at(0), QStringList({"X", "0x008", "0x001"}));
    EXPECT_EQ(Exchanges(), FullReading(first.SpecialModePath()));
    EXPECT_EQ(host.OpenHandleCount(), 2u);

    // From 0x09 to 0x0A only the bandwidth code changes, 1 to 2, so the bandwidth text alone tells
    // whether the module was read again.
    first.SetRegister(0x14, 0x0A);
    host.ClearWire();
    Choose("TX1");
    EXPECT_EQ(dialog->Text(kBandwidthText), "100 Hz") << "the entry already shown, chosen again";
    EXPECT_EQ(Exchanges(), FullReading(first.SpecialModePath()));
}

TEST_F(ProbeviewReadingTest, ClosingTheWindowClosesTheModuleWithoutTraffic) {
    host.AddModule({.serial = u"TX1"});
    Start();
    Choose("TX1");
    host.ClearWire();
    // Destroys the dialog while host is still alive, so that the handles and the wire can be
    // checked afterwards.
    dialog.reset();
    EXPECT_EQ(host.OpenHandleCount(), 0u);
    EXPECT_TRUE(host.Wire().empty());
}

}  // namespace
}  // namespace tiltrix::probeview
