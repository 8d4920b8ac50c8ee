/*
 * Checks the binding layer against fixed expectations, using only the tables and helpers it
 * exposes. Interface ids must parse strictly from text and print back upper-case in braces. Class,
 * member and event lookups must ignore case and return the same entry whether found by name, GUID
 * or dispatch id. Every class's accessors must fill consecutive slots after the dispatch base.
 * Named resources must carry each interface id, unit conversions must round to nearest, error
 * codes must read as messages, and toolbox pictures must decode.
 */
#include "binding/binding.h"
#include "binding/typeinfo.h"
#include "binding/units.h"
#include "library/toolbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace tarvil;

TEST(Guid, ParsesTheRegistryFormAndFormatsItBack)
{
    struct Case
    {
        const char *text;
        // A null here means fromString must return nothing; otherwise it is the upper-case braced
        // form that toString must give back.
        const char *formatted; // nullptr: refused
    };
    // The refused cases cover a lone brace, wrong brackets, a non-hex digit, a misplaced dash, a
    // wrong separator, one digit too many, empty text and a class name; surrounding spaces and
    // missing braces are accepted.
    const Case cases[] = {
        {"{74EAFD45-3EB0-42C7-98C5-81951D86E113}", "{74EAFD45-3EB0-42C7-98C5-81951D86E113}"},
        {"74eafd45-3eb0-42c7-98c5-81951d86e113", "{74EAFD45-3EB0-42C7-98C5-81951D86E113}"},
        {" {00000000-0000-0000-0000-000000000001} ", "{00000000-0000-0000-0000-000000000001}"},
        {"{74EAFD45-3EB0-42C7-98C5-81951D86E113", nullptr},
        {"74EAFD45-3EB0-42C7-98C5-81951D86E113}", nullptr},
        {"(74EAFD45-3EB0-42C7-98C5-81951D86E113)", nullptr},
        {"{74EAFD45-3EB0-42C7-98C5-81951D86E11G}", nullptr},
        {"{74EAFD45-3EB0-42C7-98C581951D86E113-}", nullptr},
        {"{74EAFD45+3EB0-42C7-98C5-81951D86E113}", nullptr},
        {"{74EAFD45-3EB0-42C7-98C5-81951D86E1134}", nullptr},
        {"", nullptr},
        {"Tarvil.MeterGraph", nullptr},
    };
    for (const Case &c : cases) {
        const auto g = Guid::fromString(QString::fromUtf8(c.text));
        if (!c.formatted) {
            EXPECT_FALSE(g) << c.text;
            continue;
        }
        ASSERT_TRUE(g) << c.text;
        EXPECT_EQ(g->toString(), QString::fromUtf8(c.formatted));
    }
    // Characters beyond ASCII never pass for digits.
    EXPECT_FALSE(Guid::fromString(QStringLiteral("{74EAFD45-3EB0-42C7-98C5-81951D86E11\u0663}")));
}

TEST(Guid, BytesUseThePlatformLayout)
{
    // Because guid() is constexpr, the static_assert below checks the layout at compile time. The
    // first three fields come out byte-reversed, so 9626869C gives 9C 86 26 96, while the last
    // eight bytes keep their text order.
    constexpr Guid g = guid("{9626869C-A9EA-4541-BC3C-3220E616414C}");
    constexpr std::array<std::uint8_t, 16> expected = {0x9C, 0x86, 0x26, 0x96, 0xEA, 0xA9,
                                                       0x41, 0x45, 0xBC, 0x3C, 0x32, 0x20,
                                                       0xE6, 0x16, 0x41, 0x4C};
    static_assert(g.bytes() == expected);
    EXPECT_EQ(g.bytes(), expected);
}

TEST(TypeDescription, LooksUpClassesMembersAndEventsWithoutRegardToCase)
{
    const ClassInfo *gauge = findClass("tarvil.metergraph");
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge, findClass("METERGRAPH"));
    // The same entry must come back for the short name in capitals and for the class GUID; a
    // default Guid matches no class.
    EXPECT_EQ(gauge, findClass(guid("{FE3E5F8C-61EC-4A33-B3ED-E4AFE9736C19}")));
    EXPECT_EQ(findClass("Tarvil.Nothing"), nullptr);
    EXPECT_EQ(findClass(Guid{}), nullptr);

    const MemberInfo *value = findMember(*gauge, "value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->id, 0x68030017);
    EXPECT_EQ(value->type, VarType::R4);
    EXPECT_EQ(findMember(*gauge, DispId{0x68030017}), value);
    // Dispatch ids are per class: this scroll bar maps the default id to Max, while the gauge and
    // the horizontal bar have nothing there.
    EXPECT_EQ(findMember(*gauge, DISPID_VALUE), nullptr); // the gauge has no default member

    const ClassInfo &vbar = classInfo("GVScrollBar");
    EXPECT_EQ(findMember(vbar, DISPID_VALUE)->name, "Max");
    EXPECT_EQ(findMember(vbar, DISPID_ENABLED)->name, "Enabled");
    EXPECT_EQ(findMember(classInfo("GHScrollBar"), DISPID_VALUE), nullptr);

    const EventInfo *keyDown = findEvent(vbar, "keydown");
    ASSERT_NE(keyDown, nullptr);
    ASSERT_EQ(keyDown->args.size(), 2u);
    EXPECT_EQ(keyDown->args[0].name, "KeyCode");
    EXPECT_EQ(keyDown->args[0].type, VarType::I2);
    EXPECT_TRUE(gauge->eventInterface.events.empty());
}

TEST(TypeDescription, EnabledHasItsSetterFirst)
{
    for (const ClassInfo &c : TarvilLibrary.classes) {
        std::set<int> used;
        for (const MemberInfo &m : c.defaultInterface.members) {
            const AccessorSlots s = accessorSlots(c.defaultInterface, m);
            // Only the member named Enabled may have its setter slot before its getter; every
            // other member has getter first.
            EXPECT_EQ(m.name == "Enabled", s.setter < s.getter) << c.name << "." << m.name;
            used.insert(s.getter);
            used.insert(s.setter);
        }
        // Every accessor has its own slot, right after the dispatch base.
        ASSERT_EQ(used.size(), 2 * c.defaultInterface.members.size());
        EXPECT_EQ(*used.begin(), DispatchBaseSlots);
        EXPECT_EQ(*used.rbegin(), DispatchBaseSlots + int(used.size()) - 1);
    }
}

TEST(TypeDescription, NamedResourcesHoldTheInterfaceIds)
{
    const auto resources = namedResources();
    for (const ClassInfo &c : TarvilLibrary.classes) {
        for (const auto &[prefix, iid] :
             {std::pair{std::string("_IID_"), c.defaultInterface.iid},
              std::pair{std::string("_SRCIID_"), c.eventInterface.iid}}) {
            // The resource name is the prefix plus the class name in ASCII upper case, so a class
            // named MeterGraph would give _IID_METERGRAPH.
            std::string name = prefix + std::string(c.name);
            for (char &ch : name)
                ch = detail::asciiUpper(ch);
            const auto it =
                std::find_if(resources.begin(), resources.end(),
                             [&](const NamedResource &r) { return r.nameView() == name; });
            ASSERT_NE(it, resources.end()) << name;
            // Each entry starts with a first byte of 16 and three zero bytes, followed by exactly
            // the GUID's bytes in platform layout.
            EXPECT_EQ(it->data[0], 16);
            EXPECT_EQ(it->data[1] | it->data[2] | it->data[3], 0);
            EXPECT_TRUE(std::equal(it->data.begin() + 4, it->data.end(), iid.bytes().begin()))
                << name;
        }
    }
}

TEST(Units, ExtentsConvertToNearest)
{
    struct Case
    {
        std::int32_t twips;
        std::int32_t himetric;
    };
    // The tool's gauges, short sliders and the table slider, and halves away from zero.
    const Case toHimetric[] = {{2895, 5106}, {3375, 5953}, {225, 397}, {9375, 16536},
                               {0, 0},       {36, 64},     {-36, -64}, {1440, 2540}};
    for (const Case &c : toHimetric)
        EXPECT_EQ(units::twipsToHimetric(c.twips), c.himetric) << c.twips;
    const Case toTwips[] = {{2895, 5106}, {3375, 5953}, {225, 397}, {9375, 16536}, {1440, 2540}};
    for (const Case &c : toTwips) {
        EXPECT_EQ(units::himetricToTwips(c.himetric), c.twips) << c.himetric;
        // The double overload must round to the same twips as the integer one.
        EXPECT_EQ(std::lround(units::himetricToTwips(static_cast<double>(c.himetric))), c.twips)
            << c.himetric;
    }
    // These agree with 15 twips per pixel: 2895/15 is exactly 193, 7/15 is 0.47 and gives 0, 8/15
    // is 0.53 and gives 1, and -8 gives -1.
    EXPECT_EQ(units::twipsToPixels(2895), 193);
    EXPECT_EQ(units::twipsToPixels(7), 0);
    EXPECT_EQ(units::twipsToPixels(8), 1);
    EXPECT_EQ(units::twipsToPixels(-8), -1);
}

TEST(Results, RunTimeErrorsReadAsTheClassicMessage)
{
    ExcepInfo e;
    e.number = 11;
    e.description = QStringLiteral("Division by zero");
    EXPECT_EQ(e.message(), QStringLiteral("Run-time error '11': Division by zero"));
    // Error 6 sits in the low word under the failure bit and facility 0xA.
    EXPECT_EQ(controlError(6), hresult(0x800A0006u));
    EXPECT_TRUE(failed(CLASS_E_CLASSNOTAVAILABLE));
    EXPECT_TRUE(succeeded(S_FALSE));
    EXPECT_EQ(describe(CLASS_E_CLASSNOTAVAILABLE), QStringLiteral("Class not available"));
    // A code without a known description falls back to its hexadecimal text.
    EXPECT_EQ(describe(hresult(0x80001234u)), QStringLiteral("Error 0x80001234"));
}

TEST(Toolbox, GaugePictureIsABlackDialWithWhiteNeedleAndGreenValueLine)
{
    // picture() gives an empty result for an id it does not know, as 30003 shows below.
    const auto gauge = toolbox::picture(classInfo("MeterGraph").toolboxBitmap);
    ASSERT_TRUE(gauge);
    auto count = [&](toolbox::Colour c) {
        int n = 0;
        for (const auto &row : gauge->pixels)
            n += int(std::count(row.begin(), row.end(), c));
        return n;
    };
    EXPECT_GT(count(toolbox::Black), 100);
    EXPECT_GE(count(toolbox::White), 4);
    EXPECT_GE(count(toolbox::Lime), 4);
    // The needle starts in the dial's centre; the corners are the toolbox's background.
    EXPECT_EQ(gauge->at(7, 7), toolbox::White);
    EXPECT_EQ(gauge->at(0, 0), toolbox::Silver);
    EXPECT_EQ(gauge->at(15, 14), toolbox::Silver);
    EXPECT_EQ(toolbox::Palette[toolbox::Lime], 0xFF00FF00u);

    const auto h = toolbox::picture(30001);
    const auto v = toolbox::picture(30002);
    ASSERT_TRUE(h && v);
    EXPECT_NE(h->pixels, v->pixels);
    EXPECT_FALSE(toolbox::picture(30003));
}
