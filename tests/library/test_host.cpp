// A host of the built libtarvil.so, loaded at run time as the program loads it: it creates each
// class by id, drives the lifecycle, binds late by dispatch id and listens to events.

#include "binding/registry.h"
#include "binding/typeinfo.h"
#include "binding/units.h"
#include "host/controlloader.h"
#include "support/scopedenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>
#include <vector>

using namespace tarvil;

namespace {

// Resolves the build-time library path to an absolute one, so the same text serves dlopen, the
// loader, and the comparisons with the registered records near the end of this file.
QString libraryPath()
{
    return QFileInfo(QStringLiteral(TARVIL_LIBRARY)).absoluteFilePath();
}

// The raw entry points, for what the loader does not show.
struct EntryPoints
{
    // Opens the library a second time beside the loader. RTLD_NOW resolves every symbol at once,
    // and RTLD_NODELETE keeps the image mapped after dlclose. The tests rely on these raw entry
    // points seeing the loader's state, e.g. canUnloadNow giving S_FALSE while a control made
    // through m_loader lives.
    EntryPoints()
    {
        handle = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_NODELETE);
        // On failure every entry point stays null; SetUp asserts on the handle and prints dlerror.
        if (!handle)
            return;
        // dlsym gives null for a name the library does not export, and that pointer then stays
        // null.
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, kDllCanUnloadNow));
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, kDllGetClassObject));
        registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, kDllRegisterServer));
        unregisterServer =
            reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, kDllUnregisterServer));
        version = reinterpret_cast<TarvilGetVersionInfoFn>(dlsym(handle, kTarvilGetVersionInfo));
        loadBitmap = reinterpret_cast<TarvilLoadBitmapFn>(dlsym(handle, kTarvilLoadBitmap));
        findResource = reinterpret_cast<TarvilFindResourceFn>(dlsym(handle, kTarvilFindResource));
    }
    ~EntryPoints()
    {
        // Closes only what the constructor opened.
        if (handle)
            dlclose(handle);
    }
    void *handle = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllUnregisterServerFn unregisterServer = nullptr;
    TarvilGetVersionInfoFn version = nullptr;
    TarvilLoadBitmapFn loadBitmap = nullptr;
    TarvilFindResourceFn findResource = nullptr;
};

QString classIdText(std::string_view className)
{
    const ClassInfo *c = findClass(className);
    return c ? c->classId.toString() : QString();
}

// Member ids are computed at compile time from class and member names. The static_assert pins one
// of them to a fixed value, so a change in how ids are made stops the build.
constexpr DispId MgValue = memberId("MeterGraph", "Value");
static_assert(MgValue == 0x68030017);
constexpr DispId MgMax = memberId("MeterGraph", "Max");
constexpr DispId MgMin = memberId("MeterGraph", "Min");
constexpr DispId HValue = memberId("GHScrollBar", "Value");
constexpr DispId HMax = memberId("GHScrollBar", "Max");
constexpr DispId HEnabled = memberId("GHScrollBar", "Enabled");
constexpr DispId VValue = memberId("GVScrollBar", "Value");
constexpr DispId VMin = memberId("GVScrollBar", "Min");
// Events have their own id function; these two are compared with the id an event handler receives.
constexpr DispId KeyDown = eventId("GHScrollBar", "KeyDown");
constexpr DispId Change = eventId("GHScrollBar", "Change");

// The virtual key codes the sliders act on, as the binding passes them.
constexpr std::int16_t VkEnd = 35;
constexpr std::int16_t VkHome = 36;
// The code KeyDown reports for Qt::Key_Down, checked when that key is pressed on a horizontal
// slider.
constexpr std::int16_t VkDown = 40;

class HostTest : public ::testing::Test
{
protected:
    // The raw handle is checked first, so dlerror still holds the reason; the 800 by 600 container
    // leaves room for the controls placed in twips.
    void SetUp() override
    {
        ASSERT_TRUE(m_entry.handle) << dlerror();
        ASSERT_TRUE(m_loader.load(&m_error)) << qPrintable(m_error);
        m_container.resize(800, 600);
    }

    // Returns null when creation fails. It uses EXPECT, not ASSERT, because gtest's ASSERT needs a
    // void function, so each caller asserts on the result. The default rect works out at 15 twips
    // per pixel in these tests: 150, 300 lands at (10, 20) with 193 pixels a side. The name "Ctl"
    // plus the class is what objectName and accessibleName echo.
    std::unique_ptr<ControlHandle> make(std::string_view className,
                                        const PropertyBag *bag = nullptr,
                                        QRect twips = QRect(150, 300, 2895, 2895))
    {
        QString error;
        auto h = m_loader.create(classIdText(className), &m_container,
                                 QStringLiteral("Ctl") +
                                     QString::fromLatin1(className.data(), className.size()),
                                 bag, twips, &error);
        EXPECT_TRUE(h) << qPrintable(error);
        return h;
    }

    // Every member's value, by name.
    static std::vector<std::pair<std::string_view, Variant>> members(const ClassInfo &cls,
                                                                     const ControlHandle &h)
    {
        // Reads the default interface's members in declared order and keeps their names, so
        // comparing two instances reports which member differs. A failed read fails the test as
        // Class.Member.
        std::vector<std::pair<std::string_view, Variant>> all;
        for (const MemberInfo &m : cls.defaultInterface.members) {
            bool ok = false;
            all.emplace_back(m.name, h.get(m.id, &ok));
            EXPECT_TRUE(ok) << cls.name << "." << m.name;
        }
        return all;
    }

    // Sends a key press to a pane of a slider, as if it had the focus.
    static void pressKey(ControlHandle &h, Qt::Key key)
    {
        // findChildren searches recursively and the first descendant is taken as the pane.
        // sendEvent delivers at once, so the key's effect is visible when this returns, with no
        // real focus needed.
        const auto panes = h.widget()->findChildren<QWidget *>();
        ASSERT_FALSE(panes.isEmpty());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(panes.first(), &press);
    }

    // The saved extents come first and are the control's size in HIMETRIC (a slider may have
    // given itself another size than the host asked for).
    static void expectExtents(const PropertyBag &bag, const ControlHandle &h)
    {
        // Checked against the live geometry: 2895 twips give 5106 HIMETRIC and 3375 give 5953, the
        // values other tests write and expect.
        ASSERT_GE(bag.entries().size(), 2u);
        const QRect g = h.geometryTwips();
        EXPECT_EQ(bag.entries()[0].first, QStringLiteral("_extentx"));
        EXPECT_EQ(bag.entries()[0].second, Variant(units::twipsToHimetric(g.width())));
        EXPECT_EQ(bag.entries()[1].first, QStringLiteral("_extenty"));
        EXPECT_EQ(bag.entries()[1].second, Variant(units::twipsToHimetric(g.height())));
    }

    static void flushDeferredDeletes()
    {
        // Runs pending deleteLater deletions without an event loop, so controls dropped by earlier
        // code are gone before canUnloadNow counts live objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared first, so it is destroyed last: the library handle is closed after the loader and
    // the container are gone.
    EntryPoints m_entry;
    QWidget m_container;
    ControlLoader m_loader{libraryPath()};
    // Only SetUp uses it, for the loader's load error.
    QString m_error;
};

// Creates each class at a rect that is not square (1500 twips high, 100 pixels) and checks
// placement, parenting and naming. The 150, 300 twips still land at (10, 20) pixels.
TEST_F(HostTest, CreatesEveryClassByIdThroughTheLifecycle)
{
    for (const ClassInfo &cls : TarvilLibrary.classes) {
        SCOPED_TRACE(cls.name);
        auto h = make(cls.name, nullptr, QRect(150, 300, 2895, 1500));
        ASSERT_TRUE(h);
        QWidget *w = h->widget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(h->classId(), cls.classId);
        EXPECT_EQ(w->parentWidget(), &m_container);
        EXPECT_EQ(w->objectName(), h->name());
        EXPECT_EQ(w->accessibleName(), h->name());
        // The control must be shown by creation itself.
        EXPECT_FALSE(w->isHidden());
        EXPECT_EQ(w->pos(), QPoint(10, 20));
        // Every member answers with a value of its own type.
        for (const auto &[name, v] : members(cls, *h))
            EXPECT_EQ(v.type(), findMember(cls, name)->type) << name;
    }
}

TEST_F(HostTest, NewInstanceSavesOnlyItsExtentsAndReloadsToTheDefaults)
{
    for (const ClassInfo &cls : TarvilLibrary.classes) {
        SCOPED_TRACE(cls.name);
        auto fresh = make(cls.name);
        ASSERT_TRUE(fresh);
        PropertyBag bag;
        ASSERT_TRUE(fresh->save(bag));
        // A fresh control writes only the two extents and none of its defaults, so size 2 also
        // proves nothing else is saved.
        ASSERT_EQ(bag.entries().size(), 2u);
        expectExtents(bag, *fresh);
        if (cls.name == "MeterGraph") { // the tool's gauges, 2895 twips square
            // 2895 twips make 5106 HIMETRIC, the height entry.
            EXPECT_EQ(bag.entries()[1].second, Variant(std::int32_t{5106}));
        }

        // Loading a bag that holds only extents must give the same values a fresh control has.
        auto reloaded = make(cls.name, &bag);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(members(cls, *reloaded), members(cls, *fresh));
    }
}

TEST_F(HostTest, SavedSettingsLoadAsStoredAndSaveBackTheSame)
{
    struct Case
    {
        std::string_view className;
        // 5953 by 5106 HIMETRIC is 3375 by 2895 twips, so 225 by 193 pixels; -1 skips the side a
        // slider sizes for itself.
        QSize pixels; // what the extents 5953 x 5106 make of it; -1: the control decides
        std::vector<std::pair<QString, Variant>> saved; // after the extents
        std::vector<std::pair<std::string_view, Variant>> expected;
    };
    // Keys match whatever their case ("max", "MAX", "Value"), and a saved double is rounded half
    // to even: 300.5 becomes Max 300. Members not saved keep their defaults, as Min 0 and TSep 1
    // show.
    const std::vector<Case> cases = {
        {"GHScrollBar",
         {225, -1},
         {{QStringLiteral("max"), std::int32_t{5000}},
          {QStringLiteral("largechange"), std::int32_t{5}}},
         {{"Max", std::int32_t{5000}},
          {"LargeChange", std::int32_t{5}},
          {"Min", std::int32_t{0}},
          {"SmallChange", std::int32_t{1}},
          {"Value", std::int32_t{0}},
          {"Enabled", true}}},
        {"GHScrollBar",
         {225, -1},
         {{QStringLiteral("max"), std::int32_t{8240}},
          {QStringLiteral("largechange"), std::int32_t{5}},
          {QStringLiteral("enabled"), false}},
         {{"Max", std::int32_t{8240}}, {"Enabled", false}}},
        {"GVScrollBar",
         {-1, 193},
         {{QStringLiteral("MAX"), 300.5}, {QStringLiteral("Value"), std::int32_t{7}}},
         {{"Max", std::int32_t{300}}, {"Value", std::int32_t{7}}}},
        {"MeterGraph",
         {225, 193},
         {{QStringLiteral("lsep"), 1.0f},
          {QStringLiteral("lfmt"), QStringLiteral(".0")},
          {QStringLiteral("tfmt"), QStringLiteral("O2")},
          {QStringLiteral("fmt"), QStringLiteral("0.000 V")},
          {QStringLiteral("tmax"), 25.0f},
          {QStringLiteral("thi"), 20.0f},
          {QStringLiteral("max"), 1.0f}},
         {{"LSep", 1.0f},
          {"LFmt", QStringLiteral(".0")},
          {"TFmt", QStringLiteral("O2")},
          {"Fmt", QStringLiteral("0.000 V")},
          {"TMax", 25.0f},
          {"THi", 20.0f},
          {"Max", 1.0f},
          {"Min", 0.0f},
          {"TSep", 1.0f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        const ClassInfo &cls = *findClass(c.className);
        PropertyBag bag;
        // Extents come first, in the order a control's own save writes them.
        bag.write(QStringLiteral("_extentx"), std::int32_t{5953});
        bag.write(QStringLiteral("_extenty"), std::int32_t{5106});
        for (const auto &[k, v] : c.saved)
            bag.write(k, v);

        // No geometry: the saved extents size the control.
        auto h = make(c.className, &bag, QRect(0, 0, 0, 0));
        ASSERT_TRUE(h);
        if (c.pixels.width() >= 0) { // 5953 HIMETRIC = 3375 twips
            EXPECT_EQ(h->widget()->width(), c.pixels.width());
        }
        if (c.pixels.height() >= 0) { // 5106 HIMETRIC = 2895 twips
            EXPECT_EQ(h->widget()->height(), c.pixels.height());
        }
        // Only the listed members are checked here; the round trip below covers the rest.
        for (const auto &[name, v] : c.expected)
            EXPECT_EQ(h->get(findMember(cls, name)->id), v) << name;

        // Saving again and reloading must leave every member unchanged, so what load reads and
        // what save writes agree.
        PropertyBag again;
        ASSERT_TRUE(h->save(again));
        expectExtents(again, *h);
        auto reloaded = make(c.className, &again);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(members(cls, *reloaded), members(cls, *h));
    }
}

TEST_F(HostTest, LateBoundGaugeValueStoresTheNearestSingle)
{
    auto h = make("MeterGraph");
    ASSERT_TRUE(h);
    // Each double comes back as R4 equal to its float cast: 0.1 is stored as the nearest single,
    // not as the double.
    for (const double v : {1234.5678, 0.1, 2999.999999}) {
        QString error;
        ASSERT_TRUE(h->put(MgValue, v, &error)) << qPrintable(error);
        const Variant back = h->get(MgValue);
        EXPECT_EQ(back.type(), VarType::R4);
        EXPECT_EQ(back, Variant(static_cast<float>(v))) << v;
    }
    // The gauge shows it.
    ASSERT_TRUE(h->put(MgValue, 1234.5678));
    // The description carries the shown text, with 1234.5678 rounded to 1235 and followed by its
    // unit.
    EXPECT_EQ(h->widget()->accessibleDescription(), QStringLiteral("1235 r/min"));
}

TEST_F(HostTest, PutConvertsToTheMembersTypeLikeTheDispatchLayer)
{
    struct Case
    {
        std::string_view className;
        std::string_view member;
        Variant in;
        Variant stored;    // when accepted
        const char *error; // when refused
    };
    // Doubles round half to even (2.5 to 2, 3.5 to 4, -2.5 to -2), and true converts to -1. A
    // string is trimmed and parsed. 3e9 exceeds Int32 and 1e39 exceeds Single, so both give
    // Overflow. A non-numeric string is a Type mismatch, and numbers put into Fmt or TFmt become
    // their text.
    const Case cases[] = {
        {"GHScrollBar", "Max", 2.5, std::int32_t{2}, nullptr},
        {"GHScrollBar", "Max", 3.5, std::int32_t{4}, nullptr},
        {"GHScrollBar", "Max", -2.5, std::int32_t{0}, nullptr}, // -2, then clamped to Min 0
        {"GHScrollBar", "LargeChange", -2.5, std::int32_t{-2}, nullptr},
        {"GHScrollBar", "LargeChange", std::int16_t{-7}, std::int32_t{-7}, nullptr},
        {"GHScrollBar", "LargeChange", QStringLiteral(" 12 "), std::int32_t{12}, nullptr},
        {"GHScrollBar", "LargeChange", true, std::int32_t{-1}, nullptr},
        {"GHScrollBar", "LargeChange", 3e9, {}, "Run-time error '6': Overflow"},
        {"GHScrollBar",
         "LargeChange",
         QStringLiteral("five"),
         {},
         "Run-time error '13': Type mismatch"},
        {"GHScrollBar", "Enabled", std::int32_t{0}, false, nullptr},
        {"GHScrollBar", "Enabled", QStringLiteral("True"), true, nullptr},
        {"GVScrollBar", "Enabled", 0.0, false, nullptr},
        {"MeterGraph", "Max", std::int32_t{5000}, 5000.0f, nullptr},
        {"MeterGraph", "Max", 1e39, {}, "Run-time error '6': Overflow"},
        {"MeterGraph", "Fmt", 12.5, QStringLiteral("12.5"), nullptr},
        {"MeterGraph", "TFmt", std::int32_t{7}, QStringLiteral("7"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + std::string(c.member) + " = " +
                     c.in.toString().toStdString());
        // A fresh control for each case, so earlier cases cannot change the value read as before.
        auto h = make(c.className);
        ASSERT_TRUE(h);
        // findClass and findMember are dereferenced unchecked, so each name in the table must
        // exist.
        const DispId id = findMember(*findClass(c.className), c.member)->id;
        // Kept to prove that a refused put leaves the member as it was.
        const Variant before = h->get(id);
        QString error;
        const bool ok = h->put(id, c.in, &error);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, QString::fromLatin1(c.error));
            EXPECT_EQ(h->get(id), before); // nothing was stored
        } else {
            EXPECT_TRUE(ok) << qPrintable(error);
            EXPECT_EQ(h->get(id), c.stored);
        }
    }
}

TEST_F(HostTest, VerticalSliderAnswersItsDefaultMemberWithMax)
{
    auto v = make("GVScrollBar");
    ASSERT_TRUE(v);
    // On this class DISPID_VALUE reaches Max, as the next lines prove.
    ASSERT_TRUE(v->put(DISPID_VALUE, std::int32_t{250}));
    EXPECT_EQ(v->get(DISPID_VALUE), Variant(std::int32_t{250}));
    // It is Max indeed: Value is kept under it.
    ASSERT_TRUE(v->put(VValue, std::int32_t{1000}));
    // 1000 is above the Max of 250 set through the default id, so Value is held at 250.
    EXPECT_EQ(v->get(VValue), Variant(std::int32_t{250}));
    ASSERT_TRUE(v->put(VMin, std::int32_t{400}));
    // Min is held under Max the same way: 400 becomes 250.
    EXPECT_EQ(v->get(VMin), Variant(std::int32_t{250}));
    // Enabled answers to the standard id.
    ASSERT_TRUE(v->put(DISPID_ENABLED, false));
    EXPECT_EQ(v->get(DISPID_ENABLED), Variant(false));

    // The horizontal one has no default member and its Enabled has its own id.
    auto h = make("GHScrollBar");
    ASSERT_TRUE(h);
    bool ok = true;
    QString error;
    // An unsupported id gives an empty Variant, false in ok and error 438.
    EXPECT_EQ(h->get(DISPID_VALUE, &ok, &error), Variant());
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QStringLiteral(
                         "Run-time error '438': Object doesn't support this property or method"));
    EXPECT_FALSE(h->put(DISPID_VALUE, std::int32_t{5}));
    // The standard Enabled id is refused as well, and the class's own Enabled stays true.
    EXPECT_FALSE(h->put(DISPID_ENABLED, false));
    EXPECT_EQ(h->get(HEnabled), Variant(true));
}

TEST_F(HostTest, SetterErrorComesBackAsAFailedCall)
{
    auto h = make("MeterGraph");
    ASSERT_TRUE(h);
    // With Max equal to Min the range is empty, so setting Value divides by zero inside the
    // control and the put fails with error 11.
    ASSERT_TRUE(h->put(MgMax, 0.0f)); // Max = Min = 0
    QString error;
    EXPECT_FALSE(h->put(MgValue, 5.0, &error));
    EXPECT_EQ(error, QStringLiteral("Run-time error '11': Division by zero"));
    // The control is still there and answers.
    bool ok = false;
    // The failed put stored nothing: Value is still 0.
    EXPECT_EQ(h->get(MgValue, &ok), Variant(0.0f));
    EXPECT_TRUE(ok);
    // Once the range is wide again the same put succeeds, and the failure did not move Min.
    ASSERT_TRUE(h->put(MgMax, 100.0f));
    EXPECT_TRUE(h->put(MgValue, 5.0, &error)) << qPrintable(error);
    EXPECT_EQ(h->get(MgMin), Variant(0.0f));
}

TEST_F(HostTest, KeyDownArgumentsAreChangedByReference)
{
    struct Case
    {
        const char *what;
        // nullopt leaves KeyCode as it was sent; 0 swallows the key.
        std::optional<std::int16_t> replaceWith; // what the handler leaves in KeyCode
        std::int32_t expectedValue;              // Value 50 before, in 0..100, steps 1
    };
    const Case cases[] = {
        {"untouched Down steps once", std::nullopt, 51},
        {"Down made End", VkEnd, 100},
        {"Down made Home", VkHome, 0},
        {"Down swallowed", std::int16_t{0}, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto h = make("GHScrollBar");
        ASSERT_TRUE(h);
        ASSERT_TRUE(h->put(HValue, std::int32_t{50}));
        std::vector<std::int16_t> seen;
        // args spans the event's own Variants, so assigning args[0] changes the KeyCode the slider
        // goes on to act on.
        h->setEventHandler([&](DispId id, std::span<Variant> args) {
            if (id != KeyDown)
                return;
            // An ASSERT inside the lambda returns only from the lambda.
            ASSERT_EQ(args.size(), 2u);
            seen.push_back(args[0].toInt16());
            EXPECT_EQ(args[1], Variant(std::int16_t{0})); // Shift
            if (c.replaceWith)
                args[0] = *c.replaceWith;
        });
        pressKey(*h, Qt::Key_Down);
        // Exactly one KeyDown arrives per press, carrying VkDown whatever the handler then does
        // with it.
        EXPECT_EQ(seen, std::vector<std::int16_t>{VkDown});
        // Down steps by SmallChange 1 to 51. End goes to Max 100, Home goes to Min 0, and 0 leaves
        // 50.
        EXPECT_EQ(h->get(HValue), Variant(c.expectedValue));
    }
}

TEST_F(HostTest, TabStopIsPerInstance)
{
    auto on = make("GHScrollBar");
    auto off = make("GHScrollBar");
    ASSERT_TRUE(on && off);
    // Only the second instance loses its tab stop. Its pane ignores the key, so its Value stays 0
    // while the other steps to 1.
    off->setTabStop(false);
    pressKey(*on, Qt::Key_Down);
    pressKey(*off, Qt::Key_Down);
    EXPECT_EQ(on->get(HValue), Variant(std::int32_t{1}));
    EXPECT_EQ(off->get(HValue), Variant(std::int32_t{0}));
}

TEST_F(HostTest, ChangeAndPropertyNotificationsReachTheHost)
{
    auto h = make("GHScrollBar");
    ASSERT_TRUE(h);
    std::vector<DispId> events;
    std::vector<QString> changed;
    h->setEventHandler([&](DispId id, std::span<Variant> args) {
        EXPECT_TRUE(args.empty());
        events.push_back(id);
    });
    h->setPropertyChangedHandler([&](const QString &name) { changed.push_back(name); });
    // Change fires only when Value moves. A property notification named "Value" arrives for each
    // put, even the one that changes nothing.
    ASSERT_TRUE(h->put(HValue, std::int32_t{30}));
    ASSERT_TRUE(h->put(HValue, std::int32_t{30})); // same value: no Change
    EXPECT_EQ(events, std::vector<DispId>{Change});
    EXPECT_EQ(changed, (std::vector<QString>{QStringLiteral("Value"), QStringLiteral("Value")}));

    // A handler that throws does not disturb the control.
    h->setEventHandler([](DispId, std::span<Variant>) { throw std::runtime_error("host bug"); });
    // The exception from the Change handler does not reach the caller: the put succeeds and the
    // value is kept.
    EXPECT_TRUE(h->put(HValue, std::int32_t{40}));
    EXPECT_EQ(h->get(HValue), Variant(std::int32_t{40}));
}

TEST_F(HostTest, DamagedSavedStateFailsTheCreationAndLeavesNothing)
{
    // Flushed first, so only this creation counts when canUnloadNow is checked at the end.
    flushDeferredDeletes();
    PropertyBag bag;
    bag.write(QStringLiteral("_extentx"), std::int32_t{5953});
    bag.write(QStringLiteral("_extenty"), std::int32_t{397});
    // A string that does not parse as Max's number makes ReadProperties fail during creation.
    bag.write(QStringLiteral("max"), QStringLiteral("five thousand"));
    QString error;
    EXPECT_FALSE(m_loader.create(classIdText("GHScrollBar"), &m_container, QStringLiteral("HSc"),
                                 &bag, {}, &error));
    // The error puts the control name and the failing step before the conversion message.
    EXPECT_EQ(error,
              QStringLiteral("HSc: ReadProperties failed: Run-time error '13': Type mismatch"));
    // The container has no child right after the call, so the half-made widget is not left waiting
    // for a deferred delete.
    EXPECT_TRUE(m_container.findChildren<QWidget *>().isEmpty());
    // No object from the failed creation is still alive in the library.
    EXPECT_EQ(m_entry.canUnloadNow(), S_OK);
}

TEST_F(HostTest, CallsFromAnotherThreadAreRefused)
{
    auto h = make("GHScrollBar");
    ASSERT_TRUE(h);
    bool ok = true;
    QString error;
    // The thread is joined before the checks, so ok and error are already written. The call is
    // refused with the described RPC_E_WRONG_THREAD, and Value stays at its default 0.
    std::thread([&] { ok = h->put(HValue, std::int32_t{5}, &error); }).join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, describe(RPC_E_WRONG_THREAD));
    EXPECT_EQ(h->get(HValue), Variant(std::int32_t{0}));
}

TEST_F(HostTest, UnknownClassIdIsRefused)
{
    QString error;
    // An id that no class has gives "Class not available"; text that is not an id fails too, with
    // some message.
    EXPECT_FALSE(m_loader.create(QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                                 &m_container, QStringLiteral("X"), nullptr, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Class not available"))) << qPrintable(error);
    EXPECT_FALSE(m_loader.create(QStringLiteral("not a class"), &m_container, QStringLiteral("X"),
                                 nullptr, {}, &error));
    EXPECT_FALSE(error.isEmpty());

    // Set to a non-null value so the test sees getClassObject clear it on failure.
    IClassFactory *factory = reinterpret_cast<IClassFactory *>(0x1);
    // An interface id, not a class id, so no factory exists for it.
    const Guid interfaceId = TarvilLibrary.classes[0].defaultInterface.iid; // not a class
    EXPECT_EQ(m_entry.getClassObject(&interfaceId, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    // A null id is refused with E_POINTER.
    EXPECT_EQ(m_entry.getClassObject(nullptr, &factory), E_POINTER);

    // A ProgID names its class as well.
    auto byProgId = m_loader.create(QStringLiteral("Tarvil.GVScrollBar"), &m_container,
                                    QStringLiteral("V"), nullptr, QRect(0, 0, 255, 2000), &error);
    ASSERT_TRUE(byProgId) << qPrintable(error);
    // The ProgID resolves to the same class id as the lookup by name.
    EXPECT_EQ(byProgId->classId(), classIdOf("GVScrollBar"));
}

TEST_F(HostTest, CanUnloadOnlyWithoutLiveObjectsAndLocks)
{
    flushDeferredDeletes();
    // Earlier deferred deletions were flushed, so the count starts from S_OK.
    ASSERT_EQ(m_entry.canUnloadNow(), S_OK);
    {
        auto h = make("MeterGraph");
        ASSERT_TRUE(h);
        // The library side and the loader side agree while the control lives. Leaving the block
        // destroys it, and both report unloadable again.
        EXPECT_EQ(m_entry.canUnloadNow(), S_FALSE);
        EXPECT_FALSE(m_loader.canUnloadNow());
    }
    EXPECT_EQ(m_entry.canUnloadNow(), S_OK);
    EXPECT_TRUE(m_loader.canUnloadNow());

    const Guid gauge = classIdOf("MeterGraph");
    Ref<IClassFactory> factory;
    ASSERT_EQ(m_entry.getClassObject(&gauge, factory.put()), S_OK);
    // A factory counts like a control even before it makes anything.
    EXPECT_EQ(m_entry.canUnloadNow(), S_FALSE); // a factory is a live object too
    ASSERT_EQ(factory->LockServer(true), S_OK);
    factory.reset();
    // The lock outlives the factory: after reset the count still says S_FALSE.
    EXPECT_EQ(m_entry.canUnloadNow(), S_FALSE); // the lock holds it
    ASSERT_EQ(m_entry.getClassObject(&gauge, factory.put()), S_OK);
    // A second factory releases the lock taken through the first, so the lock count is not kept
    // per factory.
    ASSERT_EQ(factory->LockServer(false), S_OK);
    // The lock count does not go below zero; a release without a lock gives E_UNEXPECTED.
    EXPECT_EQ(factory->LockServer(false), E_UNEXPECTED); // no lock left to release
    factory.reset();
    EXPECT_EQ(m_entry.canUnloadNow(), S_OK);
}

TEST_F(HostTest, HostMayDropTheControlFromInsideItsEvent)
{
    flushDeferredDeletes();
    auto h = make("GHScrollBar");
    ASSERT_TRUE(h);
    // QPointer turns null when the widget is deleted, which shows when the deletion has really
    // happened.
    QPointer<QWidget> widget = h->widget();
    // Kept because h is null by the time pressKey would read it.
    ControlHandle *raw = h.get();
    h->setEventHandler([&](DispId id, std::span<Variant>) {
        if (id == KeyDown)
            h.reset();
    });
    // The handler destroys the handle during the press, yet the widget must survive the rest of
    // the key handling.
    pressKey(*raw, Qt::Key_Down); // the widget goes on with its key handling afterwards
    EXPECT_FALSE(h);
    flushDeferredDeletes();
    // After the deferred deletes have run the widget is gone, and nothing is left alive in the
    // library.
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(m_entry.canUnloadNow(), S_OK);
}

TEST_F(HostTest, HandleStaysSafeAfterQtDeletedTheWidget)
{
    // A container of its own, so deleting it does not touch m_container.
    auto container = std::make_unique<QWidget>();
    QString error;
    auto h = m_loader.create(classIdText("GHScrollBar"), container.get(), QStringLiteral("HSc"),
                             nullptr, QRect(0, 0, 3375, 225), &error);
    ASSERT_TRUE(h) << qPrintable(error);
    container.reset(); // the window goes first, with its children
    // The handle notices the widget's deletion and answers null, not a pointer to the deleted
    // widget.
    EXPECT_EQ(h->widget(), nullptr);
    // put, get and save then all fail: put with "The control no longer exists", and get with an
    // empty Variant and false in ok.
    EXPECT_FALSE(h->put(HMax, std::int32_t{10}, &error));
    EXPECT_EQ(error, QStringLiteral("The control no longer exists"));
    bool ok = true;
    EXPECT_EQ(h->get(HMax, &ok), Variant());
    EXPECT_FALSE(ok);
    PropertyBag bag;
    EXPECT_FALSE(h->save(bag));
    // Dropping the handle still releases the library's object.
    h.reset();
    EXPECT_EQ(m_entry.canUnloadNow(), S_OK);
}

TEST_F(HostTest, RegisterThenUnregisterLeavesNothingBehind)
{
    // XDG_DATA_HOME points at a temporary folder for this scope, so the records file lands under
    // it, as the next assertions check.
    harness::ScopedFolder home{"XDG_DATA_HOME"};
    ASSERT_EQ(m_entry.registerServer(), S_OK);
    const QString file = registry::recordsFile();
    ASSERT_TRUE(file.startsWith(home.path()));
    ASSERT_TRUE(QFileInfo::exists(file));
    // Each class needs a ProgID record holding its class id, a server record naming this library,
    // and a fixed MiscStatus value.
    for (const ClassInfo &cls : TarvilLibrary.classes) {
        SCOPED_TRACE(cls.name);
        const QString progId = QString::fromLatin1(cls.progId.data(), cls.progId.size());
        EXPECT_EQ(registry::readRecord(file, registry::progIdClassKey(progId)),
                  cls.classId.toString());
        EXPECT_EQ(registry::readRecord(file, registry::inprocServerKey(cls.classId)),
                  libraryPath());
        EXPECT_EQ(registry::readRecord(
                      file, QStringLiteral("CLSID/%1/MiscStatus").arg(cls.classId.toString()))
                      .value_or(QString())
                      .toUInt(),
                  0x20191u);
    }
    // The type library's file record names the library as well.
    EXPECT_EQ(registry::readRecord(file, registry::typeLibFileKey(TarvilLibrary)), libraryPath());

    // A loader without a path finds the library through the records.
    ControlLoader registered;
    QString error;
    ASSERT_TRUE(registered.load(&error)) << qPrintable(error);
    EXPECT_EQ(registered.loadedPath(), libraryPath());

    ASSERT_EQ(m_entry.unregisterServer(), S_OK);
    // Unregistering leaves the folder empty, and a second call still succeeds with nothing to
    // remove.
    EXPECT_TRUE(home.isEmpty());
    EXPECT_EQ(m_entry.unregisterServer(), S_OK); // again: nothing to do, still nothing there
    EXPECT_TRUE(home.isEmpty());
}

TEST_F(HostTest, RegistrationToolRegistersAndUnregisters)
{
    harness::ScopedFolder home{"XDG_DATA_HOME"};
    const QString tool = QStringLiteral(TARVILREG_TOOL);
    QProcess p;
    // -s registers and writes nothing to stdout; each wait allows 30 seconds.
    p.start(tool, {QStringLiteral("-s"), libraryPath()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(registry::recordsFile()));

    // -u removes what -s wrote, leaving the folder empty.
    p.start(tool, {QStringLiteral("-u"), libraryPath()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(home.isEmpty());

    // A library that cannot be loaded ends with exit code 2 and "cannot load" on stderr, and
    // nothing is written.
    p.start(tool, {home.path() + QStringLiteral("/missing.so")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot load"));
    EXPECT_TRUE(home.isEmpty());
}

TEST_F(HostTest, LibraryCarriesItsVersionPicturesAndResources)
{
    // The version block is read straight from the library; both version strings and the
    // self-registering flag are checked.
    const VersionInfo *v = m_entry.version();
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->fileVersionText, "1.00");
    EXPECT_STREQ(v->productVersionText, "1.00");
    EXPECT_TRUE(v->selfRegistering);

    // Each class's toolbox bitmap id must load.
    for (const ClassInfo &cls : TarvilLibrary.classes) {
        ToolboxBitmap bmp{};
        EXPECT_EQ(m_entry.loadBitmap(cls.toolboxBitmap, &bmp), S_OK) << cls.name;
    }
    ToolboxBitmap gauge{};
    ASSERT_EQ(m_entry.loadBitmap(30000, &gauge), S_OK);
    EXPECT_EQ(gauge.palette[gauge.pixels[7][7]], 0xFFFFFFFFu);  // the needle, white
    EXPECT_EQ(gauge.palette[gauge.pixels[7][2]], 0xFF000000u);  // the dial, black
    EXPECT_EQ(gauge.palette[gauge.pixels[11][7]], 0xFF00FF00u); // the value line, green
    // An id with no bitmap gives E_INVALIDARG.
    EXPECT_EQ(m_entry.loadBitmap(30003, &gauge), E_INVALIDARG);

    const std::uint8_t *data = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(m_entry.findResource("_SRCIID_GVSCROLLBAR", &data, &size), S_OK);
    // 20 bytes, of which the 16 from offset 4 must equal the vertical slider's event interface id.
    ASSERT_EQ(size, 20u);
    const auto iid = classInfo("GVScrollBar").eventInterface.iid.bytes();
    EXPECT_TRUE(std::equal(iid.begin(), iid.end(), data + 4));
    // An unknown resource name gives E_INVALIDARG.
    EXPECT_EQ(m_entry.findResource("_IID_NOTHING", &data, &size), E_INVALIDARG);
}

} // namespace
