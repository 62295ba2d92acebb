// "Zero": the auto adjustment of the three offsets.
#include <QGuiApplication>
#include <QStringList>

#include "calibration/calibration_dlg.h"
#include "calibration/calibration_ids.h"
#include "calibration/calibration_registers.h"
#include "calibration/calibration_texts.h"
#include "calibration/offset_adjustment.h"
#include "modulelink/sensor_protocol.h"
#include "platform/ui/ui_clock.h"

namespace tiltrix::calibration {
namespace {

// The busy cursor for as long as the adjustment runs, whichever way it ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void CCalibrationDlg::OnZero() {
    if (!m_Module.m_bFound) {
        MessageBox(kZeroWithoutModuleText, kCaption, ui::MessageButtons::Ok,
                   ui::MessageIcon::Warning);
        return;
    }
    KillTimer(kAccTimerId);
    if (HoldModule(kModuleSessionWait, true) &&
        MessageBox(kWarningText, kWarningCaption, ui::MessageButtons::OkCancel,
                   ui::MessageIcon::Question) == ui::PromptAnswer::Ok) {
        QString problems;
        {
            const BusyCursor busy;
            // No event is handled until the adjustment ends: without this, the closed box
            // stays painted over the window until the first pause.
            ui::RepaintVisibleWindows();
            problems = RunAdjustment();
            SetText(kAccValueLabel, kAccValueLabelText);
        }
        if (!problems.isEmpty()) {
            MessageBox(problems, kCaption, ui::MessageButtons::Ok, ui::MessageIcon::Warning);
        }
    }
    SetTimer(kAccTimerId, kAccPeriod);
}

namespace {

// The single correction from far above can leave an axis 5 to 7 counts off, which one more
// pass takes away; a third is for a reading that noise pushed over the edge.
constexpr int kPassesPerAxis = 3;

int CountsOf(const AccelSample& sample, std::size_t axis) {
    return axis == 0 ? sample.x : axis == 1 ? sample.y : sample.z;
}

}  // namespace

CCalibrationDlg::AxisEnd CCalibrationDlg::ZeroAxis(std::size_t axis) {
    const AxisRow& row = kAxisTable[axis];
    for (int pass = 0; pass < kPassesPerAxis; ++pass) {
        const AxisOutcome outcome = AdjustAxis(m_Module, services().clock, row);
        if (outcome == AxisOutcome::ModuleSilent) return AxisEnd::Silent;
        const auto sample = RefreshAccValues();
        if (!sample) return AxisEnd::Silent;
        // Every pass before this one ended with its copy to the EEPROM.
        if (outcome == AxisOutcome::NotSettled) {
            return pass == 0 ? AxisEnd::NotSettled : AxisEnd::RecheckNotSettled;
        }
        if (OnTarget(CountsOf(*sample, axis), row.target)) return AxisEnd::OnTarget;
    }
    return AxisEnd::OffTarget;
}

// X, Y and Z in turn, the acceleration shown after each. The first exchange that fails ends
// the whole adjustment; an axis that does not settle keeps the offset it had before that
// pass, in its register and its EEPROM cells, and the others go on. Whatever went wrong is told
// once, at the end: what is returned.
QString CCalibrationDlg::RunAdjustment() {
    QStringList unsettled;
    QStringList recheckUnsettled;
    QStringList offTarget;
    bool answering = WriteControl(kControlEepromWriteEnable);
    for (std::size_t axis = 0; axis < kAxisCount && answering; ++axis) {
        const QChar letter(kAxisTable[axis].letter);
        SetText(kAccValueLabel, kZeroingAxisFormat.arg(letter));
        ui::RepaintVisibleWindows();
        const AxisEnd end = ZeroAxis(axis);
        if (end == AxisEnd::NotSettled) unsettled.append(letter);
        if (end == AxisEnd::RecheckNotSettled) recheckUnsettled.append(letter);
        if (end == AxisEnd::OffTarget) offTarget.append(letter);
        answering = end != AxisEnd::Silent;
    }
    if (answering) {
        answering = RefreshOffsetList() && WriteControl(kControlEepromWriteDisable);
    } else {
        CloseEepromAfterLoss();
    }

    QStringList problems;
    const QString separator = QStringLiteral(", ");
    if (!unsettled.isEmpty())
        problems.append(kNotSettledText.arg(unsettled.join(separator)).arg(kMaxMeasurements));
    if (!recheckUnsettled.isEmpty()) {
        problems.append(
            kRecheckNotSettledText.arg(recheckUnsettled.join(separator)).arg(kMaxMeasurements));
    }
    if (!offTarget.isEmpty()) problems.append(kOffTargetText.arg(offTarget.join(separator)));
    if (!answering) problems.append(kModuleSilentText);
    return problems.join(QStringLiteral("\n\n"));
}

}  // namespace tiltrix::calibration
