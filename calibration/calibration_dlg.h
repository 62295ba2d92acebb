#pragma once

#include <QIcon>
#include <cstdint>
#include <memory>
#include <string>

#include "calibration/gain_dlg.h"
#include "calibration/gain_setting.h"
#include "modulelink/accel_sample.h"
#include "modulelink/module_device.h"
#include "modulelink/session_claim.h"
#include "platform/ui/dialog.h"

namespace tiltrix::calibration {

// The offset and gain calibration window: the first module found, its offsets, its live
// acceleration, "Zero" for the auto adjustment and "Manual Gain".
class CCalibrationDlg : public ui::Dialog {
public:
    explicit CCalibrationDlg(ui::DialogServices& services, QWidget* parent = nullptr);
    ~CCalibrationDlg() override;

    bool OnInitDialog() override;
    void OnDeviceChange() override;
    void OnTimer(int timerId) override;
    std::optional<QColor> ControlTextColor(int controlId) const override;
    // The close box (and Escape) end the window through Cancel.
    void OnCancel() override;

    void OnZero();
    void OnClose();
    void OnExit();
    void OnManualGain();

    const ModuleDevice& module() const { return m_Module; }
    CGainDlg& gainDialog() { return *m_GainDlg; }
    int deviceOk() const { return m_bDeviceOk; }

private:
    // The module.
    void ShowNoModule();
    void FindAndShowModule();
    // The module's session, then the module set up for calibration; `wait` long for a module
    // another program drives, which a box names when `tellInUse`. True while held.
    bool HoldModule(std::chrono::milliseconds wait, bool tellInUse);
    // True when the module answered all of it.
    bool TakeModule();
    bool SaveRangeBandwidth();
    void GiveModuleBack();
    // The module held until a notice, when the tool now takes another.
    void GiveLeftModuleBack(const std::u16string& serial);

    // What the window shows of it.
    void FitOffsetListRows();
    bool RefreshOffsetList();
    // The reading shown; nothing when the module did not give one.
    std::optional<AccelSample> RefreshAccValues();
    void ShowAccValues(const QString& x, const QString& y, const QString& z);
    void SetDeviceOk(int deviceOk);

    // The auto adjustment and the gains.
    // RecheckNotSettled: an earlier pass stored its offset, a later one did not settle.
    enum class AxisEnd { OnTarget, OffTarget, NotSettled, RecheckNotSettled, Silent };
    // What went wrong, for one message; empty when nothing did.
    QString RunAdjustment();
    AxisEnd ZeroAxis(std::size_t axis);
    bool WriteControl(std::uint8_t value);
    // After an exchange that failed: one more try at 0x0A = 0x00, whatever came before.
    void CloseEepromAfterLoss();
    void ApplyGains(const AxisGains& oldGains, const AxisGains& newGains);

    QIcon m_hIcon;
    ModuleDevice m_Module;
    // Held from when the module is taken until it goes or the window closes: the tool talks
    // to the module at every tick.
    ModuleSession m_Session;
    // Whether the held module was set up and its offsets shown; until then each tick tries.
    bool m_bModuleTaken = false;
    int m_bDeviceOk = 0;
    // Register 0x14 as the module had it before the tool set it: what closing puts back.
    std::uint8_t m_SavedRangeBandwidth = 0;
    // Whose value m_SavedRangeBandwidth is: a notice about another device finds the same
    // module again, which by then holds the tool's own setting.
    bool m_bRangeBandwidthSaved = false;
    std::u16string m_strSavedFamily;
    std::u16string m_strSavedSerial;
    std::unique_ptr<CGainDlg> m_GainDlg;
};

}  // namespace tiltrix::calibration
