/*
 * Compares FixedDecimal with fixed texts under a decimal comma, then with snprintf over many
 * values in the C locale. The first test's locale object restores the C locale as it goes out of
 * scope.
 */
#include "platform/text/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/text/testing/decimal_comma_locale.h"

namespace tiltrix {
namespace {

// Follows whichever locale is set, so its result has a point only while the C locale is in force.
std::string PrintfInTheCLocale(double value, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

TEST(FixedDecimal, ReadsTheSameUnderADecimalComma) {
    const test_support::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << comma.Problem();
    // Proves that the comma is in effect; without it the cases below would show nothing about
    // locales.
    ASSERT_EQ(PrintfInTheCLocale(29.74, 2), "29,74") << "the C library follows the locale";
    for (const FixedCase& c :
         {FixedCase{29.74, 2, "29.74"}, FixedCase{57.1, 1, "57.1"}, FixedCase{-0.004, 2, "-0.00"},
          FixedCase{0.05, 1, "0.1"}, FixedCase{1234567.0, 3, "1234567.000"},
          FixedCase{-90.0, 2, "-90.00"}, FixedCase{7.0, 0, "7"}}) {
        EXPECT_EQ(FixedDecimal(c.value, c.decimals), c.text) << c.value;
    }
}

// Rounding and signs exactly as the text the suite wrote before, over many values.
TEST(FixedDecimal, RoundsAsPrintfDoesInTheCLocale) {
    // The fixed seed gives the same values on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> values(-400.0, 400.0);
    for (int i = 0; i < 20000; ++i) {
        const double value = values(random);
        const int decimals = i % 4;
        ASSERT_EQ(FixedDecimal(value, decimals), PrintfInTheCLocale(value, decimals)) << value;
    }
}

}  // namespace
}  // namespace tiltrix
