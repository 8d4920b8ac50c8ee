// MeterGraph behind the binding: each member of its interface reaches the widget by name, and
// the lifecycle the host drives goes to the widget as it comes.

#include "gauge/metergraph.h"
#include "library/accessors.h"
#include "library/controlbase.h"

namespace tarvil {
namespace {

using A = Accessor<MeterGraph>;

// Each entry pairs a member name with a getter that wraps the widget's value in a Variant and a
// setter that unwraps it. The numeric members go through toSingle and the format members through
// toString before reaching the widget's setter.
constexpr A MeterGraphAccessors[] = {
    {"THi", [](const MeterGraph &w) { return Variant(w.THi()); },
     [](MeterGraph &w, const Variant &v) { w.setTHi(v.toSingle()); }},
    {"LSep", [](const MeterGraph &w) { return Variant(w.LSep()); },
     [](MeterGraph &w, const Variant &v) { w.setLSep(v.toSingle()); }},
    {"TSep", [](const MeterGraph &w) { return Variant(w.TSep()); },
     [](MeterGraph &w, const Variant &v) { w.setTSep(v.toSingle()); }},
    {"TMax", [](const MeterGraph &w) { return Variant(w.TMax()); },
     [](MeterGraph &w, const Variant &v) { w.setTMax(v.toSingle()); }},
    {"Min", [](const MeterGraph &w) { return Variant(w.Min()); },
     [](MeterGraph &w, const Variant &v) { w.setMin(v.toSingle()); }},
    {"Max", [](const MeterGraph &w) { return Variant(w.Max()); },
     [](MeterGraph &w, const Variant &v) { w.setMax(v.toSingle()); }},
    {"Fmt", [](const MeterGraph &w) { return Variant(w.Fmt()); },
     [](MeterGraph &w, const Variant &v) { w.setFmt(v.toString()); }},
    {"TFmt", [](const MeterGraph &w) { return Variant(w.TFmt()); },
     [](MeterGraph &w, const Variant &v) { w.setTFmt(v.toString()); }},
    {"LFmt", [](const MeterGraph &w) { return Variant(w.LFmt()); },
     [](MeterGraph &w, const Variant &v) { w.setLFmt(v.toString()); }},
    {"Value", [](const MeterGraph &w) { return Variant(w.Value()); },
     [](MeterGraph &w, const Variant &v) { w.setValue(v.toSingle()); }},
};
// The build fails unless coversInterface accepts this table against the interface that classInfo
// reports for MeterGraph.
static_assert(coversInterface<MeterGraph>(MeterGraphAccessors, classInfo("MeterGraph")));

// Host lifecycle calls pass straight to the widget, and member reads and writes by name go through
// the accessor table.
class MeterGraphControl final : public ControlBase
{
public:
    MeterGraphControl(const ClassInfo &info, MeterGraph *mg) : ControlBase(info, mg)
    {
        // Gives the widget the site that receives its property-changed notifications; detachWidget
        // clears it again.
        mg->setSite(siteForWidget());
    }
    // Runs detachWidget, so the widget no longer refers to the site once this control is gone.
    ~MeterGraphControl() override { detachWidget(); }

private:
    void doInitialize() override { gauge()->Initialize(); }
    void doInitProperties() override { gauge()->InitProperties(); }
    void doReadProperties(const PropertyBag &bag) override { gauge()->ReadProperties(bag); }
    void doWriteProperties(PropertyBag &bag) const override { gauge()->WriteProperties(bag); }

    Variant getMember(const MemberInfo &member) const override
    {
        // Dereferences the lookup without a check, relying on member.name being in the table,
        // which the static_assert ties to the class's interface.
        return findAccessor<MeterGraph>(MeterGraphAccessors, member.name)->get(*gauge());
    }
    void putMember(const MemberInfo &member, const Variant &value) override
    {
        findAccessor<MeterGraph>(MeterGraphAccessors, member.name)->put(*gauge(), value);
    }
    void detachWidget() override
    {
        // gauge() yields nullptr once Qt has deleted the widget, hence the test.
        if (MeterGraph *g = gauge())
            g->setSite(nullptr);
    }

    // nullptr once Qt has deleted it.
    MeterGraph *gauge() const { return static_cast<MeterGraph *>(widget()); }
};

} // namespace

ControlBase *createMeterGraph(const ClassInfo &info)
{
    return new MeterGraphControl(info, new MeterGraph);
}

} // namespace tarvil
