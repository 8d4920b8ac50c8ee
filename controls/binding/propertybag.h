#pragma once

#include "binding/variant.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tarvil {

// The saved state of one control instance: keys in the order they were written, matched
// without regard to case. The host writes "_extentx" and "_extenty" first, the control its own
// keys after them.
class PropertyBag
{
public:
    std::optional<Variant> read(const QString &key) const;
    // Reads `key` or gives `fallback` when it is missing.
    Variant read(const QString &key, const Variant &fallback) const;
    // Replaces the value of an existing key (keeping its place) or appends a new one.
    void write(const QString &key, const Variant &value);
    bool contains(const QString &key) const { return read(key).has_value(); }
    void clear() { m_entries.clear(); }

    const std::vector<std::pair<QString, Variant>> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<std::pair<QString, Variant>> m_entries;
};

} // namespace tarvil
