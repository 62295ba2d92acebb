#include "analyser/analyser_app.h"

#include <QCoreApplication>

#include "analyser/analyser_dlg.h"
#include "analyser/analyser_texts.h"
#include "sampling/tick_waiter.h"

namespace tiltrix::analyser {

// No network start-up here: the tool uses no sockets.
bool CAnalyserApp::InitInstance() {
    // The key name the tools were always given; nothing is ever stored under it.
    QCoreApplication::setOrganizationName(kRegistryKey);
    sampling::MonotonicTickWaiter tickWaiter;
    CAnalyserDlg dialog(services_, tickWaiter);
    dialog.DoModal();
    return false;
}

}  // namespace tiltrix::analyser
