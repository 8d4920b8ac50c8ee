// GHScrollBar and GVScrollBar behind the binding: each member of their interface reaches the
// widget by name, and the widget's events go to every connected sink of the host.

#include "library/accessors.h"
#include "library/controlbase.h"
#include "numeric/runtimeerror.h"
#include "scrollbar/scrollbar.h"

#include <array>

namespace tarvil {
namespace {

using A = Accessor<ScrollBar>;

// The two sliders have the same members under different ids; the names tie them to the widget.
constexpr A ScrollBarAccessors[] = {
    {"Min", [](const ScrollBar &w) { return Variant(w.Min()); },
     [](ScrollBar &w, const Variant &v) { w.setMin(v.toInt32()); }},
    {"Max", [](const ScrollBar &w) { return Variant(w.Max()); },
     [](ScrollBar &w, const Variant &v) { w.setMax(v.toInt32()); }},
    {"LargeChange", [](const ScrollBar &w) { return Variant(w.LargeChange()); },
     [](ScrollBar &w, const Variant &v) { w.setLargeChange(v.toInt32()); }},
    {"SmallChange", [](const ScrollBar &w) { return Variant(w.SmallChange()); },
     [](ScrollBar &w, const Variant &v) { w.setSmallChange(v.toInt32()); }},
    {"Value", [](const ScrollBar &w) { return Variant(w.Value()); },
     [](ScrollBar &w, const Variant &v) { w.setValue(v.toInt32()); }},
    {"Enabled", [](const ScrollBar &w) { return Variant(w.EnabledProperty()); },
     [](ScrollBar &w, const Variant &v) { w.setEnabledProperty(v.toBool()); }},
};
static_assert(coversInterface<ScrollBar>(ScrollBarAccessors, classInfo("GHScrollBar")));
static_assert(coversInterface<ScrollBar>(ScrollBarAccessors, classInfo("GVScrollBar")));

// What a handler left in a by-reference argument; a value that does not fit the argument's type
// leaves the argument as it was.
std::int16_t byRef(const Variant &v, std::int16_t original)
{
    try {
        return v.toInt16();
    } catch (const numeric::RuntimeError &) {
        return original;
    }
}

class ScrollBarControl final : public ControlBase, private ScrollBarEvents
{
public:
    ScrollBarControl(const ClassInfo &info, ScrollBar *sb)
        : ControlBase(info, sb), m_keyDown(event("KeyDown")), m_keyUp(event("KeyUp")),
          m_keyPress(event("KeyPress")), m_change(event("Change")), m_scroll(event("Scroll"))
    {
        sb->setSite(siteForWidget());
        sb->setEvents(this);
    }
    ~ScrollBarControl() override { detachWidget(); }

private:
    const EventInfo &event(std::string_view name) const { return *findEvent(m_info, name); }

    void doInitProperties() override { bar()->InitProperties(); }
    void doReadProperties(const PropertyBag &bag) override { bar()->ReadProperties(bag); }
    void doWriteProperties(PropertyBag &bag) const override { bar()->WriteProperties(bag); }

    Variant getMember(const MemberInfo &member) const override
    {
        return findAccessor<ScrollBar>(ScrollBarAccessors, member.name)->get(*bar());
    }
    void putMember(const MemberInfo &member, const Variant &value) override
    {
        findAccessor<ScrollBar>(ScrollBarAccessors, member.name)->put(*bar(), value);
    }
    void detachWidget() override
    {
        if (ScrollBar *b = bar()) {
            b->setEvents(nullptr);
            b->setSite(nullptr);
        }
    }

    // The events. fire() may end this object, so nothing here touches a member after it.
    void KeyDown(std::int16_t &keyCode, std::int16_t &shift) override
    {
        raiseKey(m_keyDown, keyCode, shift);
    }
    void KeyUp(std::int16_t &keyCode, std::int16_t &shift) override
    {
        raiseKey(m_keyUp, keyCode, shift);
    }
    void KeyPress(std::int16_t &keyAscii) override
    {
        std::array<Variant, 1> args{Variant(keyAscii)};
        fire(m_keyPress, args);
        keyAscii = byRef(args[0], keyAscii);
    }
    void Change() override { fire(m_change, {}); }
    void Scroll() override { fire(m_scroll, {}); }

    void raiseKey(const EventInfo &e, std::int16_t &keyCode, std::int16_t &shift)
    {
        std::array<Variant, 2> args{Variant(keyCode), Variant(shift)};
        fire(e, args);
        keyCode = byRef(args[0], keyCode);
        shift = byRef(args[1], shift);
    }

    // nullptr once Qt has deleted it.
    ScrollBar *bar() const { return static_cast<ScrollBar *>(widget()); }

    const EventInfo &m_keyDown;
    const EventInfo &m_keyUp;
    const EventInfo &m_keyPress;
    const EventInfo &m_change;
    const EventInfo &m_scroll;
};

} // namespace

ControlBase *createGHScrollBar(const ClassInfo &info)
{
    return new ScrollBarControl(info, new GHScrollBar);
}

ControlBase *createGVScrollBar(const ClassInfo &info)
{
    return new ScrollBarControl(info, new GVScrollBar);
}

} // namespace tarvil
