#pragma once

#include "platform/ui/dialog.h"

namespace tiltrix::regwright {

// The axis values window: the three acceleration counts in large type. Closing it only
// hides it; the main window keeps sampling.
class CAchsenDlg : public ui::Dialog {
public:
    CAchsenDlg(ui::DialogServices& services, QWidget* owner);

    // Shows the count for axis 'X', 'Y' or 'Z'; any other letter changes nothing.
    void SetAxisValue(char16_t axis, int count);
};

}  // namespace tiltrix::regwright
