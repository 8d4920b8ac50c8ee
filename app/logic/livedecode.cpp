/*
 * Turns one live frame of an identified ECU into the gauge readings, stepper bars, cylinder boxes
 * and lot caption the window shows. decodeLive takes the model code from LinkState. It builds the
 * two stepper bars for code 2, or the cylinder boxes and mask for any other code. It then fills
 * the gauges all models share from fixed byte pairs through the protocol conversions.
 */
#include "logic/livedecode.h"

#include "numeric/format.h"
#include "numeric/rounding.h"
#include "protocol/frames.h"
#include "protocol/models.h"
#include "protocol/temperature.h"

#include <stdexcept>
#include <string_view>

namespace logic {
namespace {

// The ECU sends the motor positions as 255 - position.
StepperBar stepperBar(std::string_view text, std::uint8_t sent)
{
    // For example, sent 55 gives position 200, a fraction of about 0.784 and a caption ending "200
    // /255". Sent 255 gives an empty bar.
    const int position = 255 - sent;
    StepperBar bar;
    bar.position = position;
    bar.caption = std::string(text) + std::to_string(position) + " /255";
    bar.fraction = position / 255.0;
    return bar;
}

} // namespace

double engineSpeed(EcuFrame frame, int modelCode)
{
    // A zero high byte means any period below 256 reads as stopped, before speedFromPeriod is
    // reached.
    if (frame[15] == 0)
        return 0.0;
    return protocol::speedFromPeriod(requireModelCode(modelCode), protocol::word(frame, 15, 14));
}

std::string lotCaption(int lotWord)
{
    if (lotWord < 0 || lotWord > 0xFFFF)
        throw std::invalid_argument("a lot word has 16 bits");
    const double l = lotWord;
    std::string caption = "LOT: 2";
    // For example, word 1000 gives the parts 1 (1000/512), 15 (488/32) and 8 (1000 % 32), each
    // padded by its pattern.
    caption += numeric::format(numeric::intPart(l / 512), "000");
    caption += "-";
    caption += numeric::format(numeric::intPart((lotWord % 512) / 32.0), "00");
    caption += "-";
    caption += numeric::format(static_cast<double>(lotWord % 32), "00");
    return caption;
}

LiveValues decodeLive(EcuFrame frame, const LinkState &state)
{
    // The model code is checked once, before any byte is read, so an unchecked state yields no
    // partial values.
    const int model = requireModelCode(state.modelCode);
    LiveValues v;
    if (model == 2) {
        // The idle bar's caption begins with the mode text that identification last stored, "Idle
        // " or "Turbo ".
        v.idleStepper = stepperBar(state.modeText + "Step Motor: ", frame[2]);
        v.afStepper = stepperBar("A/F Step Motor: ", frame[3]);
    } else {
        v.cylinderBoxes = cylinderBoxesFromFrame(frame, state);
        // The mask is taken from b19 whether or not the boxes are filled.
        v.cylinderMask = frame[19];
    }
    v.engineSpeed = engineSpeed(frame, model);
    v.lotCaption = lotCaption(protocol::word(frame, 17, 16));
    v.o2 = protocol::word(frame, 5, 4) / protocol::kCountsPerVolt;
    v.airTemperature =
        protocol::TemperatureFromRaw(static_cast<float>(protocol::word(frame, 7, 6)));
    v.manifoldPressure =
        protocol::word(frame, 9, 8) / protocol::kCountsPerVolt * protocol::kKpaPerVolt;
    v.coolantTemperature =
        protocol::TemperatureFromRaw(static_cast<float>(protocol::word(frame, 11, 10)));
    v.throttle = protocol::word(frame, 13, 12) / protocol::kCountsPerVolt;
    return v;
}

} // namespace logic
