/*
 * Holds the library's whole type description as constant tables, built bottom-up from member,
 * event and interface arrays into the class array and finally TarvilLibrary, and offers lookups
 * over them. Names are matched with ASCII case folding and ids exactly, and each search returns
 * the first match in table order. The index lookups feed both the pointer-returning finders and
 * the consteval wrappers, which turn a missing name into a compile error. Further helpers derive
 * accessor slots and the named interface resources from the same tables, and static_asserts at the
 * end check the tables' consistency at build time.
 */
#pragma once

// The type description of the Tarvil library: its identifiers, classes, members and events.
// This is the one place they are written; dispatch, registration, the host and the tests all
// read them from here. Hosts use the compile-time lookups to name members:
//
//     constexpr tarvil::DispId MeterGraphValue = tarvil::memberId("MeterGraph", "Value");

#include "binding/binding.h"
#include "binding/variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarvil {

// Type flags, as the platform's type libraries spell them.
namespace typeflags {
inline constexpr std::uint32_t CanCreate = 0x2;
inline constexpr std::uint32_t Hidden = 0x10;
inline constexpr std::uint32_t Control = 0x20;
inline constexpr std::uint32_t Dual = 0x40;
inline constexpr std::uint32_t NonExtensible = 0x80;
inline constexpr std::uint32_t OleAutomation = 0x100;
inline constexpr std::uint32_t Dispatchable = 0x1000;
} // namespace typeflags

// Library flag: the library describes controls.
inline constexpr std::uint32_t LibFlagControl = 0x2;

// Control status flags recorded at registration.
namespace miscstatus {
inline constexpr std::uint32_t RecomposeOnResize = 0x1;
inline constexpr std::uint32_t CantLinkInside = 0x10;
inline constexpr std::uint32_t InsideOut = 0x80;
inline constexpr std::uint32_t ActivateWhenVisible = 0x100;
inline constexpr std::uint32_t SetClientSiteFirst = 0x20000;
} // namespace miscstatus

// Which of a property's two accessors comes first in its interface.
enum class AccessorOrder { GetterFirst, SetterFirst };

// A property of a class's default interface; id is its dispatch id, and its position in the
// members array together with order fixes its accessor slots (see accessorSlots).
struct MemberInfo
{
    std::string_view name;
    DispId id;
    VarType type;
    AccessorOrder order = AccessorOrder::GetterFirst;
};

struct ArgInfo
{
    std::string_view name;
    VarType type;
};

// args may be an empty span for an event that passes no arguments.
struct EventInfo
{
    std::string_view name;
    DispId id;
    std::span<const ArgInfo> args;
};

// members lists the interface's properties in slot order; flags combines typeflags values.
struct InterfaceInfo
{
    std::string_view name;
    Guid iid;
    std::uint32_t flags;
    std::span<const MemberInfo> members;
};

struct EventInterfaceInfo
{
    std::string_view name;
    Guid iid;
    std::uint32_t flags;
    std::span<const EventInfo> events;
};

// miscStatus combines miscstatus values; the index lookups and the resource list both follow this
// type's order in the class array.
struct ClassInfo
{
    std::string_view name;
    std::string_view progId;
    Guid classId;
    std::uint32_t flags;
    InterfaceInfo defaultInterface;
    EventInterfaceInfo eventInterface;
    std::uint16_t toolboxBitmap; // resource number of its toolbox picture
    std::uint32_t miscStatus;
};

// The one library TarvilLibrary imports, given by name, id and major.minor version.
struct ImportedLibrary
{
    std::string_view name;
    Guid id;
    std::uint16_t major;
    std::uint16_t minor;
};

struct LibraryInfo
{
    std::string_view name;
    std::string_view helpString;
    Guid id;
    std::uint16_t major;
    std::uint16_t minor;
    std::uint32_t locale;
    std::uint32_t flags;
    ImportedLibrary imports;
    std::span<const ClassInfo> classes;
};

// ---------------------------------------------------------------------------------------------
// The data

namespace typedata {

inline constexpr std::uint32_t ControlStatus =
    miscstatus::RecomposeOnResize | miscstatus::CantLinkInside | miscstatus::InsideOut |
    miscstatus::ActivateWhenVisible | miscstatus::SetClientSiteFirst;
// The sum 0x1 + 0x10 + 0x80 + 0x100 + 0x20000 gives 0x20191; the assert pins it, so a changed
// miscstatus value stops the build.
static_assert(ControlStatus == 0x20191);

// 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 gives 0x11D0; the event interface flags below come to 0x90
// and the class flags to 0x22.
inline constexpr std::uint32_t DefaultInterfaceFlags =
    typeflags::Hidden | typeflags::Dual | typeflags::NonExtensible | typeflags::OleAutomation |
    typeflags::Dispatchable;
inline constexpr std::uint32_t EventInterfaceFlags = typeflags::Hidden | typeflags::NonExtensible;
inline constexpr std::uint32_t ClassFlags = typeflags::CanCreate | typeflags::Control;

// Entry order sets each accessor's slot (two per entry, after the dispatch base), so reordering or
// inserting a member changes the interface layout; the dispatch ids do not depend on order.
inline constexpr MemberInfo GHScrollBarMembers[] = {
    {"Min", 0x68030011, VarType::I4},
    {"Max", 0x68030010, VarType::I4},
    {"LargeChange", 0x6803000F, VarType::I4},
    {"SmallChange", 0x6803000E, VarType::I4},
    {"Value", 0x6803000D, VarType::I4},
    {"Enabled", 0x6803000C, VarType::Bool, AccessorOrder::SetterFirst},
};

// The same property set as the horizontal bar with its own ids; Max and Enabled take the named
// constants from binding.h instead of literals.
inline constexpr MemberInfo GVScrollBarMembers[] = {
    {"Min", 0x68030007, VarType::I4},
    {"Max", DISPID_VALUE, VarType::I4},
    {"LargeChange", 0x68030006, VarType::I4},
    {"SmallChange", 0x68030005, VarType::I4},
    {"Value", 0x68030004, VarType::I4},
    {"Enabled", DISPID_ENABLED, VarType::Bool, AccessorOrder::SetterFirst},
};

// All keep the default GetterFirst; as with the scroll bars, position here decides the slots.
inline constexpr MemberInfo MeterGraphMembers[] = {
    {"THi", 0x68030020, VarType::R4},   {"LSep", 0x6803001F, VarType::R4},
    {"TSep", 0x6803001E, VarType::R4},  {"TMax", 0x6803001D, VarType::R4},
    {"Min", 0x6803001C, VarType::R4},   {"Max", 0x6803001B, VarType::R4},
    {"Fmt", 0x6803001A, VarType::Str},  {"TFmt", 0x68030019, VarType::Str},
    {"LFmt", 0x68030018, VarType::Str}, {"Value", 0x68030017, VarType::R4},
};

// Shared by KeyDown and KeyUp.
inline constexpr ArgInfo KeyArgs[] = {{"KeyCode", VarType::I2}, {"Shift", VarType::I2}};
inline constexpr ArgInfo KeyPressArgs[] = {{"KeyAscii", VarType::I2}};

// Both scroll bar classes share this one event list; Change and Scroll carry no arguments, their
// {} being an empty span.
inline constexpr EventInfo ScrollBarEvents[] = {
    {"KeyDown", 1, KeyArgs}, {"KeyUp", 2, KeyArgs}, {"KeyPress", 3, KeyPressArgs},
    {"Change", 4, {}},       {"Scroll", 5, {}},
};

// Order matters: classIndex returns positions into this array and namedResources emits resources
// in it. MeterGraph's event interface has an iid but no events.
inline constexpr ClassInfo Classes[] = {
    {"GHScrollBar",
     "Tarvil.GHScrollBar",
     guid("{956605AB-633B-4214-AA63-498BCA8A0D76}"),
     ClassFlags,
     {"_GHScrollBar", guid("{62083EF6-06CD-4C48-A399-A68534ADA811}"), DefaultInterfaceFlags,
      GHScrollBarMembers},
     {"__GHScrollBar", guid("{C1E3AC48-F45D-4F1E-95D8-4BBB0B19F146}"), EventInterfaceFlags,
      ScrollBarEvents},
     30001,
     ControlStatus},
    {"GVScrollBar",
     "Tarvil.GVScrollBar",
     guid("{D198A89F-CCB4-4F4D-B363-AF06A2856B75}"),
     ClassFlags,
     {"_GVScrollBar", guid("{F2C1F963-A438-4783-9E1A-9E82A65D3980}"), DefaultInterfaceFlags,
      GVScrollBarMembers},
     {"__GVScrollBar", guid("{D8BB501D-C3FC-48C4-9F19-6174ADBE8708}"), EventInterfaceFlags,
      ScrollBarEvents},
     30002,
     ControlStatus},
    {"MeterGraph",
     "Tarvil.MeterGraph",
     guid("{FE3E5F8C-61EC-4A33-B3ED-E4AFE9736C19}"),
     ClassFlags,
     {"_MeterGraph", guid("{9626869C-A9EA-4541-BC3C-3220E616414C}"), DefaultInterfaceFlags,
      MeterGraphMembers},
     {"__MeterGraph", guid("{5C4BD7B0-C753-4D93-9145-449D35B6024C}"), EventInterfaceFlags, {}},
     30000,
     ControlStatus},
};

} // namespace typedata

// Fields in order: name, help string, library id, version 4.2, locale 0, the control library flag,
// the stdole 2.0 import and the class table.
inline constexpr LibraryInfo TarvilLibrary = {
    "Tarvil",
    "Tarvil",
    guid("{74EAFD45-3EB0-42C7-98C5-81951D86E113}"),
    4,
    2,
    0,
    LibFlagControl,
    {"stdole", guid("{00020430-0000-0000-C000-000000000046}"), 2, 0},
    typedata::Classes,
};

// ---------------------------------------------------------------------------------------------
// Lookups

namespace detail {

// Folds only a to z, so every other byte, including each byte of a multibyte UTF-8 character,
// compares exactly.
constexpr char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Length is checked first, so "Max" never equals "MaxX"; then byte by byte after folding, e.g.
// "value" equals "Value".
constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

} // namespace detail

// Index-based lookups work in constant expressions under every compiler option (some
// sanitizers reject comparing pointers into constant tables with null there).
inline constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

// By class name ("MeterGraph") or ProgID ("Tarvil.MeterGraph"), without regard to case.
constexpr std::size_t classIndex(std::string_view nameOrProgId)
{
    // Per class the name is tried before the ProgID and the first class matching either wins, e.g.
    // "tarvil.metergraph" gives 2 through the ProgID.
    for (std::size_t i = 0; i < TarvilLibrary.classes.size(); ++i)
        if (detail::equalsIgnoreCase(TarvilLibrary.classes[i].name, nameOrProgId) ||
            detail::equalsIgnoreCase(TarvilLibrary.classes[i].progId, nameOrProgId))
            return i;
    return NotFound;
}

// By name, without regard to case, as late binding by name does.
constexpr std::size_t memberIndex(const ClassInfo &cls, std::string_view name)
{
    // Only the default interface's members are searched; event names go through eventIndex.
    const auto members = cls.defaultInterface.members;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (detail::equalsIgnoreCase(members[i].name, name))
            return i;
    return NotFound;
}

constexpr std::size_t eventIndex(const ClassInfo &cls, std::string_view name)
{
    const auto events = cls.eventInterface.events;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (detail::equalsIgnoreCase(events[i].name, name))
            return i;
    return NotFound;
}

// Linear search by exact class id; nullptr when no class has it.
constexpr const ClassInfo *findClass(const Guid &classId)
{
    for (const ClassInfo &c : TarvilLibrary.classes)
        if (c.classId == classId)
            return &c;
    return nullptr;
}

constexpr const ClassInfo *findClass(std::string_view nameOrProgId)
{
    const std::size_t i = classIndex(nameOrProgId);
    return i == NotFound ? nullptr : &TarvilLibrary.classes[i];
}

// Exact dispatch id within the default interface only; nullptr for an id no member has, such as an
// event's.
constexpr const MemberInfo *findMember(const ClassInfo &cls, DispId id)
{
    for (const MemberInfo &m : cls.defaultInterface.members)
        if (m.id == id)
            return &m;
    return nullptr;
}

constexpr const MemberInfo *findMember(const ClassInfo &cls, std::string_view name)
{
    const std::size_t i = memberIndex(cls, name);
    return i == NotFound ? nullptr : &cls.defaultInterface.members[i];
}

constexpr const EventInfo *findEvent(const ClassInfo &cls, DispId id)
{
    for (const EventInfo &e : cls.eventInterface.events)
        if (e.id == id)
            return &e;
    return nullptr;
}

constexpr const EventInfo *findEvent(const ClassInfo &cls, std::string_view name)
{
    const std::size_t i = eventIndex(cls, name);
    return i == NotFound ? nullptr : &cls.eventInterface.events[i];
}

// Compile-time names for hosts: a misspelt class, member or event stops the build.
consteval const ClassInfo &classInfo(std::string_view className)
{
    // Throwing inside a consteval function makes the call no constant expression, so a misspelt
    // name fails compilation.
    const std::size_t i = classIndex(className);
    if (i == NotFound)
        throw "no such class";
    return TarvilLibrary.classes[i];
}
consteval Guid classIdOf(std::string_view className)
{
    return classInfo(className).classId;
}
// Both the class and the member must exist; names are matched without case, so
// memberId("metergraph", "value") yields the same id as the exact spelling.
consteval DispId memberId(std::string_view className, std::string_view member)
{
    const ClassInfo &c = classInfo(className);
    const std::size_t i = memberIndex(c, member);
    if (i == NotFound)
        throw "no such member";
    return c.defaultInterface.members[i].id;
}
consteval DispId eventId(std::string_view className, std::string_view event)
{
    const ClassInfo &c = classInfo(className);
    const std::size_t i = eventIndex(c, event);
    if (i == NotFound)
        throw "no such event";
    return c.eventInterface.events[i].id;
}

// The positions of a property's getter and setter in its dual interface, counting from the
// interface's first slot (the seven of the dispatch base come first).
struct AccessorSlots
{
    int getter;
    int setter;
};
// The seven methods of the dispatch base precede every dual interface's own methods.
inline constexpr int DispatchBaseSlots = 7;

// Walks the members in table order, two slots each, and matches by id, so member may come from
// another copy of the table. For GHScrollBar, Min (index 0) gets getter 7 and setter 8; Enabled
// (index 5) starts at 7 + 5 * 2 = 17 and, being SetterFirst, gets setter 17 and getter 18. A
// member not in itf gives {-1, -1}.
constexpr AccessorSlots accessorSlots(const InterfaceInfo &itf, const MemberInfo &member)
{
    int slot = DispatchBaseSlots;
    for (const MemberInfo &m : itf.members) {
        if (m.id == member.id) {
            return m.order == AccessorOrder::GetterFirst ? AccessorSlots{slot, slot + 1}
                                                         : AccessorSlots{slot + 1, slot};
        }
        slot += 2;
    }
    return {-1, -1};
}

// The library's named resources "_IID_<CLASS>" and "_SRCIID_<CLASS>": a 32-bit length (16)
// followed by the identifier of the class's default or event interface.
struct NamedResource
{
    // Value-initialised, so the name is zero-filled after the written characters and the data
    // bytes start at zero.
    std::array<char, 32> name{};
    std::array<std::uint8_t, 20> data{};

    // Stops at the first zero byte, which follows the prefix and class name.
    constexpr std::string_view nameView() const { return std::string_view(name.data()); }
};

namespace detail {

// Copies the prefix as is and the class name upper-cased, e.g. "_IID_" and "GHScrollBar" give
// "_IID_GHSCROLLBAR".
constexpr NamedResource interfaceResource(std::string_view prefix, std::string_view className,
                                          const Guid &iid)
{
    NamedResource r;
    std::size_t n = 0;
    for (char c : prefix)
        r.name[n++] = c;
    for (char c : className)
        r.name[n++] = asciiUpper(c);
    // Only the low byte is set; bytes 1 to 3 stay zero, so the 32-bit length reads 16 in
    // little-endian order, and the identifier's bytes follow from offset 4.
    r.data[0] = 16;
    const auto b = iid.bytes();
    for (std::size_t i = 0; i < b.size(); ++i)
        r.data[4 + i] = b[i];
    return r;
}

} // namespace detail

// Twice as many entries as classes: first every _IID_ resource in class order, then every _SRCIID_
// one, so with three classes index 3 holds _SRCIID_GHSCROLLBAR.
constexpr std::array<NamedResource, 2 * std::size(typedata::Classes)> namedResources()
{
    std::array<NamedResource, 2 * std::size(typedata::Classes)> all{};
    std::size_t i = 0;
    for (const ClassInfo &c : TarvilLibrary.classes)
        all[i++] = detail::interfaceResource("_IID_", c.name, c.defaultInterface.iid);
    for (const ClassInfo &c : TarvilLibrary.classes)
        all[i++] = detail::interfaceResource("_SRCIID_", c.name, c.eventInterface.iid);
    return all;
}

// The table's own consistency, checked once at build time.
namespace detail {

// Each ProgID must be exactly the library name, a dot, then the class name, compared with case:
// "Tarvil.MeterGraph" passes with length 6 + 1 + 10 = 17.
consteval bool progIdsFollowTheLibraryName()
{
    for (const ClassInfo &c : TarvilLibrary.classes) {
        if (c.progId.size() != TarvilLibrary.name.size() + 1 + c.name.size() ||
            !c.progId.starts_with(TarvilLibrary.name) ||
            c.progId[TarvilLibrary.name.size()] != '.' || !c.progId.ends_with(c.name))
            return false;
    }
    return true;
}

// Within each class no two members may share an id or a name differing only in case, and no two
// events an id; ids may repeat across classes.
consteval bool idsAreUnique()
{
    for (const ClassInfo &c : TarvilLibrary.classes) {
        const auto members = c.defaultInterface.members;
        for (std::size_t i = 0; i < members.size(); ++i)
            for (std::size_t j = i + 1; j < members.size(); ++j)
                if (members[i].id == members[j].id ||
                    equalsIgnoreCase(members[i].name, members[j].name))
                    return false;
        const auto events = c.eventInterface.events;
        for (std::size_t i = 0; i < events.size(); ++i)
            for (std::size_t j = i + 1; j < events.size(); ++j)
                if (events[i].id == events[j].id)
                    return false;
    }
    return true;
}

// A false result stops the build, so a table edit breaking either rule cannot compile.
static_assert(progIdsFollowTheLibraryName());
static_assert(idsAreUnique());

} // namespace detail

} // namespace tarvil
