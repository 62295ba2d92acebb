/*
 * Checks what the dialog shows after Start, with and without a module on the fixture's host, and
 * how it follows devices being plugged in and pulled out. Registers are set before Start because
 * the read made there fills the list, the settings and the lamps. Where the host changes after
 * Start, DeliverNotices has to run before the dialog is compared again.
 */
#include "platform/ui/pictures.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "regwright/tests/regwright_fixture.h"

namespace tiltrix::regwright {
namespace {

constexpr int kFunctionCommands[] = {kSelftestCommand, kSoftResetCommand, kAxisValuesCommand};

class RegwrightStartTest : public RegwrightTest {
protected:
    // Shared by the start without a module and by the unplugging, so both must end in the same
    // state: actions disabled, register list empty, settings and lamps back to those of the
    // cleared image.
    void ExpectNoModuleShown() {
        EXPECT_EQ(dialog->Text(kStatusText), kNoDeviceText);
        EXPECT_EQ(dialog->TextColor(kStatusText), kNoModuleColour);
        EXPECT_EQ(dialog->Text(kDeviceText), kNoDeviceDash);
        EXPECT_EQ(dialog->Text(kSerialText), kNoDeviceDash);
        EXPECT_FALSE(dialog->IsEnabled(kWriteButton));
        EXPECT_FALSE(dialog->IsEnabled(kReadButton));
        for (int command : kFunctionCommands) EXPECT_FALSE(dialog->IsMenuItemEnabled(command));
        EXPECT_EQ(dialog->RowCount(kRegisterList), 0);
        // The settings of the cleared image.
        for (int edit : {kLgThresEdit, kLgDurEdit, kHgThresEdit, kHgDurEdit, kAnyMotionThresEdit,
                         kByte12Edit, kByte13Edit}) {
            EXPECT_EQ(dialog->Text(edit), "00") << edit;
        }
        for (int list : {kLgHystList, kHgHystList, kAnyMotionDurList, kRangeList, kBandwidthList}) {
            EXPECT_EQ(dialog->CurSel(list), 0) << list;
        }
        EXPECT_EQ(dialog->Check(kCounterLgFirstRadio), 1);
        EXPECT_EQ(dialog->Check(kIntModeFirstRadio), 1);
        EXPECT_EQ(dialog->Check(kEnableLgCheck), 0);
        // Lamps are addressed as kFirstLamp + j, so this relies on their control ids being
        // consecutive.
        for (std::size_t j = 0; j < kLampCount; ++j) {
            EXPECT_TRUE(SamePicture(dialog->Picture(kFirstLamp + static_cast<int>(j)),
                                    ui::UnlitLampPicture()));
        }
    }
};

TEST_F(RegwrightStartTest, WithAModuleShowsItAndItsRegisters) {
    auto module = host.AddModule({.serial = u"TX4711"});
    module.SetRegister(0x14, 0xEC);  // range "4", bandwidth "375"
    module.SetRegister(0x11, 0x4A);
    Start();

    EXPECT_EQ(dialog->Text(kStatusText), kDeviceFoundText);
    EXPECT_EQ(dialog->TextColor(kStatusText), kReadyColour);
    EXPECT_EQ(dialog->TextColor(kVersionText), kVersionColour);
    EXPECT_EQ(dialog->Text(kDeviceText), "Tiltrix");
    EXPECT_EQ(dialog->Text(kSerialText), "TX4711");
    EXPECT_TRUE(dialog->IsEnabled(kWriteButton));
    EXPECT_TRUE(dialog->IsEnabled(kReadButton));
    for (int command : kFunctionCommands) EXPECT_TRUE(dialog->IsMenuItemEnabled(command));

    // Asserted rather than expected, because the loop below reads 13 rows by index.
    ASSERT_EQ(dialog->RowCount(kRegisterList), 13);
    // The addresses are not contiguous: 0x0A is left out, so row 2 is 0x0B and row 11 is 0x14.
    const QStringList addresses{"0x08", "0x09", "0x0B", "0x0C", "0x0D", "0x0E", "0x0F",
                                "0x10", "0x11", "0x12", "0x13", "0x14", "0x15"};
    for (int row = 0; row < 13; ++row) {
        EXPECT_EQ(dialog->CellText(kRegisterList, row, 0), "RD");
        EXPECT_EQ(dialog->CellText(kRegisterList, row, 1), addresses[row]);
        EXPECT_EQ(dialog->CellText(kRegisterList, row, 3), "");
    }
    // Row 11 is address 0x14, so column 2 must hold the 0xEC set above, and the range and
    // bandwidth lists must agree with it.
    EXPECT_EQ(dialog->CellText(kRegisterList, 11, 2), "0xEC");
    EXPECT_EQ(dialog->ItemText(kRangeList, dialog->CurSel(kRangeList)), "4");
    EXPECT_EQ(dialog->ItemText(kBandwidthList, dialog->CurSel(kBandwidthList)), "375");
    EXPECT_EQ(dialog->ItemText(kLgHystList, dialog->CurSel(kLgHystList)), "2");
    EXPECT_EQ(dialog->ItemText(kTargetList, dialog->CurSel(kTargetList)), "Image");
}

TEST_F(RegwrightStartTest, WithoutAModuleShowsNoneAndTheClearedImage) {
    Start();
    ExpectNoModuleShown();
    // With no module found, the start must not cause any traffic at all.
    EXPECT_TRUE(host.Wire().empty());
}

TEST_F(RegwrightStartTest, ReadLightsTheLampsOfRegister09) {
    auto module = host.AddModule();
    module.SetRegister(0x09, 0x84);
    Start();
    // 0x84 has two bits set, 7 and 2, and exactly two lamps, 0 and 3, are expected to be lit.
    const bool expectedLit[kLampCount] = {true, false, false, true, false, false};
    for (std::size_t j = 0; j < kLampCount; ++j) {
        const auto expected = expectedLit[j] ? ui::LitLampPicture() : ui::UnlitLampPicture();
        EXPECT_TRUE(SamePicture(dialog->Picture(kFirstLamp + static_cast<int>(j)), expected)) << j;
    }
}

TEST_F(RegwrightStartTest, PullingTheModuleOutShowsNoModule) {
    auto module = host.AddModule();
    // A non-zero value makes the registers read at the start differ from the cleared image
    // expected after the unplugging.
    module.SetRegister(0x0C, 0x5A);
    Start();
    dialog->OnAxisValues();
    // Asserted first, since the later check that the timer has stopped would prove nothing if it
    // had never run.
    ASSERT_TRUE(timers.IsRunning(TimerOwner(), kAxisTimerId));

    module.Unplug();
    DeliverNotices();
    ExpectNoModuleShown();
    EXPECT_FALSE(timers.IsRunning(TimerOwner(), kAxisTimerId));
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

TEST_F(RegwrightStartTest, PluggingAModuleInFindsAndReadsIt) {
    Start();
    // Nothing is called on the dialog after this: the notice alone has to lead to the scan and the
    // read. The product id differs from the default one, which shows in the device name.
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX1"});
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kStatusText), kDeviceFoundText);
    EXPECT_EQ(dialog->Text(kDeviceText), "Pointrix");
    EXPECT_EQ(dialog->RowCount(kRegisterList), 13);
}

TEST_F(RegwrightStartTest, AnUnrelatedDeviceRescansAndReadsAfresh) {
    host.AddModule();
    Start();
    dialog->OnAxisValues();
    // Drops the traffic of the first start, so that the 13 registers counted below can only come
    // from the read after the notice.
    host.ClearWire();

    host.AddModule({.vendorId = 0x1234, .productId = 0x5678, .serial = u"STICK"});
    DeliverNotices();
    EXPECT_EQ(RegistersRead().size(), 13u) << "the list is rebuilt by a fresh Read";
    EXPECT_EQ(dialog->RowCount(kRegisterList), 13);
    // The axis timer ends with the rescan although the module itself never left.
    EXPECT_FALSE(timers.IsRunning(TimerOwner(), kAxisTimerId));
    EXPECT_EQ(host.OpenHandleCount(), 2u) << "the old handles were closed";
}

}  // namespace
}  // namespace tiltrix::regwright
