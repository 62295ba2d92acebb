// One programming run: the project into the EEPROM, a check, a log line.
#include "flashline/flashline_dlg.h"
#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"

namespace tiltrix::flashline {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kBetweenCells{50};
constexpr milliseconds kBeforeCheck{1000};
constexpr milliseconds kAfterLogLine{1000};

}  // namespace

void CFlashlineDlg::ProgramModule() {
    SetText(kWorkText, kProgrammingText);
    SetPosition(kProgressBar, 0);
    WriteProject();

    SetPosition(kProgressBar, 0);
    SetText(kWorkText, kCheckingText);
    const int errors = CheckProject();

    hid::HidDevice* special = m_Module.SpecialMode();
    const std::u16string serial = special ? ReadSerialNumber(*special) : std::u16string();
    const QString line = kLogLineFormat.arg(QString::fromStdU16String(serial),
                                            errors == 0 ? kCheckOkText : kCheckFailText);
    InsertString(kLogList, 0, line);
    ++m_nProgrammed;
    Sleep(kAfterLogLine);
    SetText(kWorkText, kWaitingForDeviceText);
    UpdateData(false);
}

void CFlashlineDlg::WriteProject() {
    WriteRegister(m_Module, kFlashlineExchange, kControlRegister, kControlEepromWriteEnable);
    for (std::size_t i = 0; i < kProjectSize; ++i) {
        SetPosition(kProgressBar, static_cast<int>(i));
        const auto cell = static_cast<std::uint8_t>(kProjectRegisters[i] + kEepromCellOffset);
        WriteRegister(m_Module, kFlashlineExchange, cell, m_ProjectValues[i]);
        Sleep(kBetweenCells);
    }
    WriteRegister(m_Module, kFlashlineExchange, kControlRegister, kControlEepromWriteDisable);
    // Writing the EEPROM leaves the working registers as they were; a soft reset loads the
    // cells just written, so that the check below reads what was programmed.
    WriteRegister(m_Module, kFlashlineExchange, kControlRegister, kControlSoftReset);
    Sleep(kBeforeCheck);
}

int CFlashlineDlg::CheckProject() {
    int errors = 0;
    for (std::size_t i = 0; i < kProjectSize; ++i) {
        SetPosition(kProgressBar, static_cast<int>(i));
        if (ReadRegister(m_Module, kFlashlineExchange, kProjectRegisters[i]) !=
            m_ProjectValues[i]) {
            ++errors;
        }
    }
    return errors;
}

}  // namespace tiltrix::flashline
