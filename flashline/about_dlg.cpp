/*
 * Shows the box laid out by AboutDialogSpec and adds the tool's icon during initialisation.
 */
#include "flashline/about_dlg.h"

#include "flashline/flashline_ids.h"
#include "flashline/flashline_tables.h"
#include "platform/ui/pictures.h"

namespace tiltrix::flashline {

CAboutDlg::CAboutDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(AboutDialogSpec(), services, parent) {}

bool CAboutDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // Only the height is used: 20 vertical dialog units, turned into pixels, size the icon.
    const QRect iconArea = DialogUnitsToPixels(0, 0, 21, 20);
    SetPicture(kAboutIconPicture,
               ui::ToolIcon(QStringLiteral("Flashline")).pixmap(iconArea.height()));
    return true;
}

}  // namespace tiltrix::flashline
