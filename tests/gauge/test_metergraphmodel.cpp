/*
 * Exercises the gauge's drawing model on its own, with no widget: the elements it creates, where a
 * resize puts them, how ticks, scale numbers and the needle are placed, how setters clamp and
 * report, and how settings go through a property bag and back. Each test builds a model the way a
 * host does: Initialize to create ticks 1 to 50 and their numbers from the start tick and start
 * number, then InitProperties or ReadProperties, then Resize. The dial is laid out again only on a
 * redraw. The tests start one with setMax, often passing the current Max back in. setValue moves
 * only the needle and the value text. Positions are in twips; angles are in the dial's degrees,
 * from -45 at the start to 225 at the end.
 */
#include "gauge/metergraphmodel.h"

#include "binding/controlsite.h"
#include "binding/propertybag.h"
#include "numeric/runtimeerror.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using tarvil::LineElement;
using tarvil::MeterGraphModel;
using tarvil::PropertyBag;
using tarvil::Rgb;
using tarvil::TextElement;
using tarvil::Variant;

namespace {

// Colour of the ticks and of the title text.
constexpr Rgb kOrange{255, 128, 0};
// Colour of ticks and numbers at or beyond THi, the red zone.
constexpr Rgb kRed{255, 0, 0};
// Colour of scale numbers below THi.
constexpr Rgb kNumber{255, 192, 128};
// Tolerance for positions in twips and for angles in degrees.
constexpr double kTol = 1e-3;

// Keeps each propertyChanged name in call order, so tests can check both the order and how many
// times each was reported.
class RecordingSite : public tarvil::ControlSite
{
public:
    void propertyChanged(const QString &name) override { names << name; }
    QStringList names;
};

// A gauge as the host creates it: initialised, given its defaults, sized.
struct Gauge
{
    // 2895 twips square is the gauge size used elsewhere in the tests. Resize is called last
    // because the dial is only laid out at a real size: before it, everything sits on the corner.
    explicit Gauge(double w = 2895, double h = 2895)
    {
        m.Initialize();
        m.InitProperties();
        m.Resize(w, h);
    }
    MeterGraphModel m;
};

// Direction in degrees of the point (x, y) seen from the centre, in the dial's convention
// (x = CenterX - d cos a, y = CenterY - d sin a), and its distance.
double angleOf(const MeterGraphModel &m, double x, double y)
{
    // Inverts the dial's convention: a point straight left of the centre gives 0 and one straight
    // above gives 90. atan2 gives -135 for the end of the scale at lower right, and adding 360
    // turns that into 225.
    const double deg = std::atan2(m.CenterY() - y, m.CenterX() - x) * 180 / std::numbers::pi;
    return deg < -90 ? deg + 360 : deg; // the scale runs from -45 to 225
}
double distanceOf(const MeterGraphModel &m, double x, double y)
{
    return std::hypot(m.CenterX() - x, m.CenterY() - y);
}

// (x, y) lies at `distance` from the centre in the direction `angle` (degrees).
void expectAt(const MeterGraphModel &m, double x, double y, double angle, double distance)
{
    // Expected position: x = CenterX - d cos a, y = CenterY - d sin a, with y growing downwards,
    // so -45 lands lower left.
    const double a = angle * std::numbers::pi / 180;
    EXPECT_NEAR(x, m.CenterX() - distance * std::cos(a), kTol);
    EXPECT_NEAR(y, m.CenterY() - distance * std::sin(a), kTol);
}

// Collects the visible number texts at 0, 5, 10 and so on up to kTickCount, in order along the
// arc. Hidden numbers are left out, so the list's length shows how far the scale reaches.
QStringList visibleNumbers(const MeterGraphModel &m)
{
    QStringList out;
    for (int i = 0; i <= MeterGraphModel::kTickCount; i += 5)
        if (const TextElement *e = m.scaleNumber(i); e && e->visible)
            out << e->text;
    return out;
}

// A parked needle points at -45 degrees, with its tip at Radius - TailLength from the centre.
void expectParkedNeedle(const MeterGraphModel &m)
{
    EXPECT_NEAR(angleOf(m, m.needle().x1, m.needle().y1), -45, kTol);
    EXPECT_NEAR(distanceOf(m, m.needle().x1, m.needle().y1), m.Radius() - m.TailLength(), kTol);
}

// Returns the error number carried by a RuntimeError thrown from f. Any other exception type
// passes through. If nothing is thrown the test fails here, and Overflow is returned so that the
// function has a value.
numeric::ErrorNumber errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const numeric::RuntimeError &e) {
        return e.number();
    }
    ADD_FAILURE() << "no run-time error";
    return numeric::ErrorNumber::Overflow;
}

} // namespace

// ---- Creation ---------------------------------------------------------------------------------

TEST(MeterGraphModel, CreationSettingsAndInitializeCopies)
{
    // Before Initialize only the start tick and start number exist. Every other index gives
    // nullptr, including a multiple of 5 such as number 5.
    MeterGraphModel m;
    EXPECT_EQ(m.tick(1), nullptr);
    EXPECT_EQ(m.scaleNumber(5), nullptr);
    ASSERT_NE(m.tick(0), nullptr);
    ASSERT_NE(m.scaleNumber(0), nullptr);
    EXPECT_EQ(m.scaleNumber(3), nullptr); // only multiples of 5 have a number

    EXPECT_EQ(m.face().fill, (Rgb{0, 0, 0}));
    EXPECT_EQ(m.needle().colour, (Rgb{255, 255, 255}));
    EXPECT_EQ(m.needle().width, 1);
    EXPECT_EQ(m.needleTail().width, 5);
    EXPECT_EQ(m.valueText().colour, (Rgb{0, 255, 0}));
    EXPECT_EQ(m.valueText().height, 1815);
    EXPECT_EQ(m.title().height, 1815);
    EXPECT_EQ(m.title().colour, kOrange);
    EXPECT_EQ(m.TFmt(), "X 100 RPM");

    // Initialize creates ticks 1 to 50, hidden. Each copies the start tick's width 3 and orange
    // colour, and each fifth tick gets a number with the start number's font size, colour and
    // width.
    m.Initialize();
    for (int i = 1; i <= 50; ++i) {
        const LineElement *tick = m.tick(i);
        ASSERT_NE(tick, nullptr) << i;
        EXPECT_FALSE(tick->visible);
        EXPECT_EQ(tick->width, 3);
        EXPECT_EQ(tick->colour, kOrange);
        if (i % 5 == 0) {
            const TextElement *number = m.scaleNumber(i);
            ASSERT_NE(number, nullptr) << i;
            EXPECT_FALSE(number->visible);
            EXPECT_EQ(number->fontSize, 12);
            EXPECT_EQ(number->colour, kNumber);
            EXPECT_EQ(number->width, m.scaleNumber(0)->width);
        }
    }
    // The start elements themselves stay visible.
    EXPECT_TRUE(m.tick(0)->visible);
    EXPECT_TRUE(m.scaleNumber(0)->visible);
}

TEST(MeterGraphModel, NewInstanceShowsTheDefaultScale)
{
    // Defaults give Max 3500, TMax 35 and LSep 100, so the number on each fifth tick reads its
    // tick count: 0 to 35.
    Gauge g;
    EXPECT_EQ(visibleNumbers(g.m), QStringList({"0", "5", "10", "15", "20", "25", "30", "35"}));
    EXPECT_EQ(g.m.TFmt(), "X 100 RPM");
    EXPECT_EQ(g.m.valueText().text, "0 r/min");
}

TEST(MeterGraphModel, InitPropertiesNotifiesInOrder)
{
    // InitProperties reports each default it applies to the site in a fixed order. This order is
    // what the site sees.
    MeterGraphModel m;
    RecordingSite site;
    m.setSite(&site);
    m.Initialize();
    m.InitProperties();
    EXPECT_EQ(site.names,
              QStringList({"LSep", "LFmt", "Fmt", "TMax", "TSep", "THi", "Min", "Max"}));
}

// ---- Geometry ---------------------------------------------------------------------------------

TEST(MeterGraphModel, LayoutGeometry)
{
    // The four cases fit CenterX = w/2 - 15, CenterY = h/2 - 15, Radius = min(w, h)/2 - 45 and
    // TailLength = Radius/8. The number font is 5 + Radius/160 points and the value and title font
    // is 6 + 3 Radius/800. For 3000 square: Radius 1455, tail 181.875, numbers 14.09375 pt.
    struct Case
    {
        double w, h;
        float cx, cy, radius, tail;
        double numberPt, textPt;
    };
    const Case cases[] = {
        {3000, 3000, 1485, 1485, 1455, 181.875f, 14.09375, 11.45625},
        {2895, 2895, 1432.5f, 1432.5f, 1402.5f, 175.3125f, 13.765625, 11.259375},
        {4000, 3000, 1985, 1485, 1455, 181.875f, 14.09375, 11.45625},
        {3000, 4000, 1485, 1985, 1455, 181.875f, 14.09375, 11.45625},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Gauge g(c.w, c.h);
        const MeterGraphModel &m = g.m;
        EXPECT_FLOAT_EQ(m.CenterX(), c.cx);
        EXPECT_FLOAT_EQ(m.CenterY(), c.cy);
        EXPECT_FLOAT_EQ(m.Radius(), c.radius);
        EXPECT_FLOAT_EQ(m.TailLength(), c.tail);

        // The face covers the whole control. The value text spans the full width at 0.8 of the
        // height, and the title spans it at 0.58.
        EXPECT_EQ(m.face().width, c.w);
        EXPECT_EQ(m.face().height, c.h);
        EXPECT_EQ(m.face().left, 0);
        EXPECT_EQ(m.face().top, 0);
        EXPECT_EQ(m.valueText().width, c.w);
        EXPECT_DOUBLE_EQ(m.valueText().top, 0.8 * c.h);
        EXPECT_EQ(m.valueText().left, 0);
        EXPECT_EQ(m.title().width, c.w);
        EXPECT_DOUBLE_EQ(m.title().top, 0.58 * c.h);

        for (int i = 0; i <= 35; i += 5)
            EXPECT_NEAR(m.scaleNumber(i)->fontSize, c.numberPt, 1e-9) << i;
        EXPECT_NEAR(m.valueText().fontSize, c.textPt, 1e-9);
        EXPECT_NEAR(m.title().fontSize, c.textPt, 1e-9);

        // The start number is centred on 0.73 of the radius at the start of the scale.
        const TextElement &start = *m.scaleNumber(0);
        // The centre of the start number's box, used to check its placement against the dial.
        const double sx = start.left + start.width / 2;
        const double sy = start.top + start.height / 2;
        EXPECT_NEAR(angleOf(m, sx, sy), -45, kTol);
        EXPECT_NEAR(distanceOf(m, sx, sy), 0.73 * m.Radius(), kTol);
    }
}

// In a 3000 twip gauge the parked needle is 1455 - 181.875 = 1273.125 long at -45 degrees, so its
// tip lies at 1485 - 900.2 = 584.8 and 1485 + 900.2 = 2385.2. The tail is 181.875 long at 135
// degrees: 1613.6 and 1356.4.
TEST(MeterGraphModel, RedrawParksTheNeedleAtTheStart)
{
    Gauge g(3000, 3000);
    const LineElement &needle = g.m.needle();
    const LineElement &tail = g.m.needleTail();
    EXPECT_NEAR(needle.x1, 584.8, 0.05);
    EXPECT_NEAR(needle.y1, 2385.2, 0.05);
    EXPECT_EQ(needle.x2, 1485);
    EXPECT_EQ(needle.y2, 1485);
    EXPECT_NEAR(tail.x1, 1613.6, 0.05);
    EXPECT_NEAR(tail.y1, 1356.4, 0.05);
    EXPECT_EQ(tail.x2, 1485);
    EXPECT_EQ(tail.y2, 1485);

    // A redraw parks the needle whatever Value is, while the text shows Value; setting the
    // same number again does not move it.
    g.m.setValue(2000);
    // Assigning Max, even the same value, triggers the redraw that parks the needle.
    g.m.setMax(g.m.Max());
    expectParkedNeedle(g.m);
    EXPECT_EQ(g.m.valueText().text, "2000 r/min");
    // setValue returns whether Value changed. An unchanged value moves nothing, so the needle
    // stays parked although Value is 2000.
    EXPECT_FALSE(g.m.setValue(2000));
    expectParkedNeedle(g.m);
    // 2001 on a 0 to 3500 scale is about 109 degrees, well past 0.
    EXPECT_TRUE(g.m.setValue(2001));
    EXPECT_GT(angleOf(g.m, g.m.needle().x1, g.m.needle().y1), 0);
}

// With no Resize yet the centre and radius are zero, so the needle and every tick end at the
// corner. InitProperties has still redrawn, so tick 35 is visible.
TEST(MeterGraphModel, BeforeTheFirstResizeTheScaleCollapsesOntoTheCorner)
{
    MeterGraphModel m;
    m.Initialize();
    m.InitProperties();
    EXPECT_EQ(m.needle().x2, 0);
    EXPECT_EQ(m.tick(35)->x1, 0);
    EXPECT_TRUE(m.tick(35)->visible);
}

// ---- Ticks and numbers ------------------------------------------------------------------------

TEST(MeterGraphModel, DefaultTicksAndColours)
{
    // With TMax 35 and TSep 1, tick i sits at i * 270/35 - 45 degrees. Its outer end lies on the
    // radius. Its inner end is at 0.87 of the radius for each fifth tick and 0.9 for the others.
    // Ticks from 30 on are red because THi is 30.
    Gauge g;
    const MeterGraphModel &m = g.m;
    for (int i = 1; i <= 50; ++i) {
        SCOPED_TRACE(i);
        const LineElement &tick = *m.tick(i);
        const bool major = i % 5 == 0;
        EXPECT_EQ(tick.visible, i <= 35);
        if (i > 35) {
            if (major) {
                EXPECT_FALSE(m.scaleNumber(i)->visible);
            }
            continue;
        }
        EXPECT_EQ(tick.colour, i < 30 ? kOrange : kRed);
        EXPECT_EQ(tick.width, major ? 3 : 1);
        EXPECT_NEAR(angleOf(m, tick.x1, tick.y1), i * 270.0 / 35 - 45, kTol);
        EXPECT_NEAR(distanceOf(m, tick.x1, tick.y1), m.Radius(), kTol);
        EXPECT_NEAR(distanceOf(m, tick.x2, tick.y2), (major ? 0.87 : 0.9) * m.Radius(), kTol);
        if (major) {
            const TextElement &number = *m.scaleNumber(i);
            EXPECT_TRUE(number.visible);
            EXPECT_EQ(number.text, QString::number(i));
            EXPECT_EQ(number.colour, i < 30 ? kNumber : kRed);
        }
    }
    EXPECT_NEAR(angleOf(m, m.tick(35)->x1, m.tick(35)->y1), 225, kTol);

    const LineElement &start = *m.tick(0);
    EXPECT_NEAR(angleOf(m, start.x1, start.y1), -45, kTol);
    EXPECT_NEAR(distanceOf(m, start.x1, start.y1), m.Radius(), kTol);
    EXPECT_NEAR(distanceOf(m, start.x2, start.y2), 0.85 * m.Radius(), kTol);
    EXPECT_EQ(start.colour, kOrange);
    EXPECT_EQ(start.width, 3);
    EXPECT_EQ(m.scaleNumber(0)->colour, kNumber);
}

// With TMax 13 and TSep 0.6, tick i stands for 0.6 i units. Tick 21 is 12.6, the last one within
// 13. Each fifth tick is 3 units, read as 3 * 1300/13 / LSep 100 = 3.
TEST(MeterGraphModel, FractionalTickSpacing)
{
    Gauge g;
    g.m.setTMax(13);
    g.m.setTSep(0.6f);
    g.m.setMax(1300);
    const MeterGraphModel &m = g.m;
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(m.tick(i)->visible, i <= 21) << i;
    // The last tick is at 12.6 units, short of the end of the arc.
    EXPECT_NEAR(angleOf(m, m.tick(21)->x1, m.tick(21)->y1), 270.0 / 13 * 12.6 - 45, 1e-3);
    EXPECT_EQ(visibleNumbers(m), QStringList({"0", "3", "6", "9", "12"}));
    // THi 30 is 50 ticks away: nothing is in the red zone.
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(m.tick(i)->colour, kOrange) << i;
}

// setTHi and setTMax only store their values, so the old dial stays until Max is assigned.
TEST(MeterGraphModel, ScaleChangesShowOnlyAfterMaxIsAssigned)
{
    Gauge g;
    g.m.setTHi(10);
    g.m.setTMax(20);
    EXPECT_EQ(g.m.tick(10)->colour, kOrange);
    EXPECT_TRUE(g.m.tick(35)->visible);

    // After the redraw TMax 20 leaves ticks 1 to 20 visible. Tick 5 is 5 units * 3500/20 / 100 =
    // 8.75, which the "0" pattern shows as 9. Tick 10 is 17.5, shown as 18.
    g.m.setMax(g.m.Max());
    EXPECT_EQ(g.m.tick(9)->colour, kOrange);
    EXPECT_EQ(g.m.tick(10)->colour, kRed);
    EXPECT_EQ(g.m.scaleNumber(10)->colour, kRed);
    EXPECT_EQ(g.m.scaleNumber(5)->colour, kNumber);
    EXPECT_FALSE(g.m.tick(21)->visible);
    EXPECT_EQ(visibleNumbers(g.m), QStringList({"0", "9", "18", "26", "35"}));
}

// Only the text is updated after placement, so the first redraw after a change keeps the old left
// edge. The following redraw measures the wider text and moves it left to centre it.
TEST(MeterGraphModel, NumbersArePlacedBeforeTheirTextChanges)
{
    // Deterministic metrics: a number's left edge is computed for the width of its old text.
    Gauge g;
    const TextElement before = *g.m.scaleNumber(35); // "35"
    g.m.setMax(350000);                              // tick 35 now reads "3500"
    const TextElement &after = *g.m.scaleNumber(35);
    EXPECT_EQ(after.text, "3500");
    EXPECT_DOUBLE_EQ(after.left, before.left);
    EXPECT_GT(after.width, before.width);
    g.m.setMax(g.m.Max()); // the next redraw centres it
    EXPECT_LT(g.m.scaleNumber(35)->left, before.left);
}

// ReadProperties stores values without the setters' clamping, so these settings reach the redraw
// done by Resize. A zero TMax or TSep leaves only the start tick and the start number.
TEST(MeterGraphModel, DegenerateTickSettingsLeaveOnlyTheStart)
{
    struct Case
    {
        const char *name;
        float tMax, tSep;
    };
    // TMax 0 with a non-zero TSep only comes from storage: the TSep setter clamps to TMax.
    const Case cases[] = {{"TSep 0", 35, 0}, {"TMax 0", 0, 0.5f}, {"both 0", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeterGraphModel m;
        m.Initialize();
        PropertyBag bag;
        bag.write("TMax", Variant(c.tMax));
        bag.write("TSep", Variant(c.tSep));
        m.ReadProperties(bag);
        m.Resize(2895, 2895);
        for (int i = 1; i <= 50; ++i)
            EXPECT_FALSE(m.tick(i)->visible) << i;
        EXPECT_EQ(visibleNumbers(m), QStringList({"0"}));
        EXPECT_TRUE(m.tick(0)->visible);
        EXPECT_EQ(m.valueText().text, "0 r/min");
    }
}

// TMax 100 with TSep 1 asks for 100 ticks but only 50 exist. Tick 50 stands for 50 of 100 units:
// 50/100 * 270 - 45 = 90 degrees.
TEST(MeterGraphModel, AtMostFiftyTicks)
{
    Gauge g;
    g.m.setTMax(100);
    g.m.setTSep(1);
    g.m.setMax(g.m.Max());
    EXPECT_TRUE(g.m.tick(50)->visible);
    // Tick 50 is half way along the arc: the ticks stop early.
    EXPECT_NEAR(angleOf(g.m, g.m.tick(50)->x1, g.m.tick(50)->y1), 90, kTol);
}

// ---- Needle -----------------------------------------------------------------------------------

TEST(MeterGraphModel, NeedleAngles)
{
    struct Case
    {
        float value;
        double angle;
    };
    // The needle angle is (Value - Min)/(Max - Min) * 270 - 45, after clamping Value to Min..Max.
    // 875 gives 0.25 * 270 - 45 = 22.5. 9999 is held at 3500, which gives 225, and -50 is held at
    // 0, which gives -45.
    const Case cases[] = {{0, -45}, {875, 22.5}, {1750, 90}, {3500, 225}, {9999, 225}, {-50, -45}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Gauge g;
        g.m.setValue(1); // so that every case changes Value
        g.m.setValue(c.value);
        const MeterGraphModel &m = g.m;
        const LineElement &needle = m.needle();
        const LineElement &tail = m.needleTail();
        expectAt(m, needle.x1, needle.y1, c.angle, m.Radius() - m.TailLength());
        expectAt(m, tail.x1, tail.y1, c.angle + 180, m.TailLength());
        EXPECT_EQ(needle.x2, m.CenterX());
        EXPECT_EQ(needle.y2, m.CenterY());
        EXPECT_EQ(tail.x2, m.CenterX());
        EXPECT_EQ(tail.y2, m.CenterY());
        EXPECT_TRUE(needle.visible);
        EXPECT_TRUE(tail.visible);
    }
}

TEST(MeterGraphModel, NeedleMidRangePointsStraightUp)
{
    Gauge g;
    g.m.setValue(1750);
    EXPECT_NEAR(g.m.needle().x1, g.m.CenterX(), kTol);
    EXPECT_LT(g.m.needle().y1, g.m.CenterY());
}

// ---- Setters ----------------------------------------------------------------------------------

namespace {

struct Property
{
    const char *name;
    std::function<void(MeterGraphModel &, float)> set;
    std::function<float(const MeterGraphModel &)> get;
};

// Binds each numeric property's setter and getter by name, so one loop can drive all seven.
const Property kNumbers[] = {
    {"Value", &MeterGraphModel::setValue, &MeterGraphModel::Value},
    {"Min", &MeterGraphModel::setMin, &MeterGraphModel::Min},
    {"Max", &MeterGraphModel::setMax, &MeterGraphModel::Max},
    {"TMax", &MeterGraphModel::setTMax, &MeterGraphModel::TMax},
    {"TSep", &MeterGraphModel::setTSep, &MeterGraphModel::TSep},
    {"THi", &MeterGraphModel::setTHi, &MeterGraphModel::THi},
    {"LSep", &MeterGraphModel::setLSep, &MeterGraphModel::LSep},
};

// Finds an entry by exact name. An unknown name throws, which fails the calling test.
const Property &property(const char *name)
{
    for (const Property &p : kNumbers)
        if (QLatin1String(p.name) == QLatin1String(name))
            return p;
    throw std::logic_error(name);
}

} // namespace

TEST(MeterGraphModel, SettersClampAndNotify)
{
    struct Case
    {
        const char *property;
        float input;
        float stored;
    };
    // Limits with the defaults: TMax runs 0 to 100. THi and TSep run 0 to TMax (35). An LSep of
    // exactly 0 becomes 1 but a negative LSep is kept. Min is held at or below Max (3500), Max at
    // or above Min (0), and Value within both.
    const Case cases[] = {
        {"TMax", 150, 100}, {"TMax", -1, 0},       {"TMax", 50, 50},      {"THi", 40, 35},
        {"THi", -1, 0},     {"THi", 12.5f, 12.5f}, {"TSep", 40, 35},      {"TSep", -0.5f, 0},
        {"LSep", 0, 1},     {"LSep", -3, -3},      {"Min", 4000, 3500},   {"Min", -100, -100},
        {"Max", -5, 0},     {"Max", 100, 100},     {"Value", 5000, 3500}, {"Value", -10, 0},
        {"Value", 42, 42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " = " << c.input);
        Gauge g;
        RecordingSite site;
        g.m.setSite(&site);
        const Property &p = property(c.property);
        p.set(g.m, c.input);
        // Exact float equality holds here because each stored value is either the input or a
        // limit.
        EXPECT_EQ(p.get(g.m), c.stored);
        // Value is display state, not saved state: nobody is told about it.
        const QStringList expected = QLatin1String(c.property) == QLatin1String("Value")
                                         ? QStringList()
                                         : QStringList{c.property};
        EXPECT_EQ(site.names, expected);
    }
}

TEST(MeterGraphModel, ValueTextFollowsValueAndFmt)
{
    Gauge g;
    // 5000 is clamped to Max 3500 before formatting. setFmt reformats the current Value at once,
    // without a redraw.
    g.m.setValue(5000);
    EXPECT_EQ(g.m.valueText().text, "3500 r/min");
    g.m.setFmt("0.0 KPa");
    EXPECT_EQ(g.m.valueText().text, "3500.0 KPa");
    EXPECT_EQ(g.m.Fmt(), "0.0 KPa");
}

TEST(MeterGraphModel, TextSettersTouchOnlyTheirElement)
{
    Gauge g;
    RecordingSite site;
    g.m.setSite(&site);
    // setLFmt reformats only the start number straight away. The other numbers take the pattern at
    // the next redraw.
    g.m.setLFmt("0.0");
    EXPECT_EQ(g.m.scaleNumber(0)->text, "0.0");
    EXPECT_EQ(g.m.scaleNumber(5)->text, "5"); // until the next redraw
    g.m.setTFmt("MAP");
    EXPECT_EQ(g.m.TFmt(), "MAP");
    EXPECT_EQ(g.m.title().text, "MAP");
    EXPECT_EQ(site.names, QStringList({"LFmt", "TFmt"}));
    g.m.setMax(g.m.Max());
    EXPECT_EQ(g.m.scaleNumber(5)->text, "5.0");
}

TEST(MeterGraphModel, NaNValueIsIgnored)
{
    Gauge g;
    g.m.setValue(1200);
    const LineElement needle = g.m.needle();
    // A NaN Value is refused with a false return and changes neither Value, the needle nor the
    // text.
    EXPECT_FALSE(g.m.setValue(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(g.m.Value(), 1200);
    EXPECT_EQ(g.m.needle().x1, needle.x1);
    EXPECT_EQ(g.m.valueText().text, "1200 r/min");
}

TEST(MeterGraphModel, NonFiniteScaleSettingsAreRefused)
{
    // NaN and both infinities are rejected for every scale property with InvalidProcedureCall. The
    // old value stays and nothing is reported to the site.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const Property &p : kNumbers) {
        if (QLatin1String(p.name) == QLatin1String("Value"))
            continue;
        for (const float v : bad) {
            SCOPED_TRACE(testing::Message() << p.name << " = " << v);
            Gauge g;
            RecordingSite site;
            g.m.setSite(&site);
            const float before = p.get(g.m);
            EXPECT_EQ(errorOf([&] { p.set(g.m, v); }), numeric::ErrorNumber::InvalidProcedureCall);
            EXPECT_EQ(p.get(g.m), before);
            EXPECT_TRUE(site.names.isEmpty());
        }
    }
}

TEST(MeterGraphModel, ValueFailsWhenMaxEqualsMin)
{
    Gauge g;
    g.m.setValue(1000);
    // Max 0 is clamped up to Min 0, so the needle's span Max - Min is zero.
    g.m.setMax(0); // clamps to Min: the scale has no span
    ASSERT_EQ(g.m.Max(), g.m.Min());
    const LineElement needle = g.m.needle();
    const LineElement tail = g.m.needleTail();

    // Value is clamped to 0 and stored before the angle is computed. The division then fails, so
    // the needle, tail and text keep their previous state.
    EXPECT_EQ(errorOf([&] { g.m.setValue(5); }), numeric::ErrorNumber::DivisionByZero);
    EXPECT_EQ(g.m.Value(), 0); // stored and clamped before the failure
    EXPECT_EQ(g.m.needle().x1, needle.x1);
    EXPECT_EQ(g.m.needle().y1, needle.y1);
    EXPECT_EQ(g.m.needleTail().x1, tail.x1);
    EXPECT_EQ(g.m.valueText().text, "1000 r/min");
}

TEST(MeterGraphModel, InvertedScaleFromStorageDoesNotFail)
{
    // Min above Max can only come from storage. The span is -100, not zero, so setValue computes
    // an angle without failing.
    MeterGraphModel m;
    m.Initialize();
    PropertyBag bag;
    bag.write("Min", Variant(100.0f));
    bag.write("Max", Variant(0.0f));
    m.ReadProperties(bag);
    m.Resize(2895, 2895);
    EXPECT_TRUE(m.setValue(50));
    // 50 is first held to Max 0, then raised to Min 100. A Value equal to Min gives -45, the
    // parked position.
    EXPECT_EQ(m.Value(), 100); // above Max -> Max, then below Min -> Min
    expectParkedNeedle(m);
}

// ---- Saved state ------------------------------------------------------------------------------

namespace {

// Two keys the host keeps in the bag. They are written first, so key order shows the model's keys
// appended after them.
PropertyBag hostBag()
{
    PropertyBag bag;
    bag.write("_extentx", Variant(std::int32_t{5106}));
    bag.write("_extenty", Variant(std::int32_t{5106}));
    return bag;
}

// Keys in the bag's entry order.
QStringList keysOf(const PropertyBag &bag)
{
    QStringList keys;
    for (const auto &[k, v] : bag.entries())
        keys << k;
    return keys;
}

} // namespace

// Properties left at their defaults are not written, and Value is never written.
TEST(MeterGraphModel, DefaultsWriteNothing)
{
    Gauge g;
    g.m.setValue(1234); // Value is never saved
    PropertyBag bag = hostBag();
    g.m.WriteProperties(bag);
    EXPECT_EQ(keysOf(bag), QStringList({"_extentx", "_extenty"}));
}

TEST(MeterGraphModel, SavedGaugeReloadsExactly)
{
    Gauge g;
    g.m.setTFmt("CoolantT ");
    g.m.setFmt("0.0 \u2103");
    g.m.setLFmt(".0");
    g.m.setLSep(1.5f);
    g.m.setTMax(38.25f);
    g.m.setTSep(0.7f);
    g.m.setTHi(28.1f);
    g.m.setMin(-40.3f);
    g.m.setMax(150.7f);
    g.m.setValue(12);
    PropertyBag bag = hostBag();
    g.m.WriteProperties(bag);
    // Only changed properties are written, in this fixed order: LSep, LFmt, TFmt, Fmt, TMax, TSep,
    // THi, Min, Max.
    EXPECT_EQ(keysOf(bag), QStringList({"_extentx", "_extenty", "LSep", "LFmt", "TFmt", "Fmt",
                                        "TMax", "TSep", "THi", "Min", "Max"}));

    MeterGraphModel loaded;
    loaded.Initialize();
    loaded.ReadProperties(bag);
    for (const Property &p : kNumbers) {
        if (QLatin1String(p.name) != QLatin1String("Value")) {
            EXPECT_EQ(p.get(loaded), p.get(g.m)) << p.name;
        }
    }
    EXPECT_EQ(loaded.TFmt(), g.m.TFmt());
    EXPECT_EQ(loaded.Fmt(), g.m.Fmt());
    EXPECT_EQ(loaded.LFmt(), g.m.LFmt());
    // Value is not in the bag, so the loaded gauge starts at 0.
    EXPECT_EQ(loaded.Value(), 0);

    // Resize redraws the loaded gauge and setMax redraws the original, so both dials come from the
    // same settings.
    loaded.Resize(2895, 2895);
    g.m.setMax(g.m.Max());
    EXPECT_EQ(visibleNumbers(loaded), visibleNumbers(g.m));
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(loaded.tick(i)->visible, g.m.tick(i)->visible) << i;

    PropertyBag again = hostBag();
    loaded.WriteProperties(again);
    // Writing the loaded gauge gives back exactly the same entries, values and order.
    EXPECT_EQ(again.entries(), bag.entries());
}

// Lower-case keys are matched and unknown keys are skipped. Values are kept even outside the
// setters' limits: TMax 150, THi 120, LSep 0. No change is reported and nothing is redrawn.
TEST(MeterGraphModel, ReadPropertiesStoresWithoutChecksOrRedraw)
{
    MeterGraphModel m;
    RecordingSite site;
    m.setSite(&site);
    m.Initialize();
    PropertyBag bag = hostBag();
    // The tool's saved form holds lower-case keys.
    bag.write("tmax", Variant(150.0f));
    bag.write("thi", Variant(120.0f));
    bag.write("lsep", Variant(0.0f));
    bag.write("tfmt", Variant("MAP"));
    bag.write("unknown", Variant("ignored"));
    m.ReadProperties(bag);
    EXPECT_EQ(m.TMax(), 150);
    EXPECT_EQ(m.THi(), 120);
    EXPECT_EQ(m.LSep(), 0);
    EXPECT_EQ(m.TFmt(), "MAP");
    EXPECT_EQ(m.Max(), 3500); // missing keys read as their defaults
    EXPECT_EQ(m.Fmt(), "0 r/min");
    EXPECT_TRUE(site.names.isEmpty());
    EXPECT_FALSE(m.tick(1)->visible); // nothing redrawn yet
    EXPECT_EQ(m.valueText().text, "0");
}

// Scale numbers are divided by LSep. With LSep 0 the redraw leaves every number with the start
// number's "0" and draws the ticks, colours and value text without an error.
TEST(MeterGraphModel, ZeroLSepFromStorage)
{
    MeterGraphModel m;
    m.Initialize();
    PropertyBag bag;
    bag.write("lsep", Variant(0.0f));
    m.ReadProperties(bag);
    m.Resize(2895, 2895);
    // Inside a redraw the numbers keep their text; the rest of the dial is drawn.
    EXPECT_EQ(visibleNumbers(m), QStringList({"0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(m.tick(35)->visible);
    EXPECT_EQ(m.tick(30)->colour, kRed);
    EXPECT_EQ(m.valueText().text, "0 r/min");
    // The LFmt setter reports it, after storing the pattern.
    EXPECT_EQ(errorOf([&] { m.setLFmt("0.0"); }), numeric::ErrorNumber::DivisionByZero);
    EXPECT_EQ(m.LFmt(), "0.0");
}

// A key of the wrong type fails the whole read with TypeMismatch. The valid LSep in the same bag
// is not applied either.
TEST(MeterGraphModel, UnreadableKeyLeavesTheGaugeAsItWas)
{
    Gauge g;
    PropertyBag bag;
    bag.write("LSep", Variant(10.0f));
    bag.write("Max", Variant("lots"));
    EXPECT_EQ(errorOf([&] { g.m.ReadProperties(bag); }), numeric::ErrorNumber::TypeMismatch);
    EXPECT_EQ(g.m.LSep(), 100);
    EXPECT_EQ(g.m.Max(), 3500);

    PropertyBag nan;
    // A NaN number in the bag is refused like a NaN from a setter, and Min keeps its 0.
    nan.write("Min", Variant(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(errorOf([&] { g.m.ReadProperties(nan); }),
              numeric::ErrorNumber::InvalidProcedureCall);
    EXPECT_EQ(g.m.Min(), 0);
}

// The scale numbers read Min + units * (Max - Min) / TMax / LSep. For MgAT, tick 5 is 5 units: -40
// + 5 * 140/28 = -15. For MgO2 it is 5 * 1/25 = 0.2, shown as ".2" by the ".0" pattern.
TEST(MeterGraphModel, TheToolsSixGauges)
{
    struct Case
    {
        const char *instance;
        const char *tFmt, *fmt;
        float min, max, tMax, tHi, lSep;
        const char *lFmt;
        QStringList numbers;
        const char *valueText;
    };
    const Case cases[] = {
        {"MgRpm",
         "X 100 RPM",
         "0 r/min",
         0,
         3500,
         35,
         30,
         100,
         "0",
         {"0", "5", "10", "15", "20", "25", "30", "35"},
         "0 r/min"},
        {"MgO2",
         "O2",
         "0.000 V",
         0,
         1,
         25,
         20,
         1,
         ".0",
         {".0", ".2", ".4", ".6", ".8", "1.0"},
         "0.000 V"},
        {"MgAT",
         "AirT",
         "0.0 \u2103",
         -40,
         100,
         28,
         24,
         1,
         "0",
         {"-40", "-15", "10", "35", "60", "85"},
         "0.0 \u2103"},
        {"MgWT",
         "CoolantT ",
         "0.0 \u2103",
         -40,
         150,
         38,
         28,
         1,
         "0",
         {"-40", "-15", "10", "35", "60", "85", "110", "135"},
         "0.0 \u2103"},
        {"MgTps",
         "TPS",
         "0.000 V",
         0,
         5,
         25,
         25,
         1,
         "0",
         {"0", "1", "2", "3", "4", "5"},
         "0.000 V"},
        {"MgMap",
         "MAP",
         "0.0 KPa",
         0,
         125,
         25,
         25,
         1,
         "0",
         {"0", "25", "50", "75", "100", "125"},
         "0.0 KPa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.instance);
        // Saved the way the tool's form holds them: lower-case keys, defaults left out.
        MeterGraphModel defaults;
        defaults.Initialize();
        defaults.InitProperties();
        defaults.setTFmt(QString::fromUtf8(c.tFmt));
        defaults.setFmt(QString::fromUtf8(c.fmt));
        defaults.setLSep(c.lSep);
        defaults.setLFmt(c.lFmt);
        defaults.setTMax(c.tMax);
        defaults.setTHi(c.tHi);
        defaults.setMin(c.min);
        defaults.setMax(c.max);
        // WriteProperties leaves out defaults, so the bag holds only what each gauge changes.
        PropertyBag saved = hostBag();
        defaults.WriteProperties(saved);
        PropertyBag form;
        // The same entries under lower-case keys, as the tool's saved form holds them.
        for (const auto &[k, v] : saved.entries())
            form.write(k.toLower(), v);

        MeterGraphModel m;
        m.Initialize();
        m.ReadProperties(form);
        // Resize performs the first redraw, so the numbers and value text reflect the loaded
        // settings.
        m.Resize(2895, 2895);
        EXPECT_EQ(visibleNumbers(m), c.numbers);
        EXPECT_EQ(m.TFmt(), QString::fromUtf8(c.tFmt));
        EXPECT_EQ(m.valueText().text, QString::fromUtf8(c.valueText));
        // Numbers at or beyond THi are red; the start number never changes colour.
        for (int i = 5; i <= 50; i += 5) {
            if (m.scaleNumber(i)->visible) {
                EXPECT_EQ(m.scaleNumber(i)->colour, i >= c.tHi ? kRed : kNumber) << i;
            }
        }
    }
}
