#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "levelscope/levelscope_dlg.h"
#include "levelscope/levelscope_ids.h"
#include "platform/test_clock.h"
#include "platform/ui/testing/manual_timer_service.h"
#include "platform/ui/testing/scripted_prompts.h"
#include "platform/ui/testing/simulated_services.h"
#include "platform/ui/testing/user_choice.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::levelscope {

// Levelscope's real window on the simulated bus, the test clock, scripted prompts and
// timers fired by hand.
class LevelscopeTest : public ::testing::Test, protected ui::SimulatedServices {
protected:
    void Start() {
        dialog = std::make_unique<CLevelscopeDlg>(services);
        dialog->OnInitDialog();
    }
    // Lets queued device-change notices reach the window.
    static void DeliverNotices() { QCoreApplication::processEvents(); }

    // A module that reads exactly what its gravity says.
    sim::SimulatedModule AddQuietModule(const std::u16string& serial) {
        auto module = host.AddModule({.serial = serial});
        module.SetNoiseAmplitude(0);
        return module;
    }
    // The user picks the entry, as a click in the drop-down list would.
    void Choose(const QString& serial) {
        auto* combo = qobject_cast<QComboBox*>(dialog->Control(kDeviceCombo));
        ASSERT_NE(combo, nullptr);
        ui::ChooseComboText(*combo, serial);
    }
    QStringList Listed() const { return ui::ItemTexts(*dialog, kDeviceCombo); }
    QString Selected() const {
        return dialog->ItemText(kDeviceCombo, dialog->CurSel(kDeviceCombo));
    }
    const void* TimerOwner() const { return static_cast<const ui::Dialog*>(dialog.get()); }
    bool TimerRunning() const { return timers.IsRunning(TimerOwner(), kTiltTimerId); }
    // One tick of the tilt timer; false when it does not run.
    bool Tick() { return timers.Fire(TimerOwner(), kTiltTimerId); }
    // The three readings as shown: X count, Y count, angle.
    QStringList Shown() const {
        return {dialog->Text(kAbsXText), dialog->Text(kAbsYText), dialog->Text(kAngleText)};
    }
    std::size_t ReportsRead(const sim::SimulatedModule& module) const {
        std::size_t count = 0;
        for (const auto& record : host.Wire()) {
            if (record.direction == sim::WireDirection::In &&
                record.path == module.JoystickPath()) {
                ++count;
            }
        }
        return count;
    }

    std::unique_ptr<CLevelscopeDlg> dialog;
};

}  // namespace tiltrix::levelscope
