// One programming run as the window shows it: the project into the EEPROM, a check, a log
// line.
#include "flashline/flashline_dlg.h"
#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/session_claim.h"
#include "platform/ui/ui_clock.h"
#include "sequences/program_and_check.h"

namespace tiltrix::flashline {
namespace {

constexpr std::chrono::milliseconds kAfterLogLine{1000};

}  // namespace

// A module that another program drives is not programmed, logged or counted: the run
// ends as after an unanswered exchange, and the next module plugged in is the next run.
void CFlashlineDlg::ProgramModule() {
    auto claim = ClaimModuleSession(m_Module, kProgramName, services().clock);
    if (claim.status == hid::SessionStatus::Busy) {
        ShowInUse(claim.holder);
        SetText(kWorkText, kWaitingForDeviceText);
        UpdateData(false);
        return;
    }
    sequences::ProgramResult result;
    if (claim.session.IsHeld()) {
        sequences::SequenceLink link{m_Module, kFlashlineExchange, services().clock, *this};
        result = sequences::ProgramAndCheck(link, m_ProjectValues);
    }
    claim.session.Release();

    hid::HidDevice* special = m_Module.SpecialMode();
    const std::u16string serial = special ? ReadSerialNumber(*special) : std::u16string();
    const QString line = kLogLineFormat.arg(QString::fromStdU16String(serial),
                                            result.Ok() ? kCheckOkText : kCheckFailText);
    InsertString(kLogList, 0, line);
    ++m_nProgrammed;
    if (!result.answered) {
        // The run ends here, without the pause a person watching a good run gets.
        ShowNoAnswer();
        SetText(kWorkText, kWaitingForDeviceText);
        UpdateData(false);
        return;
    }
    Sleep(kAfterLogLine);
    SetText(kWorkText, kWaitingForDeviceText);
    UpdateData(false);
}

void CFlashlineDlg::OnStep(sequences::SequenceStep step) {
    if (step == sequences::SequenceStep::Programming) {
        SetText(kWorkText, kProgrammingText);
    } else if (step == sequences::SequenceStep::Checking) {
        SetText(kWorkText, kCheckingText);
    } else {
        return;
    }
    SetPosition(kProgressBar, 0);
    // The next exchange may block; the new work text must be seen while it does.
    ui::RepaintVisibleWindows();
}

void CFlashlineDlg::OnProgress(std::size_t position) {
    SetPosition(kProgressBar, static_cast<int>(position));
}

void CFlashlineDlg::ShowNoAnswer() {
    m_bDeviceOk = 0;
    SetText(kStatusText, kNoAnswerText);
    Redraw(kStatusText);
    ui::RepaintVisibleWindows();
}

void CFlashlineDlg::ShowInUse(const std::optional<hid::SessionHolder>& holder) {
    m_bDeviceOk = 0;
    SetText(kStatusText, QString::fromStdString(ModuleInUseText(m_Module.m_strSerial, holder)));
    Redraw(kStatusText);
    ui::RepaintVisibleWindows();
}

}  // namespace tiltrix::flashline
