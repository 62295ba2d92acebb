// "Manual Gain": the three gains by hand, into the working registers or the EEPROM.
#include <system_error>

#include "calibration/calibration_dlg.h"
#include "calibration/calibration_ids.h"
#include "calibration/calibration_texts.h"
#include "calibration/gain_setting.h"
#include "modulelink/sensor_protocol.h"
#include "regmodel/hex_byte.h"

namespace tiltrix::calibration {
namespace {

// The gain fields, X first.
std::array<std::u16string*, kAxisCount> GainFields(CGainDlg& dialog) {
    return {&dialog.m_strGainX, &dialog.m_strGainY, &dialog.m_strGainZ};
}

}  // namespace

void CCalibrationDlg::OnManualGain() {
    if (!HoldModule(kModuleSessionWait, true)) return;
    SetDeviceOk(1);
    const auto oldGains =
        WriteControl(kControlEepromWriteEnable) ? ReadGains(m_Module) : std::nullopt;
    if (!oldGains) {
        CloseEepromAfterLoss();
        MessageBox(kGainSilentText, kGainCaption, ui::MessageButtons::Ok, ui::MessageIcon::Warning);
        return;
    }
    const auto fields = GainFields(*m_GainDlg);
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        *fields[axis] = FormatHexByte((*oldGains)[axis]);
    }
    // Whichever way it ends, the fields say what to write: after the close box they still
    // hold the gains just read, and nothing differs.
    m_GainDlg->DoModal();

    AxisGains newGains{};
    try {
        for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
            newGains[axis] = ParseGainText(*fields[axis]);
        }
    } catch (const std::system_error&) {
        // An empty field abandons the command, but the EEPROM must not stay write-enabled,
        // nor the next Enter write into it.
        WriteControl(kControlEepromWriteDisable);
        m_GainDlg->m_bEeprom = 0;
        throw;
    }
    ApplyGains(*oldGains, newGains);
}

void CCalibrationDlg::ApplyGains(const AxisGains& oldGains, const AxisGains& newGains) {
    QString refusal;
    for (std::size_t axis = 0; axis < kAxisCount && refusal.isEmpty(); ++axis) {
        if (newGains[axis] > kMaxGain) {
            // Bits 7..6 of the register are the offset's: such a value would change it.
            refusal = kGainTooLargeText.arg(QChar(kAxisTable[axis].letter))
                          .arg(QString::fromStdU16String(FormatHexByte(newGains[axis])));
        }
    }
    const GainTarget target =
        m_GainDlg->m_bEeprom == 1 ? GainTarget::EepromCells : GainTarget::WorkingRegisters;
    bool answering = !refusal.isEmpty() || WriteChangedGains(m_Module, oldGains, newGains, target);
    if (answering) {
        answering = WriteControl(kControlEepromWriteDisable);
    } else {
        CloseEepromAfterLoss();
    }
    SetDeviceOk(0);
    m_GainDlg->m_bEeprom = 0;
    if (!refusal.isEmpty()) {
        MessageBox(refusal, kGainCaption, ui::MessageButtons::Ok, ui::MessageIcon::Warning);
    } else if (!answering) {
        MessageBox(kGainSilentText, kGainCaption, ui::MessageButtons::Ok, ui::MessageIcon::Warning);
    }
}

}  // namespace tiltrix::calibration
