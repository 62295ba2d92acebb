#pragma once

#include <QFont>
#include <QIcon>
#include <memory>

#include "modulelink/module_device.h"
#include "modulelink/session_claim.h"
#include "platform/ui/dialog.h"
#include "regmodel/register_image.h"
#include "regmodel/register_settings.h"
#include "regwright/achsen_dlg.h"
#include "sequences/sequence_link.h"

namespace tiltrix::regwright {

// The register programmer's main window.
class CRegwrightDlg : public ui::Dialog, private sequences::SequenceObserver {
public:
    enum Status { kNoModule = 0, kReady = 1, kWriting = 2 };

    explicit CRegwrightDlg(ui::DialogServices& services, QWidget* parent = nullptr);
    ~CRegwrightDlg() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& exchange) override;
    void OnDeviceChange() override;
    void OnTimer(int timerId) override;
    std::optional<QColor> ControlTextColor(int controlId) const override;

    // Read and write/verify.
    void OnRead();
    void OnWrite();
    // The configuration file.
    void OnSave();
    void OnOpen();
    // The functions menu.
    void OnSelftest();
    void OnSoftReset();
    void OnAxisValues();
    void OnExit();

    const ModuleDevice& module() const { return m_Module; }
    const RegisterImage& readImage() const { return m_ReadImage; }
    const RegisterImage& writeImage() const { return m_WriteImage; }
    const RegisterSettings& settings() const { return m_Settings; }
    int status() const { return m_nStatus; }
    CAchsenDlg& axisDialog() { return *m_AxisDlg; }

private:
    void ResetModuleState();
    void ShowScanResult();
    void FindAndShowModule();
    void EnableFunctionCommands(bool enabled);
    void SetStatus(int status, const QString& text);

    // The register sequences run on slot 1 and the window's clock, heard by the window.
    sequences::SequenceLink Link();
    void OnStep(sequences::SequenceStep step) override;
    void OnRegisterChecked(std::size_t imageIndex, std::uint8_t value, bool matches) override;
    // Says, in red, that the module left an exchange unanswered.
    void ShowNoAnswer();
    // The module's session for one sequence. Nothing when another program keeps the module
    // or the module cannot hold one; the status then says which.
    std::optional<ModuleSession> TakeModule();
    // Says, in red, which program keeps the module.
    void ShowInUse(const std::optional<hid::SessionHolder>& holder);

    bool ReadRegisterImage();
    bool ComposeWriteImage();
    void ShowReadImage();
    void ShowLamps();
    void ClearUncheckedRows(std::size_t firstUnchecked);
    void EnsureRegisterRows();

    QIcon m_hIcon;
    ModuleDevice m_Module;
    RegisterSettings m_Settings;
    RegisterImage m_ReadImage{};
    RegisterImage m_WriteImage{};
    int m_nStatus = kNoModule;
    QFont m_Font;
    std::unique_ptr<CAchsenDlg> m_AxisDlg;
};

}  // namespace tiltrix::regwright
