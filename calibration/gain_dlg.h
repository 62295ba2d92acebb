#pragma once

#include <string>

#include "platform/ui/dialog.h"

class QKeyEvent;

namespace tiltrix::calibration {

// The three gains as hexadecimal text, and where the user wants them written. It has no OK
// or Cancel button: each "Set Gain" button ends it as OK does, Enter too (for the working
// registers), while Escape and the close box end it without taking the edits.
class CGainDlg : public ui::Dialog {
public:
    CGainDlg(ui::DialogServices& services, QWidget* owner);

    void DoDataExchange(ui::DataExchange& exchange) override;
    void OnSetGainImage();
    void OnSetGainEeprom();

    std::u16string m_strGainX;
    std::u16string m_strGainY;
    std::u16string m_strGainZ;
    // 1: the EEPROM cells, 0: the working registers.
    int m_bEeprom = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tiltrix::calibration
