// The module the tool holds: finding it, setting it up for calibration, giving it back.
#include "calibration/calibration_dlg.h"
#include "calibration/calibration_ids.h"
#include "calibration/calibration_registers.h"
#include "calibration/calibration_texts.h"
#include "calibration/offset_adjustment.h"
#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "regmodel/config_registers.h"

namespace tiltrix::calibration {
namespace {

constexpr std::chrono::milliseconds kAfterRangeBandwidth{50};
constexpr std::chrono::milliseconds kAfterOffsetList{100};

}  // namespace

void CCalibrationDlg::OnDeviceChange() {
    const std::u16string heldSerial = m_Session.IsHeld() ? m_Module.m_strSerial : u"";
    DeleteAllRows(kOffsetList);
    ShowNoModule();
    FindAndShowModule();
    if (!heldSerial.empty() && (!m_Module.m_bFound || m_Module.m_strSerial != heldSerial)) {
        GiveLeftModuleBack(heldSerial);
    }
    FlushAnswers(m_Module);
    if (!m_Module.m_bFound) return;
    if (HoldModule(kModuleSessionWait, true)) Sleep(kAfterOffsetList);
    SetTimer(kAccTimerId, kAccPeriod);
}

void CCalibrationDlg::ShowNoModule() {
    SetDeviceOk(0);
    // Closes its handles and forgets family, serial and found state alike; the session goes
    // with the handles.
    m_Session = ModuleSession();
    m_bModuleTaken = false;
    m_Module = ModuleDevice{};
    SetText(kFamilyText, kNoDeviceText);
    SetText(kSerialText, kNoSerialText);
    ShowAccValues(kStartAccText, kStartAccText, kStartAccText);
    EnableMenuItem(kManualGainCommand, false);
}

void CCalibrationDlg::FindAndShowModule() {
    if (!FindModule(services().hidHost, m_Module, kCalibrationDiscovery)) return;
    SetText(kFamilyText, QString::fromStdU16String(m_Module.m_strFamily));
    SetText(kSerialText, kSerialFormat.arg(QString::fromStdU16String(m_Module.m_strSerial)));
    SetDeviceOk(1);
    EnableMenuItem(kManualGainCommand, true);
}

// A module in use is found and shown, but not set up nor read until its session is got:
// at a tick (without waiting), or at "Zero" or "Manual Gain".
bool CCalibrationDlg::HoldModule(std::chrono::milliseconds wait, bool tellInUse) {
    if (!m_Session.IsHeld()) {
        auto claim = ClaimModuleSession(m_Module, kProgramName, services().clock, wait);
        if (claim.status == hid::SessionStatus::Busy && tellInUse) {
            MessageBox(QString::fromStdString(ModuleInUseText(m_Module.m_strSerial, claim.holder)),
                       kCaption, ui::MessageButtons::Ok, ui::MessageIcon::Warning);
        }
        if (claim.status != hid::SessionStatus::Held) return false;
        m_Session = std::move(claim.session);
        m_bModuleTaken = false;
    }
    // A module silent when found is set up once it answers, without a replug.
    if (!m_bModuleTaken) m_bModuleTaken = TakeModule();
    return true;
}

// Range +/-2 g and 50 Hz while the tool holds the module; the offsets on show.
bool CCalibrationDlg::TakeModule() {
    if (!SaveRangeBandwidth()) return false;
    if (!WriteRegister(m_Module, kCalibrationExchange, kRangeBandwidthRegister,
                       kCalibrationRangeBandwidth)) {
        return false;
    }
    Sleep(kAfterRangeBandwidth);
    return RefreshOffsetList();
}

// Only a module newly found is asked: the one already held has the tool's setting by now.
bool CCalibrationDlg::SaveRangeBandwidth() {
    if (m_bRangeBandwidthSaved && m_Module.m_strFamily == m_strSavedFamily &&
        m_Module.m_strSerial == m_strSavedSerial) {
        return true;
    }
    const auto value = TryReadRegister(m_Module, kCalibrationExchange, kRangeBandwidthRegister);
    m_bRangeBandwidthSaved = value.has_value();
    if (!value) return false;
    m_SavedRangeBandwidth = *value;
    m_strSavedFamily = m_Module.m_strFamily;
    m_strSavedSerial = m_Module.m_strSerial;
    return true;
}

// A value that was never read is never written back, and a module never taken is not
// given back.
void CCalibrationDlg::GiveModuleBack() {
    if (!m_Module.m_bFound || !m_Session.IsHeld()) return;
    if (!m_bRangeBandwidthSaved || WriteRegister(m_Module, kCalibrationExchange,
                                                 kRangeBandwidthRegister, m_SavedRangeBandwidth)) {
        EndSpecialMode(m_Module, kCalibrationExchange);
    }
    m_Session.Release();
}

// The tool moves to the first module attached, which after a plug may be another than the
// one it held: that one, when still attached, must not keep the tool's range and bandwidth.
void CCalibrationDlg::GiveLeftModuleBack(const std::u16string& serial) {
    ModuleDevice left;
    if (!OpenModuleBySerial(services().hidHost, serial, left,
                            kCalibrationDiscovery.acceptPointrix)) {
        return;
    }
    auto claim =
        ClaimModuleSession(left, kProgramName, services().clock, std::chrono::milliseconds(0));
    if (claim.status != hid::SessionStatus::Held) return;
    const bool rangeIsItsOwn = m_bRangeBandwidthSaved && m_strSavedSerial == serial;
    if (!rangeIsItsOwn ||
        WriteRegister(left, kCalibrationExchange, kRangeBandwidthRegister, m_SavedRangeBandwidth)) {
        EndSpecialMode(left, kCalibrationExchange);
    }
    claim.session.Release();
}

void CCalibrationDlg::SetDeviceOk(int deviceOk) {
    m_bDeviceOk = deviceOk;
    Redraw(kFamilyText);
}

}  // namespace tiltrix::calibration
