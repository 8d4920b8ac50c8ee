/*
 * Checks the conversion from a raw sensor reading to degrees Celsius and its inverse for the
 * simulator. Readings clamp to -40 and 150 at the ends, the table runs from -40 in 5-degree steps
 * with falling raw values, and between points the mapping is linear.
 */
#include "protocol/temperature.h"

#include <gtest/gtest.h>

using protocol::TemperatureFromRaw;
using protocol::TemperatureTable;

TEST(Temperature, Points)
{
    struct Case
    {
        double raw;
        double celsius;
    };
    // Readings from 64900 up read -40 and from 3007 down read 150; the last case averages two
    // adjacent table points and expects the middle temperature.
    const Case cases[] = {
        {65535, -40.0},  {64900, -40.0},   {64899, -39.990},
        {59303, 0.0002}, {48424, 25.0001}, {40000, 38.667},
        {32768, 49.796}, {10000, 100.046}, {3008, 149.994},
        {3007, 150.0},   {0, 150.0},       {(51147.51372 + 48424.03394) / 2, 22.5},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(TemperatureFromRaw(static_cast<float>(c.raw)), c.celsius, 1e-3) << c.raw;
}

TEST(Temperature, TablePointsAreExactAndMonotonic)
{
    for (std::size_t i = 1; i < TemperatureTable.size(); ++i) {
        EXPECT_LT(TemperatureTable[i], TemperatureTable[i - 1]);
        // A table point given as a single reads within single-precision of 5i - 40.
        EXPECT_NEAR(TemperatureFromRaw(static_cast<float>(TemperatureTable[i])),
                    5.0 * static_cast<double>(i) - 40.0, 1e-3);
    }
}

TEST(Temperature, InverseForTheSimulator)
{
    for (double c = -40; c <= 150; c += 2.5)
        EXPECT_NEAR(TemperatureFromRaw(static_cast<float>(protocol::rawFromTemperature(c))), c,
                    1e-3);
}
