// The pure part of the receive path for one live frame, as the window and the window-less
// runner call it: logic::receive (header check and routing, the live decode, the readback of
// every label and slider, the tachometer's update), the state's side of applying it, and the
// pacing step of the applied frame.
#include "logic/identification.h"
#include "logic/linkstate.h"
#include "logic/receive.h"
#include "protocol/frames.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>

namespace {

std::array<std::uint8_t, 32> liveFrame(std::uint8_t model)
{
    std::array<std::uint8_t, 32> f{};
    f[0] = protocol::kEcuStart;
    f[1] = model;
    f[2] = 135;
    f[3] = 100;
    f[4] = 0x33, f[5] = 0x33;   // O2
    f[6] = 0x30, f[7] = 0x75;   // air
    f[8] = 0x33, f[9] = 0x33;   // MAP
    f[10] = 0xE0, f[11] = 0x2E; // coolant
    f[12] = 0x00, f[13] = 0x40; // TPS
    f[14] = 0x00, f[15] = 0x10; // period
    f[16] = 0x75, f[17] = 0x12; // lot
    f[18] = 55;
    f[19] = model == 16 ? 255 : 0xF0;
    f[20] = 12;
    f[21] = 0xD0, f[22] = 0x07; // max RPM word 2000
    f[23] = 0xC4, f[24] = 0x09; // rated RPM word 2500
    f[25] = 50;
    f[26] = 100, f[27] = 7, f[28] = 20, f[29] = 10, f[30] = 5;
    f[31] = protocol::kEcuEnd;
    return f;
}

void receiveOneLiveFrame(benchmark::State &bench, std::uint8_t model)
{
    const auto block = liveFrame(model);
    LinkState state;
    logic::applyWithoutControls(state, logic::receive(block, state)); // identifies the unit
    if (!state.identified) {
        bench.SkipWithError("the unit was not identified");
        return;
    }
    std::chrono::nanoseconds now{0};
    for (auto _ : bench) {
        // A parameter waits each time, so the pacing sends one per frame.
        state.PendingWrite[9] = true;
        const logic::Received received = logic::receive(block, state);
        if (received.kind != logic::Received::Kind::Live)
            bench.SkipWithError("not taken as a live frame");
        logic::applyWithoutControls(state, received);
        now += logic::kParameterSpacing;
        const logic::PacingStep step = logic::frameApplied(state, now, false);
        if (step.send)
            logic::parameterLeft(state, step.send->position, now);
        benchmark::DoNotOptimize(received);
        benchmark::DoNotOptimize(step);
    }
}

void BM_ReceiveLiveFrameAirFuel(benchmark::State &bench)
{
    receiveOneLiveFrame(bench, 16);
}
void BM_ReceiveLiveFrameIgnition(benchmark::State &bench)
{
    receiveOneLiveFrame(bench, 6);
}

void BM_Identify(benchmark::State &bench)
{
    const auto block = liveFrame(16);
    for (auto _ : bench) {
        auto id = logic::identify(block);
        benchmark::DoNotOptimize(id);
    }
}

} // namespace

BENCHMARK(BM_ReceiveLiveFrameAirFuel);
BENCHMARK(BM_ReceiveLiveFrameIgnition);
BENCHMARK(BM_Identify);

BENCHMARK_MAIN();
