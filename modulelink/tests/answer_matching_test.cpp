// Answers are matched to requests by count: whatever the module's delays, a value read is
// the content its own request found, or the read fails.
#include <random>

#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/tests/answer_fates.h"
#include "modulelink/tests/simulated_module_fixture.h"

namespace tiltrix {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kLimit = kRegisterAnswerTimeout;
constexpr int kLongestStall = 5000;

struct NamedForm {
    const char* tool;
    ExchangeForm form;
};

constexpr NamedForm kForms[] = {{"Regwright", kRegwrightExchange},
                                {"Flashline", kFlashlineExchange},
                                {"Calibration", kCalibrationExchange},
                                {"Probeview", kProbeviewExchange},
                                {"Inclino", kInclinoExchange}};

// Registers that hold what is written to them, each a value of its own.
constexpr std::uint8_t kFirstPlainRegister = 0x0B;
constexpr std::uint8_t kPlainRegisters = 8;

class AnswerMatchingTest : public SimulatedModuleTest {
protected:
    void SetUp() override {
        for (std::uint8_t i = 0; i < kPlainRegisters; ++i) {
            simulated.SetRegister(kFirstPlainRegister + i, static_cast<std::uint8_t>(0x31 + i));
        }
        ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
    }
    void AnswerAs(std::function<AnswerFate()> nextFate) {
        tiltrix::AnswerAs(module, simulated, std::move(nextFate));
    }

    sim::SimulatedModule simulated = host.AddModule();
};

struct DelayCase {
    const char* name;
    AnswerFate fate;
};

const DelayCase kDelays[] = {{"Prompt", milliseconds(0)},
                             {"JustInTime", kLimit - milliseconds(1)},
                             {"JustLate", kLimit + milliseconds(1)},
                             {"TwiceTheLimit", 2 * kLimit},
                             {"Never", std::nullopt}};

class DelayAroundTheLimit : public AnswerMatchingTest,
                            public ::testing::WithParamInterface<std::tuple<NamedForm, DelayCase>> {
};

// One delayed answer, then prompt ones: the reads right after it take their own answers or
// fail, and the module is back by the third.
TEST_P(DelayAroundTheLimit, LaterReadsTakeTheirOwnAnswersOrFail) {
    const auto& [named, delay] = GetParam();
    int report = 0;
    AnswerAs([&, fate = delay.fate]() -> AnswerFate {
        return report++ == 0 ? fate : AnswerFate(milliseconds(0));
    });
    const auto first = TryReadRegister(module, named.form, kFirstPlainRegister);
    if (delay.fate && *delay.fate < kLimit) {
        EXPECT_EQ(first, std::optional<std::uint8_t>(0x31));
    } else {
        EXPECT_EQ(first, std::nullopt);
    }
    const auto second = TryReadRegister(module, named.form, kFirstPlainRegister + 1);
    if (second) {
        EXPECT_EQ(*second, 0x32);
    }
    EXPECT_EQ(TryReadRegister(module, named.form, kFirstPlainRegister + 2),
              std::optional<std::uint8_t>(0x33));
    EXPECT_EQ(AnswersOwed(module), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryForm, DelayAroundTheLimit,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::ValuesIn(kDelays)),
                         [](const auto& testInfo) {
                             return std::string(std::get<0>(testInfo.param).tool) +
                                    std::get<1>(testInfo.param).name;
                         });

// The property behind every exchange: thousands of reads, writes and end reports in all
// forms, with answers prompt, late by up to twice the time limit, stalled for seconds or
// never sent, and time passing between them. Every value read is the content its request
// found.
TEST_F(AnswerMatchingTest, RandomDelaysAndLostAnswersNeverGiveAnotherRequestsValue) {
    std::mt19937 random(20261216);
    const auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int limit = static_cast<int>(kLimit.count());
    AnswerAs([&]() -> AnswerFate {
        const int kind = draw(0, 9);
        if (kind < 5) return milliseconds(0);
        if (kind < 7) return milliseconds(draw(1, 2 * limit));
        if (kind < 9) {
            const int nearLimit[] = {limit - 1, limit, limit + 1, 2 * limit, 2 * limit + 1};
            return milliseconds(nearLimit[draw(0, 4)]);
        }
        if (draw(0, 1) == 0) return milliseconds(draw(2 * limit, kLongestStall));
        return std::nullopt;
    });

    int valuesRead = 0;
    int failedReads = 0;
    for (int exchange = 0; exchange < 4000; ++exchange) {
        const ExchangeForm form = kForms[draw(0, 4)].form;
        if (draw(0, 1) == 0) clock.Advance(milliseconds(draw(0, 2 * limit)));
        const auto address =
            static_cast<std::uint8_t>(kFirstPlainRegister + draw(0, kPlainRegisters - 1));
        if (draw(0, 3) == 0)
            simulated.SetRegister(address, static_cast<std::uint8_t>(draw(0, 255)));
        const int kind = draw(0, 9);
        if (kind < 6) {
            const std::uint8_t content = simulated.Register(address);
            const auto value = TryReadRegister(module, form, address);
            if (!value) {
                ++failedReads;
                continue;
            }
            ++valuesRead;
            ASSERT_EQ(*value, content) << "exchange " << exchange;
        } else if (kind < 9) {
            WriteRegister(module, form, address, static_cast<std::uint8_t>(draw(0, 255)));
        } else {
            EndSpecialMode(module, form);
        }
    }
    RecordProperty("valuesRead", valuesRead);
    RecordProperty("failedReads", failedReads);
    // Both outcomes must have been met for the property to say anything.
    EXPECT_GT(valuesRead, 600);
    EXPECT_GT(failedReads, 100);
}

// A module that dropped an answer leaves its handle awaiting it. The next answer shows it
// is not the one awaited, so that exchange fails at once; the next one asks for a marked
// answer first and is whole again.
TEST_F(AnswerMatchingTest, ADroppedAnswerIsSeenAtTheNextAnswerAndTheHandleComesBack) {
    int report = 0;
    AnswerAs(
        [&]() -> AnswerFate { return report++ == 0 ? std::nullopt : AnswerFate(milliseconds(0)); });
    EXPECT_TRUE(WriteRegister(module, kRegwrightExchange, kFirstPlainRegister, 0x44));
    EXPECT_EQ(AnswersOwed(module), 1u);

    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, kFirstPlainRegister), std::nullopt)
        << "its own answer is not the one it awaits first";
    EXPECT_EQ(clock.Now(), milliseconds(0));
    EXPECT_FALSE(AnswersInStep(module));
    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, kFirstPlainRegister),
              std::optional<std::uint8_t>(0x44));
    EXPECT_TRUE(AnswersInStep(module));
    EXPECT_EQ(AnswersOwed(module), 0u);
}

// An answer to an earlier request whose time ran out long ago, even one stalled for
// seconds, and an exchange's own answer late after the earlier ones came: neither passes
// for a later request's in any form.
struct StallCase {
    const char* name;
    std::vector<AnswerFate> fates;  // of the write, the first read, then prompt
};

const StallCase kStalls[] = {
    {"StalledPastTwoLimits", {milliseconds(0), milliseconds(2 * kLimit + milliseconds(50))}},
    {"StalledFiveSeconds", {milliseconds(0), milliseconds(5000)}},
    {"OwnLateAfterTheEarlierCame", {milliseconds(0), milliseconds(650)}},
    {"EarlierStalledOwnPrompt", {milliseconds(4000), milliseconds(0)}},
};

class Stalls : public AnswerMatchingTest,
               public ::testing::WithParamInterface<std::tuple<NamedForm, StallCase>> {};

TEST_P(Stalls, NoLaterReadTakesAStalledAnswer) {
    const auto& [named, stall] = GetParam();
    std::size_t report = 0;
    AnswerAs([&, fates = stall.fates]() -> AnswerFate {
        return report < fates.size() ? fates[report++] : AnswerFate(milliseconds(0));
    });
    WriteRegister(module, named.form, kFirstPlainRegister, 0x5A);
    EXPECT_EQ(TryReadRegister(module, named.form, kFirstPlainRegister + 1), std::nullopt);
    for (int read = 0; read < 24; ++read) {
        clock.Advance(milliseconds(250));
        const auto address = static_cast<std::uint8_t>(kFirstPlainRegister + 2 + read % 6);
        const auto value = TryReadRegister(module, named.form, address);
        if (value) {
            EXPECT_EQ(*value, simulated.Register(address)) << "read " << read;
        }
    }
    EXPECT_EQ(TryReadRegister(module, named.form, kFirstPlainRegister + 1),
              std::optional<std::uint8_t>(0x32))
        << "the handle is back in step";
}

INSTANTIATE_TEST_SUITE_P(EveryForm, Stalls,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::ValuesIn(kStalls)),
                         [](const auto& testInfo) {
                             return std::string(std::get<0>(testInfo.param).tool) +
                                    std::get<1>(testInfo.param).name;
                         });

TEST_F(AnswerMatchingTest, AnswersTheFormDoesNotReadAreDroppedWhereverTheyArrive) {
    simulated.SetAnswerMode(sim::AnswerMode::Delayed, milliseconds(120));
    EXPECT_TRUE(WriteRegister(module, kInclinoExchange, kFirstPlainRegister, 0x55));
    EXPECT_TRUE(EndSpecialMode(module, kInclinoExchange));
    EXPECT_EQ(AnswersOwed(module), 2u);
    EXPECT_EQ(TryReadRegister(module, kInclinoExchange, kFirstPlainRegister + 1),
              std::optional<std::uint8_t>(0x32));
    EXPECT_EQ(AnswersOwed(module), 0u);
    // A flush takes only what has arrived; an answer still on its way stays owed.
    EXPECT_TRUE(WriteRegister(module, kRegwrightExchange, kFirstPlainRegister, 0x66));
    clock.Advance(milliseconds(120));
    EXPECT_TRUE(WriteRegister(module, kRegwrightExchange, kFirstPlainRegister + 1, 0x77));
    FlushAnswers(module);
    EXPECT_EQ(AnswersOwed(module), 1u);
}

}  // namespace
}  // namespace tiltrix
