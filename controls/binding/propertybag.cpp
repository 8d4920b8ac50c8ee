/*
 * Stores saved properties as an ordered vector searched linearly without regard to case. Reads
 * return the first match; a write updates that entry in place or appends.
 */
#include "binding/propertybag.h"

namespace tarvil {

std::optional<Variant> PropertyBag::read(const QString &key) const
{
    for (const auto &[k, v] : m_entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

Variant PropertyBag::read(const QString &key, const Variant &fallback) const
{
    return read(key).value_or(fallback);
}

void PropertyBag::write(const QString &key, const Variant &value)
{
    for (auto &[k, v] : m_entries) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            // The key keeps the spelling it was first written with; only the value changes.
            v = value;
            return;
        }
    }
    m_entries.emplace_back(key, value);
}

} // namespace tarvil
