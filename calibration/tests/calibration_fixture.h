#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "calibration/calibration_dlg.h"
#include "calibration/calibration_ids.h"
#include "calibration/calibration_registers.h"
#include "platform/ui/testing/simulated_services.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::calibration {

// The traffic on the wire and the waits on the clock, in the order they happened, one line
// each: "flush", "R 16" (a read, its answer taken), "W 0A=10" (a write, its answer taken),
// "END", "wait 50"; a request whose answer was not read before the next one says so.
std::vector<std::string> Transcript(const sim::SimulatedHidHost& host, const TestClock& clock);

// Lines of a transcript, for the expectations.
std::string Read(std::uint8_t address);
std::string Write(std::uint8_t address, std::uint8_t value);
std::string Wait(int milliseconds);
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts);

// Calibration's real window, or its sequences alone, on the simulated bus and the test clock.
class CalibrationTest : public ::testing::Test, protected ui::SimulatedServices {
protected:
    // A module without noise, so that each reading is exactly what its bias makes it.
    sim::SimulatedModule AddQuietModule(std::u16string serial = u"TX000001") {
        sim::SimulatedModule module = host.AddModule({.serial = std::move(serial)});
        module.SetNoiseAmplitude(0);
        return module;
    }
    void Start() {
        dialog = std::make_unique<CCalibrationDlg>(services);
        dialog->OnInitDialog();
    }
    // Lets queued device-change notices reach the window.
    static void DeliverNotices() { QCoreApplication::processEvents(); }

    const void* TimerOwner() const { return static_cast<const ui::Dialog*>(dialog.get()); }
    bool TimerRunning() const { return timers.IsRunning(TimerOwner(), kAccTimerId); }
    bool Tick() { return timers.Fire(TimerOwner(), kAccTimerId); }

    void ClearTraffic() {
        host.ClearWire();
        clock.ClearWaits();
    }
    std::vector<std::string> Traffic() const { return Transcript(host, clock); }

    QStringList AccTexts() const {
        return {dialog->Text(kAccXText), dialog->Text(kAccYText), dialog->Text(kAccZText)};
    }
    // The offset list, row by row: axis, offset, output.
    std::vector<QStringList> OffsetRows() const {
        std::vector<QStringList> rows;
        for (int row = 0; row < dialog->RowCount(kOffsetList); ++row) {
            rows.push_back({dialog->CellText(kOffsetList, row, kAxisColumn),
                            dialog->CellText(kOffsetList, row, kOffsetColumn),
                            dialog->CellText(kOffsetList, row, kOutputColumn)});
        }
        return rows;
    }
    // The calibration cells 0x36 to 0x3C of a module.
    static std::vector<std::uint8_t> CalibrationCells(const sim::SimulatedModule& module) {
        std::vector<std::uint8_t> cells;
        for (const AxisRow& axis : kAxisTable) {
            cells.push_back(
                module.EepromCell(static_cast<std::uint8_t>(axis.gainOffsetRegister + 0x20)));
            cells.push_back(
                module.EepromCell(static_cast<std::uint8_t>(axis.offsetHighRegister + 0x20)));
        }
        return cells;
    }
    static std::vector<std::uint8_t> CalibrationRegisters(const sim::SimulatedModule& module) {
        std::vector<std::uint8_t> registers;
        for (const AxisRow& axis : kAxisTable) {
            registers.push_back(module.Register(axis.gainOffsetRegister));
            registers.push_back(module.Register(axis.offsetHighRegister));
        }
        return registers;
    }

    std::unique_ptr<CCalibrationDlg> dialog;
};

}  // namespace tiltrix::calibration
