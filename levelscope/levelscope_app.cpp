#include "levelscope/levelscope_app.h"

#include <QCoreApplication>

#include "levelscope/levelscope_dlg.h"
#include "levelscope/levelscope_texts.h"

namespace tiltrix::levelscope {

bool CLevelscopeApp::InitInstance() {
    // The key name the tools were always given; nothing is ever stored under it.
    QCoreApplication::setOrganizationName(kRegistryKey);
    CLevelscopeDlg dialog(services_);
    dialog.DoModal();
    return false;
}

}  // namespace tiltrix::levelscope
