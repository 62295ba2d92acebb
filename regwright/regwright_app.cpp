#include "regwright/regwright_app.h"

#include <QCoreApplication>

#include "regwright/regwright_dlg.h"

namespace tiltrix::regwright {

bool CRegwrightApp::InitInstance() {
    // The key name the tools were always given; nothing is ever stored under it.
    QCoreApplication::setOrganizationName(
        QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen"));
    CRegwrightDlg dialog(services_);
    dialog.DoModal();
    return false;
}

}  // namespace tiltrix::regwright
