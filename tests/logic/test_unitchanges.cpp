// What a unit reported when first met and after each Write, and the lines that say what it
// runs with and has not stored.

#include "logic/unitchanges.h"
#include "support/calibrationunit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace logic;
using fixtures::ignition;
using fixtures::kLot;
using fixtures::Unit;

namespace {

using Lines = std::vector<std::string>;

} // namespace

TEST(DescribeChanges, OneLineASettingAsATechnicianReadsIt)
{
    struct Case
    {
        const char *what;
        Unit before;
        Unit after;
        Lines lines;
    };
    const Case cases[] = {
        {"nothing changed", ignition(), ignition(), {}},
        {"an editor", ignition(), ignition().at(3, 101 + 512, 2), {"Ad/RPM 100 \u2192 101"}},
        {"a cylinder off", ignition(), ignition().at(12, 0xFF & ~0x02), {"Cylinders: C off"}},
        // Bit 5 is cylinder A, bit 0 cylinder B: A comes first.
        {"cylinders read A to F",
         ignition().at(12, 0xFF & ~0x20),
         ignition().at(12, 0xFF & ~0x01 & ~0x04),
         {"Cylinders: A on, B off, D off"}},
        {"4-cyl: A is bit 3, after B to D in the bits",
         ignition(4).at(12, 0xFF & ~0x08),
         ignition(4).at(12, 0xFF & ~0x01 & ~0x04),
         {"Cylinders: A on, B off, D off"}},
        {"every cylinder, bits 0 to 5 in turn",
         ignition().at(12, 0xC0),
         ignition(),
         {"Cylinders: A on, B on, C on, D on, E on, F on"}},
        {"the boxes that are no cylinder after F",
         ignition().at(12, 0x00),
         ignition().at(12, 0xF0),
         {"Cylinders: A on, F on, GAS on, A/F on"}},
        {"4-cyl: the hidden boxes are never named",
         ignition(4).at(12, 0xFF),
         ignition(4).at(12, 0xCF),
         {}},
        {"two settings, in the unit's order",
         ignition(),
         ignition().at(9, 900, 2).at(3, 90 + 512, 2),
         {"Ad/RPM 100 \u2192 90", "Max RPM 5800.5 (r/min) \u2192 5555.6 (r/min)"}},
        {"the lot date",
         ignition(),
         ignition().at(14, kLot + 1, 2),
         {"Lot date 2024-03-21 \u2192 2024-03-22"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeChanges(c.before.reported(), c.after.reported()), c.lines);
    }
}

TEST(UnitChanges, EachUnitIsRememberedAsFoundAndAsStored)
{
    UnitChanges units;
    EXPECT_FALSE(units.asFound());
    EXPECT_EQ(units.identified(ignition().reported()), UnitChanges::Met::First);
    const Calibration found = ignition().reported();
    EXPECT_EQ(*units.asFound(), found);

    // Edited: what differs from what it stored.
    const Calibration edited = ignition().at(3, 101 + 512, 2).reported();
    EXPECT_EQ(units.unstored(edited), Lines{"Ad/RPM 100 \u2192 101"});

    // The link is lost; the same unit answers again with the edit still in it.
    EXPECT_EQ(units.identified(edited), UnitChanges::Met::Same);
    EXPECT_EQ(*units.asFound(), found) << "as found is what it reported when first met";
    EXPECT_EQ(units.unstored(edited), Lines{"Ad/RPM 100 \u2192 101"});

    // Stored: nothing differs any more, and "as found" stays.
    units.writeLeft(edited);
    EXPECT_TRUE(units.unstored(edited).empty());
    EXPECT_EQ(*units.asFound(), found);

    // Another unit (another lot date), then the first one again.
    const Calibration other = ignition().at(14, kLot + 40, 2).reported();
    EXPECT_EQ(units.identified(other), UnitChanges::Met::Other);
    EXPECT_EQ(*units.asFound(), other);
    EXPECT_TRUE(units.unstored(edited).empty()) << "the first unit's values are no change here";
    EXPECT_EQ(units.identified(edited), UnitChanges::Met::Other);
    EXPECT_EQ(*units.asFound(), found);
    EXPECT_EQ(*units.asStored(), edited);
}

TEST(UnitChanges, TheTableJoinsAsFoundWhenItIsFirstReported)
{
    Unit turbo(16);
    turbo.at(12, 253).at(14, kLot, 2).withTable();
    Unit liveOnly(16);
    liveOnly.at(12, 253).at(14, kLot, 2);

    UnitChanges units;
    units.identified(liveOnly.reported());
    EXPECT_EQ(units.asFound()->table, TableState::NotRead);
    units.tableReported(turbo.reported());
    EXPECT_EQ(units.asFound()->table, TableState::Read);
    EXPECT_EQ(*units.asFound(), turbo.reported());

    // A cell edited afterwards is a change; the table reported again changes nothing as found.
    Unit edited = turbo;
    edited.at(56, 100);
    units.tableReported(edited.reported());
    EXPECT_EQ(*units.asFound(), turbo.reported());
    const Lines lines = units.unstored(edited.reported());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Turbo Control", 0), 0u) << lines[0];
}
