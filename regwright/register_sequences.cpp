// Read and write/verify: the two main register sequences of the programmer.
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "platform/ui/pictures.h"
#include "regmodel/config_registers.h"
#include "regmodel/register_conversion.h"
#include "regmodel/register_settings.h"
#include "regwright/regwright_dlg.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"

namespace tiltrix::regwright {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAfterImageRead{100};
constexpr milliseconds kBetweenEepromCells{50};
constexpr milliseconds kAfterSoftReset{100};
constexpr milliseconds kBeforeCheck{1000};
constexpr milliseconds kCheckFinished{500};

constexpr int kAddressColumn = 1;
constexpr int kValueColumn = 2;
constexpr int kCheckColumn = 3;

QString RegisterByteText(std::uint8_t value) {
    return QString::asprintf("0x%.2X", value);
}

}  // namespace

void CRegwrightDlg::ReadRegisterImage() {
    m_ReadImage.fill(0);
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        m_ReadImage[i] = ReadRegister(m_Module, kRegwrightExchange, kImageRegisters[i]);
    }
    EndSpecialMode(m_Module, kRegwrightExchange);
    Sleep(kAfterImageRead);
    UpdateData(false);
}

void CRegwrightDlg::OnRead() {
    UpdateData(true);
    DeleteAllRows(kRegisterList);
    ReadRegisterImage();
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        const int row = InsertRow(kRegisterList, static_cast<int>(i), kReadOrderText);
        SetCellText(kRegisterList, row, kAddressColumn, RegisterByteText(kImageRegisters[i]));
        SetCellText(kRegisterList, row, kValueColumn, RegisterByteText(m_ReadImage[i]));
    }
    ShowLamps();
    UpdateData(false);
    ShowReadImage();
    EndSpecialMode(m_Module, kRegwrightExchange);
}

void CRegwrightDlg::ShowLamps() {
    const std::uint8_t status = m_ReadImage[1];
    for (std::size_t j = 0; j < kLampCount; ++j) {
        const bool lit = (status & kStatusLampMasks[j]) != 0;
        SetPicture(kFirstLamp + static_cast<int>(j),
                   lit ? ui::LitLampPicture() : ui::UnlitLampPicture());
    }
}

void CRegwrightDlg::ShowReadImage() {
    UpdateData(true);
    tiltrix::ShowReadImage(m_ReadImage, m_Settings);
    UpdateData(false);
}

void CRegwrightDlg::ComposeWriteImage() {
    UpdateData(true);
    const std::uint8_t register14 =
        ReadRegister(m_Module, kRegwrightExchange, kRangeBandwidthRegister);
    // Throws on an empty hexadecimal field, which abandons the command before anything
    // is written.
    m_WriteImage = tiltrix::ComposeWriteImage(m_Settings, register14);
    UpdateData(false);
}

void CRegwrightDlg::OnWrite() {
    ComposeWriteImage();
    UpdateData(true);
    SetStatus(kWriting, kWritingText);
    Enable(kReadButton, false);
    WriteConfiguration();
    m_ReadImage.fill(0);
    Enable(kReadButton, true);

    Sleep(kBeforeCheck);
    SetStatus(kWriting, kWriteCompleteText);
    Sleep(kBeforeCheck);
    SetStatus(kWriting, kCheckingText);
    CheckConfiguration();

    Sleep(kCheckFinished);
    SetStatus(kReady, kCheckFinishedText);
    Sleep(kCheckFinished);
    SetStatus(kReady, kDeviceFoundText);
    EndSpecialMode(m_Module, kRegwrightExchange);
    UpdateData(false);
}

void CRegwrightDlg::WriteConfiguration() {
    if (m_Settings.m_nTarget == kTargetImage) {
        for (std::size_t i = kFirstConfigIndex; i < kImageRegisters.size(); ++i) {
            WriteRegister(m_Module, kRegwrightExchange, kImageRegisters[i], m_WriteImage[i]);
        }
    } else if (m_Settings.m_nTarget == kTargetEeprom) {
        WriteRegister(m_Module, kRegwrightExchange, kControlRegister, kControlEepromWriteEnable);
        Sleep(kBetweenEepromCells);
        for (std::size_t i = kFirstConfigIndex; i < kImageRegisters.size(); ++i) {
            WriteRegister(m_Module, kRegwrightExchange, EepromCellOf(kImageRegisters[i]),
                          m_WriteImage[i]);
            Sleep(kBetweenEepromCells);
        }
        WriteRegister(m_Module, kRegwrightExchange, kControlRegister, kControlSoftReset);
        Sleep(kAfterSoftReset);
    }
}

// Reads the working registers back, also after an EEPROM write, whose soft reset has loaded
// them from the cells just written.
void CRegwrightDlg::CheckConfiguration() {
    EnsureRegisterRows();
    for (std::size_t i = kFirstConfigIndex; i < kImageRegisters.size(); ++i) {
        const std::uint8_t value = ReadRegister(m_Module, kRegwrightExchange, kImageRegisters[i]);
        const int row = static_cast<int>(i);
        SetCellText(kRegisterList, row, kValueColumn, RegisterByteText(value));
        SetCellText(kRegisterList, row, kCheckColumn,
                    value == m_WriteImage[i] ? kCheckOkText : kCheckFaultText);
    }
}

// A write before any read finds the list empty; its rows are laid out first so that the
// check has somewhere to show its result.
void CRegwrightDlg::EnsureRegisterRows() {
    for (int row = RowCount(kRegisterList); row < static_cast<int>(kImageRegisters.size()); ++row) {
        InsertRow(kRegisterList, row, kReadOrderText);
        SetCellText(kRegisterList, row, kAddressColumn,
                    RegisterByteText(kImageRegisters[static_cast<std::size_t>(row)]));
    }
}

}  // namespace tiltrix::regwright
