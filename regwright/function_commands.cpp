// The functions menu: self test, soft reset and the axis values window.
#include "modulelink/accel_sample.h"
#include "regwright/regwright_dlg.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "sequences/module_functions.h"

namespace tiltrix::regwright {

// The session ends with the test: the result boxes and the read after a passed test are
// not part of it.
void CRegwrightDlg::OnSelftest() {
    auto outcome = sequences::SelfTestOutcome::NotStarted;
    {
        const auto claim = ClaimModuleSession(m_Module, kProgramName, services().clock);
        if (claim.status == hid::SessionStatus::Busy) return ShowInUse(claim.holder);
        if (claim.session.IsHeld()) {
            auto link = Link();
            outcome = sequences::RunSelfTest(link);
        }
    }
    switch (outcome) {
        case sequences::SelfTestOutcome::NotStarted:
            MessageBox(kSelftestStartFailedText, kSelftestStartFailedCaption);
            break;
        case sequences::SelfTestOutcome::NoAnswer:
            ShowNoAnswer();
            break;
        case sequences::SelfTestOutcome::Passed:
            MessageBox(kSelftestPassedText, kSelftestCaption);
            OnRead();
            break;
        case sequences::SelfTestOutcome::Failed:
            MessageBox(kSelftestFailedText, kSelftestCaption);
            break;
    }
}

void CRegwrightDlg::OnSoftReset() {
    {
        const auto session = TakeModule();
        if (!session) return;
        auto link = Link();
        if (!sequences::SoftReset(link)) {
            ShowNoAnswer();
            return;
        }
    }
    OnRead();
}

void CRegwrightDlg::OnAxisValues() {
    if (m_Module.SpecialMode()) SetTimer(kAxisTimerId, kAxisPeriod);
    for (int control = kAxisXLabel; control <= kAxisZValue; ++control) {
        m_AxisDlg->SetControlFont(control, m_Font);
    }
    m_AxisDlg->show();
}

// A silent module would cost a whole answer time limit at every tick, and one in use a
// whole wait; sampling stops until "Axe-Value" is chosen again, and the values keep the
// last real reading.
void CRegwrightDlg::OnTimer(int /*timerId*/) {
    const auto session = TakeModule();
    if (!session) {
        KillTimer(kAxisTimerId);
        return;
    }
    const auto sample =
        TryReadRegisterSample(m_Module, kRegwrightExchange, AxisReadOrder::HighFirst);
    if (!sample) {
        KillTimer(kAxisTimerId);
        ShowNoAnswer();
        return;
    }
    m_AxisDlg->SetAxisValue(u'X', sample->x);
    m_AxisDlg->SetAxisValue(u'Y', sample->y);
    m_AxisDlg->SetAxisValue(u'Z', sample->z);
}

}  // namespace tiltrix::regwright
