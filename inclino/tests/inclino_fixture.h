#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

#include "inclino/inclino_dlg.h"
#include "inclino/inclino_ids.h"
#include "platform/test_clock.h"
#include "platform/ui/testing/manual_timer_service.h"
#include "platform/ui/testing/scripted_prompts.h"
#include "platform/ui/testing/simulated_services.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::inclino {

// Inclino's real window on the simulated bus, the test clock, scripted prompts and timers
// fired by hand.
class InclinoTest : public ::testing::Test, protected ui::SimulatedServices {
protected:
    void Start() {
        dialog = std::make_unique<CInclinoDlg>(services);
        dialog->OnInitDialog();
    }
    // Lets queued device-change notices reach the window.
    static void DeliverNotices() { QCoreApplication::processEvents(); }

    // A module that reads exactly what its gravity says.
    sim::SimulatedModule AddQuietModule(const std::u16string& serial,
                                        std::uint16_t productId = kTiltrixProductId) {
        auto module = host.AddModule({.productId = productId, .serial = serial});
        module.SetNoiseAmplitude(0);
        return module;
    }

    const void* TimerOwner() const { return static_cast<const ui::Dialog*>(dialog.get()); }
    bool TimerRunning() const { return timers.IsRunning(TimerOwner(), kTiltTimerId); }
    // One tick of the tilt timer; false when it does not run.
    bool Tick() { return timers.Fire(TimerOwner(), kTiltTimerId); }

    // The value texts: X count, angle, slope; Y count, angle, slope; Z count.
    QStringList Shown() const {
        QStringList shown;
        for (int id : {kXCountText, kXAngleText, kXSlopeText, kYCountText, kYAngleText, kYSlopeText,
                       kZCountText}) {
            shown.append(dialog->Text(id));
        }
        return shown;
    }
    QStringList DeviceLines() const {
        return {dialog->Text(kDeviceText), dialog->Text(kSerialText)};
    }
    QImage Orientation() const { return dialog->Picture(kOrientationPicture).toImage(); }

    // The output reports the module's special-mode interface received, and the flushes.
    std::vector<std::vector<std::uint8_t>> Requests(const sim::SimulatedModule& module) const {
        std::vector<std::vector<std::uint8_t>> requests;
        for (const auto& record : host.Wire()) {
            if (record.path == module.SpecialModePath() &&
                record.direction == sim::WireDirection::Out) {
                requests.push_back(record.bytes);
            }
        }
        return requests;
    }
    std::size_t Flushes() const {
        std::size_t count = 0;
        for (const auto& record : host.Wire()) {
            if (record.direction == sim::WireDirection::Flush) ++count;
        }
        return count;
    }

    std::unique_ptr<CInclinoDlg> dialog;
};

}  // namespace tiltrix::inclino
