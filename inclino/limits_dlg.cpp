#include "inclino/limits_dlg.h"

#include "inclino/decimal_scan.h"
#include "inclino/inclino_ids.h"
#include "inclino/inclino_tables.h"
#include "platform/ui/data_exchange.h"

namespace tiltrix::inclino {
namespace {

// An entry is read as far as a "%d" scan reads it, from its first 63 characters: "12a" is
// 12.
constexpr qsizetype kScannedEntryLength = 63;

void ExchangeLimit(ui::Dialog& dialog, ui::DataExchange& exchange, int editId,
                   std::int32_t& limit) {
    if (exchange.failed()) return;
    if (exchange.saving()) {
        const auto scanned =
            ScanLeadingDecimal(dialog.Text(editId).left(kScannedEntryLength).toStdU16String());
        if (scanned && !scanned->beyondRange) {
            limit = scanned->value;
            return;
        }
    }
    // Showing a limit, and refusing an entry the scan cannot read (no digits, or a number
    // no limit can hold): the shared exchange shows "Please enter an integer." and puts the
    // focus on the edit.
    exchange.Integer(editId, limit);
}

}  // namespace

CLimitsDlg::CLimitsDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(LimitsDialogSpec(), services, parent) {
    OnCommand(kSetButton, [this] { OnSet(); });
}

CLimitsDlg::~CLimitsDlg() = default;

// -X, +X, -Y, +Y, the order the window takes them in. A refused
// entry stops the exchange; the limits before it keep their new values.
void CLimitsDlg::DoDataExchange(ui::DataExchange& exchange) {
    ExchangeLimit(*this, exchange, kMinXEdit, m_nMinX);
    ExchangeLimit(*this, exchange, kMaxXEdit, m_nMaxX);
    ExchangeLimit(*this, exchange, kMinYEdit, m_nMinY);
    ExchangeLimit(*this, exchange, kMaxYEdit, m_nMaxY);
}

void CLimitsDlg::OnSet() {
    OnOK();
}

void CLimitsDlg::SetLimits(const TiltLimits& limits) {
    m_nMinX = limits.minX;
    m_nMaxX = limits.maxX;
    m_nMinY = limits.minY;
    m_nMaxY = limits.maxY;
}

}  // namespace tiltrix::inclino
