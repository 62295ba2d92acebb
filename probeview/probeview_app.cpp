#include "probeview/probeview_app.h"

#include <QCoreApplication>

#include "probeview/probeview_dlg.h"

namespace tiltrix::probeview {

bool CProbeviewApp::InitInstance() {
    // The key name the tools were always given; nothing is ever stored under it.
    QCoreApplication::setOrganizationName(
        QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen"));
    CProbeviewDlg dialog(services_);
    dialog.DoModal();
    return false;
}

}  // namespace tiltrix::probeview
