#include <random>
#include <string>

#include "analyser/chart_drawing.h"
#include "analyser/chart_view.h"
#include "analyser/tests/analyser_fixture.h"

namespace tiltrix::analyser {
namespace {

const QColor kWhite(255, 255, 255);
const QColor kGrey(192, 192, 192);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 200, 0);
const QColor kDarkRed(192, 0, 0);
// Below the Z band's labels: only grid lines and markers reach here.
constexpr int kEmptyRow = 600;

QColor At(const QImage& canvas, int x, int y) {
    return canvas.pixelColor(x, y);
}

std::vector<int> GreyColumns(const QImage& canvas) {
    std::vector<int> columns;
    for (int x = 0; x < kChartWidth; ++x) {
        if (At(canvas, x, kEmptyRow) == kGrey) columns.push_back(x);
    }
    return columns;
}

// The first few pixels where two canvases differ, for the failure message.
std::string Differences(const QImage& a, const QImage& b) {
    std::string found;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y) || ++count > 5) continue;
            found += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        }
    }
    return count == 0 ? found : found + std::to_string(count) + " pixels differ";
}

bool HasColour(const QImage& canvas, const QColor& colour) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (At(canvas, x, y) == colour) return true;
        }
    }
    return false;
}

TEST_F(AnalyserTest, GridAtGroupOneIsASecondApart) {
    Open();
    const QImage canvas = dialog->DrawChart();
    // x = 875 is the axis and x = 0 the frame, both black over their grid lines.
    EXPECT_EQ(GreyColumns(canvas), (std::vector<int>{125, 250, 375, 500, 625, 750}));
    EXPECT_EQ(At(canvas, 875, kEmptyRow), kBlack);
    EXPECT_EQ(At(canvas, 0, kEmptyRow), kBlack);
}

TEST_F(AnalyserTest, GridAtGroupThirteenIsNinePixelsApartToTheLeftEdge) {
    Open();
    Step(kTimerSpin, 12);
    const QImage canvas = dialog->DrawChart();
    std::vector<int> expected;
    for (int x = 875 - 9 * 97; x < 875; x += 9) expected.push_back(x);
    EXPECT_EQ(expected.front(), 2);
    EXPECT_EQ(GreyColumns(canvas), expected);
}

TEST_F(AnalyserTest, GridLabelsCountSecondsFromTheRight) {
    Open();
    ChartPainter painter;
    const QImage canvas = dialog->DrawChart();
    for (int label = 1; label <= 7; ++label) {
        const int x = 875 - 125 * label + 5;
        for (int zero : kZeroLines) {
            EXPECT_TRUE(HasTextAt(canvas, painter.gridFont(), x, zero, QString::number(label), 1))
                << label << " at " << zero;
        }
    }
    EXPECT_TRUE(HasTextAt(canvas, painter.gridFont(), 880, 160, "Sec"));
    EXPECT_FALSE(HasTextAt(canvas, painter.gridFont(), 885, 160, "Sec"));
    EXPECT_TRUE(HasTextAt(canvas, painter.letterFont(), 900, 480, "Z"));
}

TEST_F(AnalyserTest, PointsLieAboveTheirZeroLine) {
    auto module = AddQuietModule();
    SetCounts(module, 80, -80, 0);
    Open();
    ChooseAndStart();
    Ticks(1);
    const QImage canvas = dialog->DrawChart();
    EXPECT_EQ(At(canvas, 875 - 1, 160), kBlack);  // zero lines lie over the curves
    EXPECT_EQ(At(canvas, 875, 140), kDarkRed);    // 80 / 4 = 20 above X's zero line
    EXPECT_EQ(At(canvas, 875, 340), kDarkRed);    // 20 below Y's
    EXPECT_EQ(At(canvas, 873, 140), kWhite);
}

TEST_F(AnalyserTest, MarkersShowTheirPointsAndTheRangeBetweenThem) {
    Open();
    Step(kTimerSpin, 1);
    dialog->OnLButtonDown(105, 200);
    dialog->OnRButtonDown(230, 300);
    const QImage canvas = dialog->DrawChart();
    ChartPainter painter;
    EXPECT_EQ(At(canvas, 100, kEmptyRow), kBlue);
    EXPECT_EQ(At(canvas, 225, kEmptyRow), kGreen);
    EXPECT_TRUE(HasTextAt(canvas, painter.markerFont(), 235, 90, "Range: 2000"));
    EXPECT_TRUE(HasTextAt(canvas, painter.markerFont(), 110, 50, "Data: 0"));
    EXPECT_TRUE(HasTextAt(canvas, painter.markerFont(), 235, 75, "Data: 0"));
}

TEST_F(AnalyserTest, MarkerLeftOfThePlotIsNotDrawnButTheRangeIs) {
    Open();
    dialog->OnLButtonDown(3, 200);
    dialog->OnRButtonDown(230, 300);
    const QImage canvas = dialog->DrawChart();
    ChartPainter painter;
    EXPECT_FALSE(HasColour(canvas, kBlue));
    EXPECT_TRUE(HasTextAt(canvas, painter.markerFont(), 235, 90, "Range: 1816"));
}

// With no marker drawn the range is written in the grid's font, the last one selected.
TEST_F(AnalyserTest, RangeWithoutDrawnMarkersUsesTheGridFont) {
    Open();
    dialog->OnLButtonDown(3, 200);
    dialog->OnRButtonDown(230, 640);
    ChartPainter painter;
    EXPECT_TRUE(HasTextAt(dialog->DrawChart(), painter.gridFont(), 235, 90, "Range: 1816"));
}

TEST_F(AnalyserTest, MarkerValueIsMultipliedBackByTheFactor) {
    auto module = AddQuietModule();
    SetCounts(module, 80, 0, 0);
    Open();
    ChooseAndStart();
    Ticks(60);
    dialog->OnLButtonDown(825, 100);
    ChartPainter painter;
    EXPECT_TRUE(HasTextAt(dialog->DrawChart(), painter.markerFont(), 830, 50, "Data: 80"));
}

TEST_F(AnalyserTest, MarkersSurviveStopAndStartAndReadTheClearedHistory) {
    auto module = AddQuietModule();
    SetCounts(module, 80, 80, 80);
    Open();
    dialog->OnLButtonDown(825, 100);
    ChooseAndStart();
    Ticks(60);
    ChartPainter painter;
    EXPECT_TRUE(HasTextAt(dialog->DrawChart(), painter.markerFont(), 830, 50, "Data: 80"));
    dialog->TriggerCommand(kStopButton);
    dialog->TriggerCommand(kStartButton);
    const QImage canvas = dialog->DrawChart();
    EXPECT_TRUE(dialog->leftMark().shown);
    EXPECT_EQ(At(canvas, 820, kEmptyRow), kBlue);
    EXPECT_TRUE(HasTextAt(canvas, painter.markerFont(), 830, 50, "Data: 0"));
    EXPECT_TRUE(HasTextAt(canvas, painter.markerFont(), 830, 250, "Data: 0"));
    EXPECT_TRUE(HasTextAt(canvas, painter.markerFont(), 830, 450, "Data: 0"));
}

// X rises by one a point and starts again every hundred points; Y and Z stay on their zero
// lines.
sampling::SampleHistory Ramp() {
    sampling::SampleHistory ramp;
    for (std::size_t i = 0; i < sampling::kHistoryLength; ++i) {
        ramp.axes[0][i] = 20 + static_cast<int>(i % 100);
    }
    return ramp;
}

// The rows of the curve's colour in one canvas column.
std::vector<int> CurveRows(const QImage& canvas, int column) {
    std::vector<int> rows;
    for (int y = 0; y < kChartHeight; ++y) {
        if (At(canvas, column, y) == kDarkRed) rows.push_back(y);
    }
    return rows;
}

struct MarkCase {
    int clientX;
    int value;  // of X, as the marker must show it at factor 1
};

// The marker's line lies at canvas x = client x - 5; its values and its horizontal line are
// those of the curve where it crosses that line, not of the point a pixel to its right.
TEST_F(AnalyserTest, MarkerReadsThePointDrawnOnItsOwnLine) {
    const sampling::SampleHistory ramp = Ramp();
    ChartPainter painter;
    QImage plain = ChartPainter::NewCanvas();
    painter.DrawChart(plain, {ramp, 1, 1, {}, {}});
    for (const MarkCase& mark : {MarkCase{55, 69}, MarkCase{255, 69}, MarkCase{860, 74}}) {
        const int column = mark.clientX - kChartOffset;
        ASSERT_EQ(CurveRows(plain, column), std::vector<int>{kZeroLines[0] - mark.value})
            << "the ramp's curve in column " << column;
        QImage marked = ChartPainter::NewCanvas();
        painter.DrawChart(marked, {ramp, 1, 1, {mark.clientX, 300, true}, {}});
        EXPECT_TRUE(HasTextAt(marked, painter.markerFont(), mark.clientX + 5, 50,
                              QStringLiteral("Data: %1").arg(mark.value)))
            << "marker at " << mark.clientX;
        EXPECT_EQ(At(marked, 2, kZeroLines[0] - mark.value), kBlue) << "marker at " << mark.clientX;
    }
}

// Column 0 holds no point: the curve starts there on the zero line, and so does the reading.
TEST_F(AnalyserTest, MarkerAtTheLeftEdgeReadsTheCurvesStart) {
    ChartPainter painter;
    QImage marked = ChartPainter::NewCanvas();
    painter.DrawChart(marked, {Ramp(), 1, 1, {kChartOffset, 300, true}, {}});
    EXPECT_TRUE(HasTextAt(marked, painter.markerFont(), kChartOffset + 5, 50, "Data: 0"));
}

// At twice the device pixels the texts are drawn at that resolution, not enlarged, and the
// chart keeps its size on the screen.
TEST(ChartPainting, AtTwiceTheDevicePixelsTextsAreDrawnFiner) {
    ChartPainter painter;
    const ChartInput input{Ramp(), 1, 1, {305, 300, true}, {}};
    QImage twice;
    painter.DrawChart(twice, input, 2.0);
    EXPECT_EQ(twice.size(), QSize(2 * kChartWidth, 2 * kChartHeight));
    EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(kChartWidth, kChartHeight));

    const QString text = QStringLiteral("Data: 119");  // point 299
    const QFontMetrics metrics(painter.markerFont());
    QImage box(2 * metrics.horizontalAdvance(text), 2 * metrics.height(), QImage::Format_RGB32);
    box.setDevicePixelRatio(2.0);
    box.fill(Qt::white);
    {
        QPainter boxPainter(&box);
        boxPainter.setFont(painter.markerFont());
        boxPainter.setPen(Qt::black);
        boxPainter.drawText(0, metrics.ascent(), text);
    }
    QImage shown = twice.copy(2 * 310, 2 * 50, box.width(), box.height());
    shown.setDevicePixelRatio(2.0);
    EXPECT_EQ(shown, box);

    QImage once = ChartPainter::NewCanvas();
    painter.DrawChart(once, input);
    QImage enlarged = once.scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    enlarged.setDevicePixelRatio(2.0);
    EXPECT_NE(twice, enlarged);
}

// The view shows the canvas drawn at the screen's own pixels: pixel for pixel at 1x, and
// at twice the pixels under QT_SCALE_FACTOR=2 (a run of its own, see CMakeLists.txt).
TEST_F(AnalyserTest, ChartViewShowsTheChartAtTheScreensPixels) {
    Open();
    dialog->OnLButtonDown(305, 300);
    dialog->show();
    QWidget* view = dialog->chartView();
    const qreal ratio = view->devicePixelRatioF();
    QImage shown = ChartPainter::NewCanvas(ratio);
    view->render(&shown, QPoint(), QRegion(kChartOffset, kChartOffset, kChartWidth, kChartHeight));
    const QImage expected = dialog->DrawChart(ratio);
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_EQ(Differences(shown, expected), "") << "device pixel ratio " << ratio;
}

// The chart drawn with one line through each curve looks exactly like the chart drawn one
// segment at a time, with values that leave their bands and the canvas.
TEST(ChartPainting, WholeCurvesGiveTheSamePixelsAsSegments) {
    sampling::SampleHistory wave;
    for (std::size_t i = 0; i < sampling::kHistoryLength; ++i) {
        wave.axes[0][i] = static_cast<int>((i * 37) % 700) - 350;
        wave.axes[1][i] = (i % 3 == 0) ? 256 : -256;
        wave.axes[2][i] = static_cast<int>(i % 50) - 25;
    }
    // Every step size a reading can make, up and down, at factor 2.
    sampling::SampleHistory random;
    std::mt19937 draw(7);
    std::uniform_int_distribution<int> point(-256, 383);
    for (auto& axis : random.axes) {
        for (auto& value : axis) value = point(draw);
    }
    for (const auto* history : {&wave, &random}) {
        for (int group : {1, 2, 13}) {
            ChartPainter painter;
            const ChartInput input{*history, group, 4, {300, 100, true}, {700, 400, true}};
            QImage fast = ChartPainter::NewCanvas();
            QImage naive = ChartPainter::NewCanvas();
            painter.DrawChart(fast, input);
            painter.DrawChart(fast, input);  // again, from the kept background
            painter.DrawChartSegmentBySegment(naive, input);
            EXPECT_EQ(Differences(fast, naive), "") << "group " << group;
        }
    }
}

}  // namespace
}  // namespace tiltrix::analyser
