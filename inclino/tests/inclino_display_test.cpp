#include "inclino/inclino_texts.h"
#include "inclino/orientation_pictures.h"
#include "inclino/tests/inclino_fixture.h"
#include "modulelink/accel_sample.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "platform/text/testing/decimal_comma_locale.h"
#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/screenshot.h"

namespace tiltrix::inclino {
namespace {

using std::chrono::milliseconds;

// Counts are g × 256; each case lands on whole counts.
constexpr double kCount = 1.0 / kCountsPerG;

class InclinoDisplayTest : public InclinoTest {
protected:
    void SetUp() override {
        Start();
        host.ClearWire();
        clock.ClearWaits();
    }
    sim::SimulatedModule module = AddQuietModule(u"TX1");
};

struct ReadingCase {
    const char* name;
    sim::Gravity gravity;
    QStringList shown;  // X count, angle, slope; Y count, angle, slope; Z count
    bool faceUp;
};

class InclinoReadingTest : public InclinoDisplayTest,
                           public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(InclinoReadingTest, ShowsCountsAnglesSlopesAndOrientation) {
    module.SetGravity(GetParam().gravity);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), GetParam().shown);
    const QImage expected = (GetParam().faceUp ? FaceUpPicture() : FaceDownPicture()).toImage();
    EXPECT_EQ(Orientation(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, InclinoReadingTest,
    ::testing::Values(
        ReadingCase{
            "Flat", {0, 0, 1}, {"000", "0.00 °", "0.0 %", "000", "0.00 °", "0.0 %", "256"}, true},
        ReadingCase{"TiltedAboutBothAxes",
                    {128 * kCount, -64 * kCount, 0.75},
                    {"128", "30.00 °", "57.7 %", "-064", "-14.48 °", "-25.8 %", "192"},
                    true},
        ReadingCase{"SteepAndBeyond",
                    {181 * kCount, -257 * kCount, 0},
                    {"181", "44.99 °", "100.0 %", "-257", "tilt", "--- %", "000"},
                    true},
        ReadingCase{"JustUpsideDown",
                    {5 * kCount, 0, -1 * kCount},
                    {"005", "1.12 °", "2.0 %", "000", "0.00 °", "0.0 %", "-001"},
                    false},
        ReadingCase{"UpsideDown",
                    {0, 0, -1},
                    {"000", "0.00 °", "0.0 %", "000", "0.00 °", "0.0 %", "-256"},
                    false}),
    [](const auto& test) { return std::string(test.param.name); });

// Inclino's form: six read requests, each axis low register first, each answer read before
// the next request, nothing flushed and nothing written.
TEST_F(InclinoDisplayTest, EachTickMakesSixReadsLowRegisterFirst) {
    ASSERT_TRUE(Tick());
    std::vector<std::uint8_t> addresses;
    for (const auto& request : Requests(module)) {
        ASSERT_GE(request.size(), 4u);
        EXPECT_EQ(request[0], 0x00);
        EXPECT_EQ(request[1], kCmdRegisterAccess);
        EXPECT_EQ(request[3], 0x00);
        addresses.push_back(request[2]);
    }
    EXPECT_EQ(addresses, (std::vector<std::uint8_t>{0x82, 0x83, 0x84, 0x85, 0x86, 0x87}));
    const auto wire = host.Wire();
    ASSERT_EQ(wire.size(), 12u);
    for (std::size_t k = 0; k < wire.size(); ++k) {
        EXPECT_EQ(wire[k].direction, k % 2 == 0 ? sim::WireDirection::Out : sim::WireDirection::In)
            << k;
    }
    EXPECT_EQ(Flushes(), 0u);
    EXPECT_TRUE(clock.Waits().empty());
}

TEST_F(InclinoDisplayTest, OtherTimersReadNothing) {
    dialog->OnTimer(kTiltTimerId + 1);
    EXPECT_TRUE(host.Wire().empty());
}

TEST_F(InclinoDisplayTest, FollowsTheModuleWithinOneTick) {
    ASSERT_TRUE(Tick());
    module.SetGravity({0, 128 * kCount, 0.8});
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kYAngleText), "30.00 °");
    EXPECT_EQ(dialog->Text(kYSlopeText), "57.7 %");
}

// Many users run a German desktop, whose locale gives the C library a decimal comma.
TEST_F(InclinoDisplayTest, AnglesAndSlopesReadTheSameUnderADecimalComma) {
    const test_support::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << comma.Problem();
    module.SetGravity({0, 128 * kCount, 0.8});
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kYAngleText), "30.00 °");
    EXPECT_EQ(dialog->Text(kYSlopeText), "57.7 %");
}

// The limits are read at every tick; a limit of 0 or below gives no figure.
TEST_F(InclinoDisplayTest, ChangedLimitsActFromTheNextTick) {
    module.SetGravity({100 * kCount, -128 * kCount, 0.8});
    ASSERT_TRUE(Tick());
    ASSERT_EQ(dialog->Text(kXAngleText), "22.99 °");
    dialog->limitsDialog().SetLimits({256, 200, 0, 256});
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kXAngleText), "30.00 °");
    EXPECT_EQ(dialog->Text(kXSlopeText), "57.7 %");
    EXPECT_EQ(dialog->Text(kYAngleText), "tilt");
    EXPECT_EQ(dialog->Text(kYSlopeText), "--- %");
}

const QStringList kNoReading{kNoReadingText, kNoReadingText, kNoReadingSlopeText,
                             kNoReadingText, kNoReadingText, kNoReadingSlopeText,
                             kNoReadingText};

// A silent module costs one answer time at the first read of a tick, then is left alone
// for a second, so the window spends most of its time answering the user.
TEST_F(InclinoDisplayTest, SilentModuleStopsTheTickAtItsFirstReadAndIsAskedLessOften) {
    module.SetGravity({0.5, 0, 0.8});
    ASSERT_TRUE(Tick());
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    host.ClearWire();
    clock.ClearWaits();

    ASSERT_TRUE(Tick());
    EXPECT_EQ(Requests(module).size(), 1u) << "the tick stops at its first unanswered read";
    ASSERT_EQ(clock.Waits().size(), 1u);
    EXPECT_EQ(clock.Waits()[0].length, kRegisterAnswerTimeout);
    EXPECT_EQ(Shown(), kNoReading);
    EXPECT_TRUE(dialog->Picture(kOrientationPicture).isNull()) << "no orientation is known";

    // The ticks of the next second pass without asking.
    host.ClearWire();
    clock.ClearWaits();
    for (milliseconds passed{0}; passed + kTiltPeriod < kSilentModuleRetry; passed += kTiltPeriod) {
        clock.Advance(kTiltPeriod);
        ASSERT_TRUE(Tick());
    }
    EXPECT_TRUE(host.Wire().empty());
    EXPECT_TRUE(clock.Waits().empty());

    // After the pause the module is asked again: a marked end report first, so that the
    // answer never given cannot pass for the tick's own, then the reading.
    module.SetAnswerMode(sim::AnswerMode::Prompt);
    clock.Advance(kTiltPeriod);
    host.ClearWire();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kXAngleText), "30.00 °");
    EXPECT_EQ(Orientation(), FaceUpPicture().toImage());
    EXPECT_EQ(Requests(module).size(), 7u);
    host.ClearWire();
    ASSERT_TRUE(Tick()) << "an answering module is read at every tick again";
    EXPECT_EQ(Requests(module).size(), 6u);
}

// Whenever an answer that came after its time limit arrives, no tick may show it as a
// reading: each tick shows either the module's position or no reading, also once the
// module answers again a few milliseconds after each request, as USB does on successive
// polls. The position is back a few ticks after the later of the late answer's arrival
// and the end of the pause a silent module gets.
class InclinoLateAnswerTest : public InclinoDisplayTest,
                              public ::testing::WithParamInterface<milliseconds> {};

TEST_P(InclinoLateAnswerTest, LateAnswersNeverShowAsReadings) {
    const QStringList position{"128", "30.00 °", "57.7 %", "000", "0.00 °", "0.0 %", "205"};
    module.SetGravity({0.5, 0, 0.8});
    module.SetAnswerMode(sim::AnswerMode::Delayed, GetParam());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), kNoReading);

    module.SetAnswerDelayRange(milliseconds(2), milliseconds(3));
    const auto answeringSince = clock.Now();
    std::optional<Clock::Duration> positionBackAfter;
    for (milliseconds passed{0}; passed < 4 * kSilentModuleRetry; passed += kTiltPeriod) {
        clock.Advance(kTiltPeriod);
        ASSERT_TRUE(Tick());
        const QStringList shown = Shown();
        ASSERT_TRUE(shown == kNoReading || shown == position)
            << passed.count() << " ms: " << shown.join(' ').toStdString();
        if (shown == position && !positionBackAfter) {
            positionBackAfter = clock.Now() - answeringSince;
        }
    }
    EXPECT_EQ(Shown(), position);
    ASSERT_TRUE(positionBackAfter.has_value());
    // The switch to answering in time came when the tick's answer time had run out.
    const Clock::Duration lateAnswerArrives = GetParam() - kRegisterAnswerTimeout;
    const Clock::Duration pauses = kSilentModuleRetry + kRegisterAnswerTimeout;
    EXPECT_LE(*positionBackAfter,
              std::max(lateAnswerArrives, pauses) + kRegisterAnswerTimeout + 3 * kTiltPeriod);
}

INSTANTIATE_TEST_SUITE_P(
    AnswerDelays, InclinoLateAnswerTest,
    ::testing::Values(kRegisterAnswerTimeout + milliseconds(50), 2 * kRegisterAnswerTimeout,
                      2 * kRegisterAnswerTimeout + milliseconds(1), milliseconds(1200),
                      milliseconds(1500), milliseconds(2500)),
    [](const auto& test) { return std::to_string(test.param.count()) + "ms"; });

// Pulled while the tick waits for its k-th answer, which was already on its way: the next
// read fails at once, the tick ends there within the answer time and shows no reading.
class InclinoPulledMidTickTest : public InclinoDisplayTest,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(InclinoPulledMidTickTest, TickEndsAtTheReadThatFailed) {
    constexpr milliseconds kAnswerDelay{5};
    module.SetGravity({0.5, 0, 0.8});
    module.SetAnswerMode(sim::AnswerMode::Delayed, kAnswerDelay);
    int waitsSeen = 0;
    clock.SetSleepObserver([&] {
        if (++waitsSeen == GetParam()) module.Unplug();
    });
    const auto tickStart = clock.Now();
    ASSERT_TRUE(Tick());
    clock.SetSleepObserver({});

    EXPECT_EQ(Requests(module).size(), static_cast<std::size_t>(GetParam()));
    EXPECT_LE(clock.Now() - tickStart, kRegisterAnswerTimeout + GetParam() * kAnswerDelay);
    EXPECT_EQ(Shown(), kNoReading);
}

INSTANTIATE_TEST_SUITE_P(BeforeEachLaterRead, InclinoPulledMidTickTest, ::testing::Range(1, 6));

// Before its notice arrives, a pulled module fails at once: no wait, no figures.
TEST_F(InclinoDisplayTest, PulledModuleFailsWithoutWaitingUntilItsNotice) {
    ASSERT_TRUE(Tick());
    module.Unplug();
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_EQ(Shown(), kNoReading);
    DeliverNotices();
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(Shown(), kNoReading) << "the texts stay as they were at the notice";
}

// Beside the test program, for a person to look at beside the window's table.
TEST_F(InclinoDisplayTest, Screenshots) {
    const QString directory = QCoreApplication::applicationDirPath();
    dialog->show();
    module.SetGravity({128 * kCount, -64 * kCount, 0.75});
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/inclino_main.png"));
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());

    module.SetGravity({257 * kCount, 10 * kCount, -0.5});
    ASSERT_TRUE(Tick());
    ASSERT_EQ(dialog->Text(kXAngleText), "tilt");
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/inclino_face_down.png"));
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());

    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    ASSERT_TRUE(Tick());
    ASSERT_EQ(Shown(), kNoReading);
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/inclino_silent.png"));

    module.Unplug();
    DeliverNotices();
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/inclino_no_module.png"));
}

}  // namespace
}  // namespace tiltrix::inclino
