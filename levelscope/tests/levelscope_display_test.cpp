#include "levelscope/levelscope_texts.h"
#include "levelscope/tests/levelscope_fixture.h"
#include "modulelink/accel_sample.h"
#include "platform/text/testing/decimal_comma_locale.h"

namespace tiltrix::levelscope {
namespace {

using std::chrono::milliseconds;

class LevelscopeDisplayTest : public LevelscopeTest {
protected:
    void SetUp() override {
        Start();
        Choose("TX1");
        host.ClearWire();
    }

    sim::SimulatedModule module = AddQuietModule(u"TX1");
};

// Gravity in g along X, Y and Z, and the texts it must give.
struct TiltCase {
    const char* name;
    sim::Gravity gravity;
    QStringList shown;  // X count, Y count, angle
};

class LevelscopeTiltTest : public LevelscopeDisplayTest,
                           public ::testing::WithParamInterface<TiltCase> {};

TEST_P(LevelscopeTiltTest, ShowsAbsoluteCountsAndTiltFromTheVertical) {
    module.SetGravity(GetParam().gravity);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), GetParam().shown);
}

// Many users run a German desktop, whose locale gives the C library a decimal comma.
TEST_F(LevelscopeDisplayTest, TheAngleReadsTheSameUnderADecimalComma) {
    const test_support::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << comma.Problem();
    module.SetGravity({100.0 / kCountsPerG, -50.0 / kCountsPerG, 0.9});
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{"100", "50", "25.90 °"}));
}

// Counts are g × 256; each case lands on whole counts.
constexpr double kCount = 1.0 / kCountsPerG;

INSTANTIATE_TEST_SUITE_P(
    KnownReadings, LevelscopeTiltTest,
    ::testing::Values(
        TiltCase{"LyingFlat", {0, 0, 1}, {"0", "0", "0.00 °"}},
        // Z takes no part: upside down is as level as lying flat.
        TiltCase{"UpsideDown", {0, 0, -1}, {"0", "0", "0.00 °"}},
        TiltCase{"XStraightUp", {1, 0, 0}, {"256", "0", "90.00 °"}},
        TiltCase{"XStraightDown", {-1, 0, 0}, {"256", "0", "90.00 °"}},
        TiltCase{"YStraightDown", {0, -1, 0}, {"0", "256", "90.00 °"}},
        TiltCase{"HalfGAcrossX", {-128 * kCount, 0, 0.5}, {"128", "0", "30.00 °"}},
        TiltCase{"HalfGOnXAndY", {128 * kCount, -128 * kCount, 0.7}, {"128", "128", "45.00 °"}},
        TiltCase{"UnevenXAndY", {100 * kCount, -50 * kCount, 0.9}, {"100", "50", "25.90 °"}},
        TiltCase{"JustUnderOneG", {181 * kCount, 181 * kCount, 0}, {"181", "181", "89.16 °"}},
        // r is about 1.105: no angle exists.
        TiltCase{"OverOneG", {200 * kCount, 200 * kCount, 0}, {"200", "200", kNoAngleText}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LevelscopeDisplayTest, EachTickReadsOneReportAndWritesNothing) {
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(ReportsRead(module), 2u);
    for (const auto& record : host.Wire()) {
        EXPECT_NE(record.direction, sim::WireDirection::Out) << record.path;
    }
}

TEST_F(LevelscopeDisplayTest, OtherTimersReadNothing) {
    module.SetGravity({1, 0, 0});
    dialog->OnTimer(kTiltTimerId + 1);
    EXPECT_EQ(ReportsRead(module), 0u);
    EXPECT_EQ(Shown(), (QStringList{kStartCountText, kStartCountText, kStartAngleText}));
}

// The handle queues 64 reports while the window reads one every 100 ms; the window must show
// how the module lies now, not how it lay when the oldest queued report came.
TEST_F(LevelscopeDisplayTest, ShowsTheNewestReportNotTheOldestQueued) {
    for (int tick = 0; tick < 10; ++tick) {
        ASSERT_TRUE(Tick());
        clock.Advance(kTiltPeriodMs);
    }
    ASSERT_EQ(dialog->Text(kAngleText), "0.00 °");
    module.SetGravity({1, 0, 0});
    clock.Advance(kTiltPeriodMs);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kAngleText), "90.00 °");
}

const QStringList kNothingShown{kNoReadingText, kNoReadingText, kNoReadingText};

// Waiting out the time limit on every tick would leave the window answering about once a
// second for as long as the module stays silent.
TEST_F(LevelscopeDisplayTest, SilentModuleCostsOneBoundedWaitThenNoneAndShowsNoNumbers) {
    module.SetGravity({0.5, 0, 0.8});
    ASSERT_TRUE(Tick());
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    clock.ClearWaits();

    ASSERT_TRUE(Tick());
    const auto waits = clock.Waits();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].length, kJoystickReportTimeout);
    EXPECT_EQ(Shown(), kNothingShown);

    for (int tick = 0; tick < 3; ++tick) {
        clock.Advance(kTiltPeriodMs);
        const auto before = clock.Now();
        ASSERT_TRUE(Tick());
        EXPECT_EQ(clock.Now(), before) << "a silent module holds the window up only once";
        EXPECT_EQ(Shown(), kNothingShown);
    }

    module.SetAnswerMode(sim::AnswerMode::Prompt);
    clock.Advance(kTiltPeriodMs);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{"128", "0", "30.00 °"}));
}

TEST_F(LevelscopeDisplayTest, PulledModuleShowsNoNumbersUntilItComesBack) {
    module.SetGravity({0, 1, 0});
    ASSERT_TRUE(Tick());
    ASSERT_EQ(Shown(), (QStringList{"0", "256", "90.00 °"}));
    const QStringList allZeroReport = kNothingShown;

    module.Unplug();  // the notice has not come yet: the old handle fails
    clock.ClearWaits();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), allZeroReport);
    EXPECT_TRUE(clock.Waits().empty()) << "a dead handle fails at once";

    DeliverNotices();
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_EQ(dialog->CurSel(kDeviceCombo), -1);
    EXPECT_EQ(host.OpenHandleCount(), 0u) << "the dead handles are closed";
    ASSERT_TRUE(Tick()) << "the timer keeps running";
    EXPECT_EQ(Shown(), allZeroReport);

    module.Plug();
    DeliverNotices();
    EXPECT_EQ(Selected(), "TX1");
    EXPECT_EQ(host.OpenHandleCount(), 2u);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{"0", "256", "90.00 °"}));
}

}  // namespace
}  // namespace tiltrix::levelscope
