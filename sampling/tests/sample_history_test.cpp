#include "sampling/sample_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiltrix::sampling {
namespace {

struct GroupingCase {
    const char* name;
    int group;
    int factor;
    std::vector<AccelSample> readings;
    AxisPoints expected;
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

// A point appears with the group's last reading and not before it.
TEST_P(Grouping, MakesOnePointFromAWholeGroup) {
    const auto& c = GetParam();
    SampleGroup pending;
    for (std::size_t i = 0; i + 1 < c.readings.size(); ++i) {
        EXPECT_FALSE(AddToGroup(pending, c.readings[i], c.group, c.factor)) << "reading " << i;
    }
    const auto points = AddToGroup(pending, c.readings.back(), c.group, c.factor);
    ASSERT_TRUE(points);
    EXPECT_EQ(*points, c.expected);
    EXPECT_EQ(pending.m_nCount, 0);
    EXPECT_EQ(pending.m_Sum, (AxisPoints{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    ::testing::Values(
        // -22 / 3 is -7 and -7 / 4 is -1: both divisions truncate toward zero.
        GroupingCase{"TruncatesTowardZero", 3, 4, {{-7, 7, 0}, {-7, 7, 0}, {-8, 8, 0}}, {-1, 1, 0}},
        GroupingCase{"FullScaleAtFactorSix", 1, 6, {{511, 511, 511}}, {85, 85, 85}},
        GroupingCase{"ThirteenReadings",
                     13,
                     2,
                     std::vector<AccelSample>(13, AccelSample{-512, 100, 767}),
                     {-256, 50, 383}},
        // -1 / 2 is 0, not -1: a flooring division would pull small negatives down.
        GroupingCase{"SmallNegativeSumIsZero", 2, 2, {{-1, -3, 3}, {0, 0, 0}}, {0, 0, 0}}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(Grouping, NextGroupStartsFromNothing) {
    SampleGroup pending;
    ASSERT_TRUE(AddToGroup(pending, {400, 400, 400}, 1, 2));
    const auto points = AddToGroup(pending, {8, 8, 8}, 1, 2);
    ASSERT_TRUE(points);
    EXPECT_EQ(*points, (AxisPoints{4, 4, 4}));
}

TEST(History, ShiftDropsTheOldestAndAddsTheNewestAtTheEnd) {
    SampleHistory history;
    ClearHistory(history);
    for (int i = 1; i <= static_cast<int>(kHistoryLength) + 2; ++i) {
        ShiftHistory(history, {i, -i, 2 * i});
    }
    // Points 1 and 2 have dropped out: index 0 holds point 3.
    EXPECT_EQ(history.axes[0].front(), 3);
    EXPECT_EQ(history.axes[0].back(), static_cast<int>(kHistoryLength) + 2);
    EXPECT_EQ(history.axes[1].front(), -3);
    EXPECT_EQ(history.axes[2][kHistoryLength - 2], 2 * (static_cast<int>(kHistoryLength) + 1));
    ClearHistory(history);
    for (const auto& axis : history.axes) {
        for (int value : axis) ASSERT_EQ(value, 0);
    }
}

}  // namespace
}  // namespace tiltrix::sampling
