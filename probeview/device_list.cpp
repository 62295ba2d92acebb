// The module list: every Tiltrix module by serial number, rebuilt on every device change.
#include "probeview/probeview_dlg.h"
#include "probeview/probeview_ids.h"
#include "probeview/probeview_texts.h"

namespace tiltrix::probeview {

// The index of the chosen module's entry, or -1 when it is not listed.
int CProbeviewDlg::FillDeviceList() {
    ResetContent(kDeviceCombo);
    // All slots afresh: a serial left behind would stay listed after its module has gone,
    // and would keep that module out of the list when it comes back at another position.
    m_strSerials.clear();
    ListModuleSerials(services().hidHost, m_strSerials);
    for (const std::u16string& serial : m_strSerials) {
        if (!serial.empty()) AddString(kDeviceCombo, QString::fromStdU16String(serial));
    }
    return SelectChosenModule();
}

// The whole serial, case counting: a prefix would select "TX10" for a chosen "TX1" that
// has gone. With nothing chosen no entry is selected, so that the first choice of any
// entry is a change of selection and reads the module.
int CProbeviewDlg::SelectChosenModule() {
    int index = -1;
    if (!m_strSerial.empty()) {
        const QString chosen = QString::fromStdU16String(m_strSerial);
        for (int entry = 0; entry < ItemCount(kDeviceCombo) && index < 0; ++entry) {
            if (ItemText(kDeviceCombo, entry) == chosen) index = entry;
        }
    }
    SetCurSel(kDeviceCombo, index);
    return index;
}

// Nothing is read without the user's choice: the module may be in the middle of another
// tool's EEPROM write. A module that has gone is shown gone; when it is back, choosing its
// entry reads it.
void CProbeviewDlg::OnDeviceChange() {
    const bool listed = FillDeviceList() >= 0;
    if (m_strSerial.empty()) return;
    if (!listed) {
        // The values on show belong to a module that has gone.
        m_Module.Drop();
        ShowModuleAbsence(kModuleNotFoundText);
        m_bChosenGone = true;
    } else if (m_bChosenGone) {
        SetText(kStatusText, {});
        m_bChosenGone = false;
    }
}

}  // namespace tiltrix::probeview
