// Every handle on the special-mode interface receives every answer. When a module changes
// hands, no answer to one holder's request passes for the next holder's.
#include <gtest/gtest.h>

#include <random>

#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/session_claim.h"
#include "modulelink/tests/answer_fates.h"
#include "platform/test_clock.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kLimit = kRegisterAnswerTimeout;

constexpr std::uint8_t kFirstPlainRegister = 0x0B;
constexpr std::uint8_t kPlainRegisters = 8;

// Two programs' hold on one module: each its own handles, as two processes have.
class SessionHandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::uint8_t i = 0; i < kPlainRegisters; ++i) {
            simulated.SetRegister(kFirstPlainRegister + i, static_cast<std::uint8_t>(0x31 + i));
        }
        ASSERT_TRUE(OpenModuleBySerial(host, u"TX000001", holder));
        ASSERT_TRUE(OpenModuleBySerial(host, u"TX000001", next));
    }

    TestClock clock;
    sim::SimulatedHidHost host{clock};
    sim::SimulatedModule simulated = host.AddModule({.serial = u"TX000001"});
    ModuleDevice holder;
    ModuleDevice next;
};

// The next holder waits while the holder samples; the holder's answers are queued on the
// waiting handle meanwhile, and none of them is taken for the next holder's own.
TEST_F(SessionHandoverTest, AWaitingProgramDoesNotTakeTheHoldersAnswers) {
    auto held = ClaimModuleSession(holder, "inclino", clock);
    ASSERT_EQ(held.status, hid::SessionStatus::Held);
    int ticks = 0;
    clock.SetSleepObserver([&] {
        if (++ticks <= 3) {
            for (std::uint8_t r = 0; r < 6; ++r)
                ReadRegister(holder, kInclinoExchange, kFirstPlainRegister + r);
        } else {
            held.session.Release();
        }
    });
    const auto claim = ClaimModuleSession(next, "probeview", clock);
    ASSERT_EQ(claim.status, hid::SessionStatus::Held);
    EXPECT_EQ(TryReadRegister(next, kProbeviewExchange, kFirstPlainRegister + 7),
              std::optional<std::uint8_t>(0x38));
}

struct LastAnswerCase {
    const char* name;
    milliseconds delay;  // of the answer to the holder's end report
    // Whether the next holder's first reads get through: a module answers in order, so
    // while an answer is stalled nothing after it comes either.
    bool answeredMeanwhile;
};

class LastAnswer : public SessionHandoverTest,
                   public ::testing::WithParamInterface<LastAnswerCase> {};

// The holder sends its end report without reading the answer and lets go. Whether that
// answer comes at once, a little later or seconds later, the next holder's first read is
// its own.
TEST_P(LastAnswer, TheLastHoldersLastAnswerIsNotTheNextHoldersFirst) {
    {
        const auto held = ClaimModuleSession(holder, "regwright", clock);
        ASSERT_EQ(ReadRegister(holder, kRegwrightExchange, kFirstPlainRegister), 0x31);
        simulated.SetAnswerMode(sim::AnswerMode::Delayed, GetParam().delay);
        EndSpecialMode(holder, kRegwrightExchange);
    }
    simulated.SetAnswerMode(sim::AnswerMode::Prompt);
    const auto claim = ClaimModuleSession(next, "regwright", clock);
    ASSERT_EQ(claim.status, hid::SessionStatus::Held);
    for (const auto& form : {kRegwrightExchange, kInclinoExchange, kCalibrationExchange}) {
        const auto value = TryReadRegister(next, form, kFirstPlainRegister + 3);
        if (GetParam().answeredMeanwhile) {
            EXPECT_EQ(value, std::optional<std::uint8_t>(0x34));
        } else {
            EXPECT_EQ(value, std::nullopt);
        }
    }
    clock.Advance(milliseconds(6000));
    EXPECT_EQ(TryReadRegister(next, kInclinoExchange, kFirstPlainRegister + 4),
              std::optional<std::uint8_t>(0x35));
}

INSTANTIATE_TEST_SUITE_P(Delays, LastAnswer,
                         ::testing::Values(LastAnswerCase{"Prompt", milliseconds(0), true},
                                           LastAnswerCase{"OnItsWay", milliseconds(3), true},
                                           LastAnswerCase{"Late", kLimit + milliseconds(20), true},
                                           LastAnswerCase{"Stalled", milliseconds(5000), false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A holder that lets go in time costs the next holder nothing: its session starts in step,
// and only what its form sends goes on the wire.
TEST_F(SessionHandoverTest, AHolderThatAccountedForItsAnswersLeavesNoTrafficBehind) {
    {
        const auto held = ClaimModuleSession(holder, "inclino", clock);
        ReadRegister(holder, kInclinoExchange, kFirstPlainRegister);
        EndSpecialMode(holder, kInclinoExchange);
    }
    EXPECT_EQ(AnswersOwed(holder), 0u);
    host.ClearWire();
    const auto claim = ClaimModuleSession(next, "probeview", clock);
    EXPECT_EQ(claim.status, hid::SessionStatus::Held);
    EXPECT_TRUE(AnswersInStep(next));
    EXPECT_EQ(TryReadRegister(next, kProbeviewExchange, kFirstPlainRegister),
              std::optional<std::uint8_t>(0x31));
    EXPECT_EQ(host.Wire(sim::WireDirection::Out).size(), 1u);
}

// Random handovers between two programs, each exchange in a random form, with answers
// prompt, late, stalled for up to five seconds or never sent. No value read is ever
// another request's.
TEST_F(SessionHandoverTest, RandomHandoversAndStallsNeverGiveAnotherRequestsValue) {
    std::mt19937 random(20261217);
    const auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int limit = static_cast<int>(kLimit.count());
    const auto fate = [&]() -> AnswerFate {
        const int kind = draw(0, 19);
        if (kind < 14) return milliseconds(draw(0, 3));
        if (kind < 17) return milliseconds(draw(limit - 5, limit + 5));
        if (kind < 19) return milliseconds(draw(limit, 5000));
        return std::nullopt;
    };
    AnswerAs(holder, simulated, fate);
    AnswerAs(next, simulated, fate);

    const ExchangeForm forms[] = {kRegwrightExchange, kFlashlineExchange, kCalibrationExchange,
                                  kProbeviewExchange, kInclinoExchange};
    ModuleDevice* programs[] = {&holder, &next};
    int valuesRead = 0;
    int failedReads = 0;
    int handovers = 0;
    for (int turn = 0; turn < 600; ++turn) {
        ModuleDevice& program = *programs[turn % 2];
        const auto claim = ClaimModuleSession(program, "program", clock, {});
        ASSERT_EQ(claim.status, hid::SessionStatus::Held) << "turn " << turn;
        ++handovers;
        const ExchangeForm form = forms[draw(0, 4)];
        for (int exchange = draw(1, 12); exchange > 0; --exchange) {
            if (draw(0, 2) == 0) clock.Advance(milliseconds(draw(0, 2 * limit)));
            const auto address =
                static_cast<std::uint8_t>(kFirstPlainRegister + draw(0, kPlainRegisters - 1));
            const int kind = draw(0, 9);
            if (kind < 6) {
                const std::uint8_t content = simulated.Register(address);
                const auto value = TryReadRegister(program, form, address);
                if (!value) {
                    ++failedReads;
                    continue;
                }
                ++valuesRead;
                ASSERT_EQ(*value, content) << "turn " << turn;
            } else if (kind < 9) {
                WriteRegister(program, form, address, static_cast<std::uint8_t>(draw(0, 255)));
            } else {
                EndSpecialMode(program, form);
            }
        }
    }
    RecordProperty("valuesRead", valuesRead);
    RecordProperty("failedReads", failedReads);
    // Both outcomes must have been met for the property to say anything.
    EXPECT_GT(valuesRead, 300);
    EXPECT_GT(failedReads, 50);
    EXPECT_EQ(handovers, 600);
}

}  // namespace
}  // namespace tiltrix
