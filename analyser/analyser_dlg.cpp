#include "analyser/analyser_dlg.h"

#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

#include "analyser/analyser_ids.h"
#include "analyser/analyser_tables.h"
#include "analyser/analyser_texts.h"
#include "analyser/button_icons.h"
#include "analyser/chart_view.h"
#include "platform/ui/pictures.h"

namespace tiltrix::analyser {
namespace {

// The up-down shows arrows only; its number stands in the edit beside it.
QSpinBox* ArrowsOnly(QWidget* control) {
    auto* spin = qobject_cast<QSpinBox*>(control);
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setVisible(false);
    return spin;
}

}  // namespace

CAnalyserDlg::CAnalyserDlg(ui::DialogServices& services, sampling::TickWaiter& tickWaiter,
                           QWidget* parent)
    : ui::Dialog(MainDialogSpec(), services, parent),
      m_hIcon(ui::ToolIcon(kToolName)),
      m_Canvas(ChartPainter::NewCanvas()),
      m_Sampler(services.clock, tickWaiter) {
    m_Sampler.SetObserver(this);
    // A disk that stalls must not stop the chart or Stop.
    m_Sampler.WriteLogOnItsOwnThread();
    OnCommand(kStartButton, [this] { OnStart(); });
    OnCommand(kStopButton, [this] { OnStop(); });
    OnCommand(kRecordButton, [this] { OnRecord(); });
    OnCommand(kExitCommand, [this] { OnExit(); });
    OnCommand(kCreateFileCommand, [this] { OnCreateFile(); });
    OnCommand(kRecordStartCommand, [this] { OnRecordStart(); });
    OnCommand(kRecordStopCommand, [this] { OnRecordStop(); });
    OnCommand(kCloseFileCommand, [this] { OnCloseFile(); });
    OnSelectionChange(kDeviceCombo, [this] { OnCbnSelchangeDevice(); });
}

// The thread ends before anything it reports to goes away.
CAnalyserDlg::~CAnalyserDlg() {
    m_Sampler.Stop();
    m_Sampler.CloseLogFile();
}

bool CAnalyserDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    SetMenu(MainMenuSpec());
    m_Sampler.ClearHistory();

    m_Sampler.SetGroup(sampling::kStartGroup);
    SetRange(kTimerSpin, sampling::kMinGroup, sampling::kMaxGroup);
    SetPosition(kTimerSpin, sampling::kStartGroup);
    SetText(kTimerEdit, QString::asprintf(kNumberFormat,
                                          sampling::kStartGroup *
                                              static_cast<int>(sampling::kSamplePeriodMs.count())));
    m_Sampler.SetFactor(sampling::kStartFactor);
    SetRange(kFactorSpin, sampling::kMinFactor, sampling::kMaxFactor);
    SetPosition(kFactorSpin, sampling::kStartFactor);
    SetText(kFactorEdit, QString::asprintf(kNumberFormat, sampling::kStartFactor));
    QObject::connect(ArrowsOnly(Control(kTimerSpin)), &QSpinBox::valueChanged, this,
                     [this](int position) { OnDeltaposTimer(position); });
    QObject::connect(ArrowsOnly(Control(kFactorSpin)), &QSpinBox::valueChanged, this,
                     [this](int position) { OnDeltaposFactor(position); });

    // The dialog layer leaves edits left-aligned whatever their style.
    for (int edit : {kTimerEdit, kFactorEdit}) {
        qobject_cast<QLineEdit*>(Control(edit))->setAlignment(Qt::AlignCenter);
    }

    ReceiveDeviceChanges();
    FillDeviceList();
    m_Sampler.SetFlags({});

    m_hRecordIcon = RecordIcon();
    m_hStopIcon = StopIcon();
    m_hStartIcon = StartIcon();
    SetPicture(kRecordButton, m_hRecordIcon);
    SetPicture(kStopButton, m_hStopIcon);
    SetPicture(kStartButton, m_hStartIcon);
    const QRect logo = DialogUnitsToPixels(0, 0, 67, 28);
    SetPicture(kLogoPicture, ui::LogoPicture(logo.width(), logo.height()));

    // The canvas's view lies behind the controls of the bottom row.
    m_pChartView = new ChartView(*this, Control(kStartButton)->parentWidget());
    return true;
}

// Every slot is emptied and shown: next to keyboards, mice and headsets a module's first
// interface often lies past the fifteenth position.
void CAnalyserDlg::FillDeviceList() {
    m_strSerials.clear();
    ListModuleSerials(services().hidHost, m_strSerials);
    for (const auto& serial : m_strSerials) {
        if (!serial.empty()) AddString(kDeviceCombo, QString::fromStdU16String(serial));
    }
}

// Sampling goes on through a notice; a module that stopped delivering is looked for again.
void CAnalyserDlg::OnDeviceChange() {
    ResetContent(kDeviceCombo);
    FillDeviceList();
    SelectChosenModule();
    if (m_Sampler.IsRunning() && !m_Sampler.Delivering()) ReopenChosenModule();
}

// Start and Record act on the module the list shows, never on one it no longer lists. While
// sampling, the sampled module is the choice, shown again when it comes back.
void CAnalyserDlg::SelectChosenModule() {
    const std::u16string wanted = m_Sampler.IsRunning() ? m_strSampledSerial : m_strSerial;
    const QString text = QString::fromStdU16String(wanted);
    int index = -1;
    for (int entry = 0; !wanted.empty() && entry < ItemCount(kDeviceCombo); ++entry) {
        if (ItemText(kDeviceCombo, entry) == text) index = entry;
    }
    m_strSerial = index < 0 ? std::u16string() : wanted;
    SetCurSel(kDeviceCombo, index);
}

// The chosen module, found again by its serial, is read from its new handles without a new
// Start. Tried at each notice while it delivers nothing, and when it stops delivering: a
// module pulled and put back before its handle was read again gives no later notice.
void CAnalyserDlg::ReopenChosenModule() {
    ModuleDevice reopened;
    if (OpenModuleBySerial(services().hidHost, m_strSampledSerial, reopened)) {
        m_Sampler.HandOver(std::move(reopened));
    }
}

void CAnalyserDlg::OnCbnSelchangeDevice() {
    const int selected = CurSel(kDeviceCombo);
    if (selected < 0) return;
    m_strSerial = ItemText(kDeviceCombo, selected).toStdU16String();
}

void CAnalyserDlg::OnStart() {
    if (m_strSerial.empty()) return;
    m_strSampledSerial = m_strSerial;
    ModuleDevice module;
    OpenModuleBySerial(services().hidHost, m_strSampledSerial, module);
    m_Sampler.HandOver(std::move(module));
    ShowSampling(true);
    m_Sampler.Start();
    // The cleared chart is shown even when the module brings no reading to redraw it.
    RepaintChart();
}

void CAnalyserDlg::OnStop() {
    m_Sampler.Stop();
    ShowSampling(false);
    // The log file stays open until Close File, a new file, Exit or the window's end.
    m_Sampler.SetFlags({});
    ShowRecordingTicks();
}

// Buttons, menu items and the controls that must not change while sampling runs.
void CAnalyserDlg::ShowSampling(bool sampling) {
    for (int command :
         {kCreateFileCommand, kRecordStopCommand, kRecordStartCommand, kCloseFileCommand}) {
        EnableMenuItem(command, !sampling);
    }
    Enable(kDeviceCombo, !sampling);
    Enable(kTimerSpin, !sampling);
    Enable(kStartButton, !sampling);
    Enable(kStopButton, sampling);
    Enable(kRecordButton, !sampling);
    if (!sampling) ShowDelivery(true);
}

void CAnalyserDlg::OnDeltaposTimer(int position) {
    const int group = std::clamp(position, sampling::kMinGroup, sampling::kMaxGroup);
    m_Sampler.SetGroup(group);
    SetText(kTimerEdit,
            QString::asprintf(kNumberFormat,
                              group * static_cast<int>(sampling::kSamplePeriodMs.count())));
    RepaintChart();
}

void CAnalyserDlg::OnDeltaposFactor(int position) {
    const int factor = std::clamp(position, sampling::kMinFactor, sampling::kMaxFactor);
    m_Sampler.SetFactor(factor);
    SetText(kFactorEdit, QString::asprintf(kNumberFormat, factor));
    RepaintChart();
}

void CAnalyserDlg::EndSampling() {
    m_Sampler.Stop();
    m_Sampler.CloseLogFile();
}

void CAnalyserDlg::OnExit() {
    EndSampling();
    SayUnwrittenLogLines();
    OnOK();
}

// The close box and Escape come here: the thread ends before the log file is closed.
void CAnalyserDlg::OnCancel() {
    EndSampling();
    SayUnwrittenLogLines();
    ui::Dialog::OnCancel();
}

void CAnalyserDlg::OnPointAdded() {
    if (m_bRepaintPending.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bRepaintPending.store(false);
            RepaintChart();
        },
        Qt::QueuedConnection);
}

void CAnalyserDlg::OnDeliveryChanged(bool delivering) {
    QMetaObject::invokeMethod(
        this,
        [this, delivering] {
            if (!m_Sampler.IsRunning()) return;
            ShowDelivery(delivering);
            if (!delivering) ReopenChosenModule();
        },
        Qt::QueuedConnection);
}

void CAnalyserDlg::ShowDelivery(bool delivering) {
    setWindowTitle(delivering
                       ? kCaption
                       : kNoReadingsCaption.arg(QString::fromStdU16String(m_strSampledSerial)));
}

void CAnalyserDlg::RepaintChart() {
    if (m_pChartView) m_pChartView->update();
}

}  // namespace tiltrix::analyser
