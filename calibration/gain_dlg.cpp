#include "calibration/gain_dlg.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "calibration/calibration_ids.h"
#include "calibration/calibration_tables.h"
#include "platform/ui/data_exchange.h"

namespace tiltrix::calibration {

CGainDlg::CGainDlg(ui::DialogServices& services, QWidget* owner)
    : ui::Dialog(GainDialogSpec(), services, owner) {
    OnCommand(kSetGainImageButton, [this] { OnSetGainImage(); });
    OnCommand(kSetGainEepromButton, [this] { OnSetGainEeprom(); });
}

void CGainDlg::DoDataExchange(ui::DataExchange& exchange) {
    exchange.Text(kGainXEdit, m_strGainX);
    exchange.Text(kGainYEdit, m_strGainY);
    exchange.Text(kGainZEdit, m_strGainZ);
}

void CGainDlg::OnSetGainImage() {
    m_bEeprom = 0;
    OnOK();
}

void CGainDlg::OnSetGainEeprom() {
    m_bEeprom = 1;
    OnOK();
}

// Enter presses the button that has the focus, and anywhere else is OK even without an OK
// button, as a dialog without a default button always had it.
void CGainDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            button->click();
        } else {
            accept();
        }
        return;
    }
    ui::Dialog::keyPressEvent(event);
}

}  // namespace tiltrix::calibration
