// The reading every timer tick and what the window shows of it.
#include <cmath>

#include "levelscope/levelscope_dlg.h"
#include "levelscope/levelscope_ids.h"
#include "levelscope/levelscope_texts.h"
#include "levelscope/tilt_angle.h"
#include "modulelink/accel_sample.h"

namespace tiltrix::levelscope {

void CLevelscopeDlg::OnTimer(int timerId) {
    if (timerId == kTiltTimerId) {
        ReadAbsoluteSample();
        ShowTilt();
    }
    ui::Dialog::OnTimer(timerId);
}

// A module that is pulled or has gone silent reads as the all-zero report after at most
// kJoystickReportTimeout, so a tick never blocks the window for longer.
void CLevelscopeDlg::ReadAbsoluteSample() {
    // The handle queues the module's reports 64 deep and a read takes the oldest: without
    // the flush the window would show how the module lay half a second ago.
    if (hid::HidDevice* joystick = m_Module.Joystick()) joystick->Flush();
    const AccelSample sample = ReadJoystickSample(m_Module);
    m_dAbsX = std::abs(static_cast<double>(sample.x));
    m_dAbsY = std::abs(static_cast<double>(sample.y));
    m_dAbsZ = std::abs(static_cast<double>(sample.z));
}

void CLevelscopeDlg::ShowTilt() {
    const auto angle = TiltFromVertical(m_dAbsX, m_dAbsY);
    m_strAngle = angle ? QString::asprintf(kAngleFormat, *angle) : kNoAngleText;
    SetText(kAngleText, m_strAngle);
    SetText(kAbsXText, QString::asprintf(kCountFormat, static_cast<int>(m_dAbsX)));
    SetText(kAbsYText, QString::asprintf(kCountFormat, static_cast<int>(m_dAbsY)));
}

}  // namespace tiltrix::levelscope
