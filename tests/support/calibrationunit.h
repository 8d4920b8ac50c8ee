#pragma once

#include "logic/calibration.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

#include <vector>

// A unit's reports built setting by setting, for the tests of what the tool makes of them.
namespace fixtures {

// The image positions a unit reports, written where its frames carry them: 1 to 15 in a live
// frame, 33 to 59 in a table frame.
class Unit
{
public:
    explicit Unit(int modelByte) : m_live(static_cast<std::uint8_t>(modelByte))
    {
        m_live.word(15, 14, 4096);
    }

    // A value of `size` bytes at `position`, high byte first.
    Unit &at(int position, int value, int size = 1)
    {
        for (int i = size - 1; i >= 0; --i, value /= 256) {
            const int p = position + i;
            if (p <= 15)
                m_live.byte(static_cast<std::size_t>(protocol::liveOffset(p)), value % 256);
            else
                m_table.byte(static_cast<std::size_t>(protocol::tableOffset(p)), value % 256);
        }
        return *this;
    }
    Unit &withTable()
    {
        m_hasTable = true;
        return *this;
    }

    logic::EcuFrame live() const { return m_live.frame(); }
    std::vector<std::uint8_t> table() const
    {
        if (!m_hasTable)
            return {};
        return {m_table.bytes().begin(), m_table.bytes().end()};
    }
    logic::Calibration reported() const
    {
        const std::vector<std::uint8_t> t = table();
        auto c = logic::reportedCalibration(live(), t);
        EXPECT_TRUE(c);
        return c.value_or(logic::Calibration{});
    }

private:
    FrameBuilder m_live;
    FrameBuilder m_table{protocol::kTableKind};
    bool m_hasTable = false;
};

constexpr int kLot = 24 * 512 + 3 * 32 + 21; // 2024-03-21

// The calibration ecusim gives a fresh unit.
inline Unit ignition(int modelByte = 6)
{
    Unit u(modelByte);
    u.at(1, 150 + 200, 2)
        .at(3, 100 + 512, 2)
        .at(5, 2000 + (modelByte == 4 ? 24832 : 38400), 2)
        .at(7, 1000, 2)
        .at(9, 862, 2)
        .at(11, 8)
        .at(12, 255)
        .at(14, kLot, 2);
    return u;
}

} // namespace fixtures
