#pragma once

#include "platform/ui/dialog.h"

namespace tiltrix::flashline {

// The About box, opened from the window's own menu.
class CAboutDlg : public ui::Dialog {
public:
    CAboutDlg(ui::DialogServices& services, QWidget* parent);
    bool OnInitDialog() override;
};

}  // namespace tiltrix::flashline
