/*
 * Looks up a live frame's model byte in a constant four-entry table by linear scan. Bytes 6 and 4
 * give the ignition codes, while 16 and 14 both give code 2 and are the only ones flagged A/F.
 */
#include "protocol/models.h"

#include <array>

namespace protocol {

std::optional<ModelEntry> modelByByte(std::uint8_t modelByte)
{
    static constexpr auto entry = [](std::uint8_t byte, ModelCode code, std::string_view line) {
        return ModelEntry{byte, number(code), line, code == ModelCode::AirFuel};
    };
    static constexpr std::array<ModelEntry, 4> kModels{{
        entry(6, ModelCode::Ignition6, "Model: VR-606 (Ignition)"),
        entry(4, ModelCode::Ignition4, "Model: VR-404 (Ignition)"),
        entry(16, ModelCode::AirFuel, "Model: VR-606 (A/F)"),
        entry(14, ModelCode::AirFuel, "Model: VR-404 (A/F)"),
    }};
    // The first matching entry is returned; any other byte, 0 included, gives nothing.
    for (const auto &m : kModels)
        if (m.modelByte == modelByte)
            return m;
    return std::nullopt;
}

} // namespace protocol
