#pragma once

#include <QFont>
#include <QIcon>
#include <QString>
#include <string>

#include "modulelink/discovery.h"
#include "modulelink/module_device.h"
#include "platform/ui/dialog.h"

namespace tiltrix::levelscope {

// The absolute tilt display: the chosen module's absolute X and Y counts and its tilt from
// the vertical, ten times a second.
class CLevelscopeDlg : public ui::Dialog {
public:
    explicit CLevelscopeDlg(ui::DialogServices& services, QWidget* parent = nullptr);
    ~CLevelscopeDlg() override;

    bool OnInitDialog() override;
    void OnDeviceChange() override;
    void OnTimer(int timerId) override;
    void OnCbnSelchangeDevice();

    const std::u16string& chosenSerial() const { return m_strSerial; }

private:
    // The module list: every listed Tiltrix module's serial, into the combo.
    void FillDeviceList();
    void SelectChosenEntry();
    void OpenChosenModule();
    // One reading and the three texts made from it.
    // False when the module gave no reading.
    bool ReadAbsoluteSample();
    void ShowTilt();
    void ShowNoReading();

    QIcon m_hIcon;
    // The chosen module's handles (slot 0 is read) and the report lengths they use.
    ModuleDevice m_Module;
    double m_dAbsX = 0.0;
    double m_dAbsY = 0.0;
    double m_dAbsZ = 0.0;
    // The last tick got no report: the next ones do not wait for one.
    bool m_bModuleSilent = false;
    SerialList m_strSerials;
    std::u16string m_strSerial;
    QFont m_Font;
    QString m_strAngle;
};

}  // namespace tiltrix::levelscope
