// "Zero": the auto adjustment of the three offsets.
#include <QStringList>

#include "calibration/calibration_dlg.h"
#include "calibration/calibration_ids.h"
#include "calibration/calibration_registers.h"
#include "calibration/calibration_texts.h"
#include "calibration/offset_adjustment.h"
#include "modulelink/sensor_protocol.h"

namespace tiltrix::calibration {

void CCalibrationDlg::OnZero() {
    if (!m_Module.m_bFound) {
        MessageBox(kZeroWithoutModuleText, kCaption, ui::MessageButtons::Ok,
                   ui::MessageIcon::Warning);
        return;
    }
    KillTimer(kAccTimerId);
    if (MessageBox(kWarningText, kWarningCaption, ui::MessageButtons::OkCancel,
                   ui::MessageIcon::Question) == ui::PromptAnswer::Ok) {
        RunAdjustment();
    }
    SetTimer(kAccTimerId, kAccPeriod);
}

// X, Y and Z in turn, the acceleration shown after each. The first exchange that fails ends
// the whole adjustment; an axis that does not settle keeps its old EEPROM cells and the
// others go on. Whatever went wrong is told once, at the end.
void CCalibrationDlg::RunAdjustment() {
    QStringList unsettled;
    bool answering = WriteControl(kControlEepromWriteEnable);
    for (std::size_t axis = 0; axis < kAxisCount && answering; ++axis) {
        const AxisOutcome outcome = AdjustAxis(m_Module, services().clock, kAxisTable[axis]);
        if (outcome == AxisOutcome::NotSettled) unsettled.append(QChar(kAxisTable[axis].letter));
        answering = outcome != AxisOutcome::ModuleSilent && RefreshAccValues();
    }
    answering = answering && RefreshOffsetList() && WriteControl(kControlEepromWriteDisable);

    QStringList problems;
    if (!unsettled.isEmpty()) {
        problems.append(
            kNotSettledText.arg(unsettled.join(QStringLiteral(", "))).arg(kMaxMeasurements));
    }
    if (!answering) problems.append(kModuleSilentText);
    if (!problems.isEmpty()) {
        MessageBox(problems.join(QStringLiteral("\n\n")), kCaption, ui::MessageButtons::Ok,
                   ui::MessageIcon::Warning);
    }
}

}  // namespace tiltrix::calibration
