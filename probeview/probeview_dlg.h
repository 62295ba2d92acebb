#pragma once

#include <QFont>
#include <QIcon>
#include <string>

#include "modulelink/discovery.h"
#include "modulelink/module_device.h"
#include "platform/ui/dialog.h"

namespace tiltrix::probeview {

// The information viewer's window: a module chosen by serial number, its range, bandwidth
// and per-axis calibration.
class CProbeviewDlg : public ui::Dialog {
public:
    explicit CProbeviewDlg(ui::DialogServices& services, QWidget* parent = nullptr);
    ~CProbeviewDlg() override;

    bool OnInitDialog() override;
    void OnDeviceChange() override;
    std::optional<QColor> ControlTextColor(int controlId) const override;
    void OnCbnSelchangeDevice();

    const ModuleDevice& module() const { return m_Module; }
    const std::u16string& chosenSerial() const { return m_strSerial; }

private:
    // The module list.
    int FillDeviceList();
    int SelectChosenModule();

    // The chosen module.
    void OpenAndShowChosenModule();
    bool ShowModuleData();
    void ShowModuleAbsence(const QString& statusFormat);
    void ShowModuleInUse(const std::optional<hid::SessionHolder>& holder);
    void ClearModuleData();

    QIcon m_hIcon;
    // Its slots and report lengths are the window's m_hDevice and m_Caps. It holds the
    // chosen module only while that module's values are on show.
    ModuleDevice m_Module;
    // The remembered choice; empty until the user chooses.
    std::u16string m_strSerial;
    // The chosen module left the list at a notice; its "not found" status stands until it is
    // listed again.
    bool m_bChosenGone = false;
    QFont m_Font;
    SerialList m_strSerials{};
};

}  // namespace tiltrix::probeview
