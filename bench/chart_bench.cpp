// One full chart frame: the way Analyser draws it against every curve segment drawn by its
// own line call, at the smallest and the largest group size.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "analyser/chart_drawing.h"

namespace {

using namespace tiltrix;

// Fonts need a running Qt; the offscreen platform needs no display.
void EnsureQt() {
    static int argc = 1;
    static char name[] = "tiltrix_bench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

// A busy history: every axis moves on every point, some points off their band.
sampling::SampleHistory BusyHistory() {
    sampling::SampleHistory history;
    for (std::size_t i = 0; i < sampling::kHistoryLength; ++i) {
        history.axes[0][i] = static_cast<int>((i * 37) % 300) - 150;
        history.axes[1][i] = static_cast<int>((i * 53) % 200) - 100;
        history.axes[2][i] = (i % 2 == 0) ? 120 : -120;
    }
    return history;
}

template <bool kSegmentBySegment>
void DrawFrame(benchmark::State& state) {
    EnsureQt();
    const auto history = BusyHistory();
    const analyser::ChartInput input{
        history, static_cast<int>(state.range(0)), 4, {300, 100, true}, {700, 400, true}};
    analyser::ChartPainter painter;
    QImage canvas = analyser::ChartPainter::NewCanvas();
    for (auto _ : state) {
        if constexpr (kSegmentBySegment) {
            painter.DrawChartSegmentBySegment(canvas, input);
        } else {
            painter.DrawChart(canvas, input);
        }
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_Baseline_ChartSegmentBySegment(benchmark::State& state) {
    DrawFrame<true>(state);
}
void BM_DrawChart(benchmark::State& state) {
    DrawFrame<false>(state);
}

BENCHMARK(BM_Baseline_ChartSegmentBySegment)->Arg(1)->Arg(13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawChart)->Arg(1)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace
