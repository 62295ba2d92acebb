// Listing and opening interfaces on Windows, against scripted Win32 calls.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modulelink/discovery.h"
#include "modulelink/sensor_protocol.h"
#include "platform/hid/windows/interface_order.h"
#include "platform/hid/windows/tests/scripted_hid_calls.h"
#include "platform/hid/windows/windows_hid_host.h"

namespace tiltrix::hid {
namespace {

// The input length comes first, then the output length. The joystick interface takes no output
// reports, and the differing input lengths let a test tell which interface it was given.
constexpr HidCaps kJoystickCaps{7, 0};
constexpr HidCaps kSpecialCaps{9, 9};

std::wstring ModulePath(const wchar_t* interfaceNumber, const wchar_t* instance) {
    return std::wstring(L"\\\\?\\hid#vid_1234&pid_0001&mi_") + interfaceNumber + L"#" + instance +
           L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
}

// Interface "00" gets the joystick's lengths and any other number the special ones. usbDevice is
// left empty, so unless a test sets it these interfaces can be grouped only by other facts, such
// as the serial.
ScriptedInterface ModuleInterface(const wchar_t* interfaceNumber, const wchar_t* instance,
                                  std::u16string serial) {
    const bool joystick = std::wstring(interfaceNumber) == L"00";
    return {ModulePath(interfaceNumber, instance),
            HidAttributes{kModuleVendorId, kTiltrixProductId}, std::move(serial),
            joystick ? kJoystickCaps : kSpecialCaps, true};
}

const ScriptedInterface kForeign{L"\\\\?\\hid#vid_0001&pid_0002#5&aa&0&0000#{x}",
                                 HidAttributes{0x0000, 0x0002}, std::nullopt, HidCaps{4, 0}, true};
// Listed as present, but opening it fails, so nothing beyond its path can be learned.
const ScriptedInterface kUnopenable{L"\\\\?\\hid#vid_0000&pid_0000#locked#{x}", std::nullopt,
                                    std::nullopt, std::nullopt, false};

// Narrows unit by unit, which equals UTF-8 only for ASCII; the paths in these tests are ASCII.
std::string Utf8(const std::wstring& path) {
    return std::string(path.begin(), path.end());
}

TEST(InterfaceNumber, ReadsTheUsbInterfaceFromThePath) {
    // The number is two hexadecimal digits after "mi_" in either case, so 0A is 10, and a
    // collection part after it does not matter. No "mi_", a single digit at the end of the path,
    // or digits that are not hexadecimal give no number.
    const std::vector<std::pair<std::wstring, std::optional<unsigned>>> cases = {
        {L"\\\\?\\hid#vid_1234&pid_0001&mi_01#7&1&0&0000#{x}", 1u},
        {L"\\\\?\\HID#VID_1234&PID_0001&MI_0A&COL02#7&1&0&0001#{x}", 10u},
        {L"\\\\?\\hid#vid_1234&pid_0001#6&2&0&0000#{x}", std::nullopt},
        {L"\\\\?\\hid#vid_1234&pid_0001&mi_0", std::nullopt},
        {L"\\\\?\\hid#vid_1234&pid_0001&mi_zz#x", std::nullopt},
    };
    for (const auto& [path, number] : cases) {
        EXPECT_EQ(InterfaceNumber(path), number) << Utf8(path);
    }
}

// SetupAPI may list a module's interfaces apart and in any order: the host puts each
// module's together, joystick interface first, whatever the instance part of the path says.
TEST(WindowsHidHostEnumeration, ListsEachModuleTogetherJoystickFirst) {
    // The instance parts are chosen so that sorting by path fails: that would give B0, A0, A1, B1,
    // since 0002 comes before ffff within mi_00 and 0001 before eeee within mi_01. Only grouping
    // by module gives A0, A1, B0, B1.
    const auto moduleA0 = ModuleInterface(L"00", L"7&ffff&0&0000", u"TX000001");
    const auto moduleA1 = ModuleInterface(L"01", L"7&0001&0&0000", u"TX000001");
    const auto moduleB0 = ModuleInterface(L"00", L"7&0002&0&0000", u"TX000002");
    const auto moduleB1 = ModuleInterface(L"01", L"7&eeee&0&0000", u"TX000002");
    auto calls = std::make_shared<ScriptedHidCalls>(
        std::vector{moduleB1, kUnopenable, moduleA1, kForeign, moduleB0, moduleA0});
    WindowsHidHost host(calls, nullptr);

    // The interface that cannot be opened is still listed, and comes last although its path, with
    // vid_0000, would sort first.
    const std::vector<std::string> expected = {Utf8(kForeign.path), Utf8(moduleA0.path),
                                               Utf8(moduleA1.path), Utf8(moduleB0.path),
                                               Utf8(moduleB1.path), Utf8(kUnopenable.path)};
    EXPECT_EQ(host.EnumerateInterfaces(), expected);
    EXPECT_EQ(calls->OpenHandles(), 0) << "every probe of the listing is closed";
}

// Where Windows tells the USB device, it groups the interfaces, serial or none.
TEST(WindowsHidHostEnumeration, GroupsByTheUsbDeviceWhereItIsKnown) {
    auto moduleA0 = ModuleInterface(L"00", L"7&ffff&0&0000", u"");
    auto moduleA1 = ModuleInterface(L"01", L"7&0001&0&0000", u"");
    auto moduleB0 = ModuleInterface(L"00", L"7&0002&0&0000", u"");
    auto moduleB1 = ModuleInterface(L"01", L"7&eeee&0&0000", u"");
    // The ids differ only in their last digit, 1 for module A and 2 for module B, and that alone
    // sets the order of the two modules.
    moduleA0.usbDevice = moduleA1.usbDevice = L"USB\\VID_1234&PID_0001\\5&AA&0&1";
    moduleB0.usbDevice = moduleB1.usbDevice = L"USB\\VID_1234&PID_0001\\5&AA&0&2";
    // A second foreign interface, this one with a USB device. Its id begins with VID_0000 and so
    // goes ahead of both modules, while kForeign, which has none, goes to the end.
    auto foreign = kForeign;
    foreign.path = L"\\\\?\\hid#vid_0000&pid_0002#5&bb&0&0000#{x}";
    foreign.usbDevice = L"USB\\VID_0000&PID_0002\\5&AA&0&3";
    auto calls = std::make_shared<ScriptedHidCalls>(
        std::vector{moduleB1, kForeign, moduleA1, foreign, moduleB0, moduleA0});
    WindowsHidHost host(calls, nullptr);

    // Known devices in the order of their ids, then the one Windows could not place.
    const std::vector<std::string> expected = {Utf8(foreign.path),  Utf8(moduleA0.path),
                                               Utf8(moduleA1.path), Utf8(moduleB0.path),
                                               Utf8(moduleB1.path), Utf8(kForeign.path)};
    EXPECT_EQ(host.EnumerateInterfaces(), expected);
}

TEST(WindowsHidHostEnumeration, FindModuleTakesTheModulesInterfacesInOrder) {
    // The special interface is listed first and a foreign one stands between the two, so taking
    // interfaces in the order Windows lists them would mix up the roles.
    auto calls = std::make_shared<ScriptedHidCalls>(
        std::vector{ModuleInterface(L"01", L"7&1&0&0000", u"TX000001"), kForeign,
                    ModuleInterface(L"00", L"7&2&0&0000", u"TX000001")});
    WindowsHidHost host(calls, nullptr);
    ModuleDevice module;

    ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
    ASSERT_NE(module.Joystick(), nullptr);
    ASSERT_NE(module.SpecialMode(), nullptr);
    // An input length of 7 rather than 9 shows that this is the joystick interface and not the
    // special one.
    EXPECT_EQ(module.Joystick()->Capabilities()->inputReportLength,
              kJoystickCaps.inputReportLength);
    EXPECT_EQ(module.m_Caps.outputReportLength, kSpecialCaps.outputReportLength);
    EXPECT_EQ(module.m_strSerial, u"TX000001");
    // Drop has to close both of the module's handles; the count of 0 also covers the handles
    // opened while searching.
    module.Drop();
    EXPECT_EQ(calls->OpenHandles(), 0);
}

TEST(WindowsHidHostOpen, QueryHandleTellsFactsAndMovesNoReports) {
    const auto special = ModuleInterface(L"01", L"7&1&0&0000", u"TX000001");
    auto calls = std::make_shared<ScriptedHidCalls>(std::vector{special});
    WindowsHidHost host(calls, nullptr);
    auto probe = host.Open(Utf8(special.path), OpenMode::Query);

    ASSERT_TRUE(probe->IsValid());
    EXPECT_EQ(probe->Attributes()->productId, kTiltrixProductId);
    EXPECT_EQ(probe->SerialNumber(), u"TX000001");
    EXPECT_EQ(probe->Capabilities()->outputReportLength, kSpecialCaps.outputReportLength);
    std::vector<std::uint8_t> buffer(9);
    // The scripted calls ignore the access asked for and would accept this write, so the refusal
    // has to come from the host itself. The empty Written at the end confirms that nothing was
    // passed on.
    EXPECT_FALSE(probe->Write(buffer));
    EXPECT_EQ(probe->Read(buffer, std::chrono::milliseconds(10)).status, ReadStatus::Failed);
    EXPECT_EQ(probe->Flush(), std::nullopt);
    EXPECT_EQ(probe->ClaimSession({"regwright", 1}).status, SessionStatus::Failed);
    EXPECT_TRUE(calls->Written().empty());
}

// Handles that must count as present to their holder while every call on them fails.
TEST(WindowsHidHostOpen, HandlesThatCannotWorkFailEveryCall) {
    // This interface opens, unlike the other two cases, but its missing capabilities leave the
    // host without report lengths to work with.
    auto noCaps = ModuleInterface(L"01", L"7&1&0&0000", u"TX000001");
    noCaps.caps = std::nullopt;
    auto calls = std::make_shared<ScriptedHidCalls>(std::vector{noCaps, kUnopenable});
    WindowsHidHost host(calls, nullptr);
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"open refused", Utf8(kUnopenable.path)},
        {"no report lengths", Utf8(noCaps.path)},
        {"not present", "\\\\?\\hid#vid_9999&pid_9999#gone#{x}"},
    };
    for (const auto& [name, path] : cases) {
        auto device = host.Open(path, OpenMode::ReadWrite);
        // A failed open gives an object that is not valid, not a null pointer, so callers may use
        // it without a null check.
        ASSERT_NE(device, nullptr) << name;
        EXPECT_FALSE(device->IsValid()) << name;
        EXPECT_EQ(device->Attributes(), std::nullopt) << name;
        std::vector<std::uint8_t> buffer(9);
        EXPECT_FALSE(device->Write(buffer)) << name;
        EXPECT_EQ(device->Read(buffer, std::chrono::milliseconds(10)).status, ReadStatus::Failed)
            << name;
        EXPECT_EQ(device->ClaimSession({"regwright", 1}).status, SessionStatus::Failed) << name;
    }
    // Each device goes out of scope within its round of the loop. The case without report lengths
    // is the one that did get a handle, which must have been closed again.
    EXPECT_EQ(calls->OpenHandles(), 0);
}

TEST(WindowsHidHostOpen, UnpluggedDeviceTellsNothingMore) {
    const auto special = ModuleInterface(L"01", L"7&1&0&0000", u"TX000001");
    auto calls = std::make_shared<ScriptedHidCalls>(std::vector{special});
    WindowsHidHost host(calls, nullptr);
    auto device = host.Open(Utf8(special.path), OpenMode::ReadWrite);
    ASSERT_TRUE(device->IsValid());

    // Unplugged after a successful open: the host still holds its handle, but the script now
    // answers questions with nullopt and refuses to start transfers.
    calls->Unplug(special.path);

    EXPECT_EQ(device->Attributes(), std::nullopt);
    EXPECT_EQ(device->SerialNumber(), std::nullopt);
    EXPECT_FALSE(device->Write(std::vector<std::uint8_t>{0x00, 0x82}));
    EXPECT_EQ(device->Flush(), std::nullopt);
    EXPECT_EQ(device->ClaimSession({"regwright", 1}).status, SessionStatus::Failed);
    // An unplugged interface is also left out of the present list, so a new listing finds nothing.
    EXPECT_TRUE(host.EnumerateInterfaces().empty());
}

}  // namespace
}  // namespace tiltrix::hid
