/*
 * Runs UpdateData in both directions between a test dialog's members and its controls: false
 * writes the members out, true reads the controls back in. The tests fill one side, exchange, and
 * check the other. When an integer cannot be read, the exchange returns false and its message
 * lands in services.prompts, where the tests look for it.
 */
#include "platform/ui/data_exchange.h"

#include <gtest/gtest.h>

#include "platform/ui/tests/test_dialog.h"

namespace tiltrix::ui {
namespace {

using namespace fixture;

class DataExchangeTest : public ::testing::Test {
protected:
    TestServices services;
    // Built from services, so it must stay declared after them and is destroyed before them.
    TestDialog dialog{services};
};

TEST_F(DataExchangeTest, RadioGroupIndexRoundTripsIncludingNone) {
    const int rangeIds[] = {kRange2g, kRange4g, kRange8g};
    // Ending on -1 makes the exchange clear a button that index 1 had just checked, not merely
    // leave an untouched group empty.
    for (const int index : {2, 0, 1, -1}) {
        dialog.range = index;
        dialog.bandwidth = 1;
        ASSERT_TRUE(dialog.UpdateData(false));
        for (int position = 0; position < 3; ++position) {
            EXPECT_EQ(dialog.Check(rangeIds[position]), position == index ? 1 : 0)
                << "index " << index << " button " << position;
        }
        EXPECT_EQ(dialog.Check(kBandwidthHigh), 1) << "the other group has its own index";

        // Neither group has an index 99, so a read that skipped a member would show up.
        dialog.range = 99;
        dialog.bandwidth = 99;
        ASSERT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ(dialog.range, index);
        EXPECT_EQ(dialog.bandwidth, 1);
    }
}

TEST_F(DataExchangeTest, CheckTextAndListIndexRoundTrip) {
    dialog.enabled = 1;
    dialog.serial = "TX0042";
    dialog.status = u"streaming";
    dialog.count = -17;
    dialog.mode = 2;
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(dialog.Check(kEnableCheck), 1);
    EXPECT_EQ(dialog.Text(kSerialEdit), "TX0042");
    EXPECT_EQ(dialog.Text(kStatusEdit), "streaming");
    EXPECT_EQ(dialog.Text(kCountEdit), "-17");
    EXPECT_EQ(dialog.CurSel(kModeList), 2);

    dialog.SetCheck(kEnableCheck, 0);
    dialog.SetText(kSerialEdit, "TX0099");
    dialog.SetText(kStatusEdit, QString::fromUtf16(u"gemessen \u00b5g"));
    dialog.SetText(kCountEdit, " 250 ");
    dialog.SetCurSel(kModeList, -1);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.enabled, 0);
    EXPECT_EQ(dialog.serial, "TX0099");
    EXPECT_EQ(dialog.status, u"gemessen \u00b5g");
    EXPECT_EQ(dialog.count, 250);
    EXPECT_EQ(dialog.mode, -1);
}

TEST_F(DataExchangeTest, IntegerAcceptsOnlyWholeNumbers) {
    struct Case {
        const char* typed;
        bool valid;
        int value;
    };
    // Spaces around the number and a plus sign pass; the last value is too large for a 32-bit int
    // and must fail, not wrap.
    for (const Case& c : {Case{"42", true, 42}, Case{" -7 ", true, -7}, Case{"+3", true, 3},
                          Case{"", false, 0}, Case{"4.5", false, 0}, Case{"12a", false, 0},
                          Case{"0x10", false, 0}, Case{"99999999999", false, 0}}) {
        services.prompts.Clear();
        // A failed read must leave this value in place.
        dialog.count = 1234;
        dialog.SetText(kCountEdit, c.typed);
        EXPECT_EQ(dialog.UpdateData(true), c.valid) << c.typed;
        EXPECT_EQ(dialog.count, c.valid ? c.value : 1234) << c.typed;
        EXPECT_EQ(services.prompts.messages().size(), c.valid ? 0u : 1u) << c.typed;
    }
}

TEST_F(DataExchangeTest, AFailedIntegerShowsItsMessageFocusesTheEditAndStopsTheExchange) {
    dialog.show();
    dialog.mode = 1;
    // The list now disagrees with the member: if the exchange went on past the bad integer, mode
    // would turn from 1 to 2.
    dialog.SetCurSel(kModeList, 2);
    dialog.SetText(kCountEdit, "many");

    EXPECT_FALSE(dialog.UpdateData(true));

    ASSERT_EQ(services.prompts.messages().size(), 1u);
    const ScriptedPrompts::Message& message = services.prompts.messages().front();
    EXPECT_EQ(message.text, "Please enter an integer.");
    EXPECT_EQ(message.caption, kTestCaption);
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(dialog.focusWidget(), dialog.Control(kCountEdit));
    EXPECT_EQ(dialog.mode, 1) << "the exchanges after the failed one do not run";
}

}  // namespace
}  // namespace tiltrix::ui
