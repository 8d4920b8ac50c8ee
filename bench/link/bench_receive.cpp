// The receive path for one live frame, as the event loop runs it: the serial component's
// notification, the header check, the decode into the six gauges, the lot line and the stepper
// bars, the readback into the labels and sliders, the tachometer's scale, and the pacing step.
// The window is never shown, so nothing is painted: this is the cost of the decode alone.
//
// The frames are those the simulated ECU sends: an engine sweeping its speed range, and every
// other frame with a few stored parameters changed, so labels and sliders really change too.

#include "host/controlloader.h"
#include "link/messages.h"
#include "link/mscom.h"
#include "support/fakeserial.h"
#include "support/windowharness.h"
#include "workshop/mainwindow.h"

#include "model/ecu.h"
#include "model/engine.h"
#include "support/recordingmessagesink.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<std::vector<std::uint8_t>> simulatorFrames(ecusim::Unit unit)
{
    ecusim::UnitConfig config;
    config.unit = unit;
    const ecusim::Ecu ecu(config);
    const ecusim::EngineTune tune = ecusim::tuneOf(ecu);
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 64; ++i) {
        ecusim::EcuFrame f = ecu.liveFrame(ecusim::engineAt(i * 24.0 / 64, tune));
        if (i % 2) {
            for (int position : {4, 10, 11})
                f[static_cast<std::size_t>(protocol::liveOffset(position))] ^= 1;
        }
        frames.emplace_back(f.begin(), f.end());
    }
    return frames;
}

void BM_ReceiveLiveFrame(benchmark::State &state, ecusim::Unit unit)
{
    ControlLoader controls{QStringLiteral(TARVIL_LIBRARY_PATH)};
    FakeSerial *line = nullptr;
    RecordingMessageSink boxes;
    QString error;
    const auto window =
        harness::buildWindow(controls, harness::fakeLineServices(line, boxes), &error);
    if (!window) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }

    const auto frames = simulatorFrames(unit);
    window->form().Cmd_Start->click();
    line->deliver(frames[0]); // identifies the unit
    QCoreApplication::processEvents();
    if (window->form().Pic1->isHidden() || !boxes.boxes.empty()) {
        state.SkipWithError("the first frame was not taken");
        return;
    }

    std::int64_t receives = 0;
    QObject::connect(line, &MSCom::OnComm, [&] {
        if (line->commEvent() == CommEvent::Receive)
            ++receives;
    });
    std::size_t next = 1;
    for (auto _ : state) {
        line->deliver(frames[next]);
        QCoreApplication::processEvents();
        next = (next + 1) % frames.size();
    }
    // Every iteration must have been one accepted live frame, nothing sent back.
    state.counters["receives_per_frame"] =
        benchmark::Counter(static_cast<double>(receives), benchmark::Counter::kAvgIterations);
    if (window->form().Pic1->isHidden() || line->outputs().size() != 1)
        state.SkipWithError("the link did not stay up");
}

BENCHMARK_CAPTURE(BM_ReceiveLiveFrame, ignition6, ecusim::Unit::Ign6)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReceiveLiveFrame, airFuel606, ecusim::Unit::Af606)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
