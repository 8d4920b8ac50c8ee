#pragma once

#include "binding/typeinfo.h"
#include "binding/variant.h"

#include <span>
#include <string_view>

namespace tarvil {

// How one member of a class's interface reaches its widget. Values handed to `put` already
// have the member's type.
template <typename Widget> struct Accessor
{
    std::string_view name;
    Variant (*get)(const Widget &w);
    void (*put)(Widget &w, const Variant &v);
};

template <typename Widget>
constexpr const Accessor<Widget> *findAccessor(std::span<const Accessor<Widget>> table,
                                               std::string_view name)
{
    for (const Accessor<Widget> &a : table)
        if (a.name == name)
            return &a;
    return nullptr;
}

template <typename Widget>
constexpr bool hasAccessor(std::span<const Accessor<Widget>> table, std::string_view name)
{
    for (const Accessor<Widget> &a : table)
        if (a.name == name)
            return true;
    return false;
}

// Every member of the class's interface has its accessor, and nothing more.
template <typename Widget>
constexpr bool coversInterface(std::span<const Accessor<Widget>> table, const ClassInfo &cls)
{
    if (table.size() != cls.defaultInterface.members.size())
        return false;
    for (const MemberInfo &m : cls.defaultInterface.members)
        if (!hasAccessor(table, m.name))
            return false;
    return true;
}

} // namespace tarvil
