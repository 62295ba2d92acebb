#include "probeview/probeview_dlg.h"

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

    m_Font = QFont(kLargeFontFace);
    m_Font.setPixelSize(kLargeFontPixelSize);
    m_Font.setWeight(QFont::Normal);
    // Set, not left to the window's font: its sans-serif hint would pass over the faces
    // that stand in for Arial with Arial's widths, and the texts would not fit.
    m_Font.setStyleHint(QFont::AnyStyle);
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
