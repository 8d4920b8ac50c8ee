#include "windowfixture.h"

#include <QCalendarWidget>
#include <QLineEdit>

#include <functional>

TEST_F(WindowTest, SliderEditIsStagedAndSentWithTheNextFrame)
{
    struct Case
    {
        const char *name;
        FrameBuilder frame;
        ControlHandle *Form::*slider;
        int value;
        protocol::HostFrame expected;
    };
    const Case cases[] = {
        {"Ad/RPM on a 6-cylinder unit", ignitionFrame(6), &Form::VSc, 100,
         hostFrame({0xAA, 0x02, 0x03, 0x02, 0x64, 0x15})},
        {"Max RPM on an ignition unit", ignitionFrame(6).word(22, 21, 2000), &Form::HSc_MaxRPM,
         4167, hostFrame({0xAA, 0x02, 0x09, 0x03, 0x41, 0xF9})},
        {"idle motor on an A/F unit", airFuelFrame(16), &Form::VSc, 100,
         hostFrame({0xAA, 0x01, 0x05, 0x9B, 0x00, 0x4B})},
        {"TPS idle max on an A/F unit", airFuelFrame(16), &Form::HSc_Dwell, 40,
         hostFrame({0xAA, 0x01, 0x0D, 0x37, 0x00, 0xEF})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form().Pic1->hide();
        state().ParamImage = {};
        fake->clearOutputs();
        connectLink();
        receive(c.frame.bytes());
        ControlHandle *slider = form().*(c.slider);
        harness::focusControl(slider);
        ASSERT_TRUE(slider->put(dispid::SliderValue, tarvil::Variant(c.value)));
        settle();
        receive(c.frame.bytes());
        const auto sent = parameterFramesSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.expected);
        form().Text1->setFocus();
        settle();
    }
}

TEST_F(WindowTest, ProgrammaticChangesStageNothing)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    form().Text1->setFocus();
    settle();
    form().VSc->put(dispid::SliderValue, tarvil::Variant(123));
    settle();
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(parameterFramesSent().empty());
}

TEST_F(WindowTest, DwellAndBaseOnIgnitionNeedTheServiceMode)
{
    connectLink();
    receive(ignitionFrame(6).bytes());
    harness::focusControl(form().HSc_Dwell);
    form().HSc_Dwell->put(dispid::SliderValue, tarvil::Variant(50));
    settle();
    receive(ignitionFrame(6).bytes());
    EXPECT_TRUE(parameterFramesSent().empty());

    state().ServiceMode = true;
    form().HSc_Dwell->put(dispid::SliderValue, tarvil::Variant(60));
    settle();
    receive(ignitionFrame(6).bytes());
    const auto sent = parameterFramesSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], 1); // Dwell, u = 260 at positions 1 and 2
    EXPECT_EQ(sent[0][3], 1);
    EXPECT_EQ(sent[0][4], 4);
}

TEST_F(WindowTest, FocusedSliderIsLeftAloneWhileItsLabelFollows)
{
    connectLink();
    auto f = airFuelFrame(16);
    f.byte(18, 55).byte(25, 0);
    receive(f.bytes());
    EXPECT_EQ(sliderValue(form().HSc_Dwell), 40);

    harness::focusControl(form().HSc_Dwell);
    f.byte(18, 100);
    receive(f.bytes());
    EXPECT_EQ(form().Lab_Dwell->text(), "Tps Idle Max: 1.95 V");
    EXPECT_EQ(sliderValue(form().HSc_Dwell), 40);
    // Another slider is still refreshed; 250 is clamped to its range.
    EXPECT_EQ(form().Lab_Base->text(), "Idle Speed Set: 9999.0 (r/min)");
    EXPECT_EQ(sliderValue(form().HSc_Base), 200);

    form().Text1->setFocus();
    settle();
    receive(f.bytes());
    EXPECT_EQ(sliderValue(form().HSc_Dwell), 85);
}

TEST_F(WindowTest, CylinderBoxClickStagesTheMaskAndMovesTheFocus)
{
    connectLink();
    auto f = ignitionFrame(4);
    f.byte(19, 0x00);
    receive(f.bytes());
    QCheckBox *gas = form().Che[6];
    EXPECT_FALSE(gas->isChecked());

    QTest::mouseClick(gas, Qt::LeftButton);
    settle();
    EXPECT_TRUE(form().Text1->hasFocus());
    EXPECT_FALSE(state().EditFocus[7]);
    EXPECT_TRUE(state().PendingWrite[12]);
    EXPECT_EQ(state().ParamImage[12], 0x70);
}

TEST_F(WindowTest, ClickOnTheEditorPanelBackgroundTakesTheFocus)
{
    // The panel covers nearly the whole window: a click on it is how a technician leaves a
    // slider or the calendar.
    connectLink();
    auto f = airFuelFrame(16);
    f.byte(18, 55).word(17, 16, 4725);
    receive(f.bytes());
    struct Case
    {
        const char *name;
        std::function<void()> focusSomething;
        std::function<void()> expectReleased;
    };
    const Case cases[] = {
        {"the calendar hides",
         [&] {
             state().ServiceMode = true;
             QTest::mouseClick(form().LabLot, Qt::LeftButton);
             ASSERT_TRUE(form().Calendar1->isVisible());
         },
         [&] { EXPECT_TRUE(form().Calendar1->isHidden()); }},
        {"a slider is released and follows the unit again",
         [&] {
             harness::focusControl(form().HSc_Dwell);
             ASSERT_TRUE(state().EditFocus[6]);
         },
         [&] {
             EXPECT_FALSE(state().EditFocus[6]);
             f.byte(18, 100);
             receive(f.bytes());
             EXPECT_EQ(sliderValue(form().HSc_Dwell), 85);
         }},
    };
    const QPoint background = backgroundPoint(form().Pic1);
    ASSERT_FALSE(background.isNull());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.focusSomething();
        QTest::mouseClick(form().Pic1, Qt::LeftButton, {}, background);
        settle();
        EXPECT_TRUE(form().Pic1->hasFocus());
        c.expectReleased();
    }
}
