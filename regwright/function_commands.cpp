// The functions menu: self test, soft reset and the axis values window.
#include "modulelink/accel_sample.h"
#include "regwright/regwright_dlg.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "sequences/module_functions.h"

namespace tiltrix::regwright {

void CRegwrightDlg::OnSelftest() {
    auto link = Link();
    switch (sequences::RunSelfTest(link)) {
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
    auto link = Link();
    if (!sequences::SoftReset(link)) {
        ShowNoAnswer();
        return;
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

// A silent module would cost a whole answer time limit at every tick; sampling stops
// until "Axe-Value" is chosen again, and the values keep the last real reading.
void CRegwrightDlg::OnTimer(int /*timerId*/) {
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
