// The typed facades over the real libtarvil.so, loaded at run time as the program loads it:
// each member they name reaches the control by its dispatch id, and a call that fails gives
// what the late-bound call gave the window before.

#include "binding/typeinfo.h"
#include "host/controlloader.h"
#include "host/dispids.h"
#include "host/gauge.h"
#include "host/slider.h"

#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace {

const QString kNoMember =
    QStringLiteral("Run-time error '438': Object doesn't support this property or method");
const QString kOverflow = QStringLiteral("Run-time error '6': Overflow");

class FacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_loader.load(&error)) << qPrintable(error);
        m_container.resize(800, 600);
        m_gauge = make("MeterGraph");
        m_slider = make("GHScrollBar");
        ASSERT_TRUE(m_gauge && m_slider);
    }

    std::unique_ptr<ControlHandle> make(std::string_view className)
    {
        const tarvil::ClassInfo *cls = tarvil::findClass(className);
        QString error;
        auto h = m_loader.create(cls ? cls->classId.toString() : QString(), &m_container,
                                 QString::fromLatin1(className.data(), className.size()), nullptr,
                                 QRect(150, 300, 2895, 2895), &error);
        EXPECT_TRUE(h) << qPrintable(error);
        return h;
    }

    QWidget m_container;
    ControlLoader m_loader{QFileInfo(QStringLiteral(TARVIL_LIBRARY)).absoluteFilePath()};
    std::unique_ptr<ControlHandle> m_gauge;
    std::unique_ptr<ControlHandle> m_slider;
};

struct GaugeCase
{
    const char *member;
    tarvil::DispId id;
    bool (Gauge::*set)(double, QString *);
    float (Gauge::*get)(bool *) const;
    double put;
    float read; // what the gauge keeps of it
};

TEST_F(FacadeTest, GaugeMembersRoundTripThroughTheirDispatchIds)
{
    Gauge gauge(m_gauge.get());
    // Range and scale first, so that the rows after them are taken as they are.
    ASSERT_TRUE(gauge.setMax(8000.0));
    ASSERT_TRUE(gauge.setTMax(80.0));
    const GaugeCase cases[] = {
        {"Max", dispid::GaugeMax, &Gauge::setMax, &Gauge::max, 7500.0, 7500.0f},
        {"TMax", dispid::GaugeTMax, &Gauge::setTMax, &Gauge::tMax, 75.0, 75.0f},
        {"TMax clamped", dispid::GaugeTMax, &Gauge::setTMax, &Gauge::tMax, 150.0, 100.0f},
        {"TSep", dispid::GaugeTSep, &Gauge::setTSep, &Gauge::tSep, 2.0, 2.0f},
        {"THi", dispid::GaugeTHi, &Gauge::setTHi, &Gauge::tHi, 60.0, 60.0f},
        {"Value", dispid::GaugeValue, &Gauge::setValue, &Gauge::value, 1234.5, 1234.5f},
        // The double is rounded to single by the control, as a live value is.
        {"Value rounded", dispid::GaugeValue, &Gauge::setValue, &Gauge::value, 0.1, 0.1f},
        {"Value clamped", dispid::GaugeValue, &Gauge::setValue, &Gauge::value, 9000.0, 7500.0f},
    };
    for (const GaugeCase &c : cases) {
        SCOPED_TRACE(c.member);
        QString error;
        EXPECT_TRUE((gauge.*c.set)(c.put, &error)) << qPrintable(error);
        bool ok = false;
        EXPECT_EQ((gauge.*c.get)(&ok), c.read);
        EXPECT_TRUE(ok);
        EXPECT_EQ(m_gauge->get(c.id).toSingle(), c.read);
    }
    bool ok = false;
    EXPECT_EQ(gauge.min(&ok), m_gauge->get(dispid::GaugeMin).toSingle());
    EXPECT_TRUE(ok);
}

TEST_F(FacadeTest, GaugeValueOutsideSingleIsAnOverflowThatChangesNothing)
{
    Gauge gauge(m_gauge.get());
    ASSERT_TRUE(gauge.setMax(100.0));
    ASSERT_TRUE(gauge.setValue(40.0));
    QString error;
    EXPECT_FALSE(gauge.setValue(1e300, &error));
    EXPECT_EQ(error, kOverflow);
    EXPECT_EQ(gauge.value(), 40.0f);
}

struct SliderCase
{
    const char *member;
    tarvil::DispId id;
    bool (Slider::*set)(std::int32_t, QString *);
    std::int32_t (Slider::*get)(bool *) const;
    std::int32_t put;
    std::int32_t read;
};

TEST_F(FacadeTest, SliderMembersRoundTripThroughTheirDispatchIds)
{
    Slider slider(m_slider.get());
    const SliderCase cases[] = {
        {"Max", dispid::SliderMax, &Slider::setMax, &Slider::max, 2000, 2000},
        {"Value", dispid::SliderValue, &Slider::setValue, &Slider::value, 1500, 1500},
        {"Value clamped", dispid::SliderValue, &Slider::setValue, &Slider::value, 2500, 2000},
        {"Max below the value", dispid::SliderMax, &Slider::setMax, &Slider::max, 255, 255},
        {"Value moved by Max", dispid::SliderValue, &Slider::setValue, &Slider::value, 255, 255},
    };
    for (const SliderCase &c : cases) {
        SCOPED_TRACE(c.member);
        QString error;
        EXPECT_TRUE((slider.*c.set)(c.put, &error)) << qPrintable(error);
        bool ok = false;
        EXPECT_EQ((slider.*c.get)(&ok), c.read);
        EXPECT_TRUE(ok);
        EXPECT_EQ(m_slider->get(c.id).toInt32(), c.read);
    }
    for (const bool on : {false, true}) {
        EXPECT_TRUE(slider.setEnabled(on));
        bool ok = false;
        EXPECT_EQ(slider.enabled(&ok), on);
        EXPECT_TRUE(ok);
        EXPECT_EQ(m_slider->get(dispid::SliderEnabled).toBool(), on);
    }
}

// The window's change handler lets pending events run; it must run inside the setter, before
// the caller goes on, whether the value or a lower Max moved the thumb.
TEST_F(FacadeTest, SliderSettersRunTheChangeHandlerBeforeTheyReturn)
{
    Slider slider(m_slider.get());
    ASSERT_TRUE(slider.setMax(300));
    ASSERT_TRUE(slider.setValue(0));
    std::vector<std::int32_t> seen;
    m_slider->setEventHandler([&](tarvil::DispId event, std::span<tarvil::Variant>) {
        if (event == dispid::SliderChange)
            seen.push_back(slider.value());
    });

    ASSERT_TRUE(slider.setValue(120));
    EXPECT_EQ(seen, std::vector<std::int32_t>{120});
    ASSERT_TRUE(slider.setValue(120)); // not moved: no Change
    EXPECT_EQ(seen, std::vector<std::int32_t>{120});
    ASSERT_TRUE(slider.setMax(100));
    EXPECT_EQ(seen, (std::vector<std::int32_t>{120, 100}));
}

// A control that lacks the member: the getter gives what `get(id).toXxx()` gave, with false in
// `ok`, and the setter fails with the binding's message.
TEST_F(FacadeTest, MembersTheControlLacksFailAsTheLateBoundCallDid)
{
    Gauge onSlider(m_slider.get());
    const std::pair<float (Gauge::*)(bool *) const, tarvil::DispId> gaugeGetters[] = {
        {&Gauge::value, dispid::GaugeValue}, {&Gauge::min, dispid::GaugeMin},
        {&Gauge::max, dispid::GaugeMax},     {&Gauge::tMax, dispid::GaugeTMax},
        {&Gauge::tSep, dispid::GaugeTSep},   {&Gauge::tHi, dispid::GaugeTHi}};
    for (const auto &[get, id] : gaugeGetters) {
        bool ok = true;
        EXPECT_EQ((onSlider.*get)(&ok), m_slider->get(id).toSingle());
        EXPECT_EQ((onSlider.*get)(&ok), 0.0f);
        EXPECT_FALSE(ok);
    }
    QString error;
    EXPECT_FALSE(onSlider.setValue(10.0, &error));
    EXPECT_EQ(error, kNoMember);

    Slider onGauge(m_gauge.get());
    const std::pair<std::int32_t (Slider::*)(bool *) const, tarvil::DispId> sliderGetters[] = {
        {&Slider::value, dispid::SliderValue}, {&Slider::max, dispid::SliderMax}};
    for (const auto &[get, id] : sliderGetters) {
        bool ok = true;
        EXPECT_EQ((onGauge.*get)(&ok), m_gauge->get(id).toInt32());
        EXPECT_EQ((onGauge.*get)(&ok), 0);
        EXPECT_FALSE(ok);
    }
    bool ok = true;
    EXPECT_EQ(onGauge.enabled(&ok), m_gauge->get(dispid::SliderEnabled).toBool());
    EXPECT_FALSE(onGauge.enabled(&ok));
    EXPECT_FALSE(ok);
    error.clear();
    EXPECT_FALSE(onGauge.setMax(10, &error));
    EXPECT_EQ(error, kNoMember);
}

// No control at all (a slider a unit does not have): the same failure, never a crash.
TEST_F(FacadeTest, WithoutAControlEveryCallFails)
{
    Gauge gauge(nullptr);
    Slider slider(nullptr);
    bool ok = true;
    EXPECT_EQ(gauge.tMax(&ok), 0.0f);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(slider.value(&ok), 0);
    EXPECT_FALSE(ok);
    QString error;
    EXPECT_FALSE(slider.setValue(5, &error));
    EXPECT_EQ(error, QStringLiteral("The control no longer exists"));
    EXPECT_FALSE(gauge.setMax(5.0));
}

} // namespace
