#pragma once

#include "logic/calibration.h"
#include "model/ecu.h"

#include <gtest/gtest.h>

#include <span>

namespace fixtures {

// What a fresh unit of the simulator reports: an A/F unit in `mode`, with its table frame when
// `tableRead`.
inline logic::Calibration simulatedCalibration(ecusim::Unit unit,
                                               ecusim::AfMode mode = ecusim::AfMode::Idle,
                                               bool tableRead = false)
{
    ecusim::UnitConfig config;
    config.unit = unit;
    config.mode = mode;
    const ecusim::Ecu ecu(config);
    const auto live = ecu.liveFrame({});
    const auto table = ecu.tableFrame();
    auto c = logic::reportedCalibration(live, tableRead ? std::span<const std::uint8_t>(table)
                                                        : std::span<const std::uint8_t>());
    EXPECT_TRUE(c);
    return c.value_or(logic::Calibration{});
}

} // namespace fixtures
