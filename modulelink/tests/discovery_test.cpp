/*
 * Attaches simulated modules to a simulated HID host and checks which handles discovery opens,
 * what it records in a ModuleDevice and how many handles stay open. FindModule takes the first
 * acceptable module in enumeration order, OpenModuleBySerial takes a named one, and
 * ListModuleSerials fills a list by position. The tests share the fixture's host and module, and
 * the order of the AddModule calls is the enumeration order that the expectations depend on.
 */
#include "modulelink/discovery.h"

#include "modulelink/tests/simulated_module_fixture.h"
#include "simulator/module_profile.h"

namespace tiltrix {
namespace {

using hid::OpenMode;

class DiscoveryTest : public SimulatedModuleTest {
protected:
    // Which interface a handle is open on, told by its report length.
    static bool IsJoystick(hid::HidDevice* device) {
        // A null device gives false, so an empty slot fails the expectation instead of crashing
        // the test.
        return device && device->Capabilities()->inputReportLength == sim::kJoystickInputLength;
    }
    // Telling the slots apart this way needs the two profile input lengths to differ.
    static bool IsSpecialMode(hid::HidDevice* device) {
        return device && device->Capabilities()->inputReportLength == sim::kSpecialModeInputLength;
    }
};

TEST_F(DiscoveryTest, OneModuleFillsJoystickThenSpecialModeSlot) {
    host.AddModule({.serial = u"TX0042"});
    ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));

    EXPECT_TRUE(module.m_bFound);
    EXPECT_TRUE(IsJoystick(module.Joystick()));
    EXPECT_TRUE(IsSpecialMode(module.SpecialMode()));
    // m_Caps describes the special-mode interface, not the joystick. The register functions depend
    // on it: they refuse to send when its output length is too short.
    EXPECT_EQ(module.m_Caps.inputReportLength, sim::kSpecialModeInputLength);
    EXPECT_EQ(module.m_Caps.outputReportLength, sim::kSpecialModeOutputLength);
    EXPECT_EQ(module.m_strFamily, u"Tiltrix");
    EXPECT_EQ(module.m_strSerial, u"TX0042");
}

TEST_F(DiscoveryTest, NothingMatchingLeavesBothSlotsEmpty) {
    // These two modules miss on one id apiece, the first on the product and the second on a single
    // flipped vendor bit. A lookup that compared just one of the ids would accept one of them.
    host.AddModule({.productId = static_cast<std::uint16_t>(kTiltrixProductId + 0x10)});
    host.AddModule({.vendorId = static_cast<std::uint16_t>(kModuleVendorId ^ 0x0100)});
    EXPECT_FALSE(FindModule(host, module, kRegwrightDiscovery));
    EXPECT_FALSE(module.Joystick());
    EXPECT_FALSE(module.SpecialMode());
    EXPECT_EQ(host.OpenHandleCount(), 0u) << "every probe is closed";
}

TEST_F(DiscoveryTest, ForeignProductBeforeTheModuleIsSkipped) {
    // The foreign product has to be added first, so that the search meets it before the module it
    // should settle on.
    host.AddModule(
        {.productId = static_cast<std::uint16_t>(kTiltrixProductId + 0x10), .serial = u"X"});
    host.AddModule({.serial = u"TX1"});
    ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
    EXPECT_EQ(module.m_strSerial, u"TX1");
    EXPECT_TRUE(IsJoystick(module.Joystick()));
}

// FindModule accepts a Pointrix, while the serial list leaves its entries blank and
// OpenModuleBySerial refuses it unless the last argument is true.
TEST_F(DiscoveryTest, PointrixIsTakenByFirstModuleToolsOnly) {
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX1"});
    ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
    EXPECT_EQ(module.m_strFamily, u"Pointrix");

    SerialList serials;
    ListModuleSerials(host, serials);
    // Blank entries are accepted at whatever length the list has, since the positions are filled
    // by index and a skipped module may still take up room.
    EXPECT_TRUE(
        std::all_of(serials.begin(), serials.end(), [](const auto& s) { return s.empty(); }));
    ModuleDevice chosen;
    // The serial matches exactly, so the refusal comes from the product alone, and the slots of
    // the chosen device stay empty.
    EXPECT_FALSE(OpenModuleBySerial(host, u"PX1", chosen));
    EXPECT_FALSE(chosen.Joystick());
    // A first-module tool that held it reopens it by its serial.
    EXPECT_TRUE(OpenModuleBySerial(host, u"PX1", chosen, true));
    EXPECT_TRUE(IsSpecialMode(chosen.SpecialMode()));
}

// Runs its tests once per discovery form, because the module that is held must not depend on which
// tool searches.
class TwoModules : public DiscoveryTest, public ::testing::WithParamInterface<DiscoveryForm> {};

// A first-module tool must name the module it talks to: a programmer that shows one serial
// and writes to another module is dangerous.
TEST_P(TwoModules, FamilySerialAndLengthsAreThoseOfTheModuleInTheSlots) {
    // FIRST and SECOND are both acceptable Tiltrix modules with a Pointrix and a foreign vendor
    // between them. A search that kept going after its first hit would mix data of several
    // modules.
    host.AddModule({.serial = u"FIRST"});
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX"});
    host.AddModule({.vendorId = static_cast<std::uint16_t>(kModuleVendorId ^ 0x0100)});
    host.AddModule({.serial = u"SECOND"});
    ASSERT_TRUE(FindModule(host, module, GetParam()));

    EXPECT_EQ(module.m_strSerial, u"FIRST");
    EXPECT_EQ(module.m_strFamily, u"Tiltrix");
    // The serial is read again through the held handles, which ties the recorded serial to the
    // device that reports would really go to.
    EXPECT_EQ(ReadSerialNumber(*module.Joystick()), u"FIRST");
    EXPECT_EQ(ReadSerialNumber(*module.SpecialMode()), u"FIRST");
    EXPECT_TRUE(IsJoystick(module.Joystick()));
    EXPECT_TRUE(IsSpecialMode(module.SpecialMode()));
    EXPECT_EQ(module.m_Caps.inputReportLength, sim::kSpecialModeInputLength);
    EXPECT_EQ(module.m_Caps.outputReportLength, sim::kSpecialModeOutputLength);
    EXPECT_EQ(host.OpenHandleCount(), 2u) << "the other modules' interfaces are not opened";
}

// Enumeration order decides, not family: the Tiltrix attached later does not displace the
// Pointrix.
TEST_P(TwoModules, APointrixFirstIsTheModuleHeld) {
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX"});
    host.AddModule({.serial = u"TX"});
    ASSERT_TRUE(FindModule(host, module, GetParam()));
    EXPECT_EQ(module.m_strSerial, u"PX");
    EXPECT_EQ(module.m_strFamily, u"Pointrix");
}

// These forms agree while every open succeeds. With a refused open, kRegwrightDiscovery still
// records the serial but kFlashlineDiscovery records an empty one.
INSTANTIATE_TEST_SUITE_P(Forms, TwoModules,
                         ::testing::Values(kRegwrightDiscovery, kCalibrationDiscovery,
                                           kInclinoDiscovery, kFlashlineDiscovery));

TEST_F(DiscoveryTest, SerialIsCutToFifteenUnitsAndEmptyWhenUnreadable) {
    // The serial has 19 letters, A to S, and the cut after 15 leaves A to O.
    auto module1 = host.AddModule({.serial = u"ABCDEFGHIJKLMNOPQRS"});
    auto probe = host.Open(module1.JoystickPath(), OpenMode::Query);
    EXPECT_EQ(ReadSerialNumber(*probe), u"ABCDEFGHIJKLMNO");

    // The handle stays the same while the module changes beneath it, so the serial is fetched at
    // each call. An empty result can mean an empty serial or a failed read, and a caller cannot
    // tell which.
    module1.SetSerial(u"");
    EXPECT_EQ(ReadSerialNumber(*probe), u"");
    module1.Unplug();
    EXPECT_EQ(ReadSerialNumber(*probe), u"");
}

TEST_F(DiscoveryTest, RefusedOpenLeavesAnInvalidHandleThatCountsAsPresent) {
    auto simulated = host.AddModule({.serial = u"BUSY"});
    simulated.SetRefuseOpen(true);
    ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
    // FindModule returning true does not promise usable handles. The slot is filled but invalid,
    // so IsValid has to be checked as well as null.
    ASSERT_NE(module.SpecialMode(), nullptr);
    EXPECT_FALSE(module.SpecialMode()->IsValid());
    EXPECT_EQ(module.m_strSerial, u"BUSY") << "the probe still reads it";
}

// This form reads the serial through the special-mode handle, so a refused open costs it the
// serial, though the module still counts as found.
TEST_F(DiscoveryTest, SerialFromTheSpecialModeSlotIsEmptyWhenThatOpenFailed) {
    auto simulated = host.AddModule({.serial = u"BUSY"});
    simulated.SetRefuseOpen(true);
    ASSERT_TRUE(FindModule(host, module, kFlashlineDiscovery));
    EXPECT_EQ(module.m_strSerial, u"");
}

TEST_F(DiscoveryTest, DropAndRescanLeakNoHandles) {
    host.AddModule();
    // The first Drop meets an empty module and must do no harm. If a rescan left its old pair
    // open, the count after three scans would be 6 instead of 2.
    for (int scan = 0; scan < 3; ++scan) {
        module.Drop();
        ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
    }
    EXPECT_EQ(host.OpenHandleCount(), 2u);
    module.Drop();
    EXPECT_EQ(host.OpenHandleCount(), 0u);
    EXPECT_FALSE(module.Joystick());
}

TEST_F(DiscoveryTest, SerialListHoldsEachTiltrixInTheSlotOfItsFirstInterface) {
    host.AddModule({.serial = u"A"});                                   // positions 0, 1
    host.AddModule({.productId = kPointrixProductId, .serial = u"P"});  // 2, 3
    host.AddModule({.serial = u""});                                    // 4, 5
    host.AddModule({.serial = u"B"});                                   // 6, 7
    host.AddModule({.serial = u"A"});                                   // 8, 9: a duplicate
    // Five modules fill positions 0 to 9, so entry 20 lies beyond them and must survive the call.
    SerialList serials(22);
    serials[20] = u"KEPT";
    ListModuleSerials(host, serials);

    // Entries 2, 4 and 8 stay blank: a Pointrix, a module without a serial, and a second A that is
    // not listed twice.
    SerialList expected(22);
    expected[0] = u"A";
    expected[6] = u"B";
    expected[20] = u"KEPT";
    EXPECT_EQ(serials, expected);
}

// Eighteen modules fill thirty-six positions: each one is listed, in enumeration order.
TEST_F(DiscoveryTest, SerialListHoldsEveryModuleHoweverManyAreAttached) {
    SerialList expected;
    for (int i = 0; i < 18; ++i) {
        // The serials run from Ma to Mr and must differ, because a repeated serial would be left
        // blank.
        const std::u16string serial = u"M" + std::u16string(1, char16_t(u'a' + i));
        host.AddModule({.serial = serial});
        expected.push_back(serial);
        // The second interface of a module gets a blank entry, so module i stands at index 2 * i
        // and the list ends with a blank at 35.
        expected.emplace_back();
    }
    SerialList serials;
    ListModuleSerials(host, serials);
    EXPECT_EQ(serials, expected);
}

TEST_F(DiscoveryTest, OpenBySerialTakesBothInterfacesOfThatModule) {
    host.AddModule({.serial = u"A"});
    host.AddModule({.serial = u"B"});
    ASSERT_TRUE(OpenModuleBySerial(host, u"B", module));
    EXPECT_EQ(ReadSerialNumber(*module.Joystick()), u"B");
    EXPECT_TRUE(IsJoystick(module.Joystick()));
    EXPECT_TRUE(IsSpecialMode(module.SpecialMode()));
    EXPECT_EQ(module.m_Caps.inputReportLength, sim::kSpecialModeInputLength);
}

TEST_F(DiscoveryTest, OpenBySerialWithoutMatchKeepsWhatTheModuleHeld) {
    host.AddModule({.serial = u"A"});
    ASSERT_TRUE(OpenModuleBySerial(host, u"A", module));
    const auto* joystick = module.Joystick();
    const auto caps = module.m_Caps;

    // Matching is exact: neither another case, nor a longer serial that starts with A, nor an
    // empty one finds the module. The unchanged pointer shows that the held handle was not
    // replaced.
    for (const std::u16string serial : {u"a", u"AB", u""}) {
        EXPECT_FALSE(OpenModuleBySerial(host, serial, module));
        EXPECT_EQ(module.Joystick(), joystick);
        EXPECT_EQ(module.m_Caps.inputReportLength, caps.inputReportLength);
    }
}

}  // namespace
}  // namespace tiltrix
