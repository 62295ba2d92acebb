// The reading at every tick and what the window shows of it.
#include <QChar>

#include "inclino/inclino_dlg.h"
#include "inclino/inclino_ids.h"
#include "inclino/inclino_texts.h"
#include "inclino/tick_reading.h"
#include "inclino/tilt_conversion.h"

namespace tiltrix::inclino {
namespace {

struct AxisControls {
    int count;
    int angle;
    int slope;
};

constexpr AxisControls kXControls{kXCountText, kXAngleText, kXSlopeText};
constexpr AxisControls kYControls{kYCountText, kYAngleText, kYSlopeText};

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void CInclinoDlg::OnTimer(int timerId) {
    if (timerId == kTiltTimerId) ReadAndShowSample();
    ui::Dialog::OnTimer(timerId);
}

// The six reads stop at the first that is not answered, so a silent module costs one
// answer time per tick, not six, and a pulled one costs none. A module in use by another
// program is asked for again at every tick, without waiting.
void CInclinoDlg::ReadAndShowSample() {
    if (WaitingOutSilence()) return;
    if (!HoldModule(std::chrono::milliseconds(0), false)) {
        ShowNoReading();
        return;
    }
    const TickReading reading = ReadTickSample(m_Module);
    if (reading.outcome == TickOutcome::Unanswered) {
        m_LastUnansweredTick = services().clock.Now();
    } else {
        m_LastUnansweredTick.reset();
    }
    if (reading.outcome != TickOutcome::Reading) {
        ShowNoReading();
        return;
    }
    const AccelSample& sample = reading.sample;
    ShowAxisCount('X', sample.x);
    ShowTilt('X', sample.x);
    ShowAxisCount('Y', sample.y);
    ShowTilt('Y', sample.y);
    ShowAxisCount('Z', sample.z);
}

bool CInclinoDlg::WaitingOutSilence() const {
    return m_LastUnansweredTick &&
           services().clock.Now() - *m_LastUnansweredTick < kSilentModuleRetry;
}

void CInclinoDlg::ShowNoReading() {
    for (const AxisControls& axis : {kXControls, kYControls}) {
        SetText(axis.count, kNoReadingText);
        SetText(axis.angle, kNoReadingText);
        SetText(axis.slope, kNoReadingSlopeText);
    }
    SetText(kZCountText, kNoReadingText);
    SetPicture(kOrientationPicture, QPixmap());
}

void CInclinoDlg::ShowAxisCount(char axis, std::int32_t count) {
    const QString text = FromUtf8(CountText(count));
    switch (QChar::toUpper(static_cast<char32_t>(axis))) {
        case U'X':
            SetText(kXCountText, text);
            break;
        case U'Y':
            SetText(kYCountText, text);
            break;
        case U'Z':
            SetText(kZCountText, text);
            SetPicture(kOrientationPicture, count < 0 ? m_FaceDownPicture : m_FaceUpPicture);
            break;
        default:
            break;
    }
}

// The limits are read afresh at every tick: a change through the Limits window or a
// loaded file shows at the next one.
void CInclinoDlg::ShowTilt(char axis, std::int32_t count) {
    const bool isX = QChar::toUpper(static_cast<char32_t>(axis)) == U'X';
    const TiltLimits limits = m_Limits.Limits();
    const AxisTilt tilt = TiltOfCount(count, isX ? XLimits(limits) : YLimits(limits));
    const AxisControls& controls = isX ? kXControls : kYControls;
    SetText(controls.angle, FromUtf8(AngleText(tilt)));
    SetText(controls.slope, FromUtf8(SlopeText(tilt)));
}

}  // namespace tiltrix::inclino
