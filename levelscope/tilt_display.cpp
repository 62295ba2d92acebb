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
        if (ReadAbsoluteSample()) {
            ShowTilt();
        } else {
            ShowNoReading();
        }
    }
    ui::Dialog::OnTimer(timerId);
}

// A pulled module fails at once; a silent one costs one kJoystickReportTimeout, and after
// that each tick only takes a report that came since the one before, so the window goes on
// answering while the module stays silent and resumes as soon as it reports again.
bool CLevelscopeDlg::ReadAbsoluteSample() {
    std::optional<AccelSample> sample;
    if (m_bModuleSilent) {
        sample = TryReadJoystickSample(m_Module, std::chrono::milliseconds(0));
    } else {
        // The handle queues the module's reports 64 deep and a read takes the oldest:
        // without the flush the window would show how the module lay half a second ago.
        if (hid::HidDevice* joystick = m_Module.Joystick()) joystick->Flush();
        sample = TryReadJoystickSample(m_Module);
    }
    m_bModuleSilent = !sample;
    if (!sample) return false;
    m_dAbsX = std::abs(static_cast<double>(sample->x));
    m_dAbsY = std::abs(static_cast<double>(sample->y));
    m_dAbsZ = std::abs(static_cast<double>(sample->z));
    return true;
}

// A reading the module did not give is not shown as numbers.
void CLevelscopeDlg::ShowNoReading() {
    m_strAngle = kNoAngleText;
    for (int control : {kAngleText, kAbsXText, kAbsYText}) SetText(control, kNoReadingText);
}

void CLevelscopeDlg::ShowTilt() {
    const auto angle = TiltFromVertical(m_dAbsX, m_dAbsY);
    m_strAngle = angle ? QString::asprintf(kAngleFormat, *angle) : kNoAngleText;
    SetText(kAngleText, m_strAngle);
    SetText(kAbsXText, QString::asprintf(kCountFormat, static_cast<int>(m_dAbsX)));
    SetText(kAbsYText, QString::asprintf(kCountFormat, static_cast<int>(m_dAbsY)));
}

}  // namespace tiltrix::levelscope
