// Read and write/verify: the two main register sequences of the programmer, as the window
// shows them.
#include "platform/ui/pictures.h"
#include "platform/ui/ui_clock.h"
#include "regmodel/config_registers.h"
#include "regmodel/register_conversion.h"
#include "regmodel/register_settings.h"
#include "regwright/regwright_dlg.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "sequences/read_image.h"
#include "sequences/write_and_check.h"

namespace tiltrix::regwright {
namespace {

constexpr int kAddressColumn = 1;
constexpr int kValueColumn = 2;
constexpr int kCheckColumn = 3;

QString RegisterByteText(std::uint8_t value) {
    return QString::asprintf("0x%.2X", value);
}

}  // namespace

sequences::SequenceLink CRegwrightDlg::Link() {
    return {m_Module, kRegwrightExchange, services().clock, *this};
}

// A reading not got changes nothing: the list, the lamps and the settings keep what the
// last good reading showed.
bool CRegwrightDlg::ReadRegisterImage() {
    auto link = Link();
    const auto image = sequences::ReadImage(link);
    if (!image) return false;
    m_ReadImage = *image;
    UpdateData(false);
    return true;
}

void CRegwrightDlg::OnRead() {
    UpdateData(true);
    const auto session = TakeModule();
    if (!session) return;
    if (!ReadRegisterImage()) {
        ShowNoAnswer();
        return;
    }
    DeleteAllRows(kRegisterList);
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
    const std::uint8_t status = m_ReadImage[kStatusImageIndex];
    for (std::size_t j = 0; j < kLampCount; ++j) {
        const bool lit = (status & kStatusBitMasks[j]) != 0;
        SetPicture(kFirstLamp + static_cast<int>(j),
                   lit ? ui::LitLampPicture() : ui::UnlitLampPicture());
    }
}

void CRegwrightDlg::ShowReadImage() {
    UpdateData(true);
    tiltrix::ShowReadImage(m_ReadImage, m_Settings);
    UpdateData(false);
}

bool CRegwrightDlg::ComposeWriteImage() {
    UpdateData(true);
    auto link = Link();
    // Throws on an empty hexadecimal field, which abandons the command before anything
    // is written.
    const auto composed = sequences::ComposeWriteImageFromModule(link, m_Settings);
    if (!composed) {
        ShowNoAnswer();
        return false;
    }
    m_WriteImage = *composed;
    UpdateData(false);
    return true;
}

void CRegwrightDlg::OnWrite() {
    const auto session = TakeModule();
    if (!session) return;
    if (!ComposeWriteImage()) return;
    UpdateData(true);
    auto link = Link();
    const auto result = sequences::WriteAndCheck(link, m_WriteImage, m_Settings.m_nTarget);
    if (!result.answered) {
        ClearUncheckedRows(kFirstConfigIndex + result.checked);
        Enable(kReadButton, true);
        ShowNoAnswer();
        return;
    }
    UpdateData(false);
}

void CRegwrightDlg::OnStep(sequences::SequenceStep step) {
    using sequences::SequenceStep;
    switch (step) {
        case SequenceStep::Writing:
            SetStatus(kWriting, kWritingText);
            Enable(kReadButton, false);
            break;
        case SequenceStep::Written:
            m_ReadImage.fill(0);
            Enable(kReadButton, true);
            break;
        case SequenceStep::WriteComplete:
            SetStatus(kWriting, kWriteCompleteText);
            break;
        case SequenceStep::Checking:
            SetStatus(kWriting, kCheckingText);
            EnsureRegisterRows();
            break;
        case SequenceStep::CheckFinished:
            SetStatus(kReady, kCheckFinishedText);
            break;
        case SequenceStep::Finished:
            SetStatus(kReady, kDeviceFoundText);
            break;
        case SequenceStep::Programming:
            break;
    }
    // The next exchange may block; what the step says must be seen while it does.
    ui::RepaintVisibleWindows();
}

void CRegwrightDlg::OnRegisterChecked(std::size_t imageIndex, std::uint8_t value, bool matches) {
    const int row = static_cast<int>(imageIndex);
    SetCellText(kRegisterList, row, kValueColumn, RegisterByteText(value));
    SetCellText(kRegisterList, row, kCheckColumn, matches ? kCheckOkText : kCheckFaultText);
}

// A check that stopped leaves no verdict of an earlier Write beside the rows it did not
// reach.
void CRegwrightDlg::ClearUncheckedRows(std::size_t firstUnchecked) {
    for (int row = static_cast<int>(firstUnchecked); row < RowCount(kRegisterList); ++row) {
        SetCellText(kRegisterList, row, kCheckColumn, QString());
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

void CRegwrightDlg::ShowNoAnswer() {
    SetStatus(kNoModule, kNoAnswerText);
    ui::RepaintVisibleWindows();
}

std::optional<ModuleSession> CRegwrightDlg::TakeModule() {
    auto claim = ClaimModuleSession(m_Module, kProgramName, services().clock);
    switch (claim.status) {
        case hid::SessionStatus::Held:
            return std::move(claim.session);
        case hid::SessionStatus::Busy:
            ShowInUse(claim.holder);
            break;
        case hid::SessionStatus::Failed:
            ShowNoAnswer();
            break;
    }
    return std::nullopt;
}

void CRegwrightDlg::ShowInUse(const std::optional<hid::SessionHolder>& holder) {
    SetStatus(kNoModule, QString::fromStdString(ModuleInUseText(m_Module.m_strSerial, holder)));
    ui::RepaintVisibleWindows();
}

}  // namespace tiltrix::regwright
