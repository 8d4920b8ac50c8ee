// The live path of the tool: every received frame sets Value on six gauges. One iteration is
// one Value change on a shown 2895-twip gauge: the model update plus the repaint of the area
// that changed, as the event loop delivers it.
#include "gauge/metergraph.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Counts the paint events, so the report shows that every iteration really repainted.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    std::int64_t paints = 0;
};

void BM_GaugeValueChange(benchmark::State &state)
{
    tarvil::MeterGraph gauge;
    gauge.setObjectName("MgRpm");
    gauge.Initialize();
    gauge.InitProperties();
    gauge.resize(193, 193); // 2895 twips
    gauge.show();
    if (!QTest::qWaitForWindowExposed(&gauge)) {
        state.SkipWithError("the gauge was never exposed");
        return;
    }
    QCoreApplication::processEvents();
    PaintCounter counter;
    gauge.installEventFilter(&counter);

    // An engine revving through the whole scale, so every needle angle gets its share.
    float rpm = 0;
    for (auto _ : state) {
        rpm += 37;
        if (rpm > 3500)
            rpm -= 3500;
        gauge.setValue(rpm);
        QCoreApplication::processEvents();
    }
    state.counters["paints_per_change"] =
        benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GaugeValueChange)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
