#include "inclino/inclino_dlg.h"

#include "inclino/inclino_ids.h"
#include "inclino/inclino_tables.h"
#include "inclino/inclino_texts.h"
#include "inclino/orientation_pictures.h"
#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "platform/ui/cell_height_font.h"
#include "platform/ui/pictures.h"

namespace tiltrix::inclino {

CInclinoDlg::CInclinoDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(MainDialogSpec(), services, parent),
      m_hIcon(ui::ToolIcon(kToolName)),
      m_FaceUpPicture(FaceUpPicture()),
      m_FaceDownPicture(FaceDownPicture()),
      m_Limits(services, this) {
    OnCommand(ui::kIdCancel, [this] { OnClose(); });
    OnCommand(kExitCommand, [this] { OnExit(); });
    OnCommand(kLimitsCommand, [this] { OnLimits(); });
    OnCommand(kSaveConfigCommand, [this] { OnSaveConfig(); });
    OnCommand(kLoadConfigCommand, [this] { OnLoadConfig(); });
}

CInclinoDlg::~CInclinoDlg() = default;

bool CInclinoDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    SetMenu(MainMenuSpec());
    SetPicture(kLogoPicture, ui::LogoPicture(kLogoWidth, kLogoHeight));
    SetPicture(kOrientationPicture, m_FaceUpPicture);

    m_Font = ui::CellHeightFont(kReadingFontFace, kReadingFontCellHeight);
    for (int control : {kXCountText, kYCountText, kZCountText, kXAngleText, kYAngleText, kXLabel,
                        kYLabel, kZLabel}) {
        SetControlFont(control, m_Font);
    }

    ReceiveDeviceChanges();
    ShowNoModule();
    FindAndShowModule();
    return true;
}

// The value texts keep what they show: only the device lines tell that the module went.
void CInclinoDlg::OnDeviceChange() {
    KillTimer(kTiltTimerId);
    m_Session = ModuleSession();
    m_Module.Drop();
    ShowNoModule();
    FindAndShowModule();
}

void CInclinoDlg::ShowNoModule() {
    m_Module.m_bFound = false;
    SetText(kDeviceText, kNoDeviceText);
    SetText(kSerialText, kNoSerialText);
    Redraw(kDeviceText);
}

// With several modules attached, the one whose two interfaces come first is taken, and
// its family and serial are the ones shown.
void CInclinoDlg::FindAndShowModule() {
    m_LastUnansweredTick.reset();
    if (!FindModule(services().hidHost, m_Module, kInclinoDiscovery)) return;
    SetText(kDeviceText, QString::fromStdU16String(m_Module.m_strFamily));
    SetText(kSerialText, QString::fromStdU16String(m_Module.m_strSerial));
    Redraw(kDeviceText);
    HoldModule(kModuleSessionWait, true);
    SetTimer(kTiltTimerId, kTiltPeriod);
}

// A module in use is found and shown, but not read until its session is got at a tick.
bool CInclinoDlg::HoldModule(std::chrono::milliseconds wait, bool tellInUse) {
    if (m_Session.IsHeld()) return true;
    auto claim = ClaimModuleSession(m_Module, kProgramName, services().clock, wait);
    m_Session = std::move(claim.session);
    if (claim.status == hid::SessionStatus::Busy && tellInUse) {
        MessageBox(QString::fromStdString(ModuleInUseText(m_Module.m_strSerial, claim.holder)),
                   kCaption, ui::MessageButtons::Ok, ui::MessageIcon::Warning);
    }
    return m_Session.IsHeld();
}

std::optional<QColor> CInclinoDlg::ControlTextColor(int controlId) const {
    if (controlId != kDeviceText) return std::nullopt;
    return m_Module.m_bFound ? kDeviceFoundColour : kNoDeviceColour;
}

// The end report's answer is not read in this tool's form; letting the session go waits
// for it (one answer time limit at most), so that the next program does not take it.
void CInclinoDlg::EndModuleSession() {
    KillTimer(kTiltTimerId);
    if (m_Module.m_bFound && m_Session.IsHeld()) {
        EndSpecialMode(m_Module, kInclinoExchange);
        if (hid::HidDevice* special = m_Module.SpecialMode()) special->CancelPendingRead();
    }
    m_Session = ModuleSession();
    m_Module.Drop();
}

// The close box and Escape.
void CInclinoDlg::OnClose() {
    EndModuleSession();
    OnCancel();
}

void CInclinoDlg::OnExit() {
    EndModuleSession();
    OnOK();
}

}  // namespace tiltrix::inclino
