// The functions menu: self test, soft reset and the axis values window.
#include "modulelink/accel_sample.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "regwright/regwright_dlg.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"

namespace tiltrix::regwright {
namespace {

constexpr std::chrono::milliseconds kSelfTestDuration{50};
constexpr std::chrono::milliseconds kSoftResetDuration{250};

}  // namespace

void CRegwrightDlg::OnSelftest() {
    if (!WriteRegister(m_Module, kRegwrightExchange, kControlRegister, kControlSelfTest0)) {
        MessageBox(kSelftestStartFailedText, kSelftestStartFailedCaption);
        return;
    }
    Sleep(kSelfTestDuration);
    const std::uint8_t status = ReadRegister(m_Module, kRegwrightExchange, kStatusRegister);
    if ((status & kSelfTestPassedBit) != 0) {
        MessageBox(kSelftestPassedText, kSelftestCaption);
        OnRead();
    } else {
        MessageBox(kSelftestFailedText, kSelftestCaption);
    }
}

void CRegwrightDlg::OnSoftReset() {
    WriteRegister(m_Module, kRegwrightExchange, kControlRegister, kControlSoftReset);
    Sleep(kSoftResetDuration);
    OnRead();
}

void CRegwrightDlg::OnAxisValues() {
    if (m_Module.SpecialMode()) SetTimer(kAxisTimerId, kAxisPeriod);
    for (int control = kAxisXLabel; control <= kAxisZValue; ++control) {
        m_AxisDlg->SetControlFont(control, m_Font);
    }
    m_AxisDlg->show();
}

void CRegwrightDlg::OnTimer(int /*timerId*/) {
    const AccelSample sample =
        ReadRegisterSample(m_Module, kRegwrightExchange, AxisReadOrder::HighFirst);
    m_AxisDlg->SetAxisValue(u'X', sample.x);
    m_AxisDlg->SetAxisValue(u'Y', sample.y);
    m_AxisDlg->SetAxisValue(u'Z', sample.z);
}

}  // namespace tiltrix::regwright
