/*
 * Builds the main window, routes its buttons and menu commands to their handlers, and keeps the
 * display in step with the module that is plugged in. Start-up and each device change take the
 * same path: ResetModuleState clears the module's data, FindAndShowModule searches, and a module
 * with its special-mode interface is read at once through OnRead. The user's settings live in
 * m_Settings and pass to and from the controls through DoDataExchange, while m_nStatus decides the
 * colour of the status line.
 */
#include "regwright/regwright_dlg.h"

#include "modulelink/discovery.h"
#include "platform/ui/cell_height_font.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/pictures.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_tables.h"
#include "regwright/regwright_texts.h"

namespace tiltrix::regwright {
namespace {

constexpr int kOrderColumnWidth = 50;
constexpr int kRegisterColumnWidth = 60;
constexpr int kValueColumnWidth = 50;
constexpr int kCheckColumnWidth = 50;
constexpr int kAxisFontCellHeight = 32;

}  // namespace

// The axis window's object exists from here on, but its window is made only by CreateModeless in
// OnInitDialog.
CRegwrightDlg::CRegwrightDlg(ui::DialogServices& services, QWidget* parent)
    : ui::Dialog(MainDialogSpec(), services, parent),
      m_hIcon(ui::ToolIcon(QStringLiteral("Regwright"))),
      m_AxisDlg(std::make_unique<CAchsenDlg>(services, this)) {
    OnCommand(kWriteButton, [this] { OnWrite(); });
    OnCommand(kReadButton, [this] { OnRead(); });
    OnCommand(kExitCommand, [this] { OnExit(); });
    OnCommand(kSaveCommand, [this] { OnSave(); });
    OnCommand(kOpenCommand, [this] { OnOpen(); });
    OnCommand(kSoftResetCommand, [this] { OnSoftReset(); });
    OnCommand(kSelftestCommand, [this] { OnSelftest(); });
    OnCommand(kAxisValuesCommand, [this] { OnAxisValues(); });
}

CRegwrightDlg::~CRegwrightDlg() = default;

// One list serves both directions: UpdateData(true) brings the controls into m_Settings,
// UpdateData(false) shows m_Settings in them. Code that changes m_Settings must therefore call
// UpdateData(false) before the next UpdateData(true), or the old control contents overwrite the
// change.
void CRegwrightDlg::DoDataExchange(ui::DataExchange& exchange) {
    exchange.Radio(kCounterLgFirstRadio, m_Settings.m_nCounterLG);
    exchange.Radio(kCounterHgFirstRadio, m_Settings.m_nCounterHG);
    exchange.Radio(kIntModeFirstRadio, m_Settings.m_nIntMode);
    exchange.Check(kEnableLgCheck, m_Settings.m_bEnableLG);
    exchange.Check(kEnableHgCheck, m_Settings.m_bEnableHG);
    exchange.Check(kEnableAdvIntCheck, m_Settings.m_bEnableAdvInt);
    exchange.Text(kByte12Edit, m_Settings.m_strByte12);
    exchange.Text(kByte13Edit, m_Settings.m_strByte13);
    exchange.Text(kLgDurEdit, m_Settings.m_strLGDur);
    exchange.Text(kLgThresEdit, m_Settings.m_strLGThres);
    exchange.Text(kHgDurEdit, m_Settings.m_strHGDur);
    exchange.Text(kHgThresEdit, m_Settings.m_strHGThres);
    exchange.Text(kAnyMotionThresEdit, m_Settings.m_strAnyMotionThres);
    exchange.ListIndex(kLgHystList, m_Settings.m_nLGHyst);
    exchange.ListIndex(kHgHystList, m_Settings.m_nHGHyst);
    exchange.ListIndex(kAnyMotionDurList, m_Settings.m_nAnyMotionDur);
    exchange.ListIndex(kTargetList, m_Settings.m_nTarget);
    exchange.ListIndex(kRangeList, m_Settings.m_nRange);
    exchange.ListIndex(kBandwidthList, m_Settings.m_nBandwidth);
}

bool CRegwrightDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    ReceiveDeviceChanges();
    setWindowIcon(m_hIcon);
    // The 67 by 28 dialog units are the size MainDialogSpec gives the logo control; change both
    // together.
    SetPicture(kLogoPictureId, ui::LogoPicture(DialogUnitsToPixels(0, 0, 67, 28).width(),
                                               DialogUnitsToPixels(0, 0, 67, 28).height()));

    // The positions 0 to 3 are fixed: the register sequences write the address, value and check
    // cells by columns 1, 2 and 3.
    InsertColumn(kRegisterList, 0, QStringLiteral("Order"), kOrderColumnWidth);
    InsertColumn(kRegisterList, 1, QStringLiteral("Register"), kRegisterColumnWidth);
    InsertColumn(kRegisterList, 2, QStringLiteral("Value"), kValueColumnWidth);
    InsertColumn(kRegisterList, 3, QStringLiteral("Check"), kCheckColumnWidth);

    ResetModuleState();

    m_Font = ui::CellHeightFont(QStringLiteral("Arial"), kAxisFontCellHeight);
    m_AxisDlg->CreateModeless();

    // The columns, the axis window and the menu must be in place before the search, because
    // FindAndShowModule may fill the list through OnRead and switches menu items.
    SetMenu(MainMenuSpec());
    FindAndShowModule();
    UpdateData(false);
    return true;
}

void CRegwrightDlg::OnDeviceChange() {
    EnableFunctionCommands(false);
    // The timer has to stop before the module is dropped, or a tick would go on sampling it.
    // Nothing here starts it again; OnAxisValues does.
    KillTimer(kAxisTimerId);
    ResetModuleState();
    FindAndShowModule();
}

// Shared by the start and every device change: look for the module, then read it when its
// special-mode interface is there, or show the cleared image.
void CRegwrightDlg::FindAndShowModule() {
    FindModule(services().hidHost, m_Module, kRegwrightDiscovery);
    ShowScanResult();
    if (m_Module.SpecialMode()) {
        EnableFunctionCommands(true);
        OnRead();
    } else {
        EnableFunctionCommands(false);
        ShowReadImage();
        ShowLamps();
    }
}

// Must run before every search, since ShowScanResult changes nothing when no module is found and
// so relies on the texts and disabled buttons set here. The settings and the write image are left
// alone.
void CRegwrightDlg::ResetModuleState() {
    SetStatus(kNoModule, kNoDeviceText);
    Enable(kWriteButton, false);
    Enable(kReadButton, false);
    SetText(kDeviceText, kNoDeviceDash);
    SetText(kSerialText, kNoDeviceDash);
    m_Module.Drop();
    m_ReadImage.fill(0);
    DeleteAllRows(kRegisterList);
}

void CRegwrightDlg::ShowScanResult() {
    if (!m_Module.m_bFound) return;
    Enable(kWriteButton, true);
    Enable(kReadButton, true);
    SetStatus(kReady, kDeviceFoundText);
    SetText(kDeviceText, QString::fromStdU16String(m_Module.m_strFamily));
    SetText(kSerialText, QString::fromStdU16String(m_Module.m_strSerial));
}

void CRegwrightDlg::EnableFunctionCommands(bool enabled) {
    for (int command : {kSelftestCommand, kSoftResetCommand, kAxisValuesCommand}) {
        EnableMenuItem(command, enabled);
    }
}

void CRegwrightDlg::SetStatus(int status, const QString& text) {
    // Set before the redraw, because ControlTextColor picks the colour from m_nStatus while the
    // text is painted.
    m_nStatus = status;
    SetText(kStatusText, text);
    Redraw(kStatusText);
}

std::optional<QColor> CRegwrightDlg::ControlTextColor(int controlId) const {
    if (controlId == kVersionText) return kVersionColour;
    if (controlId != kStatusText) return std::nullopt;
    switch (m_nStatus) {
        case kNoModule:
            return kNoModuleColour;
        case kWriting:
            return kWritingColour;
        default:
            return kReadyColour;
    }
}

void CRegwrightDlg::OnExit() {
    OnOK();
}

}  // namespace tiltrix::regwright
