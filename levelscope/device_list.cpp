// The module list and the choice of a module.
#include "levelscope/levelscope_dlg.h"
#include "levelscope/levelscope_ids.h"

namespace tiltrix::levelscope {

// Every slot is emptied and shown: a module's slot is its interface's position among all
// HID interfaces, and next to keyboards, mice and headsets that is often past the first
// fifteen.
void CLevelscopeDlg::FillDeviceList() {
    m_strSerials.clear();
    ListModuleSerials(services().hidHost, m_strSerials);
    for (const auto& serial : m_strSerials) {
        if (!serial.empty()) AddString(kDeviceCombo, QString::fromStdU16String(serial));
    }
}

void CLevelscopeDlg::OnCbnSelchangeDevice() {
    const int selected = CurSel(kDeviceCombo);
    if (selected < 0) return;
    m_strSerial = ItemText(kDeviceCombo, selected).toStdU16String();
    OpenChosenModule();
    SetTimer(kTiltTimerId, kTiltPeriodMs);
}

// The timer keeps running through a notice and reads on with whatever this leaves open.
void CLevelscopeDlg::OnDeviceChange() {
    ResetContent(kDeviceCombo);
    FillDeviceList();
    SelectChosenEntry();
    // A handle from before an unplug stays dead after the module comes back, and the combo
    // gives no selection event for the entry it already shows, so the user could not choose
    // the module again: the chosen module is opened afresh at every notice, and while it is
    // away it holds no handles.
    if (!m_strSerial.empty()) OpenChosenModule();
}

// Only the entry that is the chosen serial itself: a prefix would also find a longer serial
// ("TX1" finds "TX10") and show a module that is not the one being read. Before the first
// choice nothing is selected.
void CLevelscopeDlg::SelectChosenEntry() {
    const QString chosen = QString::fromStdU16String(m_strSerial);
    int found = -1;
    for (int index = 0; !chosen.isEmpty() && index < ItemCount(kDeviceCombo); ++index) {
        if (ItemText(kDeviceCombo, index) == chosen) {
            found = index;
            break;
        }
    }
    SetCurSel(kDeviceCombo, found);
}

// The earlier choice's handles are closed first; they are never read again.
void CLevelscopeDlg::OpenChosenModule() {
    m_Module.Drop();
    m_bModuleSilent = false;
    OpenModuleBySerial(services().hidHost, m_strSerial, m_Module);
}

}  // namespace tiltrix::levelscope
