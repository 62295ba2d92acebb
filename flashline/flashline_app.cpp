#include "flashline/flashline_app.h"

#include <QCoreApplication>

#include "flashline/flashline_dlg.h"

namespace tiltrix::flashline {

bool CFlashlineApp::InitInstance() {
    // The key name the tools were always given; nothing is ever stored under it.
    QCoreApplication::setOrganizationName(
        QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen"));
    CFlashlineDlg dialog(services_);
    dialog.DoModal();
    return false;
}

}  // namespace tiltrix::flashline
