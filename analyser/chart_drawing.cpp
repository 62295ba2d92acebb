#include "analyser/chart_drawing.h"

#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ui/cell_height_font.h"

namespace tiltrix::analyser {
namespace {

const QString kFontFace = QStringLiteral("Arial");
constexpr int kGridCellHeight = 10;
constexpr int kMarkerCellHeight = 16;
constexpr int kLetterCellHeight = 24;

const QColor kBackground(255, 255, 255);
const QColor kGridColour(192, 192, 192);
const QColor kLineColour(0, 0, 0);
const QColor kCurveColour(192, 0, 0);
const QColor kLeftMarkColour(0, 0, 255);
const QColor kRightMarkColour(0, 200, 0);

// One full grid period: 125 points, a second at one reading a point.
constexpr int kGridPeriod = 125;
constexpr int kGridLabelOffset = 5;
constexpr int kSecLabelX[] = {880, 885, 885};
constexpr int kLetterX = 900;
constexpr int kDataTextY[] = {50, 250, 450};
constexpr int kRightDataTextY[] = {75, 275, 475};
constexpr int kRangeTextY = 90;
constexpr int kMarkTextOffset = 5;
constexpr int kMillisecondsPerReading = 8;

const QString kSecText = QStringLiteral("Sec");
const QString kAxisLetters[] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};

// Black on an opaque white box, anchored at its top left corner.
void WriteText(QPainter& painter, const QFont& font, int x, int y, const QString& text) {
    const QFontMetrics metrics(font);
    painter.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), kBackground);
    painter.setFont(font);
    const QPen pen = painter.pen();
    painter.setPen(kLineColour);
    painter.drawText(x, y + metrics.ascent(), text);
    painter.setPen(pen);
}

void DrawZeroLines(QPainter& painter) {
    painter.setPen(QPen(kLineColour, 0));
    for (int zero : kZeroLines) painter.drawLine(0, zero, kPlotRight, zero);
}

bool MarkIsDrawn(const ChartMark& mark) {
    return mark.shown && mark.x >= kChartOffset && mark.x < kPlotRight && mark.y > 0 &&
           mark.y < kPlotBottom;
}

// The point drawn in canvas column x: point i lies at x = i + 1, and the curve starts on
// the zero line at x = 0.
int PointInColumn(const sampling::AxisHistory& history, int x) {
    return x < 1 ? 0 : history[static_cast<std::size_t>(x - 1)];
}

// A marker: its line under the mouse, a line at each axis's value on it and the values.
void DrawMark(QPainter& painter, const QFont& font, const ChartInput& input, const ChartMark& mark,
              const QColor& colour, const int (&textY)[3]) {
    const int column = mark.x - kChartOffset;
    painter.setPen(QPen(colour, 0));
    painter.drawLine(column, 0, column, kChartHeight);
    for (std::size_t axis = 0; axis < sampling::kAxisCount; ++axis) {
        const int y = kZeroLines[axis] - PointInColumn(input.history.axes[axis], column);
        painter.drawLine(0, y, kPlotRight, y);
    }
    for (std::size_t axis = 0; axis < sampling::kAxisCount; ++axis) {
        const int value = PointInColumn(input.history.axes[axis], column) * input.factor;
        WriteText(painter, font, mark.x + kMarkTextOffset, textY[axis],
                  QString::asprintf("Data: %d", value));
    }
}

}  // namespace

ChartPainter::ChartPainter()
    : m_GridFont(ui::CellHeightFont(kFontFace, kGridCellHeight, QFont::Bold)),
      m_MarkerFont(ui::CellHeightFont(kFontFace, kMarkerCellHeight, QFont::Bold)),
      m_LetterFont(ui::CellHeightFont(kFontFace, kLetterCellHeight, QFont::Bold)) {}

QImage ChartPainter::NewCanvas(qreal devicePixelRatio) {
    QImage canvas(qRound(kChartWidth * devicePixelRatio), qRound(kChartHeight * devicePixelRatio),
                  QImage::Format_RGB32);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(kBackground);
    return canvas;
}

// Fill, grid with its second labels, "Sec", frame, axes and zero lines.
void ChartPainter::DrawBackground(QPainter& painter, int group) const {
    painter.fillRect(0, 0, kChartWidth, kChartHeight, kBackground);
    painter.setPen(QPen(kGridColour, 0));
    const int spacing = kGridPeriod / group;
    for (int x = kPlotRight, label = 0; x >= 0; x -= spacing, ++label) {
        painter.drawLine(x, 0, x, kPlotBottom);
        if (label == 0) continue;
        for (int zero : kZeroLines) {
            WriteText(painter, m_GridFont, x + kGridLabelOffset, zero, QString::number(label));
        }
    }
    for (std::size_t axis = 0; axis < sampling::kAxisCount; ++axis) {
        WriteText(painter, m_GridFont, kSecLabelX[axis], kZeroLines[axis], kSecText);
    }
    painter.setPen(QPen(kLineColour, 0));
    painter.drawRect(0, 0, kChartWidth - 1, kChartHeight - 1);
    painter.drawLine(kPlotRight, 0, kPlotRight, kPlotBottom);
    painter.drawLine(0, kPlotBottom, kPlotRight, kPlotBottom);
    DrawZeroLines(painter);
}

namespace {

// Whether the painter's one-pixel line from (x, a) down to (x + 1, a + rows) ends in column
// x + 1. It steps such lines a row at a time in 16.16 fixed point from half a row in; the
// step, rounded down, falls short of the next column in the last row of some long lines,
// which then end in column x. Lines going up always end in column x + 1.
bool DownwardLineEndsInNextColumn(int rows) {
    constexpr long kOne = 1L << 16;
    const long step = kOne / rows;
    return step * (2L * rows + 1) >= 2 * kOne;
}

}  // namespace

// Point i at x = i + 1, starting from the zero line at x = 0. Each segment spans two pixel
// columns: the painter's line from (x, a) to (x + 1, b) sets column x from a up to b, b
// itself left out (a alone when they are equal), and pixel b in column x + 1 (but see
// DownwardLineEndsInNextColumn). The same pixels are written here straight into the
// canvas. A segment that leaves the canvas is clipped by the painter with its own rounding:
// those few are handed back, for the painter to draw.
std::vector<QLine> ChartPainter::DrawCurvesAsColumns(QImage& canvas,
                                                     const sampling::SampleHistory& history) const {
    std::vector<QLine> leaving;
    const QRgb colour = kCurveColour.rgb();
    const auto stride = static_cast<std::size_t>(canvas.bytesPerLine()) / sizeof(QRgb);
    auto* pixels = reinterpret_cast<QRgb*>(canvas.bits());
    const auto column = [&](int x, int from, int to) {  // rows from..to, both included
        QRgb* pixel =
            pixels + static_cast<std::size_t>(from) * stride + static_cast<std::size_t>(x);
        for (int y = from; y <= to; ++y, pixel += stride) *pixel = colour;
    };
    for (std::size_t axis = 0; axis < sampling::kAxisCount; ++axis) {
        const int zero = kZeroLines[axis];
        int previous = zero;
        for (std::size_t i = 0; i < sampling::kHistoryLength; ++i) {
            const int x = static_cast<int>(i);
            const int next = zero - history.axes[axis][i];
            if (std::min(previous, next) < 0 || std::max(previous, next) >= kChartHeight) {
                leaving.emplace_back(x, previous, x + 1, next);
            } else if (next > previous) {
                const bool nextColumn = DownwardLineEndsInNextColumn(next - previous);
                column(x, previous, nextColumn ? next - 1 : next);
                if (nextColumn) column(x + 1, next, next);
            } else {
                column(x, next == previous ? previous : next + 1, previous);
                column(x + 1, next, next);
            }
            previous = next;
        }
    }
    return leaving;
}

void ChartPainter::DrawCurvesAsSegments(QPainter& painter,
                                        const sampling::SampleHistory& history) const {
    painter.setPen(QPen(kCurveColour, 0));
    for (std::size_t i = 0; i < sampling::kHistoryLength; ++i) {
        for (std::size_t axis = 0; axis < sampling::kAxisCount; ++axis) {
            const int zero = kZeroLines[axis];
            const int previous = i == 0 ? 0 : history.axes[axis][i - 1];
            painter.drawLine(static_cast<int>(i), zero - previous, static_cast<int>(i) + 1,
                             zero - history.axes[axis][i]);
        }
    }
}

// Markers, the time between them, the zero lines over everything, the axis letters.
void ChartPainter::DrawForeground(QPainter& painter, const ChartInput& input) const {
    const QFont* lastFont = &m_GridFont;
    if (MarkIsDrawn(input.left)) {
        DrawMark(painter, m_MarkerFont, input, input.left, kLeftMarkColour, kDataTextY);
        lastFont = &m_MarkerFont;
    }
    if (MarkIsDrawn(input.right)) {
        DrawMark(painter, m_MarkerFont, input, input.right, kRightMarkColour, kRightDataTextY);
        lastFont = &m_MarkerFont;
    }
    if (input.left.shown && input.right.shown) {
        const int range =
            std::abs(input.right.x - input.left.x) * input.group * kMillisecondsPerReading;
        WriteText(painter, *lastFont, input.right.x + kMarkTextOffset, kRangeTextY,
                  QString::asprintf("Range: %d", range));
    }
    DrawZeroLines(painter);
    for (std::size_t axis = 0; axis < sampling::kAxisCount; ++axis) {
        WriteText(painter, m_LetterFont, kLetterX, kZeroLines[axis], kAxisLetters[axis]);
    }
}

void ChartPainter::DrawChart(QImage& canvas, const ChartInput& input, qreal devicePixelRatio) {
    if (m_Background.isNull() || m_nBackgroundGroup != input.group ||
        m_BackgroundRatio != devicePixelRatio) {
        m_Background = NewCanvas(devicePixelRatio);
        QPainter painter(&m_Background);
        DrawBackground(painter, input.group);
        m_nBackgroundGroup = input.group;
        m_BackgroundRatio = devicePixelRatio;
    }
    if (canvas.size() != m_Background.size() || canvas.format() != m_Background.format()) {
        canvas = NewCanvas(devicePixelRatio);
    }
    canvas.setDevicePixelRatio(devicePixelRatio);
    std::memcpy(canvas.bits(), m_Background.constBits(),
                static_cast<std::size_t>(m_Background.sizeInBytes()));
    if (devicePixelRatio != 1.0) {
        // The columns below are whole device pixels; finer pixels take the painter's lines.
        QPainter painter(&canvas);
        DrawCurvesAsSegments(painter, input.history);
        DrawForeground(painter, input);
        return;
    }
    const std::vector<QLine> leaving = DrawCurvesAsColumns(canvas, input.history);
    QPainter painter(&canvas);
    if (!leaving.empty()) {
        painter.setPen(QPen(kCurveColour, 0));
        painter.drawLines(leaving.data(), static_cast<int>(leaving.size()));
    }
    DrawForeground(painter, input);
}

void ChartPainter::DrawChartSegmentBySegment(QImage& canvas, const ChartInput& input) {
    QPainter painter(&canvas);
    DrawBackground(painter, input.group);
    DrawCurvesAsSegments(painter, input.history);
    DrawForeground(painter, input);
}

}  // namespace tiltrix::analyser
