/*
 * Checks ScrollBarModel through a recording ModelHost: the defaults InitProperties announces,
 * LayoutBar's geometry, where the thumb goes and what fill is painted, how setters clamp and when
 * they raise Change, saving to and loading from a PropertyBag, and what presses, drags, repeat
 * ticks and focus loss do. Bar bundles a model with its host and chains the setup steps, and most
 * tests are tables, many run over both orientations. Repeat timing is observed through the host's
 * timer fields, with repeatTick called by hand in place of a clock.
 */
#include "scrollbarfixture.h"

#include "binding/propertybag.h"
#include "numeric/rounding.h"
#include "numeric/runtimeerror.h"
#include "scrollbar/keycodes.h"
#include "scrollbar/scrollbarmodel.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using tarvil::PaneStroke;
using tarvil::PropertyBag;
using tarvil::ScrollBarModel;
using tarvil::ScrollBarOrientation;
using tarvil::ScrollBarPane;
using tarvil::ScrollBarPicture;
using tarvil::TwipRect;
using tarvil::TwipSize;
using tarvil::Variant;
using P = ScrollBarPane;

namespace {

constexpr auto H = ScrollBarOrientation::Horizontal;
constexpr auto V = ScrollBarOrientation::Vertical;
// Limits used to make Max − Min, or a single step, no longer fit 32 bits.
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();

// A model with a recording host, initialised as a newly placed control.
struct Bar
{
    // The model gets the host's address; host is declared before model, so it is built first and
    // destroyed after the model.
    explicit Bar(ScrollBarOrientation o = H) : model(o, &host) {}
    // Drops what InitProperties notified, so tests see only what their own steps cause.
    Bar &init()
    {
        model.InitProperties();
        host.log.clear();
        return *this;
    }
    Bar &layout(float length)
    {
        // The thickness is passed as 225 across the axis; only the length varies along it.
        model.LayoutBar(model.horizontal() ? TwipSize{length, 225} : TwipSize{225, length});
        return *this;
    }
    // Max goes first so a range above the default 0..100 is not clamped on the way: setMin(200) on
    // 0..100 would leave Min at 100, as the "Min above Max" case shows. The log is cleared so the
    // setup's notifications and Changes don't count.
    Bar &range(std::int32_t min, std::int32_t max, std::int32_t value)
    {
        model.setMax(max);
        model.setMin(min);
        model.setValue(value);
        host.log.clear();
        return *this;
    }
    // Left when horizontal, top when vertical, so one expectation fits both orientations; length
    // does the same with width and height.
    float along(P p) const
    {
        const TwipRect &g = model.pane(p).geometry;
        return model.horizontal() ? g.left : g.top;
    }
    float length(P p) const
    {
        const TwipRect &g = model.pane(p).geometry;
        return model.horizontal() ? g.width : g.height;
    }

    sbtest::ModelHost host;
    ScrollBarModel model;
};

// Fails the test when f returns normally; a RuntimeError must carry Overflow, and any other
// exception is not caught here.
void expectOverflow(const std::function<void()> &f)
{
    try {
        f();
        ADD_FAILURE() << "no overflow raised";
    } catch (const numeric::RuntimeError &e) {
        EXPECT_EQ(e.number(), numeric::ErrorNumber::Overflow);
    }
}

// ---- a new instance -----------------------------------------------------------------------------

TEST(ScrollBarModelInit, NewInstanceHasTheDefaultsAndSavesNothing)
{
    for (auto o : {H, V}) {
        Bar b(o);
        // Called directly rather than through init, so the notifications stay in the log to be
        // checked.
        b.model.InitProperties();
        EXPECT_EQ(b.model.Min(), 0);
        EXPECT_EQ(b.model.Max(), 100);
        EXPECT_EQ(b.model.Value(), 0);
        EXPECT_EQ(b.model.SmallChange(), 1);
        EXPECT_EQ(b.model.LargeChange(), 1);
        EXPECT_TRUE(b.model.Enabled());
        // From the panes as created: 2040 - 585 horizontally, 1920 - 585 vertically.
        EXPECT_EQ(b.model.TravelLength(), o == H ? 1455 : 1335);
        // Max before Min, each re-applying Value; Enabled last.
        EXPECT_EQ(b.host.log.notified, QStringList({"Value", "Max", "Value", "Min", "Value",
                                                    "SmallChange", "LargeChange", "Enabled"}));
        // Value is notified three times, yet no Change is raised while initialising.
        EXPECT_EQ(b.host.log.changes, 0);
        EXPECT_TRUE(b.host.enabled);

        // With every value at its default, nothing at all is written.
        PropertyBag bag;
        b.model.WriteProperties(bag);
        EXPECT_TRUE(bag.isEmpty());
    }
}

// ---- LayoutBar ----------------------------------------------------------------------------------

struct LayoutCase
{
    const char *name;
    std::vector<float> lengths; // the sizes given one after the other
    float length;               // the control's length after the last layout
    // Lengths along the axis; the travel is track minus thumb, rounded half to even.
    float track;
    float thumb;
    std::int32_t travel;
};

TEST(ScrollBarModelLayout, GeometryAlongTheAxis)
{
    // A length too short for both arrows and the thumb is raised to their sum, 510 + 585 = 1095,
    // and a later length is held against the thumb the previous layout left. With track and thumb
    // both 90 the travel is still expected as 1, not 0.
    const LayoutCase cases[] = {
        {"parameter editor", {3375}, 3375, 2865, 585, 2280},
        {"shrunk below two arrows and a thumb", {3375, 1000}, 1095, 585, 195, 390},
        {"the least length follows the previous thumb", {3375, 1000, 705, 690}, 690, 180, 90, 90},
        {"track of 1500", {2010}, 2010, 1500, 585, 915},
        {"track of 1485", {1995}, 1995, 1485, 495, 990},
        {"track as short as its thumb", {3375, 1000, 705, 600}, 600, 90, 90, 1},
        {"a third that is not whole", {1510}, 1510, 1000, 1000.0f / 3, 667},
        {"travel of a half rounds to even (down)", {1509.75f}, 1509.75f, 999.75f, 333.25f, 666},
        {"travel of a half rounds to even (up)", {1511.25f}, 1511.25f, 1001.25f, 333.75f, 668},
    };
    for (auto o : {H, V}) {
        for (const LayoutCase &c : cases) {
            SCOPED_TRACE(c.name);
            Bar b(o);
            b.init();
            TwipSize result;
            for (float l : c.lengths)
                result = b.model.LayoutBar(o == H ? TwipSize{l, 500} : TwipSize{500, l});
            // The thickness is always 225, whatever the host asked for.
            EXPECT_EQ(result, (o == H ? TwipSize{c.length, 225} : TwipSize{225, c.length}));
            EXPECT_EQ(b.along(P::DecreaseArrow), 0);
            EXPECT_EQ(b.along(P::Track), 255);
            EXPECT_FLOAT_EQ(b.length(P::Track), c.track);
            EXPECT_FLOAT_EQ(b.length(P::Thumb), c.thumb);
            EXPECT_FLOAT_EQ(b.along(P::IncreaseArrow), 255 + c.track);
            EXPECT_EQ(b.length(P::DecreaseArrow), 255);
            EXPECT_EQ(b.length(P::IncreaseArrow), 255);
            EXPECT_EQ(b.model.TravelLength(), c.travel);
            // Across the axis nothing moves.
            for (P p : {P::DecreaseArrow, P::Track, P::Thumb, P::IncreaseArrow}) {
                const TwipRect &g = b.model.pane(p).geometry;
                EXPECT_EQ(o == H ? g.top : g.left, 0);
                EXPECT_EQ(o == H ? g.height : g.width, 225);
            }
        }
    }
}

// Values read from the bag are kept out of range and announce nothing; the first LayoutBar clamps
// 700 to Max 500 with one Change and puts the thumb at the travel's end, 255 + 2280.
TEST(ScrollBarModelLayout, ReappliesALoadedValueAndWipesTheFill)
{
    Bar b;
    PropertyBag bag;
    bag.write("max", Variant(std::int32_t(500)));
    bag.write("value", Variant(std::int32_t(700)));
    b.model.ReadProperties(bag);
    EXPECT_EQ(b.model.Value(), 700); // loaded as stored
    EXPECT_EQ(b.host.log.changes, 0);
    EXPECT_TRUE(b.host.log.notified.isEmpty());

    b.layout(3375);
    EXPECT_EQ(b.model.Value(), 500);
    EXPECT_EQ(b.host.log.changes, 1);
    EXPECT_FLOAT_EQ(b.along(P::Thumb), 255 + 2280);
    // Thumb and track hold their plain pictures; the fill painted on the way is covered.
    EXPECT_EQ(b.model.pane(P::Thumb).strokes,
              (std::vector<PaneStroke>{{ScrollBarPicture::Thumb, {0, 0, 585, 225}}}));
    EXPECT_EQ(b.model.pane(P::Track).strokes,
              (std::vector<PaneStroke>{{ScrollBarPicture::Track, {0, 0, 2865, 225}}}));

    // Assigning the same value brings the fill back.
    b.model.setValue(500);
    EXPECT_EQ(b.host.log.changes, 1);
    EXPECT_EQ(b.model.pane(P::Track).strokes.size(), 2u);
}

// setValue(50) painted a fill, yet the track ends with its plain picture alone: Show repaints
// thumb and track from scratch, in local coordinates, 585 by 225 horizontally and 225 by 585
// vertically for the thumb.
TEST(ScrollBarModelLayout, ShowSetsTheArrowsAndPaintsThumbAndTrack)
{
    for (auto o : {H, V}) {
        Bar b(o);
        b.init().layout(3375);
        b.model.setValue(50);
        b.model.Show();
        EXPECT_EQ(b.model.pane(P::DecreaseArrow).displayed, ScrollBarPicture::DecreaseArrow);
        EXPECT_EQ(b.model.pane(P::IncreaseArrow).displayed, ScrollBarPicture::IncreaseArrow);
        const TwipRect thumb = o == H ? TwipRect{0, 0, 585, 225} : TwipRect{0, 0, 225, 585};
        const TwipRect track = o == H ? TwipRect{0, 0, 2865, 225} : TwipRect{0, 0, 225, 2865};
        EXPECT_EQ(b.model.pane(P::Thumb).strokes,
                  (std::vector<PaneStroke>{{ScrollBarPicture::Thumb, thumb}}));
        EXPECT_EQ(b.model.pane(P::Track).strokes,
                  (std::vector<PaneStroke>{{ScrollBarPicture::Track, track}}));
    }
}

// ---- PlaceThumb and PaintFill -------------------------------------------------------------------

struct PlaceCase
{
    std::int32_t min, max, value;
    float thumbAt;
};

// The thumb's left is 255 + (Value − Min) × 2280 / (Max − Min), kept as a float: 0..3 at 1 gives
// 255 + 760 = 1015, and 10..110 at 60 gives 255 + 50 × 22.8 = 1395. EXPECT_EQ compares floats
// exactly, so the untidy cases are given as a double expression cast to float.
TEST(ScrollBarModelPlaceThumb, ThumbFollowsTheValueWithoutRounding)
{
    // 3375 twips: track from 255, TravelLength 2280.
    const PlaceCase cases[] = {
        {0, 5000, 2500, 1395},
        {0, 5000, 0, 255},
        {0, 5000, 5000, 2535}, // the far edge meets the track's end at 3120
        {10, 110, 60, 1395},
        {-50, 50, 0, 1395},
        {0, 3, 1, 1015},
        {0, 7, 1, static_cast<float>(255 + 2280.0 / 7)},
        {0, 8240, 4121, static_cast<float>(255 + 4121 * (2280.0 / 8240))},
        {40, 40, 40, 255}, // Max = Min: the thumb stays at the start
    };
    for (auto o : {H, V}) {
        for (const PlaceCase &c : cases) {
            SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " = " << c.value);
            Bar b(o);
            b.init().layout(3375).range(c.min, c.max, c.value);
            EXPECT_EQ(b.along(P::Thumb), c.thumbAt);
        }
    }
}

// The fill reaches 1395, 255 past the thumb's left at 1140 in track coordinates, and the plain
// track picture is redrawn from 1395 with the track's whole 2865 as its width.
TEST(ScrollBarModelPaintFill, FillRunsTheArrowWidthPastTheThumbsLeftEdge)
{
    Bar b;
    b.init().layout(3375).range(0, 5000, 2500);
    b.model.setValue(2500);
    // The thumb's left in control coordinates (1395) is used as a track coordinate.
    EXPECT_EQ(b.model.pane(P::Track).strokes,
              (std::vector<PaneStroke>{{ScrollBarPicture::Track, {1395, 0, 2865, 225}},
                                       {ScrollBarPicture::Fill, {0, 0, 1395, 225}}}));
}

// 70 on 0..100 puts the thumb at 255 + 70 × 22.8 = 1851, yet the track keeps its single plain
// stroke.
TEST(ScrollBarModelPaintFill, VerticalNeverFills)
{
    Bar b(V);
    b.init().layout(3375);
    b.model.setValue(70);
    EXPECT_EQ(b.model.pane(P::Track).strokes,
              (std::vector<PaneStroke>{{ScrollBarPicture::Track, {0, 0, 225, 2865}}}));
    EXPECT_FLOAT_EQ(b.along(P::Thumb), 255 + 70 * 22.8f);
}

// ---- setters ------------------------------------------------------------------------------------

enum class Prop { Min, Max, Value, Small, Large };

struct SetterCase
{
    const char *name;
    std::int32_t value0; // start: Min 0, Max 100, Value value0
    Prop prop;
    std::int32_t v;
    std::int32_t min, max, value;
    // Change events expected from the one assignment.
    int changes;
    // The property notified last, which names the one assigned even when Value moved with it.
    const char *notifiedLast;
};

// Clamping keeps Min ≤ Value ≤ Max: Min 200 on 0..100 stops at 100 and drags Value from 30 to 100,
// while Max −5 stops at Min 0. Change comes only when Value ends different, so −5 from 0 raises
// none but −5 from 30 does. SmallChange and LargeChange are stored as given, zero and negatives
// included.
TEST(ScrollBarModelSetters, StoreClampNotifyAndChangeOnlyOnADifference)
{
    const SetterCase cases[] = {
        {"Value above Max", 0, Prop::Value, 150, 0, 100, 100, 1, "Value"},
        {"Value above Max already at Max", 100, Prop::Value, 150, 0, 100, 100, 0, "Value"},
        {"Value below Min", 0, Prop::Value, -5, 0, 100, 0, 0, "Value"},
        {"Value below Min from 30", 30, Prop::Value, -5, 0, 100, 0, 1, "Value"},
        {"Value unchanged", 40, Prop::Value, 40, 0, 100, 40, 0, "Value"},
        {"Min above Max", 30, Prop::Min, 200, 100, 100, 100, 1, "Min"},
        {"Max below Min", 0, Prop::Max, -5, 0, 0, 0, 0, "Max"},
        {"Max below Value", 80, Prop::Max, 50, 0, 50, 50, 1, "Max"},
        {"Min above Value", 20, Prop::Min, 30, 30, 100, 30, 1, "Min"},
        {"SmallChange 0", 10, Prop::Small, 0, 0, 100, 10, 0, "SmallChange"},
        {"LargeChange negative", 10, Prop::Large, -3, 0, 100, 10, 0, "LargeChange"},
    };
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        b.init().layout(3375).range(0, 100, c.value0);
        switch (c.prop) {
        case Prop::Min:
            b.model.setMin(c.v);
            break;
        case Prop::Max:
            b.model.setMax(c.v);
            break;
        case Prop::Value:
            b.model.setValue(c.v);
            break;
        case Prop::Small:
            b.model.setSmallChange(c.v);
            EXPECT_EQ(b.model.SmallChange(), c.v);
            break;
        case Prop::Large:
            b.model.setLargeChange(c.v);
            EXPECT_EQ(b.model.LargeChange(), c.v);
            break;
        }
        EXPECT_EQ(b.model.Min(), c.min);
        EXPECT_EQ(b.model.Max(), c.max);
        EXPECT_EQ(b.model.Value(), c.value);
        EXPECT_EQ(b.host.log.changes, c.changes);
        EXPECT_EQ(b.host.log.notified.last(), c.notifiedLast);
    }
}

// An equal Value raises no Change, but still notifies Value and paints the fill again after
// LayoutBar has covered it.
TEST(ScrollBarModelSetters, SameValueStillPlacesTheThumbAndRepaintsTheFill)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 40);
    b.model.LayoutBar({3375, 225}); // wipes the fill
    b.host.log.clear();
    b.model.setValue(40);
    EXPECT_EQ(b.host.log.changes, 0);
    EXPECT_EQ(b.host.log.notified, QStringList{"Value"});
    EXPECT_EQ(b.model.pane(P::Track).strokes.back().picture, ScrollBarPicture::Fill);
}

// enableControl reaches the host only in user mode; the value is stored and notified in both
// modes.
TEST(ScrollBarModelSetters, EnabledFollowsTheRunMode)
{
    for (bool userMode : {true, false}) {
        Bar b;
        b.init();
        b.host.userMode = userMode;
        // InitProperties may already have called enableControl, so the count restarts here.
        b.host.enableCalls = 0;
        b.model.setEnabled(false);
        EXPECT_FALSE(b.model.Enabled());
        EXPECT_EQ(b.host.enableCalls, userMode ? 1 : 0);
        EXPECT_EQ(b.host.log.notified.last(), "Enabled");
    }
}

// With Min −10, Max = Int32Max spans Int32Max + 10, which does not fit, so placing the thumb
// throws after Max is stored. The Value assignment is stored as well, but the throw comes before
// Value is notified or a Change raised.
TEST(ScrollBarModelSetters, OverflowReachesTheCallerAfterValueWasStored)
{
    Bar b;
    b.init().layout(3375).range(-10, 100, 0);
    // Max - Min no longer fits 32 bits: PlaceThumb fails inside the setters.
    expectOverflow([&] { b.model.setMax(Int32Max); });
    EXPECT_EQ(b.model.Max(), Int32Max);
    expectOverflow([&] { b.model.setValue(Int32Max); });
    EXPECT_EQ(b.model.Value(), Int32Max); // stored and clamped before the failure
    EXPECT_EQ(b.host.log.changes, 0);
    EXPECT_FALSE(b.host.log.notified.contains("Value"));

    // A model never laid out overflows just the same: 100 − Int32Min needs 33 bits.
    Bar c;
    c.init();
    expectOverflow([&] { c.model.setMin(Int32Min); });
    EXPECT_EQ(c.model.Min(), Int32Min);
}

// ---- saved state --------------------------------------------------------------------------------

TEST(ScrollBarModelSavedState, ToolFormLoadsWithDefaultsForTheRest)
{
    // Keys match without regard to case ("max", "largechange"), and the extent keys are not
    // written back. Loading notifies nothing, but Enabled false still reaches the host in user
    // mode.
    Bar b;
    PropertyBag bag;
    bag.write("_extentx", Variant(std::int32_t(5953)));
    bag.write("_extenty", Variant(std::int32_t(397)));
    bag.write("max", Variant(std::int32_t(5000)));
    bag.write("largechange", Variant(std::int32_t(5)));
    bag.write("enabled", Variant(false));
    b.model.ReadProperties(bag);
    EXPECT_EQ(b.model.Min(), 0);
    EXPECT_EQ(b.model.Max(), 5000);
    EXPECT_EQ(b.model.SmallChange(), 1);
    EXPECT_EQ(b.model.LargeChange(), 5);
    EXPECT_EQ(b.model.Value(), 0);
    EXPECT_FALSE(b.model.Enabled());
    EXPECT_FALSE(b.host.enabled);
    EXPECT_TRUE(b.host.log.notified.isEmpty());

    // Only values that differ from the defaults are written, under capitalised names and in a
    // fixed order.
    PropertyBag out;
    b.model.WriteProperties(out);
    ASSERT_EQ(out.entries().size(), 3u);
    EXPECT_EQ(out.entries()[0].first, "Max");
    EXPECT_EQ(out.entries()[0].second, Variant(std::int32_t(5000)));
    EXPECT_EQ(out.entries()[1].first, "LargeChange");
    EXPECT_EQ(out.entries()[2].first, "Enabled");
    EXPECT_EQ(out.entries()[2].second, Variant(false));
}

// All six values differ from the defaults, so all six are written, Value after the two steps; a
// fresh model reads each one back, 0 and −7 included.
TEST(ScrollBarModelSavedState, RoundTripKeepsEveryValueInOrder)
{
    Bar a;
    a.init().range(-20, 300, 250);
    a.model.setSmallChange(0);
    a.model.setLargeChange(-7);
    a.model.setEnabled(false);
    PropertyBag bag;
    a.model.WriteProperties(bag);
    QStringList keys;
    for (const auto &[k, v] : bag.entries())
        keys << k;
    EXPECT_EQ(keys, QStringList({"Min", "Max", "SmallChange", "LargeChange", "Value", "Enabled"}));

    Bar b;
    b.model.ReadProperties(bag);
    EXPECT_EQ(b.model.Min(), -20);
    EXPECT_EQ(b.model.Max(), 300);
    EXPECT_EQ(b.model.SmallChange(), 0);
    EXPECT_EQ(b.model.LargeChange(), -7);
    EXPECT_EQ(b.model.Value(), 250);
    EXPECT_FALSE(b.model.Enabled());
}

// Loading skips every clamp, even Min above Max; the first layout then clamps Value, and with
// 90..10 upside down, −4 ends at Min 90.
TEST(ScrollBarModelSavedState, LoadsOutOfRangeValuesAsStored)
{
    Bar b;
    PropertyBag bag;
    bag.write("Min", Variant(std::int32_t(90)));
    bag.write("Max", Variant(std::int32_t(10)));
    bag.write("Value", Variant(std::int32_t(-4)));
    b.model.ReadProperties(bag);
    EXPECT_EQ(b.model.Min(), 90);
    EXPECT_EQ(b.model.Max(), 10);
    EXPECT_EQ(b.model.Value(), -4);
    b.layout(3375);
    EXPECT_EQ(b.model.Value(), 90); // Min wins when the range is upside down
}

// Numbers that are not whole round half to even: 2.5 gives 2, 3.5 gives 4, −2.5 gives −2; a 16-bit
// integer widens and a numeric string is parsed.
TEST(ScrollBarModelSavedState, OtherNumericTypesRoundHalvesToEven)
{
    const struct
    {
        Variant stored;
        std::int32_t loaded;
    } cases[] = {
        {Variant(2.5), 2},
        {Variant(3.5), 4},
        {Variant(-2.5), -2},
        {Variant(2.5f), 2},
        {Variant(std::int16_t(-7)), -7},
        {Variant("12"), 12},
    };
    for (const auto &c : cases) {
        Bar b;
        PropertyBag bag;
        bag.write("Max", c.stored);
        b.model.ReadProperties(bag);
        EXPECT_EQ(b.model.Max(), c.loaded) << c.stored.toString().toStdString();
    }
}

// The bag sets Min before the bad entry, yet Min stays 5: a failing entry leaves all three values
// as they were. Text that is no number is a TypeMismatch, and 1e12, beyond 32 bits, an Overflow.
TEST(ScrollBarModelSavedState, UnreadableValueChangesNothing)
{
    const struct
    {
        const char *key;
        Variant stored;
        numeric::ErrorNumber error;
    } cases[] = {
        {"Value", Variant("lots"), numeric::ErrorNumber::TypeMismatch},
        {"Max", Variant(1e12), numeric::ErrorNumber::Overflow},
    };
    for (const auto &c : cases) {
        Bar b;
        b.init().range(5, 60, 30);
        PropertyBag bag;
        bag.write("Min", Variant(std::int32_t(1)));
        bag.write(c.key, c.stored);
        try {
            b.model.ReadProperties(bag);
            ADD_FAILURE() << c.key;
        } catch (const numeric::RuntimeError &e) {
            EXPECT_EQ(e.number(), c.error);
        }
        EXPECT_EQ(b.model.Min(), 5);
        EXPECT_EQ(b.model.Max(), 60);
        EXPECT_EQ(b.model.Value(), 30);
    }
}

// In design mode Enabled false is stored, but the host's control stays enabled.
TEST(ScrollBarModelSavedState, DesignModeLoadsDisabledButStaysUsable)
{
    Bar b;
    b.host.userMode = false;
    PropertyBag bag;
    bag.write("Enabled", Variant(false));
    b.model.ReadProperties(bag);
    EXPECT_FALSE(b.model.Enabled());
    EXPECT_TRUE(b.host.enabled);
}

// ---- input decisions ----------------------------------------------------------------------------

struct TrackCase
{
    const char *name;
    float x; // pointer in track coordinates
    std::int32_t value;
    // Repeat mode expected after the press, empty where none was set.
    const char *mode;
    bool timer;
};

// The thumb runs from 1140 to 1725 in track coordinates, and TrackPointer is 255 + x rounded:
// 1725.5 gives 1980.5, rounded half to even to 1980, the far edge, so it counts as on the thumb.
// On the thumb, edges included, nothing moves and no timer starts; before it Value pages down by
// LargeChange 5, beyond it up.
TEST(ScrollBarModelTrack, PressPagesTowardThePointer)
{
    // 0..100 at 50 on 3375 twips: thumb from 1395 to 1980 (control coordinates).
    const TrackCase cases[] = {
        {"before the thumb", 345, 45, "BarUp", true},
        {"one twip before the thumb", 1139, 45, "BarUp", true},
        {"at the thumb's left edge", 1140, 50, "", false},
        {"at the thumb's far edge", 1725, 50, "", false},
        {"rounded onto the far edge", 1725.5f, 50, "", false},
        {"beyond the thumb", 1726, 55, "BarDn", true},
    };
    for (const TrackCase &c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        b.init().layout(3375).range(0, 100, 50);
        b.model.setLargeChange(5);
        b.model.press(P::Track, c.x, 7);
        EXPECT_EQ(b.model.TrackPointer(), numeric::toInt32(255 + c.x));
        EXPECT_EQ(b.model.Value(), c.value);
        EXPECT_EQ(b.model.RepeatMode(), c.mode);
        EXPECT_EQ(b.model.repeatTimerEnabled(), c.timer);
        EXPECT_EQ(b.host.timerRunning, c.timer);
    }
}

// The arrow's press and release leave mode ArrDn; a press whose pointer lands inside the thumb's
// span then steps nothing, starts no timer and keeps that old mode.
TEST(ScrollBarModelTrack, PressOnTheThumbsSpanDoesNotReplayAnArrowMode)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    b.model.press(P::IncreaseArrow, 5, 5);
    b.model.release(P::IncreaseArrow);
    ASSERT_EQ(b.model.RepeatMode(), "ArrDn");
    const std::int32_t before = b.model.Value();
    const float t1 = b.along(P::Thumb) + b.length(P::Thumb);
    b.model.press(P::Track, t1 - 256, 7); // whole(t1 - 1) lies on the span
    EXPECT_FALSE(b.host.timerRunning);
    EXPECT_EQ(b.model.RepeatMode(), "ArrDn"); // left as it was
    EXPECT_EQ(b.model.Value(), before);
}

// doubleClick takes its position from the last pointerMove: 2500 becomes 2755, beyond the thumb,
// so Value pages up by 5.
TEST(ScrollBarModelTrack, DoubleClickUsesTheLastPointer)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    b.model.setLargeChange(5);
    b.model.pointerMove(P::Track, 2500, 7); // beyond the thumb
    b.model.doubleClick(P::Track);
    EXPECT_EQ(b.model.Value(), 55);
    EXPECT_EQ(b.model.RepeatMode(), "BarDn");
}

struct DragCase
{
    const char *name;
    std::vector<float> moves; // pointer along the thumb, in thumb coordinates at each move
    std::vector<std::int32_t> values;
    // Scroll events expected during the drag, one for each value change.
    int scrolls;
};

TEST(ScrollBarModelThumb, DragMapsTheThumbsLeftEdgeToValue)
{
    // Min 10, Max 110 at 60 on 3375 twips: thumb at 1395, grabbed 150 twips into it.
    const DragCase cases[] = {
        {"to the far end and back to the start", {1965, -2535}, {110, 10}, 2},
        {"past both ends", {9999, -9999}, {110, 10}, 2},
        {"at the grab point", {150}, {60}, 0},
        {"just past half a value", {162}, {61}, 1}, // 22.8 twips a value: 1152 / 2280 of 100
        {"small moves that keep the value", {155, 156}, {60, 60}, 0},
    };
    for (const DragCase &c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        b.init().layout(3375).range(10, 110, 60);
        b.model.press(P::Thumb, 150, 7);
        EXPECT_TRUE(b.host.captured);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            b.model.pointerMove(P::Thumb, c.moves[i], 7);
            EXPECT_EQ(b.model.Value(), c.values[i]) << "move " << i;
        }
        EXPECT_EQ(b.host.log.scrolls, c.scrolls);
        EXPECT_EQ(b.host.log.changes, 0);
        b.model.release(P::Thumb);
        EXPECT_FALSE(b.host.captured);
        // The grab point itself is no move at all, so only then does the release raise no Change.
        EXPECT_EQ(b.host.log.changes, c.moves.front() == 150 ? 0 : 1);
    }
}

// The thumb moves only when the value does, and then to where the pointer puts it; the value's
// exact position waits for the release.
TEST(ScrollBarModelThumb, ThumbMovesOnlyWhenTheValueChanges)
{
    Bar b;
    b.init().layout(3375).range(10, 110, 60);
    b.model.press(P::Thumb, 150, 7);
    b.model.pointerMove(P::Thumb, 160, 7); // P = 1405 -> still 60
    EXPECT_EQ(b.along(P::Thumb), 1395);
    b.model.pointerMove(P::Thumb, 170, 7); // P = 1415 -> 60.88 -> 61
    EXPECT_EQ(b.model.Value(), 61);
    EXPECT_EQ(b.along(P::Thumb), 1415); // the pointer's position, not the value's (1417.8)
    b.model.release(P::Thumb);
    EXPECT_FLOAT_EQ(b.along(P::Thumb), 1417.8f); // snapped to the value
}

// With Max = Min there is no travel to map, so the move changes nothing and the drag never counts
// as moved.
TEST(ScrollBarModelThumb, EmptyRangeDragsNothing)
{
    Bar b;
    b.init().layout(3375).range(40, 40, 40);
    b.model.press(P::Thumb, 150, 7);
    b.model.pointerMove(P::Thumb, 900, 7);
    b.model.release(P::Thumb);
    EXPECT_EQ(b.host.log.scrolls, 0);
    EXPECT_EQ(b.host.log.changes, 0);
    EXPECT_FALSE(b.model.DragMoved());
}

// While a moved drag is on, a host's assignment stores Value without a Change.
TEST(ScrollBarModelThumb, HostAssignmentDuringAMovedDragRaisesNoChange)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    b.model.press(P::Thumb, 150, 7);
    b.model.pointerMove(P::Thumb, 151, 7);
    ASSERT_TRUE(b.model.DragMoved());
    b.model.setValue(10);
    EXPECT_EQ(b.model.Value(), 10);
    EXPECT_EQ(b.host.log.changes, 0);
}

// Focus loss drops the capture and the drag, repaints the thumb plain and raises no Change for the
// distance already scrolled; the late release then finds no drag to end.
TEST(ScrollBarModelThumb, FocusLossEndsTheDragSilently)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    b.model.press(P::Thumb, 150, 7);
    b.model.pointerMove(P::Thumb, 1000, 7);
    EXPECT_EQ(b.host.log.scrolls, 1);
    b.model.focusLost(P::Thumb);
    EXPECT_FALSE(b.model.Dragging());
    EXPECT_FALSE(b.model.DragMoved());
    EXPECT_FALSE(b.host.captured);
    EXPECT_EQ(b.host.log.changes, 0);
    EXPECT_EQ(b.model.pane(P::Thumb).strokes.back().picture, ScrollBarPicture::Thumb);
    const std::int32_t reached = b.model.Value();
    b.model.release(P::Thumb); // the button comes up later
    EXPECT_EQ(b.host.log.changes, 0);
    EXPECT_EQ(b.model.Value(), reached);
}

// Press and release make a plain click; the double-click after it starts no drag, so the move
// leaves Value at 50.
TEST(ScrollBarModelThumb, DoubleClickDoesNotGrabTheThumb)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    b.model.press(P::Thumb, 150, 7);
    b.model.release(P::Thumb);
    b.model.doubleClick(P::Thumb);
    EXPECT_FALSE(b.model.Dragging());
    b.model.pointerMove(P::Thumb, 900, 7);
    EXPECT_EQ(b.model.Value(), 50);
}

// A step from Int32Max overflows before anything is stored, and the repeat timer is not started.
// PageUp subtracts LargeChange here, and Int32Max − Int32Min overflows as well.
TEST(ScrollBarModelInput, StepOverflowIsAnErrorAndChangesNothing)
{
    Bar b;
    b.init().layout(3375).range(0, Int32Max, Int32Max);
    expectOverflow([&] { b.model.press(P::IncreaseArrow, 5, 5); });
    EXPECT_EQ(b.model.Value(), Int32Max);
    EXPECT_FALSE(b.host.timerRunning);
    b.model.setLargeChange(Int32Min);
    std::int16_t code = tarvil::VirtualKey::PageUp;
    std::int16_t shift = 0;
    expectOverflow([&] { b.model.keyDown(code, shift); });
    EXPECT_EQ(b.model.Value(), Int32Max);
}

// The press steps 50 to 49 and starts the timer at 400 ms; the tick steps to 48 and shortens the
// interval to 50 ms. Focus loss stops the timer and restores the arrow's picture, but RepeatMode
// keeps its value.
TEST(ScrollBarModelInput, RepeatTickFollowsTheMode)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    b.model.repeatTick(); // before any press the mode is empty: nothing
    EXPECT_EQ(b.model.Value(), 50);
    b.model.press(P::DecreaseArrow, 5, 5);
    EXPECT_EQ(b.model.pane(P::DecreaseArrow).displayed, ScrollBarPicture::DecreaseArrowPressed);
    EXPECT_EQ(b.host.timerInterval, 400);
    b.model.repeatTick();
    EXPECT_EQ(b.host.timerInterval, 50);
    EXPECT_EQ(b.model.Value(), 48);
    b.model.focusLost(P::DecreaseArrow);
    EXPECT_FALSE(b.host.timerRunning);
    EXPECT_EQ(b.model.pane(P::DecreaseArrow).displayed, ScrollBarPicture::DecreaseArrow);
    EXPECT_EQ(b.model.RepeatMode(), "ArrUp"); // never cleared
}

// ---- a button held, or not
// ------------------------------------------------------------------------

// A press or double-click on an arrow or the track, given along the slider's axis in the pane's
// coordinates; a double-click comes after a plain press and release at the same place.
struct PressCase
{
    const char *name;
    ScrollBarOrientation orientation;
    P pane;
    float at;
    bool doubleClick;
    std::vector<std::int32_t> values; // after the press, then after each repeat tick
    const char *mode;
};

// 0..100 at 50, LargeChange 5, on 3375 twips: the thumb from 1395 to 1980, the pointer on the
// track at 600 (before it) or 2755 (beyond it).
struct PressedBar : Bar
{
    // For a double-click case the preliminary press and release run here and their step is already
    // in Value: the right arrow's double-click starts from 51 and lands on 52.
    explicit PressedBar(const PressCase &c) : Bar(c.orientation), c(c)
    {
        init().layout(3375).range(0, 100, 50);
        model.setLargeChange(5);
        if (c.doubleClick) {
            pressAt();
            model.release(c.pane);
        }
    }
    // The press, or the double-click, under test.
    void put()
    {
        if (c.doubleClick)
            model.doubleClick(c.pane);
        else
            pressAt();
    }
    void pressAt()
    {
        // The position goes along the axis, x horizontally and y vertically, with 7 across it.
        if (model.horizontal())
            model.press(c.pane, c.at, 7);
        else
            model.press(c.pane, 7, c.at);
    }
    ScrollBarPicture normalPicture() const
    {
        return c.pane == P::DecreaseArrow ? ScrollBarPicture::DecreaseArrow
                                          : ScrollBarPicture::IncreaseArrow;
    }

    // Refers to an entry of kPressCases, which lives for the whole run.
    const PressCase &c;
};

// Arrows step by 1 and the track pages by 5; 345 on the track lies before the thumb, 2500 beyond
// it.
const PressCase kPressCases[] = {
    {"right arrow", H, P::IncreaseArrow, 5, false, {51, 52, 53}, "ArrDn"},
    {"left arrow", H, P::DecreaseArrow, 5, false, {49, 48, 47}, "ArrUp"},
    {"track before the thumb", H, P::Track, 345, false, {45, 40, 35}, "BarUp"},
    {"track beyond the thumb", H, P::Track, 2500, false, {55, 60, 65}, "BarDn"},
    {"bottom arrow", V, P::IncreaseArrow, 5, false, {51, 52, 53}, "ArrDn"},
    {"track above the thumb", V, P::Track, 345, false, {45, 40, 35}, "BarUp"},
    {"right arrow's double-click", H, P::IncreaseArrow, 5, true, {52, 53, 54}, "ArrDn"},
    {"track's double-click", H, P::Track, 345, true, {40, 35, 30}, "BarUp"},
};

// The press still steps once and sets its repeat mode, but once the release inside Change has run,
// the timer is off, no pane is held and an arrow shows its normal picture again.
TEST(ScrollBarModelHold, ReleaseHandledInsideChangeLeavesOneStepAndNoRepeat)
{
    for (const PressCase &c : kPressCases) {
        SCOPED_TRACE(c.name);
        PressedBar b(c);
        const int changesBefore = b.host.log.changes;
        // The host's Change handler lets pending events run, and the release was waiting.
        int changes = 0;
        // Only the first Change releases; any later one does nothing.
        b.host.log.onChange = [&] {
            if (changes++ == 0)
                b.model.release(c.pane);
        };
        b.put();
        EXPECT_EQ(b.model.Value(), c.values.front());
        EXPECT_EQ(b.host.log.changes - changesBefore, 1);
        EXPECT_EQ(b.model.RepeatMode(), c.mode);
        EXPECT_FALSE(b.model.repeatTimerEnabled());
        EXPECT_FALSE(b.host.timerRunning);
        EXPECT_FALSE(b.model.heldPane());
        if (c.pane != P::Track) {
            EXPECT_EQ(b.model.pane(c.pane).displayed, b.normalPicture());
        }
        // A tick already on its way when the button came up steps nothing and stops the timer.
        b.model.repeatTick();
        EXPECT_EQ(b.model.Value(), c.values.front());
        EXPECT_FALSE(b.host.timerRunning);
    }
}

// Each step raises a Change, so yields counts the press and every tick. The timer starts once with
// the 400 ms first delay and runs at 50 ms after a tick; once released, a stray tick steps
// nothing.
TEST(ScrollBarModelHold, HeldPressRepeatsAfterFourHundredThenEveryFiftyMs)
{
    for (const PressCase &c : kPressCases) {
        SCOPED_TRACE(c.name);
        PressedBar b(c);
        // A Change handler that lets pending events run finds no release waiting.
        int yields = 0;
        b.host.log.onChange = [&] { ++yields; };
        // Reset here, as the double-click setup's own press may already have started the timer.
        b.host.timerStarts = 0;
        b.put();
        EXPECT_EQ(b.model.Value(), c.values[0]);
        EXPECT_EQ(b.model.heldPane(), c.pane);
        EXPECT_EQ(b.model.RepeatMode(), c.mode);
        EXPECT_TRUE(b.host.timerRunning);
        EXPECT_EQ(b.host.timerInterval, 400);
        EXPECT_EQ(b.host.timerStarts, 1);
        for (std::size_t tick = 1; tick < c.values.size(); ++tick) {
            b.model.repeatTick();
            EXPECT_EQ(b.model.Value(), c.values[tick]) << "tick " << tick;
            EXPECT_TRUE(b.host.timerRunning);
            EXPECT_EQ(b.host.timerInterval, 50);
        }
        EXPECT_EQ(yields, static_cast<int>(c.values.size()));
        b.model.release(c.pane);
        EXPECT_FALSE(b.host.timerRunning);
        EXPECT_FALSE(b.model.heldPane());
        b.model.repeatTick();
        EXPECT_EQ(b.model.Value(), c.values.back());
    }
}

// Focus loss stops the timer and lets go of the pane, so a later tick leaves the first step as it
// is.
TEST(ScrollBarModelHold, FocusLossLetsGoOfTheButton)
{
    for (const PressCase &c : kPressCases) {
        SCOPED_TRACE(c.name);
        PressedBar b(c);
        b.put();
        ASSERT_TRUE(b.host.timerRunning);
        b.model.focusLost(c.pane);
        EXPECT_FALSE(b.host.timerRunning);
        EXPECT_FALSE(b.model.heldPane());
        b.model.repeatTick();
        EXPECT_EQ(b.model.Value(), c.values.front());
    }
}

// The right arrow steps to 51; inside its Change the release and the left press run, the left
// press steps back to 50 and raises the second Change, which the hook ignores. The left arrow is
// then held with the 400 ms first delay, and its tick steps to 49.
TEST(ScrollBarModelHold, PressHandledInsideChangeTakesOver)
{
    // A quick click on the right arrow and then a press on the left one, all waiting when the
    // first Change lets pending events run.
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    int changes = 0;
    b.host.log.onChange = [&] {
        if (changes++ != 0)
            return;
        b.model.release(P::IncreaseArrow);
        b.model.press(P::DecreaseArrow, 5, 5);
    };
    b.model.press(P::IncreaseArrow, 5, 5);
    EXPECT_EQ(b.model.Value(), 50);
    EXPECT_EQ(b.host.log.changes, 2);
    EXPECT_EQ(b.model.heldPane(), P::DecreaseArrow);
    EXPECT_EQ(b.model.RepeatMode(), "ArrUp");
    EXPECT_EQ(b.model.pane(P::IncreaseArrow).displayed, ScrollBarPicture::IncreaseArrow);
    EXPECT_EQ(b.model.pane(P::DecreaseArrow).displayed, ScrollBarPicture::DecreaseArrowPressed);
    EXPECT_TRUE(b.host.timerRunning);
    EXPECT_EQ(b.host.timerInterval, 400);
    b.model.repeatTick();
    EXPECT_EQ(b.model.Value(), 49);
    b.model.release(P::DecreaseArrow);
    EXPECT_FALSE(b.host.timerRunning);
}

// With no button held a tick pages nowhere, wherever pointerMove last put TrackPointer.
TEST(ScrollBarModelHold, TrackDoesNotChaseAHoveringPointer)
{
    Bar b;
    b.init().layout(3375).range(0, 100, 50);
    b.model.setLargeChange(5);
    b.model.press(P::Track, 345, 7);
    b.model.release(P::Track);
    ASSERT_EQ(b.model.Value(), 45);
    // The pointer hovers on over the track with no button down, far before the thumb and then
    // beyond it; a tick that comes anyway pages nowhere.
    for (float x : {20.0f, 3000.0f}) {
        b.model.pointerMove(P::Track, x, 7);
        EXPECT_EQ(b.model.TrackPointer(), numeric::toInt32(255 + x));
        b.model.repeatTick();
        EXPECT_EQ(b.model.Value(), 45);
        EXPECT_FALSE(b.host.timerRunning);
    }
}

// ---- keys ---------------------------------------------------------------------------------------

TEST(ScrollBarKeys, QtKeysMapToVirtualKeyCodes)
{
    // Keypad keys get codes of their own: keypad 7 is 103 while the main 7 is 55. Shift with Alt
    // gives 5 and Control with the keypad modifier gives 2, so the keypad modifier adds no bit to
    // the mask.
    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        std::int16_t code;
    } cases[] = {
        {Qt::Key_PageUp, {}, 33}, {Qt::Key_PageDown, {}, 34},
        {Qt::Key_End, {}, 35},    {Qt::Key_Home, {}, 36},
        {Qt::Key_Left, {}, 37},   {Qt::Key_Up, {}, 38},
        {Qt::Key_Right, {}, 39},  {Qt::Key_Down, {}, 40},
        {Qt::Key_A, {}, 65},      {Qt::Key_Q, Qt::ShiftModifier, 81},
        {Qt::Key_7, {}, 55},      {Qt::Key_7, Qt::KeypadModifier, 103},
        {Qt::Key_F1, {}, 112},    {Qt::Key_Return, {}, 13},
        {Qt::Key_Escape, {}, 27}, {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_unknown, {}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tarvil::virtualKeyCode(c.key, c.mods), c.code) << c.key;
    EXPECT_EQ(tarvil::shiftMask(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(tarvil::shiftMask(Qt::ControlModifier | Qt::KeypadModifier), 2);
}

} // namespace
