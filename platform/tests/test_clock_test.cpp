/*
 * Checks that TestClock moves by sleeps and advances alike, records only the sleeps, and carries
 * its calendar time along.
 */
#include "platform/test_clock.h"

#include <gtest/gtest.h>

namespace tiltrix {
namespace {

using std::chrono::milliseconds;

TEST(TestClock, SleepMovesTimeAndRecordsEachWaitWithItsStart) {
    TestClock clock;
    clock.Sleep(milliseconds(50));
    clock.Advance(milliseconds(7));
    clock.Sleep(milliseconds(100));

    // 50 + 7 + 100: the advance counts towards the time but adds no entry to the waits.
    EXPECT_EQ(clock.Now(), milliseconds(157));
    const auto waits = clock.Waits();
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].start, milliseconds(0));
    EXPECT_EQ(waits[0].length, milliseconds(50));
    // The second sleep starts after the first one and the advance, 50 + 7.
    EXPECT_EQ(waits[1].start, milliseconds(57));
    EXPECT_EQ(waits[1].length, milliseconds(100));
}

TEST(TestClock, CalendarTimeFollowsTheClock) {
    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
    TestClock clock(start);
    clock.Sleep(milliseconds(1500));
    EXPECT_EQ(clock.CalendarNow(), start + milliseconds(1500));
}

}  // namespace
}  // namespace tiltrix
