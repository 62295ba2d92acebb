#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <cstdint>
#include <optional>

#include "inclino/limits_dlg.h"
#include "modulelink/module_device.h"
#include "modulelink/session_claim.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"

namespace tiltrix::inclino {

// The tilt display: the first module's three counts, the tilt angles and slopes of X and Y
// against the limits, and whether the module lies face up, twenty times a second.
class CInclinoDlg : public ui::Dialog {
public:
    explicit CInclinoDlg(ui::DialogServices& services, QWidget* parent = nullptr);
    ~CInclinoDlg() override;

    bool OnInitDialog() override;
    void OnDeviceChange() override;
    void OnTimer(int timerId) override;
    std::optional<QColor> ControlTextColor(int controlId) const override;

    void OnClose();
    void OnExit();
    // The limits and their file.
    void OnLimits();
    void OnSaveConfig();
    void OnLoadConfig();

    const ModuleDevice& module() const { return m_Module; }
    CLimitsDlg& limitsDialog() { return m_Limits; }

private:
    void ShowNoModule();
    void FindAndShowModule();
    // The module's session, `wait` long for a module another program drives, which a box
    // names when `tellInUse`. True while held.
    bool HoldModule(std::chrono::milliseconds wait, bool tellInUse);
    // Ends the module's special mode before the window goes.
    void EndModuleSession();

    void ReadAndShowSample();
    bool WaitingOutSilence() const;
    void ShowNoReading();
    void ShowAxisCount(char axis, std::int32_t count);
    void ShowTilt(char axis, std::int32_t count);

    QIcon m_hIcon;
    // Drawn once: the tick shows one of them twenty times a second.
    QPixmap m_FaceUpPicture;
    QPixmap m_FaceDownPicture;
    ModuleDevice m_Module;
    // Held from when the module is found until it goes or the window closes: the tool talks
    // to the module at every tick.
    ModuleSession m_Session;
    CLimitsDlg m_Limits;
    QFont m_Font;
    // When a tick last ended without an answer; nothing while the module answers.
    std::optional<Clock::Duration> m_LastUnansweredTick;
};

}  // namespace tiltrix::inclino
