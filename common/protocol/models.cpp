#include "protocol/models.h"

#include <array>

namespace protocol {

std::optional<ModelEntry> modelByByte(std::uint8_t modelByte)
{
    static constexpr std::array<ModelEntry, 4> kModels{{
        {6, 6, "Model: VR-606 (Ignition)", false},
        {4, 4, "Model: VR-404 (Ignition)", false},
        {16, 2, "Model: VR-606 (A/F)", true},
        {14, 2, "Model: VR-404 (A/F)", true},
    }};
    for (const auto &m : kModels)
        if (m.modelByte == modelByte)
            return m;
    return std::nullopt;
}

} // namespace protocol
