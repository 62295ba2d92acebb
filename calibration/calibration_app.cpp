#include "calibration/calibration_app.h"

#include <QCoreApplication>

#include "calibration/calibration_dlg.h"
#include "calibration/calibration_texts.h"

namespace tiltrix::calibration {

bool CCalibrationApp::InitInstance() {
    // The key name the tools were always given; nothing is ever stored under it.
    QCoreApplication::setOrganizationName(kRegistryKey);
    CCalibrationDlg dialog(services_);
    dialog.DoModal();
    return false;
}

}  // namespace tiltrix::calibration
