#include "probeview/probeview_dlg.h"

#include "platform/ui/cell_height_font.h"
#include "platform/ui/pictures.h"
#include "probeview/probeview_ids.h"
#include "probeview/probeview_tables.h"
#include "probeview/probeview_texts.h"

namespace tiltrix::probeview {

CProbeviewDlg::CProbeviewDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(MainDialogSpec(), services, parent), m_hIcon(ui::ToolIcon(kCaption)) {
    OnSelectionChange(kDeviceCombo, [this] { OnCbnSelchangeDevice(); });
}

// The module's handles close with it; nothing is sent on the way out.
CProbeviewDlg::~CProbeviewDlg() = default;

bool CProbeviewDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    // Before the first listing, so that no module that comes meanwhile goes unnoticed.
    ReceiveDeviceChanges();

    m_Font = ui::CellHeightFont(kLargeFontFace, kLargeFontCellHeight);
    for (int control : {kBandwidthText, kRangeText, kRangeLabel, kBandwidthLabel}) {
        SetControlFont(control, m_Font);
    }

    FillDeviceList();

    InsertColumn(kAxisList, 0, kAxisColumnTitle, kAxisColumnWidth);
    InsertColumn(kAxisList, 1, kOffsetColumnTitle, kOffsetColumnWidth);
    InsertColumn(kAxisList, 2, kGainColumnTitle, kGainColumnWidth);
    return true;
}

std::optional<QColor> CProbeviewDlg::ControlTextColor(int controlId) const {
    if (controlId == kStatusText) return kStatusColour;
    return std::nullopt;
}

}  // namespace tiltrix::probeview
