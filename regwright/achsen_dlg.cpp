/*
 * Builds the axis window from its dialog spec and writes a count as decimal text into the control
 * that the axis letter selects; one call updates one axis, so refreshing the window takes three.
 */
#include "regwright/achsen_dlg.h"

#include "regwright/regwright_ids.h"
#include "regwright/regwright_tables.h"

namespace tiltrix::regwright {

CAchsenDlg::CAchsenDlg(ui::DialogServices& services, QWidget* owner)
    : ui::Dialog(AxisDialogSpec(), services, owner) {}

void CAchsenDlg::SetAxisValue(char16_t axis, int count) {
    int control = 0;
    switch (axis) {
        case u'X':
            control = kAxisXValue;
            break;
        case u'Y':
            control = kAxisYValue;
            break;
        case u'Z':
            control = kAxisZValue;
            break;
        default:
            return;
    }
    SetText(control, QString::number(count));
}

}  // namespace tiltrix::regwright
