#pragma once

#include <QIcon>

#include "flashline/flashline_ids.h"
#include "modulelink/module_device.h"
#include "platform/ui/dialog.h"
#include "sequences/program_and_check.h"
#include "sequences/sequence_observer.h"

namespace tiltrix::flashline {

// The production programmer's window: a project, Start, and every module that appears is
// programmed into its EEPROM, checked, logged and counted.
class CFlashlineDlg : public ui::Dialog, private sequences::SequenceObserver {
public:
    explicit CFlashlineDlg(ui::DialogServices& services, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& exchange) override;
    void OnTimer(int timerId) override;
    void OnDeviceChange() override;
    std::optional<QColor> ControlTextColor(int controlId) const override;

    void OnLoadProject();
    void OnStartStop();
    void OnExit();
    void OnAbout();

    const sequences::ProjectValues& projectValues() const { return m_ProjectValues; }
    bool projectLoaded() const { return m_bProjectLoaded != 0; }
    int programmed() const { return m_nProgrammed; }
    const ModuleDevice& module() const { return m_Module; }

private:
    void ShowNoModule();
    void DiscoverModule();
    void ProgramModule();
    void OnStep(sequences::SequenceStep step) override;
    void OnProgress(std::size_t position) override;
    // Says, in red, that the module left an exchange unanswered.
    void ShowNoAnswer();
    // Says, in red, which program keeps the module.
    void ShowInUse(const std::optional<hid::SessionHolder>& holder);

    QIcon m_hIcon;
    ModuleDevice m_Module;
    sequences::ProjectValues m_ProjectValues{};
    int m_bProjectLoaded = 0;
    int m_nProgrammed = 0;
    int m_bStart = 0;
    int m_bDeviceOk = 0;
};

}  // namespace tiltrix::flashline
