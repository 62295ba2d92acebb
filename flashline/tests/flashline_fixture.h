/*
 * Lets tests drive the real programmer window without hardware, real time or a person at the
 * screen. A test adds simulated modules, opens the window, queues a file and fires the watch timer
 * itself, then reads the controls, the wire and the clock. Nothing runs between these calls, so a
 * test decides when each step happens.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "flashline/flashline_dlg.h"
#include "platform/test_clock.h"
#include "platform/ui/testing/manual_timer_service.h"
#include "platform/ui/testing/scripted_prompts.h"
#include "platform/ui/testing/simulated_services.h"
#include "regmodel/config_file_writer.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::flashline {

// Flashline's real window on the simulated bus, the test clock, scripted prompts and
// timers fired by hand.
class FlashlineTest : public ::testing::Test, protected ui::SimulatedServices {
protected:
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }
    void Start() {
        dialog = std::make_unique<CFlashlineDlg>(services);
        dialog->OnInitDialog();
    }
    // Device notices come through the event queue, so a module plugged or pulled is noticed only
    // after this call.
    static void DeliverNotices() { QCoreApplication::processEvents(); }
    // Converted to the base first, so that the untyped pointer holds the address of the Dialog
    // part.
    const void* TimerOwner() const { return static_cast<const ui::Dialog*>(dialog.get()); }
    // False when the watch timer is not running, which tests use to see that a run has stopped it.
    bool Tick() { return timers.Fire(TimerOwner(), kWatchTimerId); }
    // A click toggles the push-like check box, as the operator's does.
    void PressStartStop() { dialog->TriggerCommand(kStartStopButton); }
    QString PathOf(const QString& name) const { return QDir(directory.path()).filePath(name); }
    // A project file as the register model writes it.
    QString WriteProject(const QString& name, const std::vector<std::uint8_t>& values) {
        RegisterImage image{};
        // Eleven values fill positions 2 to 12 of the image.
        std::copy(values.begin(), values.end(), image.begin() + 2);
        SaveConfigFile(PathOf(name).toStdString(), image);
        return PathOf(name);
    }
    void LoadProject(const QString& path) {
        // Queued first, because the command asks for its file at once.
        prompts.QueueFile(path);
        dialog->TriggerCommand(kLoadProjectCommand);
    }
    std::vector<QString> Log() const {
        std::vector<QString> lines;
        for (int i = 0; i < dialog->ItemCount(kLogList); ++i)
            lines.push_back(dialog->ItemText(kLogList, i));
        return lines;
    }

    QTemporaryDir directory;
    std::unique_ptr<CFlashlineDlg> dialog;
};

inline const std::vector<std::uint8_t> kProject{0x05, 0x0A, 0x00, 0x80, 0x00, 0x10,
                                                0x4A, 0x00, 0x00, 0xEC, 0x80};

}  // namespace tiltrix::flashline
