/*
 * Records per unit its first calibration and the one its last Write carried; identified selects
 * the current unit, and until it runs the other methods do nothing or return null or empty.
 */
#include "logic/unitchanges.h"

#include <algorithm>

namespace logic {

namespace {

// The settings of `reported` that `c` lacks (the table's cells) join it.
void addMissing(Calibration &c, const Calibration &reported)
{
    for (const SettingValue &v : reported.settings)
        if (!c.find(v.key))
            c.settings.push_back(v);
    if (reported.table == TableState::Read)
        c.table = TableState::Read;
}

} // namespace

UnitChanges::Met UnitChanges::identified(const Calibration &reported)
{
    // Kept before m_current moves, so the result compares old and new index: e.g. last 0, unit
    // found at 1 gives Other.
    const std::optional<std::size_t> last = m_current;
    const auto it = std::find_if(m_units.begin(), m_units.end(), [&](const Unit &u) {
        return sameUnit(u.asFound.unit, reported.unit);
    });
    if (it == m_units.end()) {
        // A new unit starts with both records equal to its report; a unit met before keeps its
        // earlier ones.
        m_units.push_back({reported, reported});
        m_current = m_units.size() - 1;
    } else {
        m_current = static_cast<std::size_t>(it - m_units.begin());
    }
    if (!last)
        return Met::First;
    return *last == *m_current ? Met::Same : Met::Other;
}

void UnitChanges::tableReported(const Calibration &reported)
{
    if (!m_current)
        return;
    Unit &u = m_units[*m_current];
    // Reports from a unit other than the current one are ignored.
    if (!sameUnit(u.asFound.unit, reported.unit))
        return;
    addMissing(u.asFound, reported);
    addMissing(u.asStored, reported);
}

void UnitChanges::writeLeft(const Calibration &reported)
{
    if (!m_current)
        return;
    Unit &u = m_units[*m_current];
    if (sameUnit(u.asFound.unit, reported.unit))
        u.asStored = reported;
}

const Calibration *UnitChanges::asFound() const
{
    return m_current ? &m_units[*m_current].asFound : nullptr;
}

const Calibration *UnitChanges::asStored() const
{
    return m_current ? &m_units[*m_current].asStored : nullptr;
}

std::vector<std::string> UnitChanges::unstored(const Calibration &now) const
{
    const Calibration *stored = asStored();
    // Empty also when `now` comes from another unit than the current one.
    if (!stored || !sameUnit(stored->unit, now.unit))
        return {};
    return describeChanges(*stored, now);
}

} // namespace logic
