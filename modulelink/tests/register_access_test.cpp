/*
 * Checks register reads, writes and the end report by the bytes on the simulated wire and the time
 * on a simulated clock. An ExchangeForm decides whether a leftover answer is flushed or the answer
 * to a write is read. Later tests make answers late or absent, to check that a read returns the
 * answer to its own request or fails within the time limit. The fixture finds the module first and
 * then clears the wire log, so the log holds just the traffic of the test body.
 */
#include "modulelink/register_access.h"

#include "modulelink/discovery.h"
#include "modulelink/tests/simulated_module_fixture.h"
#include "simulator/module_profile.h"

namespace tiltrix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::WireDirection;
using std::chrono::milliseconds;

// Fills the report up to its full length with zeros, so comparing with it also proves that no mark
// follows the first four bytes.
Bytes Padded(Bytes head) {
    head.resize(sim::kSpecialModeOutputLength, 0);
    return head;
}

class RegisterAccessTest : public SimulatedModuleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
        host.ClearWire();
    }
    // Reduces the wire log to its order of sends, flushes and receives, for tests where the
    // sequence matters and the bytes do not.
    std::vector<WireDirection> Directions() const {
        std::vector<WireDirection> directions;
        for (const auto& record : host.Wire()) directions.push_back(record.direction);
        return directions;
    }

    // The module is attached while the fixture is constructed, which is before SetUp runs and
    // searches for it.
    sim::SimulatedModule simulated = host.AddModule();
};

TEST_F(RegisterAccessTest, ReportsCarryTheExactBytes) {
    simulated.SetRegister(0x14, 0xEC);
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x14), 0xEC);
    EXPECT_TRUE(WriteRegister(module, kRegwrightExchange, 0x2B, 0x5A));
    EXPECT_TRUE(EndSpecialMode(module, kRegwrightExchange));

    const auto out = host.Wire(WireDirection::Out);
    ASSERT_EQ(out.size(), 3u);
    // A read sends the address with its top bit set, so 0x14 becomes 0x94. The write below sends
    // 0x2B unchanged, followed by its value.
    EXPECT_EQ(out[0].bytes, Padded({0x00, 0x82, 0x94, 0x00}));
    EXPECT_EQ(out[1].bytes, Padded({0x00, 0x82, 0x2B, 0x5A}));
    EXPECT_EQ(out[2].bytes, Padded({0x00, 0x02, 0x00, 0x00}));
    // Requests must go to the special-mode interface, not to the joystick interface of the same
    // module.
    EXPECT_EQ(out[0].path, simulated.SpecialModePath());
}

struct FormCase {
    const char* tool;
    ExchangeForm form;
    std::vector<WireDirection> traffic;  // of one write followed by one read
};

class ExchangeForms : public RegisterAccessTest, public ::testing::WithParamInterface<FormCase> {};

// The write goes to 0x0B and the read to 0x0C, so the two exchanges concern different registers
// with different contents.
TEST_P(ExchangeForms, WriteAnswerIsFlushedOrReadAsTheFormSays) {
    simulated.SetRegister(0x0C, 0x77);
    WriteRegister(module, GetParam().form, 0x0B, 0x11);
    const std::uint8_t value = ReadRegister(module, GetParam().form, 0x0C);

    EXPECT_EQ(Directions(), GetParam().traffic);
    EXPECT_EQ(value, 0x77) << "the read returns the answer to its own request";
}

using enum WireDirection;
// Regwright and Flashline do not wait for the write's answer, and a flush comes before the read's
// request. Calibration and Probeview receive that answer, so nothing is left to flush.
INSTANTIATE_TEST_SUITE_P(
    Tools, ExchangeForms,
    ::testing::Values(FormCase{"Regwright", kRegwrightExchange, {Out, Flush, Out, In}},
                      FormCase{"Flashline", kFlashlineExchange, {Out, Flush, Out, In}},
                      FormCase{"Calibration", kCalibrationExchange, {Out, In, Out, In}},
                      FormCase{"Probeview", kProbeviewExchange, {Out, In, Out, In}}),
    [](const auto& testInfo) { return std::string(testInfo.param.tool); });

TEST_F(RegisterAccessTest, CalibrationFormReadsTheAnswerToEndSpecialModeToo) {
    EXPECT_TRUE(EndSpecialMode(module, kCalibrationExchange));
    EXPECT_EQ(Directions(), (std::vector{Out, In}));
}

TEST_F(RegisterAccessTest, EmptySlotReadsZeroAndWritesNothing) {
    module.Drop();
    // ReadRegister gives 0 on failure, which looks the same as a register that holds 0.
    // TryReadRegister keeps the two apart.
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x14), 0);
    EXPECT_FALSE(WriteRegister(module, kRegwrightExchange, 0x0B, 1));
    EXPECT_FALSE(EndSpecialMode(module, kCalibrationExchange));
    EXPECT_TRUE(host.Wire().empty());
}

TEST_F(RegisterAccessTest, PulledModuleFailsAtOnceOnItsStaleHandles) {
    simulated.SetRegister(0x14, 0xEC);
    simulated.Unplug();
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x14), 0);
    EXPECT_FALSE(WriteRegister(module, kCalibrationExchange, 0x0B, 1));
    EXPECT_FALSE(EndSpecialMode(module, kRegwrightExchange));
    // No time has passed, even for the form that waits for the answer to its write: a dead handle
    // is reported at once instead of running into the time limit.
    EXPECT_EQ(clock.Now(), milliseconds(0));
}

// Each exchange gives up after one time limit. Once an answer has failed to come, an
// exchange that needs one first asks for a marked answer; a write still goes out when that
// does not come either, since a module that does not answer may still carry it out.
TEST_F(RegisterAccessTest, HungModuleCostsOneTimeLimitPerExchange) {
    simulated.SetRegister(0x14, 0xEC);
    simulated.SetAnswerMode(sim::AnswerMode::NoAnswer);
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x14), 0);
    EXPECT_EQ(clock.Now(), kRegisterAnswerTimeout);

    // This exchange sends a marked end report and then the write, yet both together cost one time
    // limit, not two.
    EXPECT_FALSE(WriteRegister(module, kCalibrationExchange, 0x0B, 1))
        << "a write whose awaited answer never comes did not go through";
    EXPECT_EQ(clock.Now(), 2 * kRegisterAnswerTimeout);
    // The marked end report goes unanswered, so the read gives up without sending its own request.
    // That is why the log holds four reports and not five.
    EXPECT_EQ(TryReadRegister(module, kRegwrightExchange, 0x14), std::nullopt);
    EXPECT_EQ(clock.Now(), 3 * kRegisterAnswerTimeout);

    const auto out = host.Wire(Out);
    ASSERT_EQ(out.size(), 4u) << "the read, a marked end report and the write, one more";
    for (const std::size_t i : {1, 3}) {
        EXPECT_EQ(Bytes(out[i].bytes.begin(), out[i].bytes.begin() + 4),
                  (Bytes{0x00, 0x02, 0x00, 0x00}));
        // The parentheses matter: Bytes(4, 0) is four zero bytes, while braces would make the two
        // bytes 4 and 0.
        EXPECT_NE(Bytes(out[i].bytes.begin() + 4, out[i].bytes.begin() + 8), Bytes(4, 0))
            << "marked";
    }
    EXPECT_EQ(out[2].bytes, Padded({0x00, 0x82, 0x0B, 0x01}));
    // With equal marks, a late answer to the first could not be told from an answer to the second.
    EXPECT_NE(out[1].bytes, out[3].bytes) << "a new mark each time";
}

TEST_F(RegisterAccessTest, TryReadTellsAFailedReadFromARegisterHoldingZero) {
    simulated.SetRegister(0x14, 0x00);
    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, 0x14), std::optional<std::uint8_t>(0));
    simulated.Unplug();
    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, 0x14), std::nullopt);
}

// A form that does not flush would otherwise take the late answer for the next request's
// and shift every later register by one.
TEST_F(RegisterAccessTest, LateAnswerIsNotTakenForTheNextOne) {
    simulated.SetRegister(0x0B, 0x11);
    simulated.SetRegister(0x0C, 0x22);
    // The answer arrives 50 ms after the read has given up. The sleep of 100 ms below takes the
    // clock past that moment, so the answer is waiting when the next read starts.
    simulated.SetAnswerMode(sim::AnswerMode::Delayed, kRegisterAnswerTimeout + milliseconds(50));
    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, 0x0B), std::nullopt);
    clock.Sleep(milliseconds(100));  // the late answer to 0x0B is queued by now

    simulated.SetAnswerMode(sim::AnswerMode::Prompt);
    // Taking the queued answer would give 0x11 here. The read of 0x0B that follows shows that the
    // answers have not slipped by one either.
    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, 0x0C), std::optional<std::uint8_t>(0x22));
    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, 0x0B), std::optional<std::uint8_t>(0x11));
    for (const auto& record : host.Wire()) {
        EXPECT_NE(record.direction, WireDirection::Flush) << "the form flushes nothing";
    }
}

TEST_F(RegisterAccessTest, SlowModuleWithinTheLimitStillAnswers) {
    simulated.SetRegister(0x14, 0xEC);
    simulated.SetAnswerMode(sim::AnswerMode::Delayed, milliseconds(40));
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x14), 0xEC);
    // The wait ends when the answer arrives and does not run on to the time limit.
    EXPECT_EQ(clock.Now(), milliseconds(40));
}

TEST_F(RegisterAccessTest, ReportsTooShortForTheProtocolAreNotSent) {
    // The protocol needs four bytes, from the leading zero to the value, so a length of 3 cannot
    // carry a request. The length is taken from m_Caps, which is why changing it here is enough.
    module.m_Caps.outputReportLength = 3;
    EXPECT_FALSE(WriteRegister(module, kRegwrightExchange, 0x0B, 1));
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x0B), 0);
    EXPECT_TRUE(host.Wire(Out).empty());
}

}  // namespace
}  // namespace tiltrix
