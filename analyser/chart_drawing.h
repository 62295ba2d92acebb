#pragma once

#include <QFont>
#include <QImage>
#include <QLine>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "sampling/sample_history.h"

class QPainter;

namespace tiltrix::analyser {

inline constexpr int kChartWidth = 925;
inline constexpr int kChartHeight = 650;
// Where the canvas lies in the window's client area, on both axes.
inline constexpr int kChartOffset = 5;
// x of the right axis; point i of the history is drawn at x = i + 1.
inline constexpr int kPlotRight = 875;
// y of the bottom axis and lower end of the grid lines.
inline constexpr int kPlotBottom = 625;
// A point of value v lies at zero line - v. X, Y, Z.
inline constexpr std::array<int, sampling::kAxisCount> kZeroLines{160, 320, 480};

// A mouse marker in client pixels of the window.
struct ChartMark {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool shown = false;
};

struct ChartInput {
    const sampling::SampleHistory& history;
    int group = 1;
    int factor = 4;
    ChartMark left;
    ChartMark right;
};

// Draws the chart into a canvas of kChartWidth x kChartHeight. Grid, labels, frame, axes
// and zero lines depend on the group size alone and are drawn once a group size; every
// frame starts from a copy of them and writes the curves' pixels straight into the canvas.
class ChartPainter {
public:
    ChartPainter();

    // At a device pixel ratio other than 1 the canvas has that many device pixels a chart
    // pixel, so that lines and texts are drawn at the screen's own resolution.
    void DrawChart(QImage& canvas, const ChartInput& input, qreal devicePixelRatio = 1.0);
    // The same chart drawn step by step with one line call a curve segment: the baseline
    // the benchmark measures DrawChart against, and what it must look like.
    void DrawChartSegmentBySegment(QImage& canvas, const ChartInput& input);

    // The canvas as it starts: white, the size of the chart.
    static QImage NewCanvas(qreal devicePixelRatio = 1.0);

    const QFont& gridFont() const { return m_GridFont; }
    const QFont& markerFont() const { return m_MarkerFont; }
    const QFont& letterFont() const { return m_LetterFont; }

private:
    void DrawBackground(QPainter& painter, int group) const;
    // The segments it left to the painter.
    std::vector<QLine> DrawCurvesAsColumns(QImage& canvas,
                                           const sampling::SampleHistory& history) const;
    void DrawCurvesAsSegments(QPainter& painter, const sampling::SampleHistory& history) const;
    void DrawForeground(QPainter& painter, const ChartInput& input) const;

    QFont m_GridFont;
    QFont m_MarkerFont;
    QFont m_LetterFont;
    QImage m_Background;
    int m_nBackgroundGroup = 0;
    qreal m_BackgroundRatio = 1.0;
};

}  // namespace tiltrix::analyser
