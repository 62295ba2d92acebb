#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/test_clock.h"
#include "platform/ui/testing/manual_timer_service.h"
#include "platform/ui/testing/scripted_prompts.h"
#include "platform/ui/testing/simulated_services.h"
#include "platform/ui/testing/user_choice.h"
#include "probeview/probeview_dlg.h"
#include "probeview/probeview_ids.h"
#include "probeview/probeview_texts.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::probeview {

// One request on the wire as the module saw it: where it went, bytes 1 to 3, and whether
// the host read an answer before its next request.
struct Exchange {
    std::string path;
    std::uint8_t command = 0;
    std::uint8_t address = 0;
    std::uint8_t value = 0;
    bool answered = false;

    friend bool operator==(const Exchange&, const Exchange&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Exchange& exchange) {
        return out << exchange.path << ": " << std::hex << int{exchange.command} << ' '
                   << int{exchange.address} << ' ' << int{exchange.value}
                   << (exchange.answered ? " answered" : " unanswered");
    }
};

// Probeview's real window on the simulated bus and the test clock.
class ProbeviewTest : public ::testing::Test, protected ui::SimulatedServices {
protected:
    void Start() {
        dialog = std::make_unique<CProbeviewDlg>(services);
        dialog->OnInitDialog();
    }
    // Lets queued device-change notices reach the window.
    static void DeliverNotices() { QCoreApplication::processEvents(); }

    QComboBox& Combo() const { return *qobject_cast<QComboBox*>(dialog->Control(kDeviceCombo)); }
    // As the user picks an entry: the combo's own change of selection, not the program's.
    void Choose(const QString& serial) { ui::ChooseComboText(Combo(), serial); }
    QStringList Listed() const { return ui::ItemTexts(*dialog, kDeviceCombo); }
    QString Selected() const {
        return dialog->ItemText(kDeviceCombo, dialog->CurSel(kDeviceCombo));
    }

    // The axis list, row by row: letter, offset, gain.
    std::vector<QStringList> AxisRows() const {
        std::vector<QStringList> rows;
        for (int row = 0; row < dialog->RowCount(kAxisList); ++row) {
            rows.push_back({dialog->CellText(kAxisList, row, 0),
                            dialog->CellText(kAxisList, row, 1),
                            dialog->CellText(kAxisList, row, 2)});
        }
        return rows;
    }
    void ExpectNoValuesShown() const {
        EXPECT_EQ(dialog->Text(kRangeText), "--");
        EXPECT_EQ(dialog->Text(kBandwidthText), "--");
        EXPECT_EQ(dialog->RowCount(kAxisList), 0);
    }

    std::vector<Exchange> Exchanges() const {
        std::vector<Exchange> exchanges;
        for (const sim::WireRecord& record : host.Wire()) {
            const bool awaiting = !exchanges.empty() && !exchanges.back().answered;
            if (record.direction == sim::WireDirection::Flush && !awaiting) {
                continue;  // a session begins from an empty queue, whatever the form
            }
            if (record.direction == sim::WireDirection::Out) {
                exchanges.push_back({record.path, record.bytes.at(1), record.bytes.at(2),
                                     record.bytes.at(3), false});
            } else if (record.direction == sim::WireDirection::In && !exchanges.empty() &&
                       exchanges.back().path == record.path && !exchanges.back().answered) {
                exchanges.back().answered = true;
            } else {
                // A flush, or an answer nobody asked for: neither belongs in Probeview's traffic.
                exchanges.push_back({record.path, 0xEE, 0xEE, 0xEE, true});
            }
        }
        return exchanges;
    }
    // The exchanges of one reading of a module, every answer read.
    static std::vector<Exchange> FullReading(const std::string& path) {
        return {
            {path, 0x82, 0x94, 0x00, true},  // range and bandwidth
            {path, 0x82, 0x0A, 0x10, true},  // control register: EEPROM write enable
            {path, 0x82, 0x96, 0x00, true},  // X: offset low bits
            {path, 0x82, 0x9A, 0x00, true},  //    offset high bits
            {path, 0x82, 0x96, 0x00, true},  //    gain
            {path, 0x82, 0x97, 0x00, true},  // Y
            {path, 0x82, 0x9B, 0x00, true}, {path, 0x82, 0x97, 0x00, true},
            {path, 0x82, 0x98, 0x00, true},  // Z
            {path, 0x82, 0x9C, 0x00, true}, {path, 0x82, 0x98, 0x00, true},
            {path, 0x82, 0x0A, 0x00, true},  // control register: EEPROM write disable
        };
    }

    std::unique_ptr<CProbeviewDlg> dialog;
};

}  // namespace tiltrix::probeview
