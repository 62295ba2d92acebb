#include "inclino/inclino_app.h"

#include <QCoreApplication>

#include "inclino/inclino_dlg.h"
#include "inclino/inclino_texts.h"

namespace tiltrix::inclino {

bool CInclinoApp::InitInstance() {
    // The key name the tools were always given; nothing is ever stored under it.
    QCoreApplication::setOrganizationName(kRegistryKey);
    CInclinoDlg dialog(services_);
    dialog.DoModal();
    return false;
}

}  // namespace tiltrix::inclino
