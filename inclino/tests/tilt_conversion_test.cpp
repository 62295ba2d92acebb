/*
 * Checks the path from a raw count to the shown texts: TiltOfCount divides the count by the limit
 * of its direction, and AngleText and SlopeText format the one result. The table covers level,
 * both signs, the edges of angle and slope, and unusable limits. CountText and the unrounded
 * degrees have their own tests.
 */
#include "inclino/tilt_conversion.h"

#include <gtest/gtest.h>

namespace tiltrix::inclino {
namespace {

struct TiltCase {
    const char* name;
    std::int32_t count;
    AxisLimits limits;  // negative, positive
    const char* angle;
    const char* slope;
};

class TiltTextTest : public ::testing::TestWithParam<TiltCase> {};

TEST_P(TiltTextTest, AngleAndSlopeOfACount) {
    const TiltCase& c = GetParam();
    // Both texts come from the same AxisTilt, yet either value can be missing alone: count 182 has
    // an angle but no slope.
    const AxisTilt tilt = TiltOfCount(c.count, c.limits);
    EXPECT_EQ(AngleText(tilt), c.angle);
    EXPECT_EQ(SlopeText(tilt), c.slope);
}

// With 256 on both sides, count 128 gives the ratio 0.5, whose arcsine is 30 degrees and whose
// slope is tan 30, or 57.7 %.
constexpr AxisLimits kOneG{256, 256};

// The slope bound applies before rounding: 181 gives 99.98 %, shown as "100.0 %", while 182 gives
// about 101.1 % and shows dashes.
INSTANTIATE_TEST_SUITE_P(
    Counts, TiltTextTest,
    ::testing::Values(TiltCase{"Level", 0, kOneG, "0.00 °", "0.0 %"},
                      TiltCase{"HalfG", 128, kOneG, "30.00 °", "57.7 %"},
                      TiltCase{"MinusHalfG", -128, kOneG, "-30.00 °", "-57.7 %"},
                      TiltCase{"QuarterGDown", -64, kOneG, "-14.48 °", "-25.8 %"},
                      // 99.98 % is still within the slope's bounds; one count more is not.
                      TiltCase{"SteepestShownSlope", 181, kOneG, "44.99 °", "100.0 %"},
                      TiltCase{"JustTooSteep", 182, kOneG, "45.31 °", "--- %"},
                      TiltCase{"SteepestDownward", -181, kOneG, "-44.99 °", "-100.0 %"},
                      TiltCase{"AtTheLimit", 256, kOneG, "90.00 °", "--- %"},
                      TiltCase{"AtTheNegativeLimit", -256, kOneG, "-90.00 °", "--- %"},
                      TiltCase{"BeyondTheLimit", 257, kOneG, "tilt", "--- %"},
                      TiltCase{"BeyondTheNegativeLimit", -257, kOneG, "tilt", "--- %"},
                      // Each direction divides by its own limit.
                      TiltCase{"LowerPositiveLimit", 100, {256, 200}, "30.00 °", "57.7 %"},
                      TiltCase{"BeyondLowerPositiveLimit", 230, {256, 200}, "tilt", "--- %"},
                      TiltCase{"NegativeSideKeepsItsLimit", -230, {256, 200}, "-63.95 °", "--- %"},
                      TiltCase{"ZeroCountUsesThePositiveLimit", 0, {0, 256}, "0.00 °", "0.0 %"},
                      // A limit of 0 or below divides into nothing meaningful: no number is shown.
                      TiltCase{"ZeroLimit", 10, {256, 0}, "tilt", "--- %"},
                      TiltCase{"ZeroCountAgainstZeroLimit", 0, {256, 0}, "tilt", "--- %"},
                      TiltCase{"NegativeLimit", -128, {-256, 256}, "tilt", "--- %"},
                      TiltCase{"NegativePositiveLimit", 128, {256, -256}, "tilt", "--- %"},
                      TiltCase{
                          "OtherDirectionsLimitDoesNotMatter", 10, {0, 256}, "2.24 °", "3.9 %"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CountTextTest, AtLeastThreeDigitsWithTheSignBefore) {
    // The sign is not counted among the three digits, so -5 becomes "-005", not "-05".
    const std::pair<std::int32_t, const char*> cases[] = {{0, "000"},    {5, "005"},   {42, "042"},
                                                          {511, "511"},  {-1, "-001"}, {-5, "-005"},
                                                          {-512, "-512"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(CountText(count), text) << count;
}

// The degree figures come from the eight-decimal pi: 90 degrees is a hair above 90.
TEST(TiltOfCountTest, FullTiltUsesTheEightDecimalPi) {
    const AxisTilt tilt = TiltOfCount(256, kOneG);
    // Stops the test here when there is no value, since the next check dereferences it.
    ASSERT_TRUE(tilt.degrees.has_value());
    // The shortened pi is about 3.6e-9 too small, which lifts 90 degrees by about 1.03e-7. The
    // tolerance of 1e-10 is tight enough that a full-precision pi would fail.
    EXPECT_NEAR(*tilt.degrees, 90.0000001028, 1e-10);
    EXPECT_FALSE(tilt.slopePercent.has_value());
}

}  // namespace
}  // namespace tiltrix::inclino
