// The user's choice: open the chosen module and show what it holds, or why it cannot.
#include "modulelink/discovery.h"
#include "modulelink/session_claim.h"
#include "probeview/module_reading.h"
#include "probeview/probeview_dlg.h"
#include "probeview/probeview_ids.h"
#include "probeview/probeview_texts.h"
#include "regmodel/calibration_fields.h"

namespace tiltrix::probeview {
namespace {

QString TextOfCode(const auto& texts, unsigned code) {
    return code < texts.size() ? texts[code] : QString();
}

QString CalibrationValueText(unsigned value) {
    return QString::asprintf(kCalibrationValueFormat, value);
}

}  // namespace

void CProbeviewDlg::OnCbnSelchangeDevice() {
    const int index = CurSel(kDeviceCombo);
    if (index < 0) return;
    m_strSerial = ItemText(kDeviceCombo, index).toStdU16String();
    m_bChosenGone = false;
    OpenAndShowChosenModule();
}

void CProbeviewDlg::OpenAndShowChosenModule() {
    // The earlier choice goes first: its handles must not carry the new choice's reads.
    m_Module.Drop();
    if (!OpenModuleBySerial(services().hidHost, m_strSerial, m_Module)) {
        ShowModuleAbsence(kModuleNotFoundText);
        return;
    }
    const hid::HidDevice* specialMode = m_Module.SpecialMode();
    if (specialMode == nullptr || !specialMode->IsValid()) {
        m_Module.Drop();
        ShowModuleAbsence(kModuleNotOpenedText);
        return;
    }
    // The module's session lasts as long as its reading; a module in use is not read.
    auto claim = ClaimModuleSession(m_Module, kProgramName, services().clock);
    const bool shown = claim.session.IsHeld() && ShowModuleData();
    claim.session.Release();
    if (shown) return;
    m_Module.Drop();
    if (claim.status == hid::SessionStatus::Busy) {
        ShowModuleInUse(claim.holder);
    } else {
        ShowModuleAbsence(kModuleSilentText);
    }
}

bool CProbeviewDlg::ShowModuleData() {
    const std::optional<ModuleData> read = ReadModuleData(m_Module, services().clock);
    if (!read) return false;
    SetText(kBandwidthText, TextOfCode(kBandwidthTexts, BandwidthCode(read->rangeBandwidth)));
    SetText(kRangeText, TextOfCode(kRangeTexts, RangeCode(read->rangeBandwidth)));
    DeleteAllRows(kAxisList);
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        const int row = InsertRow(kAxisList, static_cast<int>(axis), QChar(kAxisLetters[axis]));
        SetCellText(kAxisList, row, 1, CalibrationValueText(read->axes[axis].offset));
        SetCellText(kAxisList, row, 2, CalibrationValueText(read->axes[axis].gain));
    }
    SetText(kStatusText, {});
    return true;
}

void CProbeviewDlg::ShowModuleAbsence(const QString& statusFormat) {
    ClearModuleData();
    SetText(kStatusText, statusFormat.arg(QString::fromStdU16String(m_strSerial)));
}

void CProbeviewDlg::ShowModuleInUse(const std::optional<hid::SessionHolder>& holder) {
    ClearModuleData();
    SetText(kStatusText, QString::fromStdString(ModuleInUseText(m_strSerial, holder)));
}

// The window as it starts, before anything was read.
void CProbeviewDlg::ClearModuleData() {
    SetText(kBandwidthText, kNoValueText);
    SetText(kRangeText, kNoValueText);
    DeleteAllRows(kAxisList);
}

}  // namespace tiltrix::probeview
