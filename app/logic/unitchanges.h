#pragma once

#include "logic/calibration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace logic {

// The calibration each unit reported when the tool first met it ("as found") and what it
// reported after the last Write that left for it ("as stored"), across link losses and
// reconnects for the whole run. A unit is told from another by its model byte and lot date.
// What differs between "as stored" and what the unit reports now is what closing would lose.
class UnitChanges
{
public:
    enum class Met {
        First, // no unit was identified before in this run
        Same,  // the unit identified last, back again
        Other, // another unit than the one identified last
    };

    // A unit was identified and `reported` is what its first live frame reports.
    Met identified(const Calibration &reported);
    // The identified unit reported its table for the first time since it was met: the cells
    // join its "as found" and "as stored" where these have none.
    void tableReported(const Calibration &reported);
    // A Write left for the identified unit, which reports `reported` as it went.
    void writeLeft(const Calibration &reported);

    // The identified unit's, or nothing before the first identification.
    const Calibration *asFound() const;
    const Calibration *asStored() const;
    // One line a setting that differs between "as stored" and `now`.
    std::vector<std::string> unstored(const Calibration &now) const;

private:
    struct Unit
    {
        Calibration asFound;
        Calibration asStored;
    };

    std::vector<Unit> m_units; // every unit met in this run
    std::optional<std::size_t> m_current;
};

} // namespace logic
