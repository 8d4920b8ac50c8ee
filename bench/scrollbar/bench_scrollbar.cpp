// Cost of assigning a slider's Value: the model alone (clamp, PlaceThumb, PaintFill record) and
// the widget, without and with repainting the panes. Run from build/bin; not part of ctest.
#include "scrollbar/scrollbar.h"
#include "scrollbar/scrollbarmodel.h"

#include <QApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

namespace {

void BM_ModelValueSet(benchmark::State &state)
{
    tarvil::ScrollBarModel model(tarvil::ScrollBarOrientation::Horizontal);
    model.InitProperties();
    model.LayoutBar({3375, 225});
    model.setMax(8240);
    std::int32_t v = 0;
    for (auto _ : state) {
        model.setValue(v);
        v = (v + 97) % 8240;
        benchmark::DoNotOptimize(model.pane(tarvil::ScrollBarPane::Thumb).geometry.left);
    }
}
BENCHMARK(BM_ModelValueSet);

void BM_WidgetValueSet(benchmark::State &state)
{
    const bool paint = state.range(0) != 0;
    tarvil::GHScrollBar bar;
    bar.InitProperties();
    bar.resize(225, 15);
    bar.show();
    QCoreApplication::processEvents(); // let the window be exposed, so repaint really paints
    bar.setMax(8240);
    std::int32_t v = 0;
    for (auto _ : state) {
        bar.setValue(v);
        v = (v + 97) % 8240;
        if (paint)
            bar.repaint();
    }
    if (paint && !bar.windowHandle()->isExposed())
        state.SkipWithError("the window was never exposed");
}
BENCHMARK(BM_WidgetValueSet)->Arg(0)->Arg(1)->ArgNames({"paint"});

} // namespace
