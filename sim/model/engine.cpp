#include "model/engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ecusim {

namespace {

constexpr double kCycle = 24.0;

// 0 at idle, 1 at the peak: 6 s idle, 6 s rising, 4 s held, 6 s falling, 2 s idle.
double loadAt(double seconds)
{
    const double t = std::fmod(seconds, kCycle);
    auto ease = [](double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
    if (t < 6)
        return 0;
    if (t < 12)
        return ease((t - 6) / 6);
    if (t < 16)
        return 1;
    if (t < 22)
        return 1 - ease((t - 16) / 6);
    return 0;
}

int stepOf(std::uint8_t stored)
{
    return 255 - stored;
}

} // namespace

EngineTune tuneOf(const Ecu &ecu)
{
    EngineTune tune;
    tune.idleRpm = ecu.idleSpeedTarget();
    const double rated = ecu.ratedSpeed();
    const double peak = rated > 0 ? std::min(4500.0, 0.85 * rated) : 4000.0;
    tune.peakRpm = std::max(peak, tune.idleRpm + 1000);
    tune.turbo = ecu.isAirFuel() && ecu.mode() == AfMode::Turbo;
    if (ecu.isAirFuel()) {
        const auto &s = ecu.stored();
        tune.afStepInit = stepOf(s[1]);
        tune.afStepMax = stepOf(s[2]);
        tune.afStepMin = stepOf(s[3]);
        if (tune.afStepMin > tune.afStepMax)
            std::swap(tune.afStepMin, tune.afStepMax);
        tune.idleStepInit = stepOf(s[5]);
        tune.idleStepMin = std::min(stepOf(s[11]), tune.idleStepInit);
    }
    return tune;
}

LiveValues engineAt(double seconds, const EngineTune &tune)
{
    const double t = std::max(0.0, seconds);
    const double load = loadAt(t);
    const double tau = 2 * std::numbers::pi;
    LiveValues v;

    // A little unevenness keeps the needle alive at a steady speed.
    v.rpm = tune.idleRpm + (tune.peakRpm - tune.idleRpm) * load + 12 * std::sin(tau * t / 0.9);
    v.tpsVolts = 0.45 + 3.9 * load;
    v.mapKpa = 32 + ((tune.turbo ? 118.0 : 96.0) - 32) * load + 0.8 * std::sin(tau * t / 0.7);

    // Closed-loop mixture: the sensor swings between 0.1 V (lean) and 0.9 V (rich), faster at
    // higher speed.
    const double o2Period = 1.6 - 0.8 * load;
    const double swing = std::tanh(5 * std::sin(tau * t / o2Period)) / std::tanh(5.0);
    v.o2Volts = std::clamp(0.5 + 0.4 * swing, 0.1, 0.9);

    v.coolantCelsius = 90 - 70 * std::exp(-t / 60);
    v.airCelsius = 24 + 6 * load + 4 * (1 - std::exp(-t / 300));

    // The idle stepper hunts around its rest position at idle and falls back towards its
    // minimum under load; the A/F stepper trims against the O2 swing within its range.
    const double idle = tune.idleStepInit - (tune.idleStepInit - tune.idleStepMin) * load +
                        8 * std::sin(tau * t / 3.1);
    v.idleStep = std::clamp(static_cast<int>(std::lround(idle)), 0, 255);
    const double af = tune.afStepInit - 12 * swing + 20 * load;
    v.afStep = std::clamp(static_cast<int>(std::lround(af)), std::max(0, tune.afStepMin),
                          std::min(255, tune.afStepMax));
    return v;
}

} // namespace ecusim
