/*
 * Opens and closes the calibration window around its hold on a module. On start it fills the
 * controls, looks for a module and, if one is found, tries to hold it and starts the timer. The
 * close box, Escape and the Exit command all pass through OnClose, which ends that hold.
 */
#include "calibration/calibration_dlg.h"

#include "calibration/calibration_ids.h"
#include "calibration/calibration_tables.h"
#include "calibration/calibration_texts.h"
#include "platform/ui/pictures.h"

namespace tiltrix::calibration {

CCalibrationDlg::CCalibrationDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(MainDialogSpec(), services, parent),
      m_hIcon(ui::ToolIcon(kToolName)),
      m_GainDlg(std::make_unique<CGainDlg>(services, this)) {
    OnCommand(kZeroButton, [this] { OnZero(); });
    OnCommand(kExitCommand, [this] { OnExit(); });
    OnCommand(kManualGainCommand, [this] { OnManualGain(); });
}

// The module's handles close with it; what closing the window sends is sent by OnClose.
CCalibrationDlg::~CCalibrationDlg() = default;

bool CCalibrationDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    SetMenu(MainMenuSpec());
    InsertColumn(kOffsetList, kAxisColumn, kAxisColumnTitle, kAxisColumnWidth);
    InsertColumn(kOffsetList, kOffsetColumn, kOffsetColumnTitle, kOffsetColumnWidth);
    InsertColumn(kOffsetList, kOutputColumn, kOutputColumnTitle, kOutputColumnWidth);
    FitOffsetListRows();
    // Before the first scan, so that no module that comes meanwhile goes unnoticed.
    ReceiveDeviceChanges();

    ShowNoModule();
    FindAndShowModule();
    // Without a module the window still opens, with no session and no timer.
    if (!m_Module.m_bFound) return true;
    // The result is not needed here: the timer starts even when the module is not held, since each
    // tick tries again.
    HoldModule(kModuleSessionWait, true);
    SetTimer(kAccTimerId, kAccPeriod);
    return true;
}

std::optional<QColor> CCalibrationDlg::ControlTextColor(int controlId) const {
    int bound = 0;
    switch (controlId) {
        case kFamilyText:
            return m_bDeviceOk == 1 ? kDeviceOkColour : kNoDeviceColour;
        case kAccXText:
        case kAccYText:
            bound = kLevelAxisBound;
            break;
        case kAccZText:
            bound = kVerticalAxisBound;
            break;
        default:
            return std::nullopt;
    }
    bool isNumber = false;
    const int count = Text(controlId).toInt(&isNumber);
    // Judged by the text on screen: 4 on X is in range and 5 is not. The dashes of a missing
    // reading are no number and so get the out-of-range colour.
    return isNumber && count >= -bound && count <= bound ? kInRangeColour : kOutOfRangeColour;
}

void CCalibrationDlg::OnCancel() {
    OnClose();
    ui::Dialog::OnCancel();
}

void CCalibrationDlg::OnClose() {
    // Stopped first, so that no tick talks to a module already given back.
    KillTimer(kAccTimerId);
    GiveModuleBack();
}

void CCalibrationDlg::OnExit() {
    OnClose();
    ui::Dialog::OnOK();
}

}  // namespace tiltrix::calibration
