#pragma once

#include <optional>

namespace logic {

// The tachometer's scale as the gauge holds it (single precision). The receiver keeps this
// copy, taken from the gauge once at start, and assigns the gauge what it assigns here, so the
// maths never reads the control back. The assignments clamp as the gauge's setters do.
struct GaugeScale
{
    float Min = 0.0f;
    float Max = 3500.0f;
    float TMax = 35.0f;
    float THi = 30.0f;

    // TMax within 0..100.
    void assignTMax(float v);
    // Max not below Min.
    void assignMax(float v);
    // THi within 0..TMax.
    void assignTHi(float v);
};

// What to assign to MgRpm, in this order: TMax, TSep, Max (the range), then THi and Max again
// with its own current value (the red zone, which redraws the scale).
struct TachometerUpdate
{
    std::optional<float> TMax;
    std::optional<float> TSep;
    std::optional<float> Max;
    std::optional<float> THi;
    bool reassignMax = false;
};

// Scale top T: the top speed 30000000 / modelCode / m rounded up to whole hundreds; nothing
// when the max-RPM word m is 0.
std::optional<double> tachometerTop(int modelCode, int maxRpmWord);

// Tick spacing for a number of divisions: 2 above 49, 1 above 24, else 0.6.
float tachometerSeparation(float tmax);

// Red-zone start h: the smallest whole number at or above TMax * (R / T), at most TMax, with
// R = 30000000 / modelCode / r. Nothing when the rated word r is 0 or T is not positive.
std::optional<double> redZoneStart(int modelCode, int ratedRpmWord, double top, float tmax);

// The range and red-zone steps of one live frame against the gauge's current scale. The gauge's
// TMax setter keeps TMax within 0..100, so the TMax the red zone and TSep use is the one the
// gauge will read back. With m = 0 there is no scale top, and so no red zone either, whatever r.
// Throws std::invalid_argument while modelCode is not yet 2, 4 or 6 and m is not 0.
TachometerUpdate tachometerUpdate(int modelCode, int maxRpmWord, int ratedRpmWord,
                                  GaugeScale current);

} // namespace logic
