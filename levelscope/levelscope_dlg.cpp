/*
 * Sets up the window in two steps: the constructor builds the dialog and connects the combo, then
 * OnInitDialog subscribes to device changes, fills the list and applies the large type.
 */
#include "levelscope/levelscope_dlg.h"

#include "levelscope/levelscope_ids.h"
#include "levelscope/levelscope_tables.h"
#include "levelscope/levelscope_texts.h"
#include "platform/ui/cell_height_font.h"
#include "platform/ui/pictures.h"

namespace tiltrix::levelscope {

CLevelscopeDlg::CLevelscopeDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(MainDialogSpec(), services, parent),
      m_hIcon(ui::ToolIcon(kToolName)),
      m_strAngle(kStartAngleText) {
    // A selection is what first opens a module and starts the timer, through OnCbnSelchangeDevice.
    OnSelectionChange(kDeviceCombo, [this] { OnCbnSelchangeDevice(); });
}

CLevelscopeDlg::~CLevelscopeDlg() = default;

// Nothing is opened and no timer runs until the user chooses a module.
bool CLevelscopeDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    ReceiveDeviceChanges();
    FillDeviceList();

    m_Font = ui::CellHeightFont(kReadingFontFace, kReadingFontCellHeight, QFont::Bold);
    for (int control : {kAngleText, kAbsXText, kAbsYText}) SetControlFont(control, m_Font);
    return true;
}

}  // namespace tiltrix::levelscope
