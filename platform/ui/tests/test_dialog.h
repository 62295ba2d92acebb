#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/test_clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing/manual_timer_service.h"
#include "platform/ui/testing/scripted_prompts.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::ui::fixture {

// The ids of the test dialog's controls.
enum TestId : int {
    kTitle = 100,
    kRangeBox = 101,
    kRange2g = 110,
    kRange4g = 111,
    kRange8g = 112,
    kBandwidthBox = 102,
    kBandwidthLow = 120,
    kBandwidthHigh = 121,
    kEnableCheck = 130,
    kHoldButton = 131,
    kSerialEdit = 140,
    kStatusEdit = 141,
    kCountEdit = 142,
    kModeList = 150,
    kNameCombo = 151,
    kResultView = 160,
    kLogList = 161,
    kProgress = 170,
    kRepeat = 171,
    kLampPicture = 180,
    kReadButton = 190,
    kWriteButton = 191,
    kSecretButton = 192,
    kMenuOpen = 300,
    kMenuSave = 301,
    kMenuAutoRead = 302,
    kMenuExit = 303,
    kSystemAbout = 310,
};

inline constexpr int kTestDialogResource = 4711;
const QString kTestCaption = QStringLiteral("Test Dialog");

// A table with one control of every kind, two radio groups and a few start states.
DialogSpec TestDialogSpec(const QString& fontFace = QStringLiteral("MS Shell Dlg"),
                          int pointSize = 8);
MenuSpec TestMenu();

// The services a test dialog reaches the world through: all simulated.
struct TestServices {
    TestClock clock;
    sim::SimulatedHidHost hidHost{clock};
    ScriptedPrompts prompts;
    ManualTimerService timers;
    DialogServices services{hidHost, clock, prompts, timers};
};

// A dialog as a tool would derive it: members exchanged with the controls, a colour for the
// title, and a record of what reached it.
class TestDialog : public Dialog {
public:
    explicit TestDialog(TestServices& services, const DialogSpec& spec = TestDialogSpec())
        : TestDialog(services.services, spec) {}
    explicit TestDialog(DialogServices& services, const DialogSpec& spec = TestDialogSpec())
        : Dialog(spec, services) {}

    void DoDataExchange(DataExchange& exchange) override;
    void OnTimer(int timerId) override { timerTicks.push_back(timerId); }
    void OnDeviceChange() override;
    std::optional<QColor> ControlTextColor(int controlId) const override;

    // Exchanged members.
    int range = 0;
    int bandwidth = -1;
    int enabled = 0;
    QString serial;
    std::u16string status;
    int count = 0;
    int mode = -1;

    // What the dialog was told.
    std::optional<QColor> titleColour;
    std::vector<int> timerTicks;
    int deviceChanges = 0;
    bool handlerRunning = false;
    int deviceChangesInsideHandlers = 0;
};

}  // namespace tiltrix::ui::fixture
