/*
 * Runs the main window: it looks for a module, shows what was found and hands over to
 * ProgramModule once the start button is checked, a module is open and a project is loaded. The
 * watch timer tests those conditions on its ticks, while a device change drops the module and
 * searches afresh. Both paths reset the texts through ShowNoModule before DiscoverModule, which
 * fills in device and status on success.
 */
#include "flashline/flashline_dlg.h"

#include "flashline/about_dlg.h"
#include "flashline/flashline_tables.h"
#include "modulelink/discovery.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/pictures.h"

namespace tiltrix::flashline {

CFlashlineDlg::CFlashlineDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(MainDialogSpec(), services, parent),
      m_hIcon(ui::ToolIcon(QStringLiteral("Flashline"))) {
    OnCommand(kLoadProjectCommand, [this] { OnLoadProject(); });
    OnCommand(kStartStopButton, [this] { OnStartStop(); });
    OnCommand(kExitCommand, [this] { OnExit(); });
    OnCommand(kAboutCommand, [this] { OnAbout(); });
}

void CFlashlineDlg::DoDataExchange(ui::DataExchange& exchange) {
    exchange.Integer(kCountText, m_nProgrammed);
    exchange.Check(kStartStopButton, m_bStart);
}

bool CFlashlineDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    ReceiveDeviceChanges();
    SetMenu(MainMenuSpec());
    AddSystemMenuItem(0, QString());
    AddSystemMenuItem(kAboutCommand, kAboutMenuText);
    setWindowIcon(m_hIcon);

    // The no-device texts go in first because DiscoverModule replaces the device and status texts
    // only on success.
    SetText(kDeviceText, kNoDeviceDash);
    SetText(kStatusText, kNoDeviceText);
    SetText(kSerialText, kNoDeviceDash);
    SetText(kProjectText, kNoDeviceDash);
    SetText(kWorkText, kWaitingForProjectText);
    SetText(kCountText, QStringLiteral("0"));
    DiscoverModule();
    SetTimer(kWatchTimerId, kWatchPeriod);
    SetRange(kProgressBar, 0, kProgressLast);
    SetPosition(kProgressBar, 0);
    return true;
}

void CFlashlineDlg::ShowNoModule() {
    SetText(kWorkText, kWaitingForDeviceText);
    SetText(kStatusText, kNoDeviceText);
    SetText(kDeviceText, kNoDeviceDash);
    SetText(kSerialText, kNoDeviceDash);
}

// Found or not, the serial shows what slot 1 says, so it is empty after a scan that found
// nothing.
void CFlashlineDlg::DiscoverModule() {
    if (FindModule(services().hidHost, m_Module, kFlashlineDiscovery)) {
        SetText(kDeviceText, QString::fromStdU16String(m_Module.m_strFamily));
        SetText(kStatusText, kDeviceFoundText);
        m_bDeviceOk = 1;
    }
    SetText(kSerialText, QString::fromStdU16String(m_Module.m_strSerial));
    // The colour depends on m_bDeviceOk, so the status is redrawn even if its text stays the same.
    Redraw(kStatusText);
}

void CFlashlineDlg::OnTimer(int /*timerId*/) {
    if (m_bStart != 1) return;
    if (!m_Module.Joystick() && !m_Module.SpecialMode()) {
        ShowNoModule();
        DiscoverModule();
        return;
    }
    m_bDeviceOk = 1;
    Redraw(kStatusText);
    if (m_bProjectLoaded == 1) {
        // Stopped first, so that later ticks don't program the same module again; OnDeviceChange
        // restarts the timer.
        KillTimer(kWatchTimerId);
        ProgramModule();
    }
}

void CFlashlineDlg::OnDeviceChange() {
    // Whatever device caused the notice, the module is given up first; one still present is found
    // again by the search below.
    m_Module.Drop();
    m_bDeviceOk = 0;
    ShowNoModule();
    DiscoverModule();
    if (m_bStart == 1) SetTimer(kWatchTimerId, kWatchPeriod);
}

std::optional<QColor> CFlashlineDlg::ControlTextColor(int controlId) const {
    if (controlId != kStatusText) return std::nullopt;
    return m_bDeviceOk == 1 ? kDeviceOkColour : kNoDeviceColour;
}

void CFlashlineDlg::OnStartStop() {
    // Brings m_bStart up to date with the button, since the caption and OnTimer go by it.
    UpdateData(true);
    SetText(kStartStopButton, m_bStart == 1 ? kStopText : kStartText);
}

void CFlashlineDlg::OnExit() {
    OnOK();
}

void CFlashlineDlg::OnAbout() {
    CAboutDlg about(services(), this);
    about.DoModal();
}

}  // namespace tiltrix::flashline
