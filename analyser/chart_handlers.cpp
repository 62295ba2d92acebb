// The chart: its drawing, the markers and the cursor.
#include "analyser/analyser_dlg.h"
#include "analyser/chart_view.h"

namespace tiltrix::analyser {
namespace {

// The cursor rule covers the plot and the labels right of it.
constexpr int kCursorLeft = 6;
constexpr int kCursorRight = 899;
constexpr int kCursorTop = 6;
constexpr int kCursorBottom = 649;

}  // namespace

// One state of the history for the whole frame: it is copied under the sampler's lock.
const QImage& CAnalyserDlg::DrawChart(qreal devicePixelRatio) {
    const sampling::SampleHistory history = m_Sampler.CopyHistory();
    const ChartInput input{history, m_Sampler.Group(), m_Sampler.Factor(), m_LeftMark, m_RightMark};
    m_ChartPainter.DrawChart(m_Canvas, input, devicePixelRatio);
    return m_Canvas;
}

// Markers are moved by each click and never hidden again, not even by Start.
void CAnalyserDlg::OnLButtonDown(int x, int y) {
    m_LeftMark = {x, y, true};
    RepaintChart();
}

void CAnalyserDlg::OnRButtonDown(int x, int y) {
    m_RightMark = {x, y, true};
    RepaintChart();
}

void CAnalyserDlg::OnMouseMove(int x, int y) {
    if (x < kCursorLeft || x > kCursorRight || !m_pChartView) return;
    const bool overPlot = y >= kCursorTop && y <= kCursorBottom;
    m_pChartView->setCursor(overPlot ? Qt::CrossCursor : Qt::ArrowCursor);
}

}  // namespace tiltrix::analyser
