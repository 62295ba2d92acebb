/*
 * Builds the window on simulated services and sorts the recorded wire traffic into register writes
 * and register reads. A derived fixture prepares its module first and then calls Start, since the
 * window reads the module while it initialises. The wire record keeps growing until a test clears
 * it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <memory>
#include <vector>

#include "platform/test_clock.h"
#include "platform/ui/testing/manual_timer_service.h"
#include "platform/ui/testing/scripted_prompts.h"
#include "platform/ui/testing/simulated_services.h"
#include "regwright/regwright_dlg.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::regwright {

// Regwright's real window on the simulated bus, the test clock, scripted prompts and
// timers fired by hand.
class RegwrightTest : public ::testing::Test, protected ui::SimulatedServices {
protected:
    void Start() {
        dialog = std::make_unique<CRegwrightDlg>(services);
        dialog->OnInitDialog();
    }
    // Lets queued device-change notices reach the window.
    static void DeliverNotices() { QCoreApplication::processEvents(); }

    std::vector<sim::WireRecord> Writes() const {
        std::vector<sim::WireRecord> writes;
        for (const auto& record : host.Wire()) {
            if (record.direction == sim::WireDirection::Out && record.bytes[1] == 0x82 &&
                (record.bytes[2] & 0x80) == 0) {
                writes.push_back(record);
            }
        }
        return writes;
    }
    // Byte 2 carries the address in its low seven bits and marks a read with the top bit: 0x8B is
    // a read of 0x0B.
    std::vector<std::uint8_t> RegistersRead() const {
        std::vector<std::uint8_t> addresses;
        for (const auto& record : host.Wire()) {
            if (record.direction == sim::WireDirection::Out && record.bytes[1] == 0x82 &&
                (record.bytes[2] & 0x80) != 0) {
                addresses.push_back(record.bytes[2] & 0x7F);
            }
        }
        return addresses;
    }
    // Both sides are brought to one pixel format, as QImage also compares formats.
    static bool SamePicture(const QPixmap& a, const QPixmap& b) {
        return a.toImage().convertToFormat(QImage::Format_ARGB32) ==
               b.toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // Cast to the base before the pointer loses its type, because the two addresses may differ.
    const void* TimerOwner() const { return static_cast<const ui::Dialog*>(dialog.get()); }

    std::unique_ptr<CRegwrightDlg> dialog;
};

}  // namespace tiltrix::regwright
