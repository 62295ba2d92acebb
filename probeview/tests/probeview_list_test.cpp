/*
 * Drives the window on the simulated bus and checks which serials the device combo offers and how
 * the list follows plugging and unplugging. Modules added before Start() are found as the dialog
 * initialises; after a later change DeliverNotices() must run the queued events before the list is
 * checked. The wire record and the count of open handles show what the lookup itself costs:
 * listing devices may neither send a request nor keep a handle.
 */
#include "probeview/tests/probeview_fixture.h"

namespace tiltrix::probeview {
namespace {

using ProbeviewListTest = ProbeviewTest;

TEST_F(ProbeviewListTest, WithoutModulesTheListIsEmptyAndNothingIsShown) {
    Start();
    EXPECT_EQ(dialog->ItemCount(kDeviceCombo), 0);
    EXPECT_EQ(dialog->CurSel(kDeviceCombo), -1);
    ExpectNoValuesShown();
    EXPECT_EQ(dialog->Text(kStatusText), "");
    EXPECT_TRUE(host.Wire().empty());
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

TEST_F(ProbeviewListTest, AtStartEachTiltrixIsListedOnceSortedAndNoneIsChosen) {
    host.AddModule({.serial = u"TX30"});
    host.AddModule({.serial = u"tx20"});
    host.AddModule({.serial = u"TX10"});
    // These four must stay out of the list: another product of the same vendor, an unknown
    // product, a foreign vendor, and a module whose serial is empty and so could not be picked by
    // name.
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX05"});
    host.AddModule({.productId = 0x0999, .serial = u"OTHER"});
    host.AddModule({.vendorId = 0x1234, .serial = u"FOREIGN"});
    host.AddModule({.serial = u""});
    Start();

    // Sorted without regard to case; each module's second interface adds no entry.
    EXPECT_EQ(Listed(), QStringList({"TX10", "tx20", "TX30"}));
    EXPECT_EQ(dialog->CurSel(kDeviceCombo), -1);
    EXPECT_TRUE(dialog->chosenSerial().empty());
    ExpectNoValuesShown();
    EXPECT_TRUE(host.Wire().empty()) << "nothing is read before a choice";
    EXPECT_EQ(host.OpenHandleCount(), 0u) << "every query handle was closed";
}

TEST_F(ProbeviewListTest, NoticesRebuildTheListAndLeaveTheChosenModuleAlone) {
    auto first = host.AddModule({.serial = u"TX1"});
    auto other = host.AddModule({.serial = u"TX10"});
    // 0x0C is 01 100 in bits 4..0: range code 1 and bandwidth code 4, shown as +/- 4G and 375 Hz.
    first.SetRegister(0x14, 0x0C);
    Start();
    Choose("TX1");
    const std::vector<QStringList> rows = AxisRows();
    // Drops the traffic of the choice itself, so the empty wire expected at the end speaks for the
    // notices alone.
    host.ClearWire();

    host.AddModule({.productId = kPointrixProductId, .serial = u"PX2"});
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList({"TX1", "TX10"})) << "a Pointrix is never listed";

    // TX05 sorts before TX1, so the chosen entry moves from index 0 to 1; the selection has to
    // follow the serial, not the index.
    host.AddModule({.serial = u"TX05"});
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList({"TX05", "TX1", "TX10"}));

    other.Unplug();
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList({"TX05", "TX1"}));

    EXPECT_EQ(Selected(), "TX1");
    EXPECT_EQ(dialog->Text(kRangeText), "+/- 4G");
    EXPECT_EQ(dialog->Text(kBandwidthText), "375 Hz");
    EXPECT_EQ(AxisRows(), rows);
    EXPECT_EQ(dialog->Text(kStatusText), "");
    EXPECT_TRUE(host.Wire().empty()) << "nothing is read again";
    EXPECT_EQ(host.OpenHandleCount(), 2u) << "the chosen module stays open";
}

// Other HID devices come first on many machines; a module behind thirty-two of their
// interfaces is listed all the same, and leaves the list when it goes.
TEST_F(ProbeviewListTest, AModuleFarDownTheEnumerationIsListedAndLeavesWithIt) {
    // Sixteen devices with two interfaces each make the thirty-two that come first.
    for (int device = 0; device < 16; ++device) {
        host.AddModule({.vendorId = 0x1234, .serial = u"KEYBOARD"});
    }
    auto far = host.AddModule({.serial = u"TX99"});
    Start();
    EXPECT_EQ(Listed(), QStringList({"TX99"}));

    far.Unplug();
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList());

    // The same simulated module returns, so its entry must come back through a notice alone,
    // without a new Start().
    far.Plug();
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList({"TX99"}));
}

}  // namespace
}  // namespace tiltrix::probeview
