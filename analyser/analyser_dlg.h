#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <string>

#include "analyser/chart_drawing.h"
#include "modulelink/discovery.h"
#include "modulelink/module_device.h"
#include "platform/ui/dialog.h"
#include "sampling/sampler.h"

namespace tiltrix::analyser {

class ChartView;

// The data logger: a chosen module sampled every 8 ms on a thread of its own, its readings
// grouped into a running three-axis chart with two mouse markers and, while recording,
// written one by one to a log file.
class CAnalyserDlg : public ui::Dialog, private sampling::SamplingObserver {
public:
    // Exit, and a new log file under the name of one still being written, give a disk that
    // stalls this long to take the last lines of the log.
    static constexpr Clock::Duration kLogFinishLimit = std::chrono::seconds(3);

    // `tickWaiter` paces the sampling thread: the monotonic clock's in the program, the
    // test clock's in tests.
    CAnalyserDlg(ui::DialogServices& services, sampling::TickWaiter& tickWaiter,
                 QWidget* parent = nullptr);
    ~CAnalyserDlg() override;

    bool OnInitDialog() override;
    void OnDeviceChange() override;
    void OnCancel() override;

    void OnStart();
    void OnStop();
    void OnExit();
    void OnCbnSelchangeDevice();
    void OnDeltaposTimer(int position);
    void OnDeltaposFactor(int position);
    void OnRecord();
    void OnCreateFile();
    void OnRecordStart();
    void OnRecordStop();
    void OnCloseFile();
    void OnLButtonDown(int x, int y);
    void OnRButtonDown(int x, int y);
    // The cursor over the chart: a cross over the plot, the arrow beside it.
    void OnMouseMove(int x, int y);

    // Draws the chart afresh into the canvas and returns it, at the given number of device
    // pixels a pixel.
    const QImage& DrawChart(qreal devicePixelRatio = 1.0);

    sampling::Sampler& sampler() { return m_Sampler; }
    const std::u16string& chosenSerial() const { return m_strSerial; }
    const ChartMark& leftMark() const { return m_LeftMark; }
    const ChartMark& rightMark() const { return m_RightMark; }
    ChartView* chartView() const { return m_pChartView; }

private:
    // Sampling thread: each notice is handed to the window's thread.
    void OnPointAdded() override;
    void OnDeliveryChanged(bool delivering) override;
    void OnLogWriteFailed(const std::filesystem::path& path, const std::string& reason) override;
    void OnClosedLogWriteFailed(const std::filesystem::path& path,
                                const std::string& reason) override;
    void SayUnwrittenLogLines();

    void FillDeviceList();
    void ReopenChosenModule();
    void ShowDelivery(bool delivering);
    void ShowSampling(bool sampling);
    void RepaintChart();
    // Creates the chosen log file; says why when it cannot be created. `closedOne`: the
    // command closed a file that was open.
    bool CreateLogFile(const QString& path, bool closedOne);
    void ShowRecordingTicks();
    // Shows the chosen module in the list when it is there, and forgets it when not.
    void SelectChosenModule();
    std::optional<QString> AskLogFile();
    void EndSampling();

    QIcon m_hIcon;
    QImage m_Canvas;
    ChartPainter m_ChartPainter;
    ChartView* m_pChartView = nullptr;
    ChartMark m_LeftMark;
    ChartMark m_RightMark;
    SerialList m_strSerials;
    // The module chosen in the list, and the one a run samples: a run picks its module up
    // again when it comes back, whatever the list shows meanwhile.
    std::u16string m_strSerial;
    std::u16string m_strSampledSerial;
    QPixmap m_hRecordIcon;
    QPixmap m_hStopIcon;
    QPixmap m_hStartIcon;
    // History, group, factor, recording flags and log file, under the sampler's lock.
    sampling::Sampler m_Sampler;
    std::atomic<bool> m_bRepaintPending{false};
};

}  // namespace tiltrix::analyser
