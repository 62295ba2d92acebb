// The offset list and the live acceleration.
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "calibration/calibration_dlg.h"
#include "calibration/calibration_ids.h"
#include "calibration/calibration_registers.h"
#include "calibration/calibration_texts.h"
#include "calibration/offset_adjustment.h"
#include "modulelink/accel_sample.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"

namespace tiltrix::calibration {

// A module in use by another program is asked for again at every tick, without waiting.
void CCalibrationDlg::OnTimer(int timerId) {
    // A module still to be set up gets one try a tick, and no reading besides.
    if (HoldModule(std::chrono::milliseconds(0), false) && m_bModuleTaken) {
        RefreshAccValues();
    } else {
        ShowAccValues(kNoReadingText, kNoReadingText, kNoReadingText);
    }
    ui::Dialog::OnTimer(timerId);
}

// The list's height comes from dialog units and its rows from the font, which need not
// agree: rows a little too tall would push Z under the edge and bring a scroll bar.
void CCalibrationDlg::FitOffsetListRows() {
    auto* list = qobject_cast<QTableWidget*>(Control(kOffsetList));
    if (list == nullptr) return;
    const int room =
        list->height() - 2 * list->frameWidth() - list->horizontalHeader()->sizeHint().height();
    QHeaderView& rows = *list->verticalHeader();
    const int rowHeight = std::min(rows.defaultSectionSize(), room / static_cast<int>(kAxisCount));
    rows.setMinimumSectionSize(std::min(rows.minimumSectionSize(), rowHeight));
    rows.setDefaultSectionSize(rowHeight);
}

// Stops at the first read that fails, keeping the rows of the axes read in full.
bool CCalibrationDlg::RefreshOffsetList() {
    DeleteAllRows(kOffsetList);
    if (!WriteControl(kControlEepromWriteEnable)) {
        CloseEepromAfterLoss();
        return false;
    }
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        const AxisRow& row = kAxisTable[axis];
        const auto low = TryReadRegister(m_Module, kCalibrationExchange, row.gainOffsetRegister);
        const auto high =
            low ? TryReadRegister(m_Module, kCalibrationExchange, row.offsetHighRegister)
                : std::nullopt;
        if (!high) {
            CloseEepromAfterLoss();
            return false;
        }
        const unsigned offset = AxisOffset(*low, *high);
        const int index = InsertRow(kOffsetList, static_cast<int>(axis), QChar(row.letter));
        SetCellText(kOffsetList, index, kOffsetColumn, QString::asprintf(kOffsetHexFormat, offset));
        SetCellText(kOffsetList, index, kOutputColumn,
                    QString::asprintf(kOffsetDecimalFormat, static_cast<int>(offset)));
    }
    return WriteControl(kControlEepromWriteDisable);
}

// A lost answer does not tell whether the module took the 0x10 before it: a slow module
// may have, and must not be left with its EEPROM open for writing.
void CCalibrationDlg::CloseEepromAfterLoss() {
    WriteControl(kControlEepromWriteDisable);
}

// A module that does not answer costs one answer time limit, not six.
std::optional<AccelSample> CCalibrationDlg::RefreshAccValues() {
    FlushAnswers(m_Module);
    const auto sample =
        TryReadRegisterSample(m_Module, kCalibrationExchange, AxisReadOrder::LowFirst);
    if (!sample) {
        ShowAccValues(kNoReadingText, kNoReadingText, kNoReadingText);
        return std::nullopt;
    }
    ShowAccValues(QString::asprintf(kAccFormat, sample->x),
                  QString::asprintf(kAccFormat, sample->y),
                  QString::asprintf(kAccFormat, sample->z));
    return sample;
}

void CCalibrationDlg::ShowAccValues(const QString& x, const QString& y, const QString& z) {
    SetText(kAccXText, x);
    SetText(kAccYText, y);
    SetText(kAccZText, z);
}

bool CCalibrationDlg::WriteControl(std::uint8_t value) {
    return WriteRegister(m_Module, kCalibrationExchange, kControlRegister, value);
}

}  // namespace tiltrix::calibration
